#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

// A private X server for one test: Xvfb on a display number of its own
// (chosen by Xvfb itself through -displayfd), started with -noreset, and,
// when asked, Debian's trayer as the tray host. Everything ends with the
// object. Programs the test starts get Environment() added to theirs.
class CVirtualDisplay {
public:
    struct Options {
        int nWidth = 1024;
        int nHeight = 768;
        bool bTray = false;
    };
    CVirtualDisplay();
    explicit CVirtualDisplay(const Options& options);
    ~CVirtualDisplay();

    // Whether the server (and the tray host, when asked) came up; Error()
    // says what went wrong otherwise.
    bool IsReady() const { return m_bReady; }
    const std::string& Error() const { return m_strError; }

    // ":N"
    const std::string& Name() const { return m_strName; }
    // DISPLAY, QT_QPA_PLATFORM=xcb and no session bus, for the programs the
    // test starts on this display.
    std::vector<std::string> Environment() const;

    // Runs xdotool with the arguments on this display; its exit status.
    int XDoTool(const std::vector<std::string>& args, std::string* pOut = nullptr) const;
    // Saves a screenshot of the root window as PNG (ImageMagick's import).
    bool Screenshot(const std::string& strPngFile) const;
    // Whether a window with this exact name (WM_NAME) is mapped.
    bool IsWindowMapped(const std::string& strName) const;
    // The pixels of the mapped window of this exact name, row by row (0xRRGGBB);
    // empty when there is none or it went away meanwhile.
    std::vector<unsigned> WindowPixels(const std::string& strName) const;

    // Kills the X server at once (SIGKILL), as a crashing server ends: its
    // clients lose their connection. The display is gone after it.
    void KillServer();

private:
    void Start(const Options& options);

    CChildProcess m_server;
    CChildProcess m_tray;
    std::string m_strName;
    std::string m_strError;
    bool m_bReady = false;
};
