// HovLex as a user meets it: a real X server (Xvfb) with a tray host, text
// on the screen, the pointer moved with xdotool, the tray menu driven with
// the keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"

using namespace std::chrono_literals;

namespace {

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

class HovLexTest : public ::testing::Test {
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

    std::vector<std::string> Environment() const {
        std::vector<std::string> env = m_pDisplay->Environment();
        env.push_back("HOME=" + m_home.Path());
        env.push_back("XDG_CONFIG_HOME=" + (m_home / "config"));
        env.push_back("XDG_DATA_HOME=" + (m_home / "data"));
        env.push_back("HOVERLEX_TRACE=" + TraceFile());
        return env;
    }
    std::string TraceFile() const { return m_home / "trace.txt"; }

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

    void StartHovLex() {
        ASSERT_TRUE(m_hovlex.Start({HOVERLEX_PROGRAM_HovLex}, Environment(), m_install.Path(), m_home / "out.txt",
                                   m_home / "err.txt"));
        ASSERT_TRUE(PollUntil([&] { return IconPosition(m_ptIconX, m_ptIconY); }, 30s))
            << "no tray icon; HovLex said: " << ReadFileBytes(m_home / "err.txt");
        // The splash goes after six seconds; nothing waits for it.
    }

    // The icon sits at the right end of the tray host's panel.
    bool IconPosition(int& x, int& y) const {
        std::string out;
        if (m_pDisplay->XDoTool({"search", "--name", "^panel$", "getwindowgeometry", "--shell"}, &out) != 0) return false;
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
        MoveTo(m_ptIconX, m_ptIconY);
        m_pDisplay->XDoTool({"click", "3"});
        ASSERT_TRUE(PollUntil([&] { return MenuIsOpen(); }, 10s)) << "the tray menu did not open";
        std::vector<std::string> keys = {"key", "--delay", "60"};
        for (int i = 0; i < nItem; ++i) keys.push_back("Down");
        keys.push_back("Return");
        m_pDisplay->XDoTool(keys);
        ASSERT_TRUE(PollUntil([&] { return !MenuIsOpen(); }, 10s));
    }
    bool MenuIsOpen() const { return m_pDisplay->IsWindowMapped("Hoverlex menu"); }

    bool PopupShown() const { return m_pDisplay->IsWindowMapped("Hoverlex popup"); }
    bool PopupAt(int& x, int& y) const {
        std::string out;
        if (m_pDisplay->XDoTool({"search", "--onlyvisible", "--name", "^Hoverlex popup$", "getwindowgeometry",
                                 "--shell"},
                                &out) != 0)
            return false;
        const size_t nX = out.find("X="), nY = out.find("\nY=");
        if (nX == std::string::npos || nY == std::string::npos) return false;
        x = std::stoi(out.substr(nX + 2));
        y = std::stoi(out.substr(nY + 3));
        return true;
    }
    int TraceLines() const {
        const std::string text = ReadFileBytes(TraceFile());
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    std::string LastTraceLine() const {
        std::string text = ReadFileBytes(TraceFile());
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }

    // Training: every glyph of the word comes up in the New Symbol dialog;
    // the user types what it is.
    void TeachWord(const std::string& strWord) {
        ChooseFromMenu(kMenuTraining);
        if (HasFatalFailure()) return;
        MoveTo(kWordX, kWordY);
        for (size_t i = 0; i < strWord.size(); ++i) {
            SCOPED_TRACE(i);
            std::string out;
            ASSERT_TRUE(PollUntil(
                [&] {
                    out.clear();
                    return m_pDisplay->XDoTool({"search", "--onlyvisible", "--name", "^New Symbol - Hoverlex$"},
                                               &out) == 0 &&
                           !out.empty();
                },
                10s))
                << "no New Symbol dialog for glyph " << i;
            const std::string strId = out.substr(0, out.find('\n'));
            m_pDisplay->XDoTool({"windowfocus", "--sync", strId});
            m_pDisplay->XDoTool({"type", "--delay", "30", strWord.substr(i, 1)});
            m_pDisplay->XDoTool({"key", "Return"});
            ASSERT_TRUE(PollUntil(
                [&] {
                    std::string ids;
                    m_pDisplay->XDoTool({"search", "--onlyvisible", "--name", "^New Symbol - Hoverlex$"}, &ids);
                    return ids.find(strId) == std::string::npos;
                },
                10s));
        }
    }

    CTempFolder m_home;
    CTempFolder m_install;
    std::unique_ptr<CVirtualDisplay> m_pDisplay;
    CChildProcess m_sample;
    CChildProcess m_hovlex;
    int m_ptIconX = 0;
    int m_ptIconY = 0;
};

TEST_F(HovLexTest, TrainsReadsAndFollowsTheTrayMenu) {
    StartHovLex();
    if (HasFatalFailure()) return;

    // Training: the untaught glyphs are asked about, the answers are learned
    // and the word is read with them.
    TeachWord("house");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PollUntil([&] { return PopupShown(); }, 5s)) << "no popup after training";
    EXPECT_NE(std::string::npos, LastTraceLine().find("word=\"house\" translation=\"\xD0\xB4\xD0\xBE\xD0\xBC\""))
        << LastTraceLine();
    // Each symbol is on disk as soon as it is learned; turning training off
    // has nothing left to write.
    const std::string strMemLearned = ReadFileBytes(m_install / "base.mem");
    EXPECT_NE(std::string::npos, strMemLearned.find("|h|")) << strMemLearned;
    EXPECT_NE(std::string::npos, strMemLearned.find("|e|")) << strMemLearned;
    ChooseFromMenu(kMenuTraining);
    if (HasFatalFailure()) return;
    EXPECT_EQ(strMemLearned, ReadFileBytes(m_install / "base.mem"));

    // Reading: the popup within two seconds, at cursor + 15, and a move
    // hides it.
    MoveTo(kWordX + 40, kWordY + 100);
    ASSERT_TRUE(PollUntil([&] { return !PopupShown(); }, 2s)) << "a move did not hide the popup";
    MoveTo(kWordX, kWordY);
    ASSERT_TRUE(PollUntil([&] { return PopupShown(); }, 2s)) << "no popup within two seconds";
    int x = 0, y = 0;
    ASSERT_TRUE(PopupAt(x, y));
    EXPECT_EQ(kWordX + 15, x);
    EXPECT_EQ(kWordY + 15, y);
    EXPECT_NE(std::string::npos, LastTraceLine().find("translation=\"\xD0\xB4\xD0\xBE\xD0\xBC\""));
    MoveTo(kWordX + 1, kWordY);
    ASSERT_TRUE(PollUntil([&] { return !PopupShown(); }, 2s)) << "a one-pixel move did not hide the popup";

    // Stop: no popup, no read.
    ChooseFromMenu(kMenuStop);
    if (HasFatalFailure()) return;
    const int nReads = TraceLines();
    MoveTo(kWordX, kWordY);
    EXPECT_FALSE(PollUntil([&] { return PopupShown(); }, 2500ms)) << "a popup while stopped";
    EXPECT_EQ(nReads, TraceLines());

    // Start: the popup again.
    ChooseFromMenu(kMenuStart);
    if (HasFatalFailure()) return;
    MoveTo(kWordX, kWordY);
    EXPECT_TRUE(PollUntil([&] { return PopupShown(); }, 3s)) << "no popup after Start";

    // Dictionary opens the window of the pair; chosen again, it closes it,
    // and the window's settings are saved.
    ChooseFromMenu(kMenuDictionary);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(PollUntil([&] { return m_pDisplay->IsWindowMapped("Dictionary - Hoverlex"); }, 10s))
        << "no dictionary window";
    ChooseFromMenu(kMenuDictionary);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(PollUntil([&] { return !m_pDisplay->IsWindowMapped("Dictionary - Hoverlex"); }, 10s))
        << "the dictionary window stayed";
    EXPECT_TRUE(PollUntil(
        [&] { return ReadFileBytes(m_home / "config/hoverlex/user.reg").find("\\2.0\\Dic]") != std::string::npos; },
        5s))
        << "the dictionary window saved nothing";

    // Exit ends the program, which saves its state.
    ChooseFromMenu(kMenuExit);
    if (HasFatalFailure()) return;
    EXPECT_EQ(0, m_hovlex.Wait(10s));
    EXPECT_NE(std::string::npos, ReadFileBytes(m_home / "config/hoverlex/user.reg").find("\"Start\"=hex:01"));
}

TEST_F(HovLexTest, TheEndOfTheSessionShutsDownAsExitDoes) {
    StartHovLex();
    if (HasFatalFailure()) return;
    EXPECT_EQ("", ReadFileBytes(m_home / "config/hoverlex/user.reg")) << "start-up writes nothing";
    m_hovlex.Kill(15);
    EXPECT_EQ(0, m_hovlex.Wait(10s));
    EXPECT_NE(std::string::npos, ReadFileBytes(m_home / "config/hoverlex/user.reg").find("\"LanguageOut\"=\"RU\""))
        << "the state is saved";
}

// What desktops draw: a real client window (GTK's text library drawing
// through cairo into an X window) shows the word in DejaVu Sans, smoothed in
// grey levels; HovLex, untaught, shows its translation.
TEST_F(HovLexTest, ReadsSmoothedTextOfAClientWindow) {
    // Its title, as a pattern: "PangoCairo: DejaVu Sans 18 (72 dpi)".
    const std::string strTitle = "^PangoCairo: DejaVu Sans 18 ";
    CChildProcess client;
    // Wide margins: the window is wider than the strip a read takes, as a
    // window of text is.
    ASSERT_TRUE(client.Start({"pango-view", "--pixels", "--font=DejaVu Sans 18", "--antialias=gray",
                              "--margin=40 250", "-t", "house"},
                             m_pDisplay->Environment(), {}, "/dev/null", m_home / "client.txt"));
    ASSERT_TRUE(PollUntil(
        [&] {
            std::string out;
            return m_pDisplay->XDoTool({"search", "--onlyvisible", "--name", strTitle}, &out) == 0 && !out.empty();
        },
        20s))
        << ReadFileBytes(m_home / "client.txt");
    constexpr int kLeft = 400, kTop = 300;
    m_pDisplay->XDoTool({"search", "--name", strTitle, "windowmove", "--sync",
                         std::to_string(kLeft), std::to_string(kTop)});
    // The word as the screen shows it: a point of its darkest ink nearest
    // the middle of its ink, once the window is drawn in its place.
    int x = -1, y = -1;
    ASSERT_TRUE(PollUntil(
        [&] {
            const std::string strShot = m_home / "shot.png";
            if (!m_pDisplay->Screenshot(strShot)) return false;
            const QImage shot(QString::fromStdString(strShot));
            if (shot.isNull()) return false;
            int x0 = -1, x1 = -1, y0 = -1, y1 = -1, nGrey = 0;
            for (int r = kTop + 10; r < kTop + 90 && r < shot.height(); ++r)
                for (int c = kLeft + 10; c < kLeft + 550 && c < shot.width(); ++c) {
                    const int g = qGray(shot.pixel(c, r));
                    if (g > 40 && g < 215) ++nGrey;
                    if (g >= 100) continue;
                    if (x0 < 0 || c < x0) x0 = c;
                    x1 = std::max(x1, c);
                    if (y0 < 0) y0 = r;
                    y1 = r;
                }
            if (x0 < 0 || nGrey == 0) return false;  // not drawn yet, or not smoothed
            const int cx = (x0 + x1) / 2, cy = (y0 + 2 * y1) / 3;
            long nBest = -1;
            for (int r = y0; r <= y1; ++r)
                for (int c = x0; c <= x1; ++c) {
                    if (qGray(shot.pixel(c, r)) >= 60) continue;
                    const long d = std::labs(c - cx) + 2L * std::labs(r - cy);
                    if (nBest < 0 || d < nBest) {
                        nBest = d;
                        x = c;
                        y = r;
                    }
                }
            return nBest >= 0;
        },
        20s))
        << "the client window did not show smoothed text";

    StartHovLex();
    if (HasFatalFailure()) return;
    MoveTo(x, y);
    ASSERT_TRUE(PollUntil([&] { return PopupShown(); }, 10s)) << "no popup; last read: " << LastTraceLine();
    EXPECT_NE(std::string::npos, LastTraceLine().find("word=\"house\" translation=\"\xD0\xB4\xD0\xBE\xD0\xBC\""))
        << LastTraceLine();
    client.Kill(15);
}

}  // namespace
