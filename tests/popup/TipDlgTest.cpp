/*
 * Checks how CTipDlg measures a text, places its box near the cursor and drives its window through
 * ITipView. A recording view and a fake screen of fixed size replace the real ones, so each test
 * calls the popup and then reads what reached the view. Widths come from a table in the popup,
 * with the view's font figures filling the gaps and widening the box when the drawn text needs
 * more.
 */
#include "popup/TipDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeScreen.h"

namespace {

// Records what the popup does to its window. Its "font" draws every
// character 3 pixels wide, narrower than the table, unless a test says
// otherwise.
class CRecordingTipView : public ITipView {
public:
    void SetText(const std::string& strText) override { m_strText = strText; }
    void SetBackColour(COLORREF clr) override { m_crBack = clr; }
    void MoveWindow(int x, int y, int cx, int cy) override {
        m_rc = RECT{x, y, x + cx, y + cy};
        ++m_nMoves;
    }
    void ShowTopmostNoActivate() override {
        m_bShown = true;
        m_calls.push_back("show");
    }
    void HideNoActivate() override {
        m_bShown = false;
        m_calls.push_back("hide");
    }
    void DestroyWindow() override { m_calls.push_back("destroy"); }
    int GetFontCharAdvance(unsigned char) const override { return m_nFontAdvance; }
    // At the default 3 pixels a character, " house " comes to 7 * 3 + 2 = 23, below the table's
    // 41, so the table decides the width.
    int GetDrawnTextWidth(const std::string& strText) const override {
        return m_nDrawnPerChar * static_cast<int>(strText.size()) + 2;
    }

    std::string m_strText;
    COLORREF m_crBack = 0;
    RECT m_rc{};
    int m_nMoves = 0;
    bool m_bShown = false;
    std::vector<std::string> m_calls;
    int m_nFontAdvance = 5;
    int m_nDrawnPerChar = 3;
};

class TipDlgTest : public ::testing::Test {
protected:
    // Declared before m_tip, the view and the metrics exist when its constructor takes them and
    // are destroyed after it.
    CRecordingTipView m_view;
    CFakeScreenMetrics m_metrics{1024, 768};
    CTipDlg m_tip{m_view, m_metrics};
};

TEST_F(TipDlgTest, WidthTableFigures) {
    struct Case {
        const char* name;
        const char* text;
        int width;
    };
    // Each character counts with its table width plus one pixel. A space comes to 6 and W to 12,
    // so " W " is 6 + 12 + 6 = 24, and the four narrowest letters give 4 * 2 = 8.
    const Case kCases[] = {
        {"house with its spaces", " house ", 41},
        {"дом with its spaces", " \xE4\xEE\xEC ", 33},
        {"W with its spaces", " W ", 24},
        {"two spaces of an empty text", "  ", 12},
        {"narrowest letters", "Iijl", 8},
        {"widest Cyrillic", "\xD4\xC6", 22},  // Ф Ж
        {"Ё and ё are in the table", "\xA8\xB8", 12},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.width, m_tip.GetTextWidth(c.text));
    }
}

TEST_F(TipDlgTest, EveryLetterOfBothAlphabetsIsInTheTable) {
    // The font fake answers 50 for anything the table lacks, so a letter
    // missing from the table shows at once.
    m_view.m_nFontAdvance = 50;
    std::string letters;
    for (char ch = 'A'; ch <= 'Z'; ++ch) letters += ch;
    for (char ch = 'a'; ch <= 'z'; ++ch) letters += ch;
    // These 64 codes are the Cyrillic letters of Windows-1251 except Ё and ё, which lie apart and
    // are added below. With 52 Latin letters and 6 more characters that makes 122.
    for (int ch = 0xC0; ch <= 0xFF; ++ch) letters += static_cast<char>(ch);
    letters += "\xA8\xB8 ?-.";
    ASSERT_EQ(122u, letters.size());
    for (char ch : letters) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(ch)));
        // The result includes the extra pixel, so the forbidden 4 and 11 stand for table widths 3
        // and 10.
        const int w = m_tip.GetTextWidth(std::string(1, ch));
        EXPECT_GE(w, 2);
        EXPECT_LE(w, 12);
        EXPECT_NE(4, w) << "no character has width 3";
        EXPECT_NE(11, w) << "no character has width 10";
    }
}

TEST_F(TipDlgTest, CharactersMissingFromTheTableAreMeasuredByTheFont) {
    // "2, 3": digits and the comma are not in the table; counting them as
    // nothing would cut the text off, so the font's advance stands.
    m_view.m_nFontAdvance = 7;
    EXPECT_EQ(7 + 7 + 6 + 7, m_tip.GetTextWidth("2, 3"));
    m_view.m_nFontAdvance = 0;
    EXPECT_EQ(1 + 1 + 6 + 1, m_tip.GetTextWidth("2, 3")) << "never less than one pixel";
}

TEST_F(TipDlgTest, BoxNeverNarrowerThanTheDrawnText) {
    // A font that draws wider than the table: the box takes the drawn width.
    m_view.m_nDrawnPerChar = 9;
    m_tip.ShowTip(100, 100, "\xE4\xEE\xEC, \xE7\xE4\xE0\xED\xE8\xE5");  // "дом, здание"
    // The popup puts a space on either side of the 11 characters, and the drawn width covers those
    // too: 9 * 13 + 2 = 119.
    const int nChars = 1 + 11 + 1;
    EXPECT_EQ(9 * nChars + 2, m_view.m_rc.right - m_view.m_rc.left);
}

TEST_F(TipDlgTest, Placement) {
    struct Case {
        const char* name;
        int x, y;
        const char* text;
        int left, top, width;
    };
    // The box starts 15 pixels right of and below the cursor on a 1024 by 768 screen. From x = 968
    // it spans 983 to 1024 and stays; from 969 it would end at 1025, so its left edge becomes 1024
    // - 41 - 10 = 973. A top of 748 is kept, while 749 is moved up to 718. Negative positions are
    // not clamped.
    const Case kCases[] = {
        {"room on the right", 100, 100, "house", 115, 115, 41},
        {"pulled back from the right edge", 1000, 100, "house", 973, 115, 41},
        {"ending exactly at the right edge stays", 968, 100, "house", 983, 115, 41},
        {"one more pixel is pulled back", 969, 100, "house", 973, 115, 41},
        {"top kept at exactly 20 above the bottom", 100, 733, "house", 115, 748, 41},
        {"one lower is pulled up", 100, 734, "house", 115, 718, 41},
        {"empty text", 10, 10, "", 25, 25, 12},
        {"negative cursor", -30, -30, "W", -15, -15, 24},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_tip.ShowTip(c.x, c.y, c.text);
        EXPECT_EQ(c.left, m_view.m_rc.left);
        EXPECT_EQ(c.top, m_view.m_rc.top);
        EXPECT_EQ(c.width, m_view.m_rc.right - m_view.m_rc.left);
        EXPECT_EQ(17, m_view.m_rc.bottom - m_view.m_rc.top);
        EXPECT_EQ(std::string(" ") + c.text + " ", m_view.m_strText);
        EXPECT_TRUE(m_view.m_bShown);
        EXPECT_EQ(m_view.m_rc, m_tip.GetLastRect());
    }
}

TEST_F(TipDlgTest, TextWiderThanTheScreenStartsOffTheLeftEdge) {
    CFakeScreenMetrics small(100, 100);
    CTipDlg tip(m_view, small);
    tip.ShowTip(10, 10, "WWWWWWWWWW");  // 12 + 10 * 12 = 132
    // The pull back from the right edge has no lower limit, so the left edge lands at -42.
    EXPECT_EQ(100 - 132 - 10, m_view.m_rc.left);
}

TEST_F(TipDlgTest, ShowAndHide) {
    EXPECT_FALSE(m_tip.IsShown());
    m_tip.HideTip();
    EXPECT_FALSE(m_view.m_bShown);
    m_tip.ShowTip(100, 100, "house");
    const RECT rcFirst = m_view.m_rc;
    m_tip.ShowTip(200, 300, "W");
    EXPECT_EQ(" W ", m_view.m_strText);
    EXPECT_EQ(215, m_view.m_rc.left);
    EXPECT_NE(rcFirst, m_view.m_rc);
    m_tip.HideTip();
    EXPECT_FALSE(m_view.m_bShown);
    EXPECT_FALSE(m_tip.IsShown());
    EXPECT_EQ(" W ", m_tip.GetText()) << "hiding keeps the text";
    EXPECT_EQ(0x00E1FFFFu, m_tip.GetBackColour());
    // The view's colour starts at 0, so a match shows that the popup passed its own colour on.
    EXPECT_EQ(m_tip.GetBackColour(), m_view.m_crBack) << "the window paints the popup's colour";
}

TEST_F(TipDlgTest, NothingReachesADestroyedWindow) {
    m_tip.ShowTip(100, 100, "house");
    m_tip.DestroyWindow();
    // Destroying a visible popup hides it first. After that ShowTip returns 0, and neither hiding
    // nor a second destroy adds a call, so the count stays at 3.
    EXPECT_EQ((std::vector<std::string>{"show", "hide", "destroy"}), m_view.m_calls);
    EXPECT_EQ(0, m_tip.ShowTip(100, 100, "house"));
    m_tip.HideTip();
    m_tip.DestroyWindow();
    EXPECT_EQ(3u, m_view.m_calls.size());
}

}  // namespace
