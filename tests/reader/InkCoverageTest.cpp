// Ink coverage of strips drawn as desktops draw text: the ink's own colour
// and every channel's coverage, whatever the colours and the smoothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/InkCoverage.h"

namespace {

constexpr int kColumns = 120;
constexpr int kRows = 30;

struct Strip {
    std::vector<COLORREF> pixels;  // column-major, kRows a column
    std::vector<int> coverage;     // the drawn coverage, 0-256, three a pixel
    COLORREF& At(int c, int r) { return pixels[static_cast<std::size_t>(c) * kRows + r]; }
};

int Mix(unsigned back, unsigned ink, int nCoverage) {
    const int b = static_cast<int>(back), i = static_cast<int>(ink);
    return b + ((i - b) * nCoverage + (i >= b ? 128 : -128)) / 256;
}

// Stems drawn with sub-pixel smoothing: each picture column is one
// sub-pixel (three to a pixel, red first), filtered as FreeType's default
// LCD filter does, and each channel mixed from background to ink by its
// own coverage. Rows 8 to 19 hold the stems.
Strip SubpixelStrip(COLORREF back, COLORREF ink, const std::string& subpixels) {
    Strip s;
    s.pixels.assign(static_cast<std::size_t>(kColumns) * kRows, back);
    s.coverage.assign(static_cast<std::size_t>(kColumns) * kRows * 3, 0);
    const int kTaps[5] = {8, 77, 86, 77, 8};
    const int nSub = static_cast<int>(subpixels.size());
    for (int n = 0; n < kColumns * 3; ++n) {
        int v = 0;
        for (int k = 0; k < 5; ++k) {
            const int q = n + k - 2;
            if (q >= 0 && q < nSub && subpixels[q] == '#') v += kTaps[k];
        }
        const int c = n / 3, i = n % 3;
        for (int r = 8; r < 20; ++r) {
            s.coverage[(static_cast<std::size_t>(c) * kRows + r) * 3 + i] = v;
            COLORREF& px = s.At(c, r);
            const unsigned aCh[3] = {GetRValue(px), GetGValue(px), GetBValue(px)};
            unsigned aOut[3] = {aCh[0], aCh[1], aCh[2]};
            aOut[i] = static_cast<unsigned>(Mix((back >> (8 * i)) & 0xFF, (ink >> (8 * i)) & 0xFF, v));
            px = RGB(aOut[0], aOut[1], aOut[2]);
        }
    }
    return s;
}

// Five sub-pixels wide, a stem covers one sub-pixel fully: the blue of a
// pixel when it starts on a pixel's first sub-pixel, the red of the next
// when it starts on the second, its green when on the third. No pixel is
// ink all through, and the stems that start on a pixel make the most
// frequent far colour a fringe's.
std::string Stems() {
    std::string s(kColumns * 3, '.');
    auto stem = [&](int nFirst) { std::fill(s.begin() + nFirst, s.begin() + nFirst + 5, '#'); };
    for (int p : {60, 72, 84, 96, 108, 120, 132}) stem(p);  // on a pixel's first sub-pixel
    stem(145);                                              // its second
    stem(158);                                              // its third
    stem(169);
    stem(181);
    return s;
}

TEST(InkCoverage, SubpixelSmoothedStemsGiveTheInksOwnColourAndEachChannelsCoverage) {
    struct Case {
        const char* name;
        COLORREF back, ink;
    };
    const Case kCases[] = {
        {"dark on light", RGB(255, 255, 255), RGB(0, 0, 0)},
        {"dark grey on a light grey", RGB(246, 245, 244), RGB(46, 52, 54)},
        {"light on dark", RGB(36, 36, 36), RGB(238, 238, 236)},
        {"light on a coloured background", RGB(92, 53, 102), RGB(224, 255, 255)},
        {"yellow on blue: blue goes down as red and green go up", RGB(0, 51, 102), RGB(255, 215, 0)},
    };
    const std::string stems = Stems();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Strip s = SubpixelStrip(c.back, c.ink, stems);
        CInkCoverage cov;
        ASSERT_TRUE(cov.Measure(s.pixels.data(), kColumns, kRows, 50, 14));
        EXPECT_EQ(cov.Background(), c.back);
        EXPECT_EQ(cov.Ink(), c.ink);
        EXPECT_EQ(cov.Smoothing(), EGlyphSmoothing::SubpixelRgb);
        // Every channel of every pixel as the filter drew it, a rounding
        // apart: a fringe's channel that the ink left alone stays low.
        int nWorst = 0;
        for (int col = 0; col < kColumns; ++col)
            for (int r = 0; r < kRows; ++r)
                for (int i = 0; i < 3; ++i) {
                    const int nDrawn =
                        std::min(255, s.coverage[(static_cast<std::size_t>(col) * kRows + r) * 3 + i]);
                    nWorst = std::max(nWorst, std::abs(cov.At(col, r)[i] - nDrawn));
                }
        EXPECT_LE(nWorst, 3);
    }
}

TEST(InkCoverage, AStrayPixelOrAMarkOfAnotherColourDoesNotSetTheInk) {
    // Grey stems drawn whole, a single black pixel among them and a red
    // mark beside them: the ink stays the stems' grey, which covers them
    // fully.
    Strip s;
    const COLORREF back = RGB(255, 255, 255), grey = RGB(80, 80, 80);
    s.pixels.assign(static_cast<std::size_t>(kColumns) * kRows, back);
    for (int col : {40, 41, 46, 47, 52, 53, 58, 59})
        for (int r = 8; r < 20; ++r) s.At(col, r) = grey;
    s.At(47, 12) = RGB(0, 0, 0);
    for (int col = 64; col < 68; ++col)
        for (int r = 10; r < 14; ++r) s.At(col, r) = RGB(255, 0, 0);
    CInkCoverage cov;
    ASSERT_TRUE(cov.Measure(s.pixels.data(), kColumns, kRows, 46, 14));
    EXPECT_EQ(cov.Ink(), grey);
    EXPECT_EQ(cov.Mean(41, 14), 255);
}

// Two-colour letters drawn at (x, y) of a strip of one colour: each picture
// row one strip row, '#' the ink.
Strip PlainStrip(COLORREF back) {
    Strip s;
    s.pixels.assign(static_cast<std::size_t>(kColumns) * kRows, back);
    return s;
}

void Draw(Strip& s, int x, int y, const std::vector<std::string>& rows, COLORREF ink) {
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#') s.At(x + static_cast<int>(i), y + static_cast<int>(j)) = ink;
}

void Fill(Strip& s, int x, int y, int cx, int cy, COLORREF c) {
    for (int i = x; i < x + cx; ++i)
        for (int j = y; j < y + cy; ++j) s.At(i, j) = c;
}

// Bold letters of a word, seven rows with a bar at the top.
const std::vector<std::string> kWord = {
    "#######..######..#######..######.", "##...##..##..##..##...##..##..##.",
    "##...##..##..##..##...##..##..##.", "##...##..##..##..##...##..##..##.",
    "##...##..##..##..##...##..##..##.", "##...##..##..##..##...##..##..##.",
    "##...##..######..##...##..######.",
};

TEST(InkCoverage, ASelectedItemsBandIsTheTextsBackgroundHoweverLittleOfTheNeighbourhoodItCovers) {
    struct Case {
        const char* name;
        COLORREF window, band, ink;
        bool bUnderline;
        COLORREF wantBack;
    };
    const COLORREF white = RGB(255, 255, 255), blue = RGB(53, 132, 228);
    const Case kCases[] = {
        {"white text on a band in a white window", white, blue, white, false, blue},
        {"white text on a band in a grey window", RGB(246, 245, 244), blue, white, false, blue},
        {"dark text on a pale band", RGB(239, 239, 239), RGB(174, 201, 236), RGB(0, 0, 0), false,
         RGB(174, 201, 236)},
        {"an underlined link of bold letters is text on the page", white, white, RGB(0, 0, 238), true, white},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The band is the line's own height (eleven rows) and ends a few
        // columns after the word; the window fills the rest of the strip.
        Strip s = PlainStrip(c.window);
        Fill(s, 20, 9, 60, 11, c.band);
        Draw(s, 24, 11, kWord, c.ink);
        Draw(s, 58, 11, kWord, c.ink);
        if (c.bUnderline) Fill(s, 24, 19, 68, 1, c.ink);
        CInkCoverage cov;
        ASSERT_TRUE(cov.Measure(s.pixels.data(), kColumns, kRows, 26, 14));
        EXPECT_EQ(cov.Background(), c.wantBack);
        EXPECT_EQ(cov.Ink(), c.ink);
        EXPECT_EQ(cov.Mean(24, 14), 255);  // a stem
        EXPECT_EQ(cov.Mean(27, 14), 0);    // inside the first letter
        EXPECT_EQ(cov.Mean(10, 14), 0);    // the window beside the band
        EXPECT_EQ(cov.Mean(40, 25), 0);    // and below it
    }
}

TEST(InkCoverage, AnUnderlineGoesAndTheDescenderCrossingItStaysOnePiece) {
    // Bold letters on rows 11-17, an underline on row 19 and a descender:
    // its stem (columns 94-95) slants one column left into the rule's row
    // and ends in a tail on rows 20-21, as a g's does.
    struct Case {
        const char* name;
        int nRuleCoverage;  // of 256
        bool bSkipsInk;     // the rule leaves gaps around the descender
    };
    const Case kCases[] = {
        {"a solid underline", 256, false},
        {"a solid underline that skips the descender", 256, true},
        {"a smoothed underline over part of its row", 141, false},
    };
    const COLORREF back = RGB(255, 255, 255), ink = RGB(26, 13, 171);
    auto mix = [&](int nCoverage) {
        return RGB(Mix(GetRValue(back), GetRValue(ink), nCoverage), Mix(GetGValue(back), GetGValue(ink), nCoverage),
                   Mix(GetBValue(back), GetBValue(ink), nCoverage));
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Strip s = PlainStrip(back);
        Draw(s, 24, 11, kWord, ink);
        Draw(s, 58, 11, kWord, ink);
        Fill(s, 94, 11, 2, 8, ink);
        Fill(s, 24, 19, 86, 1, mix(c.nRuleCoverage));
        if (c.bSkipsInk) {
            Fill(s, 89, 19, 4, 1, back);
            Fill(s, 95, 19, 3, 1, back);
        }
        // The stroke in the rule's row: one pixel whole, one half covered
        // (under a smoothed rule, the two layers' coverage together).
        s.At(93, 19) = ink;
        const int nHalf = 128;
        s.At(94, 19) = mix(256 - (256 - nHalf) * (256 - c.nRuleCoverage) / 256);
        Fill(s, 90, 20, 4, 2, ink);
        CInkCoverage cov;
        ASSERT_TRUE(cov.Measure(s.pixels.data(), kColumns, kRows, 26, 14));
        cov.RemoveRules();
        int nTop = -1;
        EXPECT_TRUE(cov.OnRule(60, 19, nTop));
        EXPECT_EQ(nTop, 19);
        for (int col : {30, 60, 85, 100}) {
            EXPECT_EQ(cov.Mean(col, 19), 0) << col;
            EXPECT_TRUE(cov.IsRule(col, 19)) << col;
        }
        EXPECT_EQ(cov.Mean(93, 19), 255);  // the slanting stroke crosses
        if (c.nRuleCoverage < 256) {
            EXPECT_NEAR(cov.Mean(94, 19), nHalf, 12);  // what the letter had under the rule
        } else if (!c.bSkipsInk) {
            EXPECT_EQ(cov.Mean(94, 19), 255);
        }
        EXPECT_EQ(cov.Mean(97, 19), 0);
        // A gap the rule leaves is as unknown as the rule's pixels.
        EXPECT_TRUE(cov.IsRule(96, 19));
        EXPECT_FALSE(cov.IsRule(93, 19));
        EXPECT_EQ(cov.Mean(91, 20), 255);  // the tail below
        EXPECT_EQ(cov.Mean(94, 17), 255);  // the stem above
        EXPECT_EQ(cov.Mean(24, 17), 255);  // and the letters' bottom row
    }
}

}  // namespace
