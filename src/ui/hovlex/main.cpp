// HovLex: the one place where the core meets the Qt and X11 platform.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/HovLexApp.h"
#include "app/HovLexFactory.h"
#include "app/ReadTrace.h"
#include "platform/Process.h"
#include "platform/RegistryStore.h"
#include "platform/hunspell/HunspellStems.h"
#include "ui/AboutDialog.h"
#include "ui/CanberraSound.h"
#include "ui/QtDictionaryWindow.h"
#include "ui/HovLexWindow.h"
#include "ui/QtMessageBox.h"
#include "ui/NewSymbolDialog.h"
#include "ui/OptionsDialog.h"
#include "ui/TipWindow.h"
#include "platform/x11/X11Display.h"
#include <memory>
#include "recognition/NewSymbolDlg.h"

namespace {

// SIGTERM (the session ending) and SIGINT end the program as Exit does, so
// that the state and, in training mode, the learned symbols are saved. The
// handler only writes to a pipe; the main loop does the rest.
int s_signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char ch = 1;
    [[maybe_unused]] ssize_t n = write(s_signalPipe[1], &ch, 1);
}

}  // namespace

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
    CHunspellStemsProvider stems;
    CHovLexFactory factory(newSymbol, messageBox, process, &stems);

    CHovLexWindow window;
    CTipWindow tipWindow;
    COptionsDialog optionsView;
    CAboutDialog aboutView;

    // The dictionary window of the Dictionary command and the tray's left
    // click; it saves its settings when it is destroyed, so it outlives the
    // application object.
    CQtDictionaryWindow dictionary(registry, sound, process);

    std::unique_ptr<QSocketNotifier> pSignals;
    if (pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        pSignals = std::make_unique<QSocketNotifier>(s_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(pSignals.get(), &QSocketNotifier::activated, &window, [&window] {
            char buf[16];
            while (read(s_signalPipe[0], buf, sizeof buf) > 0) {
            }
            window.EndDialog(1);
        });
        struct sigaction action = {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    CHovLexPlatform platform{window,  tipWindow, optionsView, aboutView, display, display,
                             display, registry,  factory,     &dictionary, trace.IsOpen() ? &trace : nullptr};
    CHovLexApp theApp(platform);
    theApp.InitInstance();
    return 0;
}
