/*
 * Brings up a private Xvfb server, with a tray host if asked, and lets a test look at what is
 * shown on it. Start() goes through fixed stages: start the server, read its display number from a
 * pipe, connect, then start the tray and wait for it. A stage that fails leaves its reason in
 * m_strError and m_bReady false, and nothing is thrown. The queries afterwards reach the display
 * by m_strName, through xdotool, import or an Xlib connection of their own.
 */
#include "support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Whether a tray host owns the system tray selection of screen 0.
bool HasTrayHost(const std::string& strDisplay) {
    Display* dpy = XOpenDisplay(strDisplay.c_str());
    if (!dpy) return false;
    // False creates the atom if no client has named it yet, so asking before the tray host runs
    // simply finds no owner.
    Atom sel = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
    bool bOwned = XGetSelectionOwner(dpy, sel) != None;
    XCloseDisplay(dpy);
    return bOwned;
}

// A window that goes away while it is read gives an X error, which would
// otherwise end the test.
int IgnoreXError(Display*, XErrorEvent*) {
    // Xlib ignores the value; what counts is that the handler returns, as the default one ends the
    // process.
    return 0;
}

bool CanConnect(const std::string& strDisplay) {
    Display* dpy = XOpenDisplay(strDisplay.c_str());
    if (!dpy) return false;
    XCloseDisplay(dpy);
    return true;
}

}  // namespace

CVirtualDisplay::CVirtualDisplay() {
    Start(Options{});
}

CVirtualDisplay::CVirtualDisplay(const Options& options) {
    Start(options);
}

CVirtualDisplay::~CVirtualDisplay() {
    // The tray goes first, being a client of the server. If it was never started, Kill() does
    // nothing and Wait() returns at once.
    m_tray.Kill(15);
    m_tray.Wait(std::chrono::seconds(3));
    m_server.Kill(15);
    if (m_server.Wait(std::chrono::seconds(5)) == -1) {
        m_server.Kill(9);
        m_server.Wait(std::chrono::seconds(3));
    }
}

void CVirtualDisplay::KillServer() {
    m_server.Kill(9);
    m_server.Wait(std::chrono::seconds(5));
    m_bReady = false;
}

void CVirtualDisplay::Start(const Options& options) {
    int fds[2];
    if (::pipe(fds) != 0) {
        m_strError = "no pipe for Xvfb";
        return;
    }
    // The write end is inherited by Xvfb as a numbered descriptor.
    std::string screen = std::to_string(options.nWidth) + "x" + std::to_string(options.nHeight) + "x24";
    // The descriptor keeps its number in the child because pipe() sets no close-on-exec flag, so
    // the number can be passed as an argument.
    bool bStarted = m_server.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                    "-noreset", "-nolisten", "tcp"},
                                   {}, {}, "/dev/null", "/dev/null");
    ::close(fds[1]);
    if (!bStarted) {
        ::close(fds[0]);
        m_strError = "Xvfb could not be started (is the package xvfb installed?)";
        return;
    }
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // The short poll lets the loop look at its deadline about every 100 ms even when Xvfb
        // writes nothing.
        if (::poll(&pfd, 1, 100) > 0) {
            char buf[32];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            // Zero means that Xvfb closed its end, for instance by exiting early. This shows only
            // because the test's own copy of the write end is closed above; otherwise the loop
            // would run its full 30 seconds.
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
            // The number may arrive in pieces, so reading goes on to the line feed: "9" and then
            // "9\n" make display ":99".
            if (number.find('\n') != std::string::npos) break;
        }
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        m_strError = "Xvfb did not report its display number";
        return;
    }
    m_strName = ":" + number;
    if (!PollUntil([&] { return CanConnect(m_strName); }, std::chrono::seconds(20))) {
        m_strError = "no connection to Xvfb on " + m_strName;
        return;
    }
    if (options.bTray) {
        if (!m_tray.Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                           "--height", "24", "--SetDockType", "true", "--transparent", "false"},
                          {"DISPLAY=" + m_strName}, {}, "/dev/null", "/dev/null")) {
            m_strError = "trayer could not be started (is the package trayer installed?)";
            return;
        }
        // A running trayer is not enough: icons can dock only once it owns the tray selection.
        if (!PollUntil([&] { return HasTrayHost(m_strName); }, std::chrono::seconds(20))) {
            m_strError = "trayer did not take the system tray on " + m_strName;
            return;
        }
    }
    m_bReady = true;
}

std::vector<std::string> CVirtualDisplay::Environment() const {
    // Start() of a child process lets these entries replace inherited ones of the same name.
    std::vector<std::string> env = {"DISPLAY=" + m_strName, "QT_QPA_PLATFORM=xcb",
                                    // No session bus: a tray icon goes to the
                                    // tray host of this display.
                                    "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    // Under the sanitizers: libxkbcommon-x11, which Qt's X11 platform calls
    // at start, hands strndup a reply that is not zero-terminated, which
    // strict string checks take for an overflow although strndup reads no
    // further than its bound.
    if (const char* pszAsan = std::getenv("ASAN_OPTIONS"))
        env.push_back(std::string("ASAN_OPTIONS=") + pszAsan + ":strict_string_checks=0");
    // Options are joined with colons and the later one wins, so "detect_leaks=0" is passed on as
    // "detect_leaks=0:strict_string_checks=0".
    return env;
}

int CVirtualDisplay::XDoTool(const std::vector<std::string>& args, std::string* pOut) const {
    // No shell is involved, so arguments need no quoting.
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {"DISPLAY=" + m_strName}, pOut, std::chrono::seconds(30));
}

bool CVirtualDisplay::Screenshot(const std::string& strPngFile) const {
    return RunProgram({"import", "-window", "root", strPngFile}, {"DISPLAY=" + m_strName}, nullptr,
                      std::chrono::seconds(30)) == 0;
}

bool CVirtualDisplay::IsWindowMapped(const std::string& strName) const {
    std::string out;
    // xdotool takes the name as a pattern; the anchors keep "Main" from matching "Main window".
    int rc = XDoTool({"search", "--onlyvisible", "--name", "^" + strName + "$"}, &out);
    return rc == 0 && !out.empty();
}

std::vector<unsigned> CVirtualDisplay::WindowPixels(const std::string& strName) const {
    std::string out;
    if (XDoTool({"search", "--onlyvisible", "--name", "^" + strName + "$"}, &out) != 0 || out.empty()) return {};
    // xdotool prints one id per line and strtoul stops at the line feed, so the first of several
    // matches is taken.
    const Window window = std::strtoul(out.c_str(), nullptr, 10);
    Display* dpy = XOpenDisplay(m_strName.c_str());
    if (!dpy) return {};
    // The window may vanish between the search and the reads below. The handler holds for the
    // whole process, so the old one is put back before returning.
    XErrorHandler pOld = XSetErrorHandler(IgnoreXError);
    std::vector<unsigned> pixels;
    XWindowAttributes attributes;
    // Reading the image of a window that is not viewable is an X error, hence the check of its
    // state first.
    if (XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state == IsViewable) {
        if (XImage* pImage = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                                       static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
            // Pixel (x, y) ends up at index y * width + x: in a window 100 wide, (3, 2) is at 203.
            pixels.reserve(static_cast<size_t>(attributes.width) * static_cast<size_t>(attributes.height));
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    pixels.push_back(static_cast<unsigned>(XGetPixel(pImage, x, y) & 0xFFFFFF));
            XDestroyImage(pImage);
        }
    }
    // Errors arrive asynchronously; this waits for the outstanding ones while they are still
    // ignored.
    XSync(dpy, False);
    XSetErrorHandler(pOld);
    XCloseDisplay(dpy);
    return pixels;
}
