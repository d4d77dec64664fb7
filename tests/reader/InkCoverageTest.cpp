// Ink coverage of strips drawn as desktops draw text: the ink's own colour
// and every channel's coverage, whatever the colours and the smoothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/InkCoverage.h"
#include "reader/TextLine.h"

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

namespace {

// A small deterministic generator, so that every run draws the same strips.
class CRandom {
public:
    explicit CRandom(unsigned nSeed) : m_n(nSeed * 2654435761u + 1) {}
    int Below(int n) {
        m_n = m_n * 1103515245u + 12345u;
        return static_cast<int>((m_n >> 8) % static_cast<unsigned>(n));
    }

private:
    unsigned m_n;
};

}  // namespace

TEST(InkCoverage, RowsMeasuredNearThePointHoldWhatTheWholeStripGivesThem) {
    // Strips of text-like marks, blocks taller and wider than an area, thin
    // bars (rules) and smoothed edges, many of them across the ends of the
    // rows measured near the point: every row the near measure vouches for
    // holds the whole measure's coverage and rules, and the colours and the
    // smoothing near the point are judged alike.
    constexpr int kWide = 200, kTall = 112, kPointColumn = 100, kPointRow = 56, kReach = 24;
    const COLORREF kBacks[] = {RGB(255, 255, 255), RGB(30, 30, 36), RGB(250, 240, 200)};
    const COLORREF kInks[] = {RGB(0, 0, 0), RGB(230, 230, 230), RGB(26, 13, 171)};
    int nVouched = 0, nLeftOut = 0;
    for (unsigned nSeed = 1; nSeed <= 150; ++nSeed) {
        SCOPED_TRACE(nSeed);
        CRandom rnd(nSeed);
        const COLORREF back = kBacks[nSeed % 3], ink = kInks[nSeed % 3];
        std::vector<COLORREF> strip(static_cast<std::size_t>(kWide) * kTall, back);
        auto fill = [&](int c0, int r0, int w, int h, COLORREF clr) {
            for (int c = std::max(0, c0); c < std::min(kWide, c0 + w); ++c)
                for (int r = std::max(0, r0); r < std::min(kTall, r0 + h); ++r)
                    strip[static_cast<std::size_t>(c) * kTall + r] = clr;
        };
        auto mix = [&](int n) {
            return RGB(Mix(GetRValue(back), GetRValue(ink), n), Mix(GetGValue(back), GetGValue(ink), n),
                       Mix(GetBValue(back), GetBValue(ink), n));
        };
        // Text at the point, so that the ink is found there.
        for (int c = kPointColumn - 30; c < kPointColumn + 30; c += 4) fill(c, kPointRow - 6, 2, 9, ink);
        for (int n = 0, nMarks = 6 + rnd.Below(20); n < nMarks; ++n) {
            const int nKind = rnd.Below(4);
            const int c0 = rnd.Below(kWide), r0 = rnd.Below(kTall);
            const COLORREF clr = rnd.Below(3) == 0 ? mix(64 + rnd.Below(192)) : ink;
            if (nKind == 0) fill(c0, r0, 16 + rnd.Below(60), 10 + rnd.Below(40), clr);  // a block
            if (nKind == 1) fill(c0 - 40, r0, 50 + rnd.Below(120), 1 + rnd.Below(4), clr);  // a rule
            if (nKind == 2) fill(c0, r0, 1 + rnd.Below(3), 4 + rnd.Below(30), clr);  // a stroke
            if (nKind == 3) fill(c0, r0, 1 + rnd.Below(8), 1 + rnd.Below(8), clr);  // a mark
        }
        CInkCoverage whole, near;
        const bool bWhole = whole.Measure(strip.data(), kWide, kTall, kPointColumn, kPointRow);
        ASSERT_EQ(near.MeasureNear(strip.data(), kWide, kTall, kPointColumn, kPointRow, kReach), bWhole);
        if (!bWhole) continue;
        EXPECT_EQ(near.Background(), whole.Background());
        EXPECT_EQ(near.Ink(), whole.Ink());
        whole.RemoveRules();
        near.RemoveRules();
        EXPECT_EQ(near.Smoothing(), whole.Smoothing());
        EXPECT_TRUE(near.Holds(kPointRow - kReach / 2, kPointRow + kReach / 2));
        for (int r = 0; r < kTall; ++r) {
            if (!near.Holds(r, r)) {
                ++nLeftOut;
                continue;
            }
            ++nVouched;
            for (int c = 0; c < kWide; ++c) {
                const std::uint8_t* a = near.At(c, r);
                const std::uint8_t* b = whole.At(c, r);
                ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << "column " << c << " row " << r;
                ASSERT_EQ(near.IsRule(c, r), whole.IsRule(c, r)) << "column " << c << " row " << r;
            }
        }
    }
    // Rows on both sides of the near ones were left out and others vouched for.
    EXPECT_GT(nVouched, 0);
    EXPECT_GT(nLeftOut, 0);
}

TEST(InkCoverage, ALineTallerThanTheRowsMeasuredNearThePointIsFoundOverTheWholeStrip) {
    // Strokes of a word 12 rows high and of one 70 rows high, the point on
    // each: the small line found over the near rows is the line found over
    // the whole strip; the tall one reaches beyond them, which the line's
    // search tells, and over the whole strip it is found whole.
    constexpr int kWide = 200, kTall = 112, kPointColumn = 100, kPointRow = 56, kReach = 32;
    struct Case {
        const char* name;
        int nTop, nHeight;
        bool bWithin;
    };
    const Case kCases[] = {{"a line of 12 rows", 48, 12, true}, {"a line of 70 rows", 20, 70, false}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        std::vector<COLORREF> strip(static_cast<std::size_t>(kWide) * kTall, RGB(255, 255, 255));
        const int nStroke = std::max(1, k.nHeight / 8);
        for (int c = kPointColumn - 40; c < kPointColumn + 40; c += 3 * nStroke)
            for (int w = 0; w < nStroke; ++w)
                for (int r = k.nTop; r < k.nTop + k.nHeight; ++r)
                    strip[static_cast<std::size_t>(c + w) * kTall + r] = RGB(0, 0, 0);
        CInkCoverage near, whole;
        ASSERT_TRUE(near.MeasureNear(strip.data(), kWide, kTall, kPointColumn, kPointRow, kReach));
        ASSERT_TRUE(whole.Measure(strip.data(), kWide, kTall, kPointColumn, kPointRow));
        near.RemoveRules();
        whole.RemoveRules();
        LineMetrics nearLine, wholeLine;
        ASSERT_TRUE(CTextLine::Find(near, kPointColumn, kPointRow, nearLine));
        ASSERT_TRUE(CTextLine::Find(whole, kPointColumn, kPointRow, wholeLine));
        EXPECT_EQ(CTextLine::FoundWithin(near, kPointColumn, kPointRow, nearLine), k.bWithin);
        EXPECT_TRUE(CTextLine::FoundWithin(whole, kPointColumn, kPointRow, wholeLine));
        EXPECT_EQ(wholeLine.nTop, k.nTop);
        EXPECT_EQ(wholeLine.nBottom, k.nTop + k.nHeight - 1);
        if (k.bWithin) {
            EXPECT_EQ(nearLine.nTop, wholeLine.nTop);
            EXPECT_EQ(nearLine.nBottom, wholeLine.nBottom);
            EXPECT_EQ(nearLine.nBaseline, wholeLine.nBaseline);
            EXPECT_EQ(nearLine.nLeft, wholeLine.nLeft);
            EXPECT_EQ(nearLine.nRight, wholeLine.nRight);
            EXPECT_EQ(nearLine.nWordGap, wholeLine.nWordGap);
        }
    }
}
