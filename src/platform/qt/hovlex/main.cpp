// HovLex: the one place where the core meets the Qt and X11 platform.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/HovLexApp.h"
#include "app/HovLexFactory.h"
#include "app/ReadTrace.h"
#include "platform/Process.h"
#include "platform/RegistryStore.h"
#include "platform/qt/AboutDialog.h"
#include "platform/qt/CanberraSound.h"
#include "platform/qt/HovLexWindow.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/NewSymbolDialog.h"
#include "platform/qt/OptionsDialog.h"
#include "platform/qt/TipWindow.h"
#include "platform/x11/X11Display.h"
#include "recognition/NewSymbolDlg.h"

int main(int argc, char* argv[]) {
    // The screen is read in device pixels from X11, so Qt runs there too.
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hoverlex"));
    // The main window hides after its splash; closing a dialog must not end
    // the program.
    QApplication::setQuitOnLastWindowClosed(false);

    CX11Display display;
    if (!display.IsOpen()) {
        std::fprintf(stderr, "HovLex: cannot open the X display\n");
        return 1;
    }

    CReadTrace trace;
    if (const char* pszTrace = std::getenv("HOVERLEX_TRACE"); pszTrace && *pszTrace) {
        if (!trace.Open(pszTrace)) std::fprintf(stderr, "HovLex: cannot open the trace file %s\n", pszTrace);
    }

    CRegistryStore registry;
    CQtMessageBox messageBox;
    CProcessControl process;
    CCanberraSound sound;
    CNewSymbolDialog newSymbolView;
    CNewSymbolDlg newSymbol(newSymbolView, sound);
    CHovLexFactory factory(newSymbol, messageBox, process);

    CHovLexWindow window;
    CTipWindow tipWindow;
    COptionsDialog optionsView;
    CAboutDialog aboutView;

    // The dictionary window comes with its own work; until then the
    // Dictionary command and the left click have no window to act on.
    CHovLexPlatform platform{window,  tipWindow, optionsView, aboutView, display, display,
                             display, registry,  factory,     nullptr,   trace.IsOpen() ? &trace : nullptr};
    CHovLexApp theApp(platform);
    theApp.InitInstance();
    return 0;
}
