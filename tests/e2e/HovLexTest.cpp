// HovLex as a user meets it: a real X server (Xvfb) with a tray host, text
// on the screen, the pointer moved with xdotool, the tray menu driven with
// the keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <QImage>

#include "e2e/HovLexRig.h"

using namespace std::chrono_literals;

namespace {

using namespace hovlex_e2e;

class HovLexTest : public CHovLexRig {
protected:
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
    // While reading, HovLex rests the pointer on the tray icon before it
    // clicks: the read of the icon comes after a second's rest and holds the
    // event loop, and a menu opened just then takes its keyboard late and
    // loses the first keys (a slow read, in a sanitised build on a busy
    // machine, chose another item). After that read nothing reads there
    // again until the pointer moves.
    void ChooseFromMenuAtRest(int nItem) {
        const int nBefore = TraceLines();
        const std::string strAt = "read at=" + std::to_string(m_ptIconX) + "," + std::to_string(m_ptIconY) + " ";
        MoveTo(m_ptIconX, m_ptIconY);
        ASSERT_TRUE(PollUntil([&] { return TraceLines() > nBefore && LastTraceLine().rfind(strAt, 0) == 0; }, 30s))
            << "no read on the tray icon; last read: " << LastTraceLine();
        ChooseFromMenu(nItem);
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
            AnswerGlyph(strWord.substr(i, 1));
            if (HasFatalFailure()) return;
        }
    }
};

TEST_F(HovLexTest, TrainsReadsAndFollowsTheTrayMenu) {
    StartHovLex();
    if (HasFatalFailure()) return;

    // Training: the untaught glyphs are asked about, the answers are learned
    // and the word is read with them.
    TeachWord("house");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PollUntil([&] { return PopupShown(); }, 15s)) << "no popup after training";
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

    // Reading: the popup after the rest, at cursor + 15, and a move hides
    // it. The bounds only keep a broken run from hanging: how soon the popup
    // comes is measured in the benchmarks, and a sanitised build on a busy
    // machine reads far slower than HovLex on a desktop.
    MoveTo(kWordX + 40, kWordY + 100);
    ASSERT_TRUE(PollUntil([&] { return !PopupShown(); }, 10s)) << "a move did not hide the popup";
    MoveTo(kWordX, kWordY);
    ASSERT_TRUE(PollUntil([&] { return PopupShown(); }, 15s)) << "no popup after the rest";
    int x = 0, y = 0;
    ASSERT_TRUE(PopupAt(x, y));
    EXPECT_EQ(kWordX + 15, x);
    EXPECT_EQ(kWordY + 15, y);
    EXPECT_NE(std::string::npos, LastTraceLine().find("translation=\"\xD0\xB4\xD0\xBE\xD0\xBC\""));
    MoveTo(kWordX + 1, kWordY);
    ASSERT_TRUE(PollUntil([&] { return !PopupShown(); }, 10s)) << "a one-pixel move did not hide the popup";

    // Stop: no popup, no read. The menu closes before its command has run;
    // Stop saves the state, and from then on nothing reads.
    // The keys that walk the menu are now and then lost on the way (Start is
    // chosen, which changes nothing); Stop chosen twice is still Stop.
    const auto stopped = [&] {
        return ReadFileBytes(m_home / "config/hoverlex/user.reg").find("\"Start\"=hex:00") != std::string::npos;
    };
    ChooseFromMenuAtRest(kMenuStop);
    if (HasFatalFailure()) return;
    for (int nTry = 0; nTry < 2 && !PollUntil(stopped, 10s); ++nTry) {
        ChooseFromMenu(kMenuStop);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(PollUntil(stopped, 10s)) << "Stop saved no state; reads: " << ReadFileBytes(TraceFile());
    const int nReads = TraceLines();
    EXPECT_FALSE(PopupShown()) << "Stop left the popup";
    MoveTo(kWordX, kWordY);
    EXPECT_FALSE(PollUntil([&] { return PopupShown(); }, 2500ms)) << "a popup while stopped";
    EXPECT_EQ(nReads, TraceLines());

    // Start: the popup again.
    ChooseFromMenu(kMenuStart);
    if (HasFatalFailure()) return;
    MoveTo(kWordX, kWordY);
    EXPECT_TRUE(PollUntil([&] { return PopupShown(); }, 15s)) << "no popup after Start";

    // Dictionary opens the window of the pair; chosen again, it closes it,
    // and the window's settings are saved.
    ChooseFromMenuAtRest(kMenuDictionary);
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
