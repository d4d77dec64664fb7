#include "reader/ScreenReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "fakes/FakeScreen.h"
#include "support/ChildProcess.h"

namespace {

// The cursor stands at (400, 30) of an 800 x 60 white screen, so strobe
// column c is screen column 200 + c and strobe row r is screen row 15 + r.
constexpr int kCursorX = 400;
constexpr int kCursorY = 30;

class CStrip {
public:
    CStrip() : m_dc(800, 60) {}
    // Draws a picture with its top-left corner at strobe column c, row r.
    void Draw(int c, int r, const std::vector<std::string>& rows, COLORREF ink = RGB(0, 0, 0)) {
        m_dc.DrawPicture(200 + c, 15 + r, rows, ink);
    }
    // A vertical stroke at strobe column c over strobe rows r0 to r1.
    void Stroke(int c, int r0, int r1) { m_dc.Fill(200 + c, 15 + r0, 1, r1 - r0 + 1, RGB(0, 0, 0)); }
    void Row(int r, int c0, int c1, COLORREF clr = RGB(0, 0, 0)) { m_dc.Fill(200 + c0, 15 + r, c1 - c0 + 1, 1, clr); }
    CFakeScreenDC m_dc;
};

// Records every symbol image the reader cuts, as text pictures.
class CGlyphRecorder : public CScreenReader::IGlyphObserver {
public:
    void OnGlyph(const CScreenReader&, const GlyphImage& glyph, const std::string& strText) override {
        std::vector<std::string> rows(glyph.nHeight, std::string(glyph.nWidth, '.'));
        for (int c = 0; c < glyph.nWidth; ++c) {
            for (int r = 0; r < glyph.nHeight; ++r) {
                if (glyph.pPixels[c * kGlyphStride + r] != glyph.pPixels[0]) rows[r][c] = '#';
            }
        }
        m_glyphs.push_back(rows);
        m_widths.push_back(glyph.nWidth);
        m_texts.push_back(strText);
    }
    std::vector<std::vector<std::string>> m_glyphs;
    std::vector<int> m_widths;
    std::vector<std::string> m_texts;
};

class ScreenReaderTest : public ::testing::Test {
protected:
    CTempFolder m_dir;
    CScreenReader m_reader{m_dir / "reader.mem"};
    CStrip m_strip;
    CGlyphRecorder m_recorder;
    void SetUp() override { m_reader.SetGlyphObserver(&m_recorder); }

    // The first half of a read: capture, colour reduction, first search.
    int FirstSearch() {
        m_reader.ResetScan();
        m_reader.CaptureStrobe(m_strip.m_dc, kCursorX - 200, kCursorY - 15);
        m_reader.QuantizeStrobe();
        return m_reader.FindWordRegion();
    }
    void ExpectRegion(int nLeft, int nTop, int nWidth, int nHeight) {
        EXPECT_EQ(m_reader.GetWordLeft(), nLeft);
        EXPECT_EQ(m_reader.GetLineTop(), nTop);
        EXPECT_EQ(m_reader.GetWordWidth(), nWidth);
        EXPECT_EQ(m_reader.GetLineHeight(), nHeight);
    }
};

TEST(ScreenReaderColours, ReducesToEightGreyLevelsBelowBrightness760) {
    struct Case {
        const char* name;
        COLORREF in, out;
    };
    const Case kCases[] = {
        {"0xFAFAFA, L 750", RGB(0xFA, 0xFA, 0xFA), 0xE0E0E0},
        {"0xFEFEFE, L 762", RGB(0xFE, 0xFE, 0xFE), 0xFEFEFE},
        {"white", 0xFFFFFF, 0xFFFFFF},
        {"mid grey, level 4", 0x808080, 0x808080},
        {"black", 0x000000, 0x000000},
        {"L 94, level 0", RGB(0, 47, 0), 0x000000},
        {"L 95, level 1", RGB(2, 47, 0), 0x202020},
        {"L 759, level 7", RGB(250, 255, 249), 0xE0E0E0},
        {"L 760 unchanged", RGB(250, 255, 250), RGB(250, 255, 250)},
        {"red", RGB(255, 0, 0), 0x202020},
        {"the top byte is kept", 0x12000000 | RGB(0, 47, 0), 0x12000000},
        {"unreadable marker", CLR_INVALID, CLR_INVALID},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CScreenReader::QuantizeColour(c.in), c.out);
    }
}

TEST(ScreenReaderColours, TheStripIsReducedLikeEachColour) {
    // Every grey and a sweep of colours through the whole strip.
    CTempFolder dir;
    CScreenReader reader(dir / "q.mem");
    std::vector<COLORREF> in(kStrobeCells);
    for (int i = 0; i < kStrobeCells; ++i) in[i] = static_cast<COLORREF>(i) * 2654435761u;
    for (int g = 0; g < 256; ++g) in[g] = RGB(g, g, g);
    std::copy(in.begin(), in.end(), reader.Strobe());
    reader.QuantizeStrobe();
    for (int i = 0; i < kStrobeCells; ++i) ASSERT_EQ(reader.Strobe()[i], CScreenReader::QuantizeColour(in[i])) << i;
}

TEST_F(ScreenReaderTest, CapturesTheStripInOneRequestAndReadsEveryPixel) {
    m_strip.m_dc.SetPixelAt(kCursorX, kCursorY, RGB(0x80, 0x80, 0x80));
    m_strip.m_dc.SetPixelAt(kCursorX - 200, kCursorY - 15, RGB(0, 0, 0));
    m_strip.m_dc.SetPixelAt(kCursorX + 199, kCursorY + 14, RGB(0, 0, 0));
    m_reader.ReadWordAt(m_strip.m_dc, kCursorX, kCursorY);
    EXPECT_EQ(m_strip.m_dc.m_nCaptures, 1);
    EXPECT_EQ(m_strip.m_dc.m_rcLastCapture, (RECT{kCursorX - 200, kCursorY - 15, kCursorX + 200, kCursorY + 15}));
    EXPECT_EQ(m_strip.m_dc.m_nPixelReads, 400 * 30);
    EXPECT_EQ(m_reader.StrobeAt(200, 15), 0x808080u);
    EXPECT_EQ(m_reader.StrobeAt(0, 0), 0u);
    EXPECT_EQ(m_reader.StrobeAt(399, 29), 0u);
    EXPECT_EQ(m_reader.StrobeAt(201, 15), 0xFFFFFFu);
}

TEST_F(ScreenReaderTest, PointsOffTheScreenAreUnreadable) {
    // At the left edge 200 columns lie off the screen, at the top 15 rows.
    m_reader.ReadWordAt(m_strip.m_dc, 0, 0);
    for (int c = 0; c < 400; ++c) {
        for (int r = 0; r < 30; ++r) {
            bool bOff = c < 200 || r < 15;
            ASSERT_EQ(m_reader.StrobeAt(c, r) == CLR_INVALID, bOff) << c << "," << r;
        }
    }
    // Coordinates at the ends of the range do not overflow: a strip that is
    // unreadable throughout is one uniform area, an empty word.
    EXPECT_EQ(m_reader.ReadWordAt(m_strip.m_dc, INT_MIN, INT_MIN), "");
    EXPECT_EQ(m_reader.ReadWordAt(m_strip.m_dc, INT_MAX, INT_MAX), "");
}

// Strokes of six rows (strobe rows 11 to 16) for letters, one or two blank
// columns apart: the word spans strobe columns 195 to 205.
void DrawWord(CStrip& strip) {
    for (int c : {195, 197, 200, 202, 205}) strip.Stroke(c, 11, 16);
}

TEST_F(ScreenReaderTest, RegionRunsFromTheThirdBlankColumnBeforeToTheSecondAfter) {
    DrawWord(m_strip);
    // Neighbours three blank columns away on both sides.
    m_strip.Stroke(191, 11, 16);
    m_strip.Stroke(209, 11, 16);
    ASSERT_EQ(FirstSearch(), 1);
    EXPECT_EQ(m_reader.GetGap(), 3);
    // Columns 192 to 207; rows from the second blank row above (9) to the
    // first blank row below (17).
    ExpectRegion(192, 9, 16, 9);
    EXPECT_EQ(m_reader.ScanAt(m_strip.m_dc, kCursorX, kCursorY), 1);
    ExpectRegion(192, 9, 16, 9);
    EXPECT_EQ(m_recorder.m_glyphs.size(), 5u);
}

TEST_F(ScreenReaderTest, AGapOfTwoColumnsDoesNotEndTheWord) {
    DrawWord(m_strip);
    m_strip.Stroke(192, 11, 16);
    m_strip.Stroke(208, 11, 16);
    m_strip.Stroke(210, 11, 16);
    ASSERT_EQ(FirstSearch(), 1);
    // Both neighbours come in; the region ends three blank columns beyond
    // them (on the left) and on the second blank column (on the right).
    ExpectRegion(189, 9, 24, 9);
}

TEST_F(ScreenReaderTest, ALineTallerThanTwelveRowsTakesAGapOfFour) {
    // Two parts of a word three blank columns apart (194 to 196), left of
    // the start rectangle. Each stroke has a notch, so that no ink column
    // is uniform.
    auto draw = [](CStrip& strip, int nTop, int nBottom) {
        int i = 0;
        for (int c : {191, 193, 197, 199, 201, 203}) {
            int nNotch = nTop + 2 + 2 * (i++ % 2);
            strip.Stroke(c, nTop, nNotch - 1);
            strip.Stroke(c, nNotch + 1, nBottom);
        }
    };
    // Strobe rows 4 to 23: the first search finds 23 rows and searches again
    // with a gap of four, which takes in both parts.
    draw(m_strip, 4, 23);
    ASSERT_EQ(FirstSearch(), 1);
    EXPECT_EQ(m_reader.GetGap(), 4);
    ExpectRegion(187, 2, 20, 23);

    // Nine rows of text make a region of twelve rows: the gap of three ends
    // the word.
    CStrip shortStrip;
    draw(shortStrip, 9, 17);
    m_strip = shortStrip;
    ASSERT_EQ(FirstSearch(), 1);
    EXPECT_EQ(m_reader.GetGap(), 3);
    ExpectRegion(194, 7, 12, 12);
}

TEST_F(ScreenReaderTest, ABlankAreaIsAnEmptyWord) {
    EXPECT_EQ(m_reader.ReadWordAt(m_strip.m_dc, kCursorX, kCursorY), "");
    ExpectRegion(199, 14, 4, 3);
    EXPECT_TRUE(m_recorder.m_glyphs.empty());
}

TEST_F(ScreenReaderTest, UnreadableStartAreasAndWordsAtTheEdgeGiveQuestionMark) {
    struct Case {
        const char* name;
        void (*draw)(CStrip&);
    };
    const Case kCases[] = {
        {"three colours around the cursor",
         [](CStrip& s) {
             const COLORREF kColours[3] = {RGB(0, 0, 0), RGB(0x80, 0x80, 0x80), RGB(255, 255, 255)};
             for (int c = 190; c < 215; ++c) {
                 for (int r = 10; r < 20; ++r) s.Row(r, c, c, kColours[(c + r) % 3]);
             }
         }},
        {"word runs into the left edge",
         [](CStrip& s) {
             for (int c = 0; c <= 205; c += 2) s.Stroke(c, 11, 16);
         }},
        {"word runs into the right edge",
         [](CStrip& s) {
             for (int c = 195; c < 400; c += 2) s.Stroke(c, 11, 16);
         }},
        {"line runs into the top edge", [](CStrip& s) { s.Stroke(200, 0, 16); }},
        {"line runs into the bottom edge", [](CStrip& s) { s.Stroke(200, 11, 29); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CStrip strip;
        c.draw(strip);
        EXPECT_EQ(m_reader.ReadWordAt(strip.m_dc, kCursorX, kCursorY), "?");
    }
}

TEST_F(ScreenReaderTest, DotRowAboveTheLine) {
    struct Case {
        const char* name;
        std::vector<int> dots;  // columns of single pixels in strobe row 8
        bool bRowAboveInk;      // ink in row 7 as well
        int nTop, nHeight;
    };
    const Case kCases[] = {
        {"no dots", {}, false, 9, 9},
        {"one dot, uniform row above: both rows come in", {200}, false, 7, 11},
        {"three dots", {196, 200, 204}, false, 7, 11},
        {"four dots are not a dot row", {194, 197, 200, 204}, false, 9, 9},
        {"dots under a row that is not uniform", {200}, true, 9, 9},
        {"two dots side by side stop the scan", {200, 201}, false, 9, 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CStrip strip;
        DrawWord(strip);
        for (int d : c.dots) strip.Row(8, d, d);
        if (c.bRowAboveInk) strip.Row(7, 199, 199);
        m_strip = strip;
        ASSERT_EQ(FirstSearch(), 1);
        EXPECT_EQ(m_reader.GetLineTop(), c.nTop);
        EXPECT_EQ(m_reader.GetLineHeight(), c.nHeight);
    }
}

TEST_F(ScreenReaderTest, DotRowCheckNearTheTopStaysInsideTheStrip) {
    // The line's blank rows above it are strobe rows 0 and 1; the row above
    // them is outside the strip and matches nothing.
    for (int c : {195, 197, 200, 202, 205}) m_strip.Stroke(c, 2, 16);
    EXPECT_EQ(FirstSearch(), 1);
    EXPECT_EQ(m_reader.GetLineTop(), 0);
    EXPECT_EQ(m_reader.GetLineHeight(), 30) << "a line whose top is row 0 fails its line search";
}

TEST_F(ScreenReaderTest, UnderlinesOfEightAreErasedSevenKept) {
    struct Case {
        const char* name;
        int nLength;
        bool bErased;
    };
    const Case kCases[] = {{"eight", 8, true}, {"seven", 7, false}, {"the whole region", 16, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CStrip strip;
        DrawWord(strip);
        strip.Row(17, 195, 195 + c.nLength - 1);
        m_strip = strip;
        ASSERT_EQ(FirstSearch(), 1);
        ASSERT_EQ(m_reader.GetLineTop() + m_reader.GetLineHeight() - 1, 18) << "the underline is inside the region";
        EXPECT_EQ(m_reader.RemoveUnderline(), 1);
        for (int col = 195; col < 195 + c.nLength; ++col) {
            COLORREF expected = c.bErased ? m_reader.StrobeAt(col, 16) : 0;
            EXPECT_EQ(m_reader.StrobeAt(col, 17), expected) << col;
        }
    }
}

TEST_F(ScreenReaderTest, AThickUnderlineGoesRowByRow) {
    DrawWord(m_strip);
    m_strip.Row(17, 194, 206);
    m_strip.Row(18, 194, 206);
    ASSERT_EQ(FirstSearch(), 1);
    EXPECT_EQ(m_reader.RemoveUnderline(), 1);
    for (int col = 194; col <= 206; ++col) {
        EXPECT_EQ(m_reader.StrobeAt(col, 17), m_reader.StrobeAt(col, 16)) << col;
        EXPECT_EQ(m_reader.StrobeAt(col, 18), m_reader.StrobeAt(col, 16)) << col;
    }
}

TEST_F(ScreenReaderTest, MoreThanFiveColoursLeaveTheUnderline) {
    DrawWord(m_strip);
    m_strip.Row(17, 195, 205);
    ASSERT_EQ(FirstSearch(), 1);
    // Four more colours painted into the region after the search.
    const int c0 = m_reader.GetWordLeft();
    for (int i = 0; i < 4; ++i) m_reader.Strobe()[(c0 + i) * 30 + 10] = 0x202020u * (i + 2);
    EXPECT_EQ(m_reader.RemoveUnderline(), 0);
    EXPECT_EQ(m_reader.StrobeAt(200, 17), 0u);
}

TEST_F(ScreenReaderTest, WideInkIsCutAfterNineteenColumns) {
    m_strip.Row(12, 195, 219);
    m_strip.Row(13, 195, 219);
    m_strip.Row(14, 195, 219);
    m_strip.Row(15, 195, 219);
    EXPECT_EQ(m_reader.ReadWordAt(m_strip.m_dc, kCursorX, kCursorY), "??");
    ASSERT_EQ(m_reader.GetWordLeft(), 192);
    // The background column and 19 copied columns (three blank, sixteen of
    // ink, the last one cut); the next image starts on the 19th copied
    // column, 210, and ends on the blank column 220. The first image has ink
    // on its border and reads "?".
    EXPECT_EQ(m_recorder.m_widths, (std::vector<int>{20, 12}));
    EXPECT_EQ(m_recorder.m_glyphs[0][4], "....################");
    EXPECT_EQ(m_recorder.m_glyphs[1][4], ".##########.");
}

TEST_F(ScreenReaderTest, AWideCutAtTheBottomGoesOnAfterTheNineteenthColumn) {
    // A stroke with a foot 26 columns long on the line's last row. A read
    // would take the foot for an underline, so the region goes to the
    // splitting straight from the search.
    m_strip.Stroke(195, 11, 16);
    m_strip.Row(16, 195, 220);
    ASSERT_EQ(FirstSearch(), 1);
    ASSERT_EQ(m_reader.GetWordLeft(), 192);
    EXPECT_EQ(m_reader.SplitSymbols(), 1);
    EXPECT_EQ(m_reader.GetResult(), "??");
    // Columns 192 to 210 and the background column, then 211 to 220 and the
    // background column: no column is shared.
    EXPECT_EQ(m_recorder.m_widths, (std::vector<int>{20, 11}));
    EXPECT_EQ(m_recorder.m_glyphs[0][7], "...################.");
    EXPECT_EQ(m_recorder.m_glyphs[1][7], "##########.");
}

TEST_F(ScreenReaderTest, LettersJoinedInTheBottomRowsAreCutThere) {
    // An L whose foot reaches under a T: no blank column between them.
    m_strip.Draw(195, 11,
                 {
                     "#...#####",
                     "#.....#..",
                     "#.....#..",
                     "#.....#..",
                     "#.....#..",
                     "####..#..",
                 });
    m_reader.ReadWordAt(m_strip.m_dc, kCursorX, kCursorY);
    ASSERT_EQ(m_reader.GetLineTop(), 9);
    ASSERT_EQ(m_reader.GetLineHeight(), 9);
    ASSERT_EQ(m_recorder.m_glyphs.size(), 2u);
    // The L: the word gap, its columns to the cut, and the background column.
    EXPECT_EQ(m_recorder.m_glyphs[0],
              (std::vector<std::string>{"........", "........", "...#....", "...#....", "...#....", "...#....",
                                        "...#....", "...####.", "........"}));
    EXPECT_EQ(m_recorder.m_glyphs[1],
              (std::vector<std::string>{".......", ".......", ".#####.", "...#...", "...#...", "...#...", "...#...",
                                        "...#...", "......."}));

    // Where the next column has ink in those rows, the symbol goes on.
    CStrip joined;
    joined.Draw(195, 11,
                {
                    "#...#####",
                    "#.....#..",
                    "#.....#..",
                    "#.....#..",
                    "#.....#..",
                    "#######..",
                });
    m_recorder.m_glyphs.clear();
    m_reader.ReadWordAt(joined.m_dc, kCursorX, kCursorY);
    EXPECT_EQ(m_recorder.m_glyphs.size(), 1u);
}

// Answers training's questions from a list.
class CListAsker : public ISymbolAsker {
public:
    bool AskSymbol(const COLORREF*, int, int, std::string& strSymbol) override {
        ++m_nAsked;
        if (m_answers.empty()) return false;
        strSymbol = m_answers.front();
        m_answers.pop_front();
        return true;
    }
    std::deque<std::string> m_answers;
    int m_nAsked = 0;
};

TEST_F(ScreenReaderTest, TrainingThenReadingAWord) {
    // "lil": the i has a dot two rows above its body.
    m_strip.Stroke(196, 9, 16);
    m_strip.Row(9, 199, 199);
    m_strip.Stroke(199, 11, 16);
    m_strip.Stroke(202, 9, 16);

    CListAsker asker;
    m_reader.Memory().SetSymbolAsker(&asker);
    m_reader.SetMode(1);
    // The first l, the dot alone, the whole i; the second l is known.
    asker.m_answers = {"l", ".", "i"};
    EXPECT_EQ(m_reader.ReadWordAt(m_strip.m_dc, kCursorX, kCursorY), "lil");
    EXPECT_EQ(asker.m_nAsked, 3);
    m_reader.SetMode(0);
    EXPECT_EQ(m_reader.ReadWordAt(m_strip.m_dc, kCursorX, kCursorY), "lil");
    EXPECT_EQ(asker.m_nAsked, 3);

    // The memory file holds what was learned.
    CScreenReader again(m_dir / "reader.mem");
    EXPECT_EQ(again.ReadWordAt(m_strip.m_dc, kCursorX, kCursorY), "lil");
    // Nothing of a read is left for the next one.
    CStrip blank;
    EXPECT_EQ(again.ReadWordAt(blank.m_dc, kCursorX, kCursorY), "");

    // The explanation of a read: its region and every symbol image, each
    // measured whole (the i as its two pieces) with the votes it collects.
    ReadExplanation explanation;
    again.SetExplanation(&explanation);
    ASSERT_EQ(again.ScanAt(m_strip.m_dc, kCursorX, kCursorY), 1);
    EXPECT_TRUE(explanation.bRegion);
    EXPECT_EQ(explanation.strResult, "lil");
    EXPECT_EQ(explanation.nWordLeft, again.GetWordLeft());
    EXPECT_EQ(explanation.nLineTop, again.GetLineTop());
    EXPECT_EQ(explanation.nWordWidth, again.GetWordWidth());
    EXPECT_EQ(explanation.nLineHeight, again.GetLineHeight());
    EXPECT_EQ(explanation.nGap, again.GetGap());
    ASSERT_EQ(explanation.glyphs.size(), 3u);
    const char* const kTexts[] = {"l", "i", "l"};
    for (int n = 0; n < 3; ++n) {
        const ExplainedGlyph& g = explanation.glyphs[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(g.strText, kTexts[n]);
        EXPECT_EQ(g.nHeight, again.GetLineHeight());
        ASSERT_EQ(g.nMeasured, 1);
        EXPECT_EQ(g.nPieces, n == 1 ? 2 : 1);
        EXPECT_EQ(g.votes.at(kTexts[n]), kTableCount);
        // The measures are those of the image as it was cut.
        CSymbolMemory probe(m_dir / "probe.mem");
        ASSERT_EQ(probe.Recogniser().LoadGlyph(g.Image()), 1);
        EXPECT_EQ(probe.GlyphKeys(), g.aKeys);
    }
    // The next read starts a new explanation.
    EXPECT_EQ(again.ScanAt(blank.m_dc, kCursorX, kCursorY), 1);
    EXPECT_TRUE(explanation.glyphs.empty());
    EXPECT_EQ(explanation.strResult, "");
}

}  // namespace
