// The font path over a rasteriser of a few hand-drawn glyphs: what it reads,
// how the dictionary judges look-alike readings, and input that holds no
// text or no font's glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fakes/FakeScreen.h"
#include "reader/FontReader.h"

namespace {

// Glyphs as pictures; the last row stands on the baseline unless said.
struct FakeGlyph {
    char32_t ch;
    int nDescent;  // rows below the baseline
    std::vector<std::string> rows;
    int nLeft = 0;  // the first column's place from the pen
};

const std::vector<FakeGlyph> kGlyphs = {
    {U'l', 0, {"#", "#", "#", "#", "#", "#", "#", "#", "#"}},
    {U'I', 0, {"#", "#", "#", "#", "#", "#", "#", "#", "#"}},  // drawn exactly as l
    {U'O', 0, {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {U'0', 0, {".###.", "#...#", "#...#", "#...#", "#.#.#", "#...#", "#...#", "#...#", ".###."}},  // a pixel apart
    {U'o', 0, {".###.", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {U'n', 0, {"####.", "#...#", "#...#", "#...#", "#...#", "#...#"}},
    {U'x', 0, {"#...#", ".#.#.", "..#..", "..#..", ".#.#.", "#...#"}},
    {U'q', 4, {".####", "#...#", "#...#", "#...#", "#...#", ".####", "....#", "....#", "....#", "....#"}},
    {U'-', -3, {"###"}},
    {U'\u0442', 0, {"#####", "#...#", "#...#", "#...#", "#...#", "#...#"}},  // a Cyrillic letter a pixel from n
    {U'H', 0, {"#...#", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"}},  // three rows above the baseline
    {U'g', 3, {".####", "#...#", "#...#", "#...#", "#...#", ".####", "....#", "#...#", ".###."}},
    {U'r', 0, {"###", "#..", "#..", "#..", "#..", "#.."}},
    // Two pixels from an r and an n with no column between them.
    {U'm', 0, {"########", "##.#...#", "#..#...#", "#..#...#", "#..#...#", "#..#...#"}},
    {U'.', 0, {"#"}},
    // A j whose hook reaches back under the letter before.
    {U'j', 3, {"....#", ".....", "....#", "....#", "....#", "....#", "....#", "....#", "....#", "#...#", ".###."}, -3},
    // A capital a row shorter than the ascenders.
    {U'C', 0, {".###.", "#...#", "#....", "#....", "#....", "#....", "#...#", ".###."}},
    // A capital whose arm stands over the letter after it.
    {U'\u0413', 0, {"#######", "#......", "#......", "#......", "#......", "#......", "#......", "#......", "#......"}},
    {U'f', 0, {"..##", ".#..", ".#..", "####", ".#..", ".#..", ".#..", ".#..", ".#.."}},
    {U'i', 0, {"#", ".", ".", "#", "#", "#", "#", "#", "#"}},
    // A y whose tail is drawn a row apart from its stem, and the v it
    // would be without it.
    {U'y', 2, {"#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#..", ".....", "##..."}},
    {U'v', 0, {"#...#", "#...#", ".#.#.", ".#.#.", "..#..", "..#.."}},
    // A capital whose bar along the baseline is wider than its stem.
    {U'L', 0, {"#....", "#....", "#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    // The face's own fi: the f's hook reaches over the i, which has no dot.
    {U'\uFB01', 0, {"..####", ".#...#", ".#...#", "####.#", ".#...#", ".#...#", ".#...#", ".#...#", ".#...#"}},
    // An ffi drawn as three l's with one pixel more.
    {U'\uFB03', 0, {"##.#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#"}},
};

class CFakeRasteriser : public IGlyphRasteriser {
public:
    std::vector<FontFace> ListFaces() override { return {FontFace{"fake.ttf", 0, "Fake", "Regular"}}; }
    bool GetFaceMetrics(const FontFace&, FaceMetrics& m) override {
        m = FaceMetrics{0.5, 0.75, 0.8, 0.2};  // x-height 6 and cap height 9 at 12 px
        return true;
    }
    bool RenderGlyphs(const FontFace& face, double, GlyphRendering r, int, const std::u32string& chars,
                      std::vector<RasterGlyph>& out) override {
        out.assign(chars.size(), RasterGlyph{});
        if (face.strFile != "fake.ttf") return false;
        if (r.smoothing != EGlyphSmoothing::Mono) return true;  // only drawn without smoothing
        for (size_t i = 0; i < chars.size(); ++i) {
            for (const FakeGlyph& g : *m_pGlyphs) {
                if (g.ch != chars[i]) continue;
                RasterGlyph& o = out[i];
                o.bPresent = true;
                o.nWidth = static_cast<int>(g.rows[0].size());
                o.nHeight = static_cast<int>(g.rows.size());
                o.nTop = o.nHeight - g.nDescent;
                o.nLeft = g.nLeft;
                o.nAdvance64 = (g.nLeft + o.nWidth + m_nSpacing) * 64;
                for (const std::string& row : g.rows)
                    for (char c : row)
                        for (int k = 0; k < 3; ++k) o.coverage.push_back(c == '#' ? 255 : 0);
            }
        }
        return true;
    }
    int m_nSpacing = 2;  // blank columns the advance leaves after a glyph
    const std::vector<FakeGlyph>* m_pGlyphs = &kGlyphs;
};

class CSetJudge : public IWordJudge {
public:
    explicit CSetJudge(std::set<std::string> words) : m_words(std::move(words)) {}
    bool Knows(const std::string& strWord) const override { return m_words.count(strWord) > 0; }

private:
    std::set<std::string> m_words;
};

// Draws the word's glyphs nSpacing columns apart with the baseline at row
// 60; returns the column after the last glyph's spacing.
int Draw(CFakeScreenDC& dc, const std::u32string& word, int x, COLORREF ink = RGB(0, 0, 0), int nSpacing = 2,
         const std::vector<FakeGlyph>& glyphs = kGlyphs) {
    for (char32_t ch : word) {
        for (const FakeGlyph& g : glyphs) {
            if (g.ch != ch) continue;
            const int nTop = 60 + 1 - static_cast<int>(g.rows.size()) + g.nDescent;
            dc.DrawPicture(x + g.nLeft, nTop, g.rows, ink);
            x += g.nLeft + static_cast<int>(g.rows[0].size()) + nSpacing;
            break;
        }
    }
    return x;
}

TEST(FontReader, ReadsWhatTheGlyphsDrawAndAsksTheJudgeOnlyAboutLookAlikes) {
    struct Case {
        const char* name;
        std::u32string word;
        std::set<std::string> known;  // the dictionary's words
        const char* want;
    };
    const Case kCases[] = {
        {"no dictionary: the likelier spelling of l or I", U"lox", {}, "lox"},
        {"the dictionary knows the capital", U"lox", {"Iox"}, "Iox"},
        {"a clear reading stays, whatever the dictionary knows", U"nox", {"lox", "Iox"}, "nox"},
        {"a word the dictionary lacks reads as drawn", U"xnxo", {"lox"}, "xnxo"},
        {"a look-alike a pixel apart, which the dictionary knows", U"xOn", {"x0n"}, "x0n"},
        {"without the dictionary, the pixels' reading of it", U"xOn", {}, "xOn"},
        {"no glyph hides in the columns of the next", U"Hox", {"lHox", "IHox"}, "Hox"},
        {"one script per word: a letter a pixel from one of the word's", U"x\u0442x", {}, "xnx"},
        {"a stray pixel between letters is no stop for the dictionary", U"lox", {"l.ox"}, "lox"},
        {"mixed case as drawn: an I two pixels off the i is no likelier", U"HiHox", {}, "HiHox"},
    };
    CFakeRasteriser ras;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontReader reader(ras);
        CSetJudge judge(c.known);
        reader.SetJudge(&judge);
        CFakeScreenDC dc(300, 120);
        Draw(dc, c.word, 100);
        if (c.known.count("l.ox")) dc.SetPixelAt(102, 60, RGB(0, 0, 0));
        EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), c.want);
    }
}

TEST(FontReader, AWideLetterIsNotCutIntoGlyphsCloserThanTheirAdvances) {
    // The font's advances leave three blank columns after a glyph. An r and
    // an n with none between them explain these pixels exactly and the m
    // only to two pixels, but the n would stand three columns left of where
    // the r's advance puts it: that is the m.
    CFakeRasteriser ras;
    ras.m_nSpacing = 3;
    CFontReader reader(ras);
    CFakeScreenDC dc(300, 120);
    int x = Draw(dc, U"xo", 100, RGB(0, 0, 0), 3);
    x = Draw(dc, U"rn", x, RGB(0, 0, 0), 0);
    Draw(dc, U"o", x + 3, RGB(0, 0, 0), 3);
    EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), "xomo");
    // Kerning and rounding move a glyph back by a pixel or so: an n a
    // column closer to the r than the advance puts it is still an n.
    CFakeScreenDC kerned(300, 120);
    x = Draw(kerned, U"xr", 100, RGB(0, 0, 0), 2);
    Draw(kerned, U"nox", x, RGB(0, 0, 0), 3);
    EXPECT_EQ(reader.ReadWordAt(kerned, 102, 57), "xrnox");
}

TEST(FontReader, ADescenderHookedUnderTheLetterBeforeLeavesThatLetterWhole) {
    // The j's hook lies in the n's last column, two rows below the n's
    // lowest ink: the n is still an n, and the j shares the column.
    CFakeRasteriser ras;
    CFontReader reader(ras);
    CFakeScreenDC dc(300, 120);
    Draw(dc, U"onjo", 100);
    EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), "onjo");
}

TEST(FontReader, AGlyphDrawnALittleOtherwiseReadsAsItsLetterNotAsUnknownInk) {
    // An o whose sides are two rows short at the top, as another client's
    // hinting might draw it: its shape misses the rendering's in two
    // columns, yet it explains its pixels far better than no glyph does.
    CFakeRasteriser ras;
    CFontReader reader(ras);
    CFakeScreenDC dc(300, 120);
    int x = Draw(dc, U"n", 100);
    dc.DrawPicture(x, 55, {".###.", ".....", ".....", "#...#", "#...#", ".###."});
    Draw(dc, U"x", x + 7);
    EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), "nox");
}

TEST(FontReader, AColumnOfInkBesideAGlyphWithinItsRowsIsThatGlyphDrawnWider) {
    // An n drawn a column wider on its right (another client's hinting)
    // leaves a column of ink that no glyph explains: it is part of the n,
    // and no "?" stands for it. Ink beside the n that reaches below its
    // rows is no part of it.
    struct Case {
        const char* name;
        int nTop, nBottom;  // rows of the extra column
        const char* want;
    };
    const Case kCases[] = {
        {"within the n's rows", 55, 59, "nox"},
        {"reaching below the baseline", 57, 63, "n?ox"},
    };
    CFakeRasteriser ras;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontReader reader(ras);
        CFakeScreenDC dc(300, 120);
        int x = Draw(dc, U"n", 100) - 2;
        dc.Fill(x, c.nTop, 1, c.nBottom - c.nTop + 1, RGB(0, 0, 0));
        Draw(dc, U"ox", x + 3);
        EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), c.want);
    }
}

TEST(FontReader, ACapitalWhoseArmStandsOverTheNextLetterStaysInTheWord) {
    // Between the stem of the capital and the letter kerned under its arm
    // the rows of the short letters are blank for as many columns as part
    // words; the arm above them joins the two.
    CFakeRasteriser ras;
    CFontReader reader(ras);
    reader.SetExplain(true);
    CFakeScreenDC dc(300, 120);
    Draw(dc, U"\u0413", 100);
    Draw(dc, U"oxo", 105);
    EXPECT_EQ(reader.ReadWordAt(dc, 112, 57), "\xC3oxo");
    EXPECT_EQ(reader.Explain().line.nLeft, 100 - reader.Explain().nStripLeft);
    EXPECT_EQ(reader.Explain().line.nCapHeight, 9);
}

TEST(FontReader, LightInkOnDarkReadsAlikeAndTheFontIsRemembered) {
    CFakeRasteriser ras;
    CFontReader reader(ras);
    reader.SetExplain(true);
    CFakeScreenDC dc(300, 120, RGB(20, 20, 60));
    Draw(dc, U"onx", 100, RGB(250, 250, 200));
    EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "onx");
    EXPECT_TRUE(reader.Explain().bFont);
    EXPECT_EQ(reader.Explain().glyphs.size(), 3u);
    EXPECT_EQ(reader.Explain().line.nXHeight, 6);
    EXPECT_GT(reader.Explain().nTried, 1);
    // The next read of the same font tries the font found first.
    EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "onx");
    EXPECT_EQ(reader.Explain().nTried, 1);
}

TEST(FontReader, AWordOfCapitalsAndAscendersTakesTheXHeightOfTheWordsBesideIt) {
    // In "ICI" no row starts most of the columns (the capital is shorter
    // than the ascenders): it shows no x-height of its own either.
    struct Case {
        const char* name;
        const char32_t* word;
        int nNeighbourDrop;  // rows the neighbour stands below the word's baseline; -1: no neighbour
        int nXHeight;
    };
    const Case kCases[] = {
        {"the line's lowercase words show the x-height", U"Ol", 0, 6},
        {"alone, the word's own rows are all there is", U"Ol", -1, 9},
        {"a word on another baseline lends nothing", U"Ol", 2, 9},
        {"no row most columns start on: the line's", U"ICI", 0, 6},
        {"no row most columns start on, alone", U"ICI", -1, 8},
    };
    CFakeRasteriser ras;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontReader reader(ras);
        reader.SetExplain(true);
        CFakeScreenDC dc(300, 120);
        const int x = Draw(dc, c.word, 100);
        if (c.nNeighbourDrop >= 0) {
            // "nox" a space after the word, moved down as asked.
            int nx = x + 6;
            for (char32_t ch : std::u32string(U"nox")) {
                for (const FakeGlyph& g : kGlyphs)
                    if (g.ch == ch) {
                        dc.DrawPicture(nx, 61 - static_cast<int>(g.rows.size()) + c.nNeighbourDrop, g.rows, RGB(0, 0, 0));
                        nx += static_cast<int>(g.rows[0].size()) + 2;
                    }
            }
        }
        std::string strWant;  // the words are ASCII
        for (const char32_t* p = c.word; *p; ++p) strWant += static_cast<char>(*p);
        EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), strWant);
        EXPECT_EQ(reader.Explain().line.nXHeight, c.nXHeight);
        EXPECT_EQ(reader.Explain().line.nCapHeight, 9);
    }
}

TEST(FontReader, FlatStrokesDoNotHideTheXHeightOrTheBaseline) {
    // Strokes, not bodies: the bars of the L's start on the baseline in more
    // columns than the o starts at its x-height; the arms of the r's and the
    // bar and hook of the f end in more columns at the top of the bodies than
    // the stems end on the baseline.
    struct Case {
        const char32_t* pszText;
        int x;
        int nXHeight, nCapHeight, nBaseline;  // -1: not checked
    };
    for (const Case& c : {Case{U"LoL", 109, 6, 9, -1}, Case{U"rfr", 106, 6, -1, 60}}) {
        const std::u32string text(c.pszText);
        const std::string strText(text.begin(), text.end());  // ASCII
        SCOPED_TRACE(strText);
        CFakeRasteriser ras;
        CFontReader reader(ras);
        reader.SetExplain(true);
        CFakeScreenDC dc(300, 120);
        Draw(dc, text, 100);
        EXPECT_EQ(reader.ReadWordAt(dc, c.x, 57), strText);
        EXPECT_EQ(reader.Explain().line.nXHeight, c.nXHeight);
        if (c.nCapHeight >= 0) {
            EXPECT_EQ(reader.Explain().line.nCapHeight, c.nCapHeight);
        }
        if (c.nBaseline >= 0) {
            EXPECT_EQ(reader.Explain().nStripTop + reader.Explain().line.nBaseline, c.nBaseline);
        }
    }
}

TEST(FontReader, TheTailOfADescenderDrawnApartStaysWithItsLetter) {
    CFakeRasteriser ras;
    CFontReader reader(ras);
    reader.SetExplain(true);
    CFakeScreenDC dc(300, 120);
    Draw(dc, U"ovo", 100);
    Draw(dc, U"oyo", 130);
    EXPECT_EQ(reader.ReadWordAt(dc, 109, 57), "ovo");
    EXPECT_EQ(reader.ReadWordAt(dc, 139, 57), "oyo");
    // The tail's row, and the baseline still under the letters' bodies.
    EXPECT_EQ(reader.Explain().nStripTop + reader.Explain().line.nBottom, 62);
    EXPECT_EQ(reader.Explain().nStripTop + reader.Explain().line.nBaseline, 60);
}

TEST(FontReader, TheDotOfAnIDecidesOverTheCaseOfTheWord) {
    // A face whose i has one blank pixel between its dot and its stem: the
    // I over it explains the pixels a full pixel worse. A name in mixed
    // case reads as drawn, though capitals alone would be likelier.
    std::vector<FakeGlyph> glyphs = kGlyphs;
    for (FakeGlyph& g : glyphs)
        if (g.ch == U'i') g.rows = {"#", ".", "#", "#", "#", "#", "#", "#", "#"};
    CFakeRasteriser ras;
    ras.m_pGlyphs = &glyphs;
    CFakeScreenDC dc(300, 120);
    Draw(dc, U"HiL", 100, RGB(0, 0, 0), 2, glyphs);
    Draw(dc, U"HIL", 150, RGB(0, 0, 0), 2, glyphs);
    CFontReader reader(ras);
    EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), "HiL");
    EXPECT_EQ(reader.ReadWordAt(dc, 152, 57), "HIL");
}

TEST(FontReader, ALigatureReadsAsItsLettersAndCostsAsMuchAsThey) {
    struct Case {
        const char* name;
        std::u32string word;
        const char* want;
    };
    const Case kCases[] = {
        {"the ligature at the start", U"\uFB01nx", "finx"},
        {"a ligature between letters is no mark", U"x\uFB01x", "xfix"},
        {"the letters apart read as themselves", U"fix", "fix"},
        {"a ligature saves no penalty over the letters it looks like", U"xlllx", "xlllx"},
    };
    CFakeRasteriser ras;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontReader reader(ras);
        reader.SetExplain(true);
        CFakeScreenDC dc(300, 120);
        Draw(dc, c.word, 100);
        EXPECT_EQ(reader.ReadWordAt(dc, 102, 57), c.want);
        // Drawn exactly as the font renders it: no difference is left once
        // the glyphs' penalties are taken out.
        EXPECT_NEAR(reader.Explain().dQuality, 0.0, 1e-9);
    }
}

TEST(FontReader, ALinksUnderlineGoesAndTheDescendersCrossingItStay) {
    // The underline runs two rows under the baseline, through the
    // descender of q (column 104), or skipping it as some clients draw it.
    struct Case {
        const char* name;
        bool bSkipsInk;
        int y;  // the point
    };
    const Case kCases[] = {
        {"a whole underline", false, 57},
        {"an underline that skips the descender", true, 57},
        {"the point on the underline", false, 62},
        {"the point on an underline that skips the descender", true, 62},
    };
    CFakeRasteriser ras;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFakeScreenDC dc(300, 120);
        Draw(dc, U"qox", 100, RGB(0, 0, 238));
        if (c.bSkipsInk) {
            dc.Fill(60, 62, 42, 1, RGB(0, 0, 238));
            dc.Fill(107, 62, 73, 1, RGB(0, 0, 238));
        } else {
            dc.Fill(60, 62, 120, 1, RGB(0, 0, 238));
        }
        CFontReader reader(ras);
        EXPECT_EQ(reader.ReadWordAt(dc, 107, c.y), "qox");

        CInkCoverage cov;
        std::vector<COLORREF> strip(200 * 40);
        dc.GetPixels(50, 40, 200, 40, strip.data(), 40);
        ASSERT_TRUE(cov.Measure(strip.data(), 200, 40, 57, 17));
        cov.RemoveRules();
        EXPECT_EQ(cov.Mean(104 - 50, 62 - 40), 255);  // the descender's stem
        EXPECT_EQ(cov.Mean(100 - 50, 62 - 40), 0);    // the rule beside it
        EXPECT_EQ(cov.Mean(150 - 50, 62 - 40), 0);
    }
    // A bowl that sits on the underline is read with it, its rows unknown.
    {
        CFakeScreenDC dc(300, 120);
        Draw(dc, U"gox", 100, RGB(0, 0, 238));
        dc.Fill(60, 62, 120, 2, RGB(0, 0, 238));
        CFontReader reader(ras);
        EXPECT_EQ(reader.ReadWordAt(dc, 107, 57), "gox");
    }
    // A point under text with no rule there reads nothing.
    CFakeScreenDC dc(300, 120);
    Draw(dc, U"qox", 100);
    CFontReader reader(ras);
    EXPECT_EQ(reader.ReadWordAt(dc, 107, 70), "");
}

TEST(FontReader, TheWordEndsAtTheFontsSpaceWhereBlankColumnsLeaveItOpen) {
    // Words one column apart letter from letter and three between words;
    // a run of the line with wider letter spacing leaves no clear step
    // between the blank columns of letters and of words.
    CFakeRasteriser ras;
    ras.m_nSpacing = 1;
    struct Case {
        const char* name;
        int x;
        const char* want;
    };
    const Case kCases[] = {
        {"the first word", 102, "nox"},
        {"the second word", 127, "xon"},
        {"the third word", 145, "lox"},
    };
    CFakeScreenDC dc(300, 120);
    int x = Draw(dc, U"nox", 100, RGB(0, 0, 0), 1);
    x = Draw(dc, U"xon", x + 2, RGB(0, 0, 0), 1);
    Draw(dc, U"lox", x + 2, RGB(0, 0, 0), 1);
    Draw(dc, U"onxo", 200, RGB(0, 0, 0), 2);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontReader reader(ras);
        EXPECT_EQ(reader.ReadWordAt(dc, c.x, 57), c.want);
    }
}

TEST(FontReader, ASpaceOfOneBlankColumnPartsWordsWhoseLettersShareAColumn) {
    // Smoothing spreads each letter a column into its neighbours: the
    // letters of a word share a column, and the space between two words
    // leaves a single blank one, the font's space beyond the advances.
    CFakeRasteriser ras;
    ras.m_nSpacing = -1;
    struct Case {
        const char* name;
        int x;
        const char* want;
    };
    const Case kCases[] = {
        {"the first word", 102, "nox"},
        {"the second word", 116, "xon"},
    };
    CFakeScreenDC dc(300, 120);
    const int x = Draw(dc, U"nox", 100, RGB(0, 0, 0), -1);
    Draw(dc, U"xon", x + 2, RGB(0, 0, 0), -1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontReader reader(ras);
        EXPECT_EQ(reader.ReadWordAt(dc, c.x, 57), c.want);
    }
}

TEST(FontReader, LettersSetWiderApartThanTheirAdvancesStayOneWord) {
    // Every letter of the line stands three columns beyond its advance (a
    // line laid out at one scale and drawn at twice it); only the wider
    // gaps between the words part them.
    CFakeRasteriser ras;
    ras.m_nSpacing = 1;
    struct Case {
        const char* name;
        int x;
        const char* want;
    };
    const Case kCases[] = {
        {"the first word", 102, "noxon"},
        {"the second word", 160, "xonxo"},
        {"a word of two letters", 212, "on"},
    };
    CFakeScreenDC dc(300, 120);
    int x = Draw(dc, U"noxon", 100, RGB(0, 0, 0), 4);
    x = Draw(dc, U"xonxo", x + 8, RGB(0, 0, 0), 4);
    Draw(dc, U"on", x + 8, RGB(0, 0, 0), 4);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFontReader reader(ras);
        EXPECT_EQ(reader.ReadWordAt(dc, c.x, 57), c.want);
    }
}

TEST(FontReader, APointOnAHyphenReadsTheWholeWord) {
    CFakeRasteriser ras;
    CFontReader reader(ras);
    CFakeScreenDC dc(300, 120);
    Draw(dc, U"ox-on", 100);
    EXPECT_EQ(reader.ReadWordAt(dc, 115, 57), "ox-on");
}

TEST(FontReader, NoTextOrNoGlyphsReadNothingOrQuestionMark) {
    CFakeRasteriser ras;
    CFontReader reader(ras);
    struct Case {
        const char* name;
        void (*draw)(CFakeScreenDC&);
        int x, y;
        std::vector<std::string> want;  // any of these
    };
    const Case kCases[] = {
        {"a blank screen", [](CFakeScreenDC&) {}, 100, 50, {""}},
        {"text far from the point", [](CFakeScreenDC& dc) { Draw(dc, U"nox", 10); }, 200, 30, {""}},
        {"a one-pixel line", [](CFakeScreenDC& dc) { dc.Fill(0, 50, 300, 1, RGB(0, 0, 0)); }, 100, 50, {"?", ""}},
        {"a solid block", [](CFakeScreenDC& dc) { dc.Fill(80, 20, 60, 60, RGB(0, 0, 0)); }, 100, 50, {"?", ""}},
        {"a gradient",
         [](CFakeScreenDC& dc) {
             for (int x = 0; x < 300; ++x) dc.Fill(x, 0, 1, 120, RGB(x * 255 / 300, x * 255 / 300, 255));
         },
         100, 50, {"?", ""}},
        {"noise",
         [](CFakeScreenDC& dc) {
             unsigned n = 12345;
             for (int y = 0; y < 120; ++y)
                 for (int x = 0; x < 300; ++x) {
                     n = n * 1103515245u + 12345u;
                     dc.SetPixelAt(x, y, (n >> 16) & 1 ? RGB(0, 0, 0) : RGB(255, 255, 255));
                 }
         },
         100, 50, {"?", ""}},
        {"a glyph no font has", [](CFakeScreenDC& dc) { dc.DrawPicture(100, 52, {"##.##", ".###.", "##.##", "#####", "#.#.#", "#####", "##.##", ".#.#."}); }, 102, 56, {"?"}},
        {"the point at the screen's corner", [](CFakeScreenDC& dc) { Draw(dc, U"nox", 0); }, 0, 0, {"", "?"}},
        {"a point far off the screen", [](CFakeScreenDC&) {}, 2147483647, -2147483647 - 1, {""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFakeScreenDC dc(300, 120);
        c.draw(dc);
        const std::string strRead = reader.ReadWordAt(dc, c.x, c.y);
        EXPECT_NE(std::find(c.want.begin(), c.want.end(), strRead), c.want.end()) << "read \"" << strRead << "\"";
    }
}

}  // namespace
