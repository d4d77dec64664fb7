// HovLex: the one place where the core meets the Qt and X11 platform.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/HovLexApp.h"
#include "app/HovLexFactory.h"
#include "app/ReadTrace.h"
#include "app/SaveBeforeExit.h"
#include "platform/CacheFolder.h"
#include "platform/Cp1251.h"
#include "platform/InstanceLock.h"
#include "platform/Process.h"
#include "platform/RegistryStore.h"
#include "platform/XdgPaths.h"
#include "platform/freetype/FreeTypeRasteriser.h"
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

// Every report goes to the error stream as well, where a session's log keeps
// it after the box is closed.
class CLoggedMessageBox : public IMessageBox {
public:
    explicit CLoggedMessageBox(IMessageBox& box) : m_box(box) {}
    void MessageBox(const std::string& strText, const std::string& strCaption, MessageStyle style,
                    MessageOwner owner) override {
        std::fprintf(stderr, "HovLex: %s\n", Cp1251ToUtf8(strText).c_str());
        m_box.MessageBox(strText, strCaption, style, owner);
    }

private:
    IMessageBox& m_box;
};

}  // namespace

int main(int argc, char* argv[]) {
    // A file too large for its limit fails its write (and is told) rather
    // than ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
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

    CQtMessageBox qtMessageBox;
    CLoggedMessageBox messageBox(qtMessageBox);

    // One HovLex per user and display: a second would share the settings and
    // the memory file, and the later save would win.
    const char* pszDisplay = std::getenv("DISPLAY");
    const std::string strDisplay = pszDisplay ? pszDisplay : "";
    CInstanceLock instance;
    std::string strLockError;
    switch (instance.Acquire(PrivateTempFolder(), strDisplay, strLockError)) {
    case CInstanceLock::EResult::Held:
        break;
    case CInstanceLock::EResult::Taken:
        messageBox.MessageBox("Hoverlex is already running on this display (" + strDisplay + ").", "Hoverlex",
                              MessageStyle::Information, MessageOwner::None);
        return 1;
    case CInstanceLock::EResult::Unavailable:
        std::fprintf(stderr, "HovLex: a second HovLex on this display is not kept out: %s\n", strLockError.c_str());
        break;
    }

    CReadTrace trace;
    if (const char* pszTrace = std::getenv("HOVERLEX_TRACE"); pszTrace && *pszTrace) {
        if (!trace.Open(pszTrace)) std::fprintf(stderr, "HovLex: cannot open the trace file %s\n", pszTrace);
    }

    CRegistryStore registry;
    CProcessControl processControl;
    // Whatever ends the program at once saves the state and the memory first.
    CSaveBeforeExit process(processControl);
    CCanberraSound sound;
    CNewSymbolDialog newSymbolView;
    CNewSymbolDlg newSymbol(newSymbolView, sound);
    CHunspellStemsProvider stems;
    // The installed fonts, rendered as the desktop renders them, for reading
    // what the screen shows.
    // What is rendered and measured of them is kept for the next start.
    CCacheFolder glyphCache(GlyphCacheFolder(), kGlyphCacheBytes);
    CFreeTypeRasteriser rasteriser;
    rasteriser.SetCache(&glyphCache);
    // HOVERLEX_ENGINE=memory: the designed reader alone (the symbols memory,
    // no font path), as "hoverlex read --engine memory" reads, for
    // comparisons.
    const char* pszEngine = std::getenv("HOVERLEX_ENGINE");
    const bool bFontPath = !(pszEngine && std::string(pszEngine) == "memory") && rasteriser.IsOpen();
    CHovLexFactory factory(newSymbol, messageBox, process, &stems, bFontPath ? &rasteriser : nullptr);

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
    platform.pMessageBox = &messageBox;
    platform.pExit = &process;
    platform.strSettingsFile = UserRegistryFile();
    CHovLexApp theApp(platform);
    theApp.InitInstance();
    return 0;
}
