/*
 * Puts the new-symbol dialog through whole questions with a scripted view in place of a user.
 * AskSymbol gets a pixel buffer, a size and a string to fill; while it runs, the view's RunModal
 * calls the dialog's handlers, copies every cell it is offered, types the scripted text and
 * answers. The tests then compare what the view saw with what came back to the caller.
 */
#include "recognition/NewSymbolDlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/FakeUi.h"
#include "recognition/GlyphImage.h"

namespace {

// A user at the dialog: sees the glyph, types, and confirms or cancels.
class CScriptedNewSymbolView : public INewSymbolView {
public:
    int RunModal(CNewSymbolDlg& dlg) override {
        ++m_nRuns;
        dlg.OnInitDialog();
        // Taken after OnInitDialog and before the scripted typing, so it holds what the dialog
        // itself put into the box.
        m_strShownAtStart = m_strText;
        m_seen.clear();
        // Cells are collected row by row, although the buffer is stored column by column, so
        // m_seen reads like the picture on screen.
        for (int r = 0; r < dlg.GetHeight(); ++r)
            for (int c = 0; c < dlg.GetWidth(); ++c) m_seen.push_back(dlg.GetCell(c, r));
        m_strText = m_strTyped;
        // Only answer 1 reaches OnOK; with 2 or -1 the typed text stays in the view and the
        // caller's string must not change.
        if (m_nAnswer == 1) dlg.OnOK();
        return m_nAnswer;
    }
    std::string GetSymbolText() const override { return m_strText; }
    void SetSymbolText(const std::string& strText) override { m_strText = strText; }

    int m_nAnswer = 1;
    std::string m_strTyped;
    std::string m_strText;
    std::string m_strShownAtStart;
    std::vector<COLORREF> m_seen;
    int m_nRuns = 0;
};

TEST(NewSymbolDlgTest, Answers) {
    struct Case {
        const char* name;
        int answer;
        const char* typed;
        bool ok;
        const char* symbol;
    };
    const Case kCases[] = {
        {"OK with a letter", 1, "a", true, "a"},
        {"OK with an empty box gives the empty text", 1, "", true, ""},
        {"several characters kept whole", 1, "rn", true, "rn"},
        {"Cyrillic", 1, "\xE6", true, "\xE6"},
        {"Cancel", 2, "x", false, "unchanged"},
        {"cannot be shown counts as cancelled", -1, "x", false, "unchanged"},
    };
    std::vector<COLORREF> pixels(kGlyphCells, RGB(255, 255, 255));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CScriptedNewSymbolView view;
        CFakeSound sound;
        CNewSymbolDlg dlg(view, sound);
        view.m_nAnswer = c.answer;
        view.m_strTyped = c.typed;
        // A value no case types, so a cancelled question that wrote to the string would show.
        std::string strSymbol = "unchanged";
        EXPECT_EQ(c.ok, dlg.AskSymbol(pixels.data(), 5, 7, strSymbol));
        EXPECT_EQ(c.symbol, strSymbol);
        EXPECT_EQ(1, sound.m_nBeeps) << "one beep per question, before the dialog";
        EXPECT_EQ("", view.m_strShownAtStart) << "the box opens empty";
    }
}

TEST(NewSymbolDlgTest, ShowsTheWorkingImageColumnMajor) {
    std::vector<COLORREF> pixels(kGlyphCells, RGB(255, 255, 255));
    pixels[0 * kGlyphStride + 1] = RGB(1, 2, 3);  // column 0, row 1
    pixels[2 * kGlyphStride + 0] = RGB(4, 5, 6);  // column 2, row 0
    CScriptedNewSymbolView view;
    CFakeSound sound;
    CNewSymbolDlg dlg(view, sound);
    std::string strSymbol;
    dlg.AskSymbol(pixels.data(), 3, 2, strSymbol);
    // Three columns by two rows: the pixel at column 2, row 0 comes third, and the one at column
    // 0, row 1 comes fourth, as the first cell of the second row.
    const std::vector<COLORREF> expected = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(4, 5, 6),
                                            RGB(1, 2, 3), RGB(255, 255, 255), RGB(255, 255, 255)};
    EXPECT_EQ(expected, view.m_seen);
    EXPECT_EQ(CLR_INVALID, dlg.GetCell(0, 0)) << "the image is the caller's: not read after the question";
}

TEST(NewSymbolDlgTest, NeverReadsBeyondTheWorkingImage) {
    std::vector<COLORREF> pixels(kGlyphCells, RGB(0, 0, 0));
    CScriptedNewSymbolView view;
    CFakeSound sound;
    CNewSymbolDlg dlg(view, sound);
    std::string strSymbol;
    dlg.AskSymbol(pixels.data(), 25, 40, strSymbol);  // sanitizers catch a read past the buffer
    // The view loops up to GetWidth and GetHeight, so this count holds only if the dialog limits
    // the requested 25 by 40 to the working image.
    EXPECT_EQ(static_cast<size_t>(kGlyphCells), view.m_seen.size());
}

}  // namespace
