#pragma once
// The rig of HovLex's end-to-end tests: a private Xvfb with a tray host, an
// installation folder with a small dictionary pair, a window of sample text,
// a temporary home, and the real program driven with xdotool.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"

namespace hovlex_e2e {

using namespace std::chrono_literals;

// Where the sample text window stands and where its word lies.
constexpr int kSampleX = 100;
constexpr int kSampleY = 100;
// A point inside the "o" of "house": 10 px of margin, baseline at 35.
constexpr int kWordX = kSampleX + 10 + 17;
constexpr int kWordY = kSampleY + 35 - 6;

// Menu items from the top, as the keyboard reaches them.
constexpr int kMenuTraining = 3;
constexpr int kMenuDictionary = 4;
constexpr int kMenuStart = 5;
constexpr int kMenuStop = 6;
constexpr int kMenuExit = 7;

inline bool Contains(const std::string& strText, const std::string& strPart) {
    return strText.find(strPart) != std::string::npos;
}

class CHovLexRig : public ::testing::Test {
protected:
    void SetUp() override {
        CVirtualDisplay::Options options;
        options.bTray = true;
        m_pDisplay = std::make_unique<CVirtualDisplay>(options);
        ASSERT_TRUE(m_pDisplay->IsReady()) << m_pDisplay->Error();
        // The installation folder: a small dictionary pair, nothing else.
        ASSERT_TRUE(WriteFileBytes(m_install / "en.dic", "house\nword\n"));
        ASSERT_TRUE(WriteFileBytes(m_install / "ru.dic", "\xE4\xEE\xEC\n\xF1\xEB\xEE\xE2\xEE\n"));
        ShowSample("house");
    }

    // HovLex's environment: everything of its own in the temporary home, the
    // instance lock too (no runtime folder), and a line per read in the trace.
    std::vector<std::string> Environment() const {
        std::vector<std::string> env = m_pDisplay->Environment();
        env.push_back("HOME=" + m_home.Path());
        env.push_back("XDG_CONFIG_HOME=" + (m_home / "config"));
        env.push_back("XDG_DATA_HOME=" + (m_home / "data"));
        env.push_back("XDG_CACHE_HOME=" + (m_home / "cache"));
        env.push_back("XDG_RUNTIME_DIR=");
        env.push_back("HOVERLEX_TRACE=" + TraceFile());
        return env;
    }
    std::string TraceFile() const { return m_home / "trace.txt"; }
    std::string Said() const { return ReadFileBytes(m_home / "err.txt"); }
    std::string Memory() const { return ReadFileBytes(m_install / "base.mem"); }
    std::string UserSettings() const { return ReadFileBytes(m_home / "config/hoverlex/user.reg"); }

    // Text in a common screen font, drawn in two colours, in a window of
    // its own.
    void ShowSample(const std::string& strText) {
        const std::string strPng = m_home / "sample.png";
        ASSERT_EQ(0, RunProgram({"convert", "-size", "300x60", "xc:white", "+antialias", "-font", "DejaVu-Sans",
                                 "-pointsize", "20", "-fill", "black", "-annotate", "+10+35", strText, strPng}));
        ASSERT_TRUE(m_sample.Start({"display", "-title", "Sample", "-geometry",
                                    "+" + std::to_string(kSampleX) + "+" + std::to_string(kSampleY), strPng},
                                   {"DISPLAY=" + m_pDisplay->Name()}, {}, "/dev/null", "/dev/null"));
        ASSERT_TRUE(PollUntil([&] { return m_pDisplay->IsWindowMapped("Sample"); }, 20s));
    }

    // Starts HovLex and waits for its tray icon.
    void StartHovLex() {
        ASSERT_TRUE(m_hovlex.Start({HOVERLEX_PROGRAM_HovLex}, Environment(), m_install.Path(), m_home / "out.txt",
                                   m_home / "err.txt"));
        ASSERT_TRUE(PollUntil([&] { return IconPosition(m_ptIconX, m_ptIconY); }, 30s))
            << "no tray icon; HovLex said: " << Said();
    }
    // Waits for the end of the splash, so that a visible window named
    // "Hoverlex" is a message box.
    void WaitForTheSplashToGo() {
        ASSERT_TRUE(PollUntil([&] { return VisibleWindows("^Hoverlex$").empty(); }, 20s)) << "the splash stays";
    }

    std::vector<std::string> VisibleWindows(const std::string& strNamePattern) const {
        std::string out;
        m_pDisplay->XDoTool({"search", "--onlyvisible", "--name", strNamePattern}, &out);
        std::vector<std::string> ids;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) ids.push_back(line);
        return ids;
    }

    // The icon sits at the right end of the tray host's panel.
    bool IconPosition(int& x, int& y) const {
        std::string out;
        if (m_pDisplay->XDoTool({"search", "--name", "^panel$", "getwindowgeometry", "--shell"}, &out) != 0)
            return false;
        int px = 0, py = 0, w = 0, h = 0;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("X=", 0) == 0) px = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0) py = std::stoi(line.substr(2));
            if (line.rfind("WIDTH=", 0) == 0) w = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) h = std::stoi(line.substr(7));
        }
        if (w == 0) return false;
        // Is there an icon of ours in it yet?
        std::string icons;
        m_pDisplay->XDoTool({"search", "--classname", "^HovLex$"}, &icons);
        if (icons.empty()) return false;
        x = px + w - 12;
        y = py + h / 2;
        return true;
    }

    void MoveTo(int x, int y) { m_pDisplay->XDoTool({"mousemove", std::to_string(x), std::to_string(y)}); }

    // A right click on the icon and the item chosen with the keyboard.
    void ChooseFromMenu(int nItem) {
        // Now and then the menu closes again by itself just after it opened,
        // and it takes the keyboard a moment after it is mapped: a key sent
        // before that is lost (Start was chosen for Stop). So the first Down,
        // which lights the first item, is sent once the menu has been drawn
        // whole and stands still, and again until the menu shows the change;
        // a menu that closed meanwhile is opened again.
        for (int nOpen = 0; nOpen < 3; ++nOpen) {
            MoveTo(m_ptIconX, m_ptIconY);
            m_pDisplay->XDoTool({"click", "3"});
            // A read under way when the icon is clicked holds the menu back
            // until it ends; the bound is wide for sanitised builds on a busy
            // machine.
            ASSERT_TRUE(PollUntil([&] { return MenuIsOpen(); }, 30s)) << "the tray menu did not open";
            if (!FirstKeyTaken(nItem)) continue;
            std::vector<std::string> keys = {"key", "--delay", "60"};
            for (int i = 1; i < nItem; ++i) keys.push_back("Down");
            keys.push_back("Return");
            m_pDisplay->XDoTool(keys);
            ASSERT_TRUE(PollUntil([&] { return !MenuIsOpen(); }, 30s));
            return;
        }
        FAIL() << "the tray menu closed by itself three times before it took a key";
    }
    // Whether the open menu took its first Down; false when it closed first.
    bool FirstKeyTaken(int nItem) {
        if (nItem == 0) return true;
        std::vector<unsigned> drawn;
        // The window is searched for by name among all of the display's,
        // and a search now and then misses it while other windows come and
        // go: the menu is taken for closed when it is missed many times in a
        // row.
        int nMissed = 0;
        bool bGone = false;
        const auto missed = [&](const std::vector<unsigned>& now) {
            nMissed = now.empty() && !MenuIsOpen() ? nMissed + 1 : 0;
            return nMissed >= 10;
        };
        PollUntil(
            [&] {
                std::vector<unsigned> now = m_pDisplay->WindowPixels("Hoverlex menu");
                bGone = missed(now);
                // A window not yet painted is of one colour.
                const bool bStill = !now.empty() && now == drawn &&
                                    std::adjacent_find(now.begin(), now.end(), std::not_equal_to<>()) != now.end();
                if (!now.empty()) drawn = std::move(now);
                return bGone || bStill;
            },
            30s);
        if (bGone || drawn.empty()) return false;
        for (int nTry = 0; nTry < 5; ++nTry) {
            m_pDisplay->XDoTool({"key", "Down"});
            if (PollUntil(
                    [&] {
                        const std::vector<unsigned> now = m_pDisplay->WindowPixels("Hoverlex menu");
                        bGone = missed(now);
                        return bGone || (!now.empty() && now != drawn);
                    },
                    3s))
                return !bGone;
        }
        return false;
    }
    bool MenuIsOpen() const { return m_pDisplay->IsWindowMapped("Hoverlex menu"); }

    // Waits for the New Symbol dialog and answers it with the text.
    void AnswerGlyph(const std::string& strAnswer) {
        std::vector<std::string> ids;
        ASSERT_TRUE(PollUntil([&] { return !(ids = VisibleWindows("^New Symbol - Hoverlex$")).empty(); }, 10s))
            << "no New Symbol dialog; HovLex said: " << Said();
        m_pDisplay->XDoTool({"windowfocus", "--sync", ids[0]});
        m_pDisplay->XDoTool({"type", "--delay", "30", strAnswer});
        m_pDisplay->XDoTool({"key", "Return"});
        ASSERT_TRUE(PollUntil(
            [&] {
                const std::vector<std::string> now = VisibleWindows("^New Symbol - Hoverlex$");
                return now.empty() || now[0] != ids[0];
            },
            10s));
    }

    CTempFolder m_home;
    CTempFolder m_install;
    std::unique_ptr<CVirtualDisplay> m_pDisplay;
    CChildProcess m_sample;
    CChildProcess m_hovlex;
    int m_ptIconX = 0;
    int m_ptIconY = 0;
};

}  // namespace hovlex_e2e
