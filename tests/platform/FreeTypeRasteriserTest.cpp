// The FreeType rasteriser over the fonts CI installs (fonts-dejavu-core), and
// the font path reading what it draws: words composed from its glyphs in
// several renderings and colour pairs, as a desktop would draw them.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakeScreen.h"
#include "platform/Cp1251.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "reader/FontReader.h"
#include "reader/GlyphMatcher.h"
#include "reader/TextLine.h"

namespace {

// Takes the first listed face of the family in its upright cut, which may be named Book or
// Regular. Leaves face as it was and returns false when there is none, so the tests assert on the
// result before using the face.
bool FindFace(CFreeTypeRasteriser& ras, const std::string& strFamily, FontFace& face) {
    for (const FontFace& f : ras.ListFaces()) {
        if (f.strFamily == strFamily && (f.strStyle == "Book" || f.strStyle == "Regular")) {
            face = f;
            return true;
        }
    }
    return false;
}

// One rasteriser and one face serve the whole test, so each block also runs after whatever
// settings the blocks before it asked for.
TEST(FreeTypeRasteriser, RendersEachRenderingOfDejaVuSans) {
    CFreeTypeRasteriser ras;
    ASSERT_TRUE(ras.IsOpen());
    FontFace face;
    ASSERT_TRUE(FindFace(ras, "DejaVu Sans", face)) << "fonts-dejavu-core is installed";
    FaceMetrics m;
    ASSERT_TRUE(ras.GetFaceMetrics(face, m));
    // Heights are fractions of the em: 0.55 at 13 px makes about 7.2 rows, which is the height
    // checked on the drawn x below.
    EXPECT_NEAR(m.dXHeight, 0.55, 0.03);
    EXPECT_NEAR(m.dCapHeight, 0.73, 0.03);

    struct Case {
        const char* name;
        GlyphRendering rendering;
        bool bGreys;    // coverage between none and full
        bool bFringes;  // the channels differ
    };
    const Case kCases[] = {
        {"mono, full hinting", {EGlyphSmoothing::Mono, EGlyphHinting::Full}, false, false},
        {"grey, slight", {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, true, false},
        {"grey, none", {EGlyphSmoothing::Grey, EGlyphHinting::None}, true, false},
        {"sub-pixel RGB", {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight}, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<RasterGlyph> glyphs;
        // The result has one entry per character, in order, and keeps a place for a character the
        // face lacks, so glyphs[2] can be tested for its absence.
        ASSERT_TRUE(ras.RenderGlyphs(face, 13, c.rendering, 0, U"x\u0436\uE000", glyphs));
        ASSERT_EQ(glyphs.size(), 3u);
        const RasterGlyph& x = glyphs[0];
        ASSERT_TRUE(x.bPresent);
        // Unhinted, 7.2 rows can touch an eighth, hence the two allowed values.
        EXPECT_TRUE(x.nTop == 7 || x.nTop == 8) << "x stands on the baseline, 7 rows high at 13 px: " << x.nTop;
        // Advances are in 1/64 pixel. The design gives 13 * 0.592 = 7.7 px; an advance rounded to
        // 8 px, or 512 units, is still within the tolerance of 1.
        EXPECT_NEAR(x.nAdvance64 / 64.0, 13 * 0.592, 1.0) << "hinting rounds the advance";
        // Coverage takes three bytes per pixel, even for mono and grey glyphs, so code that reads
        // it needs no separate case for each smoothing.
        ASSERT_EQ(x.coverage.size(), static_cast<size_t>(x.nWidth * x.nHeight * 3));
        bool bGreys = false, bFringes = false;
        for (size_t i = 0; i < x.coverage.size(); i += 3) {
            // The middle channel is enough to find greys; colour fringes show where the two outer
            // channels of a pixel differ.
            bGreys |= x.coverage[i + 1] > 0 && x.coverage[i + 1] < 255;
            bFringes |= x.coverage[i] != x.coverage[i + 2];
        }
        EXPECT_EQ(bGreys, c.bGreys);
        EXPECT_EQ(bFringes, c.bFringes);
        EXPECT_TRUE(glyphs[1].bPresent) << "Cyrillic zhe";
        EXPECT_FALSE(glyphs[2].bPresent) << "a private-use character the face lacks";
    }
    // A sub-pixel pen phase moves an unhinted glyph's ink, full hinting not.
    std::vector<RasterGlyph> a, b;
    // The phase counts 1/64 pixel, so 0 and 32 are the same letter drawn half a pixel apart.
    ASSERT_TRUE(ras.RenderGlyphs(face, 13, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 0, U"l", a));
    ASSERT_TRUE(ras.RenderGlyphs(face, 13, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 32, U"l", b));
    EXPECT_NE(a[0].coverage, b[0].coverage);
    ASSERT_TRUE(ras.RenderGlyphs(face, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Full}, 0, U"l", a));
    ASSERT_TRUE(ras.RenderGlyphs(face, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Full}, 32, U"l", b));
    EXPECT_EQ(a[0].coverage, b[0].coverage);
    // Two-colour glyphs hinted for two colours but placed at fractions of a
    // pixel: at a whole pixel the fully hinted glyph itself, half a pixel on
    // other pixels, still two colours; the pen advances by the design's
    // width, which full hinting rounds to whole pixels.
    const GlyphRendering kMonoFull{EGlyphSmoothing::Mono, EGlyphHinting::Full};
    const GlyphRendering kMonoFractional{EGlyphSmoothing::Mono, EGlyphHinting::FullFractional};
    std::vector<RasterGlyph> whole, atZero, atHalf;
    ASSERT_TRUE(ras.RenderGlyphs(face, 13, kMonoFull, 0, U"o", whole));
    ASSERT_TRUE(ras.RenderGlyphs(face, 13, kMonoFractional, 0, U"o", atZero));
    ASSERT_TRUE(ras.RenderGlyphs(face, 13, kMonoFractional, 32, U"o", atHalf));
    EXPECT_EQ(atZero[0].coverage, whole[0].coverage);
    EXPECT_EQ(atZero[0].nLeft, whole[0].nLeft);
    EXPECT_NE(atHalf[0].coverage, atZero[0].coverage);
    EXPECT_TRUE(std::all_of(atHalf[0].coverage.begin(), atHalf[0].coverage.end(),
                            [](std::uint8_t v) { return v == 0 || v == 255; }));
    EXPECT_EQ(whole[0].nAdvance64 % 64, 0);
    // 0.602 * 13 is 7.83 px, about 501 units, which is 53 past a whole pixel; the fully hinted
    // advance above is a multiple of 64.
    EXPECT_NE(atZero[0].nAdvance64 % 64, 0) << "DejaVu Sans's o is 0.602 em wide";
    // Cut at half coverage: two colours, pen between whole pixels as for
    // FullFractional, ink where at least half a pixel is covered. The
    // mono rasteriser inks thin strokes by the pixels' centres and keeps
    // them whole (drop-out control), so at small sizes the two differ in
    // some letters but not in the bulk of the ink.
    const GlyphRendering kMonoCut{EGlyphSmoothing::Mono, EGlyphHinting::FullFractionalCut};
    EXPECT_FALSE(OnWholePixels(kMonoCut));
    const std::u32string kSmall = U"minutes waving";
    std::vector<RasterGlyph> cut, centres;
    bool bDiffers = false;
    // 40 is no multiple of 16, so a phase between the quarter-pixel steps is tried as well.
    for (int nPhase : {0, 16, 40}) {
        SCOPED_TRACE(nPhase);
        ASSERT_TRUE(ras.RenderGlyphs(face, 9, kMonoCut, nPhase, kSmall, cut));
        ASSERT_TRUE(ras.RenderGlyphs(face, 9, kMonoFractional, nPhase, kSmall, centres));
        for (std::size_t i = 0; i < kSmall.size(); ++i) {
            // A space has no ink and would fail the check for some ink below.
            if (kSmall[i] == U' ') continue;
            ASSERT_TRUE(cut[i].bPresent);
            EXPECT_EQ(cut[i].nAdvance64, centres[i].nAdvance64);
            EXPECT_TRUE(std::all_of(cut[i].coverage.begin(), cut[i].coverage.end(),
                                    [](std::uint8_t v) { return v == 0 || v == 255; }));
            // These counts are of bytes, three to an inked pixel. With 20 pixels inked by centres
            // (60 bytes) the limit below is 60 / 3 + 6 = 26 bytes, so up to 8 pixels may differ.
            // The added 6 leaves room for two pixels even in the thinnest letter.
            const long nCut = std::count(cut[i].coverage.begin(), cut[i].coverage.end(), 255);
            const long nCentres = std::count(centres[i].coverage.begin(), centres[i].coverage.end(), 255);
            EXPECT_GT(nCut, 0);
            EXPECT_LE(std::labs(nCut - nCentres), nCentres / 3 + 6) << "letter " << i;
            // One difference in one letter at one phase is enough. The place is compared too,
            // because equal shapes may still lie on different pixels.
            bDiffers |= cut[i].coverage != centres[i].coverage || cut[i].nLeft != centres[i].nLeft ||
                        cut[i].nTop != centres[i].nTop;
        }
    }
    EXPECT_TRUE(bDiffers) << "cutting at half changes nothing at 9 px";
    // Its glyphs are two colours whatever smoothing is asked for.
    ASSERT_TRUE(ras.RenderGlyphs(face, 9, {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::FullFractionalCut}, 8,
                                 U"w", cut));
    ASSERT_TRUE(cut[0].bPresent);
    // Sub-pixel smoothing would show here as values between 0 and 255 or as outer channels that
    // differ.
    for (std::size_t i = 0; i < cut[0].coverage.size(); i += 3) {
        EXPECT_TRUE(cut[0].coverage[i] == 0 || cut[0].coverage[i] == 255);
        EXPECT_EQ(cut[0].coverage[i], cut[0].coverage[i + 2]);
    }
    // A browser's tones: light text lifted (coverage raised to 1/1.2) over
    // what dark text keeps, which is FreeType's own in grey-scale and
    // through a heavier filter in sub-pixel text; the glyph's place stays,
    // and two-colour glyphs are as they were.
    struct ToneCase {
        const char* name;
        GlyphRendering plain;
        bool bLifted;        // LightInk lifts DarkInk's coverage
        bool bOtherFilter;   // DarkInk differs from Linear
    };
    const ToneCase kTones[] = {
        {"grey, slight", {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, true, false},
        {"grey, none, between pixels", {EGlyphSmoothing::Grey, EGlyphHinting::None}, true, false},
        {"sub-pixel", {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight}, true, true},
        {"sub-pixel BGR, full", {EGlyphSmoothing::SubpixelBgr, EGlyphHinting::Full}, true, true},
        {"two colours", {EGlyphSmoothing::Mono, EGlyphHinting::Full}, false, false},
        {"two colours cut at half", {EGlyphSmoothing::Mono, EGlyphHinting::FullFractionalCut}, false, false},
    };
    for (const ToneCase& c : kTones) {
        SCOPED_TRACE(c.name);
        // Both copies depart from the plain rendering in their tone alone, so a change in the ink
        // can come from nothing else.
        GlyphRendering light = c.plain, dark = c.plain;
        light.tone = EGlyphTone::LightInk;
        dark.tone = EGlyphTone::DarkInk;
        std::vector<RasterGlyph> plain, lifted, kept, again;
        ASSERT_TRUE(ras.RenderGlyphs(face, 13, c.plain, 24, U"ae", plain));
        ASSERT_TRUE(ras.RenderGlyphs(face, 13, light, 24, U"ae", lifted));
        ASSERT_TRUE(ras.RenderGlyphs(face, 13, dark, 24, U"ae", kept));
        // The plain rendering is repeated last, after both tones: a filter they left set in the
        // library would change these glyphs.
        ASSERT_TRUE(ras.RenderGlyphs(face, 13, c.plain, 24, U"ae", again));
        bool bLifted = false, bOtherFilter = false;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            for (const RasterGlyph* g : {&lifted[i], &kept[i]}) {
                // Must stop the test on a mismatch, because the loop over k below indexes lifted
                // by the size of kept.
                ASSERT_EQ(g->coverage.size(), plain[i].coverage.size());
                EXPECT_EQ(g->nLeft, plain[i].nLeft);
                EXPECT_EQ(g->nTop, plain[i].nTop);
                EXPECT_EQ(g->nAdvance64, plain[i].nAdvance64);
            }
            EXPECT_EQ(again[i].coverage, plain[i].coverage) << "the library's filter is set back";
            bOtherFilter |= kept[i].coverage != plain[i].coverage;
            for (std::size_t k = 0; k < kept[i].coverage.size(); ++k) {
                // The lift is measured from the dark tone and not from the plain rendering, since
                // in sub-pixel text the dark tone already differs from plain by its filter.
                const int v = kept[i].coverage[k];
                // Raising to 1/1.2 leaves 0 and 255 where they are and lifts what lies between:
                // 128 becomes 255 * (128 / 255)^(1 / 1.2) = 143.6, rounded to 144. Two-colour
                // glyphs hold only the two fixed values, so they cannot change.
                const int want = c.bLifted ? static_cast<int>(std::lround(255 * std::pow(v / 255.0, 1 / 1.2))) : v;
                ASSERT_EQ(lifted[i].coverage[k], want) << "coverage " << v;
                bLifted |= lifted[i].coverage[k] != v;
            }
        }
        EXPECT_EQ(bLifted, c.bLifted);
        EXPECT_EQ(bOtherFilter, c.bOtherFilter);
    }
    // A face that cannot be opened, and sizes no screen shows.
    std::vector<RasterGlyph> none;
    // The first call fails on the file, the next two on the size, with a face that has worked all
    // through the test. Each must return false.
    EXPECT_FALSE(ras.RenderGlyphs(FontFace{"/nonexistent.ttf", 0, "", ""}, 13, {}, 0, U"x", none));
    EXPECT_FALSE(ras.RenderGlyphs(face, 0, {}, 0, U"x", none));
    EXPECT_FALSE(ras.RenderGlyphs(face, 1e9, {}, 0, U"x", none));
}

// A CFF face: Cantarell, installed or unpacked for the prototypes by the
// data build (fonts-cantarell).
bool FindCffFace(FontFace& face) {
    const std::string strFile = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
    // The installed font is tried first. The unpacked tree repeats the same absolute path below
    // its own root, so one path serves both places.
    for (const std::string& f : {strFile, std::string(HOVERLEX_BINARY_DIR) + "/prototype-fonts/root" + strFile}) {
        // Opening the file tests only that it can be read. The family and style below are filled
        // in by hand, not taken from the font.
        if (FILE* p = std::fopen(f.c_str(), "rb")) {
            std::fclose(p);
            face = FontFace{f, 0, "Cantarell", "Regular"};
            return true;
        }
    }
    return false;
}

// Sums the coverage of all channels, so partly covered pixels count by their share: a fully inked
// pixel adds 3 * 255 = 765. This makes stroke weight comparable in grey and sub-pixel glyphs,
// where counting inked pixels would miss darker edges.
long Ink(const RasterGlyph& g) {
    long n = 0;
    for (std::uint8_t v : g.coverage) n += v;
    return n;
}

// Darkened stems widen a CFF face's strokes at small sizes, in every
// smoothing; a TrueType face has no such rendering; and the library's
// setting does not outlive the rendering that asked for it.
TEST(FreeTypeRasteriser, DarkensTheStemsOfCffFacesOnlyWhenAsked) {
    CFreeTypeRasteriser ras;
    FontFace cff, dejaVu;
    ASSERT_TRUE(FindCffFace(cff)) << "fonts-cantarell is installed or unpacked by the data build";
    ASSERT_TRUE(FindFace(ras, "DejaVu Sans", dejaVu));
    EXPECT_TRUE(ras.DarkensStems(cff));
    EXPECT_FALSE(ras.DarkensStems(dejaVu));
    // A file that cannot be opened gives the same answer as a face without darkening, so false
    // does not mean that the face is usable.
    EXPECT_FALSE(ras.DarkensStems(FontFace{"/nonexistent.otf", 0, "", ""}));
    std::vector<RasterGlyph> g;
    // The third value asks for dark stems. The face cannot have them, so the call fails; plain
    // glyphs returned as darkened ones would mislead whoever compares them with a screen.
    EXPECT_FALSE(ras.RenderGlyphs(dejaVu, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight, true}, 0, U"n", g));
    for (const GlyphRendering plain : {GlyphRendering{EGlyphSmoothing::Mono, EGlyphHinting::Full},
                                       GlyphRendering{EGlyphSmoothing::Grey, EGlyphHinting::Slight},
                                       GlyphRendering{EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Full}}) {
        SCOPED_TRACE(static_cast<int>(plain.smoothing));
        GlyphRendering dark = plain;
        dark.bDarkStems = true;
        std::vector<RasterGlyph> before, darkened, after;
        // Plain, darkened and plain again, on the same rasteriser: the first and the last must
        // agree byte for byte, which they would not if darkening stayed switched on.
        ASSERT_TRUE(ras.RenderGlyphs(cff, 13, plain, 0, U"nm", before));
        ASSERT_TRUE(ras.RenderGlyphs(cff, 13, dark, 0, U"nm", darkened));
        ASSERT_TRUE(ras.RenderGlyphs(cff, 13, plain, 0, U"nm", after));
        for (std::size_t i = 0; i < 2; ++i) {
            // In whole numbers, ink of 4000 before must grow beyond 4000 * 21 / 20 = 4200.
            EXPECT_GT(Ink(darkened[i]), Ink(before[i]) * 21 / 20) << "at least a twentieth more ink";
            EXPECT_EQ(after[i].coverage, before[i].coverage);
        }
    }
}

// A copy for another thread draws exactly what the original draws, while
// the original draws on its own thread, and refuses what it refuses.
TEST(FreeTypeRasteriser, ACopyForAnotherThreadDrawsAsTheOriginal) {
    CFreeTypeRasteriser ras;
    FontFace cff, dejaVu;
    ASSERT_TRUE(FindCffFace(cff)) << "fonts-cantarell is installed or unpacked by the data build";
    ASSERT_TRUE(FindFace(ras, "DejaVu Sans", dejaVu));
    // The copy belongs to the caller through the unique_ptr. Both rasterisers live through all the
    // cases below, so each carries its own state from one case to the next.
    std::unique_ptr<IGlyphRasteriser> pCopy = ras.NewForThread();
    ASSERT_TRUE(pCopy);
    // The copy offers no cache, so code that works with either kind has to expect a null pointer
    // here.
    EXPECT_EQ(pCopy->Cache(), nullptr);
    struct Case {
        const char* name;
        const FontFace* face;
        GlyphRendering rendering;
    };
    // The order of the last two rows matters: both rasterisers draw the CFF face darkened and then
    // plain, so a setting left over in just one of them shows as a difference.
    const Case kCases[] = {
        {"mono full", &dejaVu, {EGlyphSmoothing::Mono, EGlyphHinting::Full}},
        {"grey slight", &dejaVu, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}},
        {"sub-pixel BGR none", &dejaVu, {EGlyphSmoothing::SubpixelBgr, EGlyphHinting::None}},
        {"mono at fractions of a pixel", &dejaVu, {EGlyphSmoothing::Mono, EGlyphHinting::FullFractional}},
        {"grey, the tone of light ink", &dejaVu, {EGlyphSmoothing::Grey, EGlyphHinting::Slight, false, EGlyphTone::LightInk}},
        {"CFF darkened", &cff, {EGlyphSmoothing::Grey, EGlyphHinting::Slight, true}},
        {"CFF plain after darkened", &cff, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}},
    };
    const std::vector<int> phases{0, 16, 32, 48};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<RasterGlyph> mine, theirs;
        bool bMine = false, bTheirs = false;
        // The lambda captures by reference. The other thread writes only theirs and bTheirs, this
        // one only mine and bMine, and neither looks at the other's results before the join, so no
        // lock is needed.
        std::thread other([&] { bTheirs = pCopy->RenderGlyphPhases(*c.face, 13, c.rendering, phases, U"nohx\u0436", theirs); });
        bMine = ras.RenderGlyphPhases(*c.face, 13, c.rendering, phases, U"nohx\u0436", mine);
        // Has to come before the assertions: a failing ASSERT returns at once, and destroying a
        // thread that is still joinable terminates the process.
        other.join();
        ASSERT_TRUE(bMine);
        ASSERT_TRUE(bTheirs);
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].bPresent, theirs[i].bPresent);
            EXPECT_EQ(mine[i].nLeft, theirs[i].nLeft);
            EXPECT_EQ(mine[i].nTop, theirs[i].nTop);
            EXPECT_EQ(mine[i].nAdvance64, theirs[i].nAdvance64);
            EXPECT_EQ(mine[i].coverage, theirs[i].coverage);
        }
    }
    EXPECT_EQ(pCopy->DarkensStems(cff), ras.DarkensStems(cff));
    std::vector<RasterGlyph> g;
    EXPECT_FALSE(pCopy->RenderGlyphs(dejaVu, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight, true}, 0, U"n", g));
}

// Draws a word as a desktop would: glyph by glyph at the pen's position
// (advances in 1/64 pixel, phases to the nearest quarter), each pixel
// blended from the background to the ink by its coverage, channel by
// channel.
void DrawWord(CFreeTypeRasteriser& ras, const FontFace& face, double dSize, GlyphRendering r,
              const std::u32string& word, CFakeScreenDC& dc, int x, int nBaseline, COLORREF back, COLORREF ink) {
    // The pen is kept in 1/64 pixel, so the fractions of the advances add up along the word
    // instead of being lost at each letter. An x of 40 starts at 2560.
    long nPen = static_cast<long>(x) * 64;
    for (char32_t ch : word) {
        // Rounds the fraction of the pen to the nearest 16: a fraction of 20 gives 28 / 16 * 16 =
        // 16. From 56 up the result is 64, which the mask turns into 0; the next line then has to
        // move on by a pixel.
        const int nPhase = OnWholePixels(r) ? 0 : static_cast<int>(((nPen & 63) + 8) / 16 * 16) & 63;
        // Carries that rounding over: a pen of 2618, which is 40 px and 58/64, draws at (2618 +
        // 64) >> 6 = 41 with phase 0. Without the carry the glyph would land a whole pixel too far
        // left. Renderings on whole pixels round the pen to the nearest pixel instead.
        const long nWhole = OnWholePixels(r) ? (nPen + 32) >> 6 : (nPen + (((nPen & 63) + 8) / 16 * 16 == 64 ? 64 : 0)) >> 6;
        std::vector<RasterGlyph> g;
        // A failing ASSERT leaves only this helper, not the test that called it, which is why the
        // calls are wrapped in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(ras.RenderGlyphs(face, dSize, r, nPhase, std::u32string(1, ch), g));
        const RasterGlyph& glyph = g[0];
        for (int row = 0; row < glyph.nHeight; ++row) {
            for (int col = 0; col < glyph.nWidth; ++col) {
                const uint8_t* p = &glyph.coverage[(static_cast<size_t>(row) * glyph.nWidth + col) * 3];
                // nTop counts rows upwards and nBaseline is the last row above the baseline: with
                // nTop 7 and nBaseline 100 the glyph starts at row 94 and its seventh row is row
                // 100.
                const int px = static_cast<int>(nWhole) + glyph.nLeft + col, py = nBaseline + 1 - glyph.nTop + row;
                // The ground is read from the canvas for each pixel, so where two letters touch,
                // the second blends over the ink of the first and does not wipe it out.
                COLORREF have = dc.GetPixel(px, py);
                unsigned out[3];
                for (int k = 0; k < 3; ++k) {
                    // A COLORREF holds red in its low byte, so k runs through red, green and blue,
                    // in step with the three coverage bytes.
                    const int b = static_cast<int>((have >> (8 * k)) & 0xFF), f = static_cast<int>((ink >> (8 * k)) & 0xFF);
                    // Black on white at coverage 128 gives 255 + (0 - 255) * 128 / 255 = 127. The
                    // difference may be negative, so the sum is done in signed int.
                    out[k] = static_cast<unsigned>(b + (f - b) * p[k] / 255);
                }
                if (p[0] || p[1] || p[2]) dc.SetPixelAt(px, py, RGB(out[0], out[1], out[2]));
            }
        }
        // The advance alone moves the pen; no kerning is applied between letters.
        nPen += glyph.nAdvance64;
    }
    (void)back;
}

TEST(FontPath, ReadsWordsDrawnInEveryRenderingAndColourPair) {
    CFreeTypeRasteriser ras;
    FontFace sans, serif;
    ASSERT_TRUE(FindFace(ras, "DejaVu Sans", sans));
    ASSERT_TRUE(FindFace(ras, "DejaVu Serif", serif));
    struct Colours {
        const char* name;
        COLORREF back, ink;
    };
    // In the link pair blue only falls from 255 to 238, so that channel carries next to no
    // contrast, while red and green span the full range.
    const Colours kColours[] = {
        {"dark on light", RGB(255, 255, 255), RGB(0, 0, 0)},
        {"light on dark", RGB(30, 30, 30), RGB(230, 230, 230)},
        {"link", RGB(255, 255, 255), RGB(0, 0, 238)},
        {"selected item", RGB(48, 140, 198), RGB(255, 255, 255)},
    };
    struct Case {
        const char* name;
        const FontFace* face;
        double dSize;
        GlyphRendering rendering;
        std::u32string word;
    };
    const Case kCases[] = {
        {"sans 13 mono full", &sans, 13, {EGlyphSmoothing::Mono, EGlyphHinting::Full}, U"house"},
        {"sans 13 mono, hinted for two colours, at fractions of a pixel", &sans, 13,
         {EGlyphSmoothing::Mono, EGlyphHinting::FullFractional}, U"minutes"},
        {"sans 11 mono, cut at half coverage, at fractions of a pixel", &sans, 11,
         {EGlyphSmoothing::Mono, EGlyphHinting::FullFractionalCut}, U"waving"},
        {"sans 13 grey slight", &sans, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, U"window"},
        {"sans 11 grey none", &sans, 11, {EGlyphSmoothing::Grey, EGlyphHinting::None}, U"reading"},
        {"sans 15 sub-pixel", &sans, 15, {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight}, U"summer"},
        {"serif 14 grey full", &serif, 14, {EGlyphSmoothing::Grey, EGlyphHinting::Full}, U"\u0441\u043B\u043E\u0432\u043E"},
        {"sans 40 large", &sans, 40, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, U"Text"},
        {"sans 12 touching letters", &sans, 12, {EGlyphSmoothing::Grey, EGlyphHinting::None}, U"rnmwv"},
        {"sans 16 a name outside any dictionary", &sans, 16, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, U"Qxzvj"},
        {"sans 36 dots high over a word of short letters", &sans, 36, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, U"mini"},
    };
    // One reader takes all the words, so nearly every read follows one in another colour, size or
    // face, and what it keeps from one read must not spoil the next.
    CFontReader reader(ras);
    reader.SetExplain(true);
    for (const Case& c : kCases) {
        for (const Colours& col : kColours) {
            SCOPED_TRACE(std::string(c.name) + ", " + col.name);
            CFakeScreenDC dc(600, 160, col.back);
            // Puts a second word on the line, 2.5 em before the one to be read. The reader has to
            // stop at the gap and return only the word under the point.
            ASSERT_NO_FATAL_FAILURE(DrawWord(ras, *c.face, c.dSize, c.rendering, U"ab", dc, 40, 100, col.back, col.ink));
            ASSERT_NO_FATAL_FAILURE(DrawWord(ras, *c.face, c.dSize, c.rendering, c.word, dc, 40 + static_cast<int>(c.dSize * 2.5), 100, col.back, col.ink));
            // The point lies 0.3 em into the word and a quarter of an em above the baseline, over
            // the first letter. At 13 px the word starts at 40 + 32 = 72 and the point is (75,
            // 97).
            const int x = 40 + static_cast<int>(c.dSize * 2.5) + static_cast<int>(c.dSize * 0.3);
            const int y = 100 - static_cast<int>(c.dSize * 0.25);
            // The reader answers in code page 1251 and the table holds code points, so both sides
            // are brought to UTF-8, which also makes a failure readable.
            EXPECT_EQ(Cp1251ToUtf8(reader.ReadWordAt(dc, x, y)), CodePointsToUtf8(c.word))
                << "read in " << reader.Explain().font.face.strFamily << " " << reader.Explain().font.face.strStyle
                << " at " << reader.Explain().font.dPixelSize << ", quality " << reader.Explain().dQuality;
        }
    }
}

// Text finished as a browser finishes it reads in the tone of its ink,
// found by the search; dark grey-scale text drawn as rendered reads plain.
TEST(FontPath, ReadsTextInTheTonesOfABrowser) {
    CFreeTypeRasteriser ras;
    FontFace sans;
    ASSERT_TRUE(FindFace(ras, "DejaVu Sans", sans));
    struct Case {
        const char* name;
        COLORREF back, ink;
        GlyphRendering rendering;
        double dSize;
        std::u32string word;
    };
    // The false leaves the stems undarkened, so the tone is the only finish for the search to
    // find.
    const GlyphRendering kGrey{EGlyphSmoothing::Grey, EGlyphHinting::Slight, false, EGlyphTone::LightInk};
    const GlyphRendering kLcd{EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight, false, EGlyphTone::LightInk};
    const Case kCases[] = {
        {"grey, light on dark", RGB(20, 20, 20), RGB(255, 255, 255), kGrey, 13, U"sending"},
        {"grey, selected item", RGB(48, 140, 198), RGB(255, 255, 255), kGrey, 11, U"crowns"},
        {"sub-pixel, light on dark", RGB(0, 0, 0), RGB(240, 240, 240), kLcd, 14, U"average"},
        {"sub-pixel, dark on light", RGB(255, 255, 255), RGB(0, 0, 0),
         {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight, false, EGlyphTone::DarkInk}, 14, U"average"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so the tone has to be found from the pixels and cannot come
        // from the case before.
        CFontReader reader(ras);
        reader.SetExplain(true);
        CFakeScreenDC dc(600, 160, c.back);
        ASSERT_NO_FATAL_FAILURE(DrawWord(ras, sans, c.dSize, c.rendering, c.word, dc, 60, 100, c.back, c.ink));
        const int x = 60 + static_cast<int>(c.dSize * 0.3), y = 100 - static_cast<int>(c.dSize * 0.25);
        EXPECT_EQ(Cp1251ToUtf8(reader.ReadWordAt(dc, x, y)), CodePointsToUtf8(c.word));
        // The right word is not enough: it might be read through glyphs of another tone, so the
        // tone the search settled on is checked too.
        EXPECT_EQ(reader.Explain().font.rendering.tone, c.rendering.tone) << "quality " << reader.Explain().dQuality;
    }
    // Dark ink on a light ground, drawn as rendered: read in the plain tone.
    CFontReader reader(ras);
    reader.SetExplain(true);
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    const GlyphRendering kPlain{EGlyphSmoothing::Grey, EGlyphHinting::Slight};
    ASSERT_NO_FATAL_FAILURE(DrawWord(ras, sans, 13, kPlain, U"sending", dc, 60, 100, RGB(255, 255, 255), RGB(0, 0, 0)));
    // The point follows the same rule as above: 60 + 3 and 100 - 3. The word is plain ASCII, whose
    // bytes are the same in code page 1251, so no conversion is needed.
    EXPECT_EQ(reader.ReadWordAt(dc, 63, 97), "sending");
    EXPECT_EQ(reader.Explain().font.rendering.tone, EGlyphTone::Linear);
}

// A search renders the glyph sets it is about to look at on several
// threads: what it finds, how many font choices it tries and which faces it
// looks at, in which order and how well each fits, are those of a search
// on one thread.
TEST(FontPath, ASearchOnSeveralThreadsFindsWhatOneThreadFinds) {
    // Serves only to find the faces and draw the picture; the searches below have rasterisers of
    // their own.
    CFreeTypeRasteriser probe;
    FontFace sans, serif;
    ASSERT_TRUE(FindFace(probe, "DejaVu Sans", sans));
    ASSERT_TRUE(FindFace(probe, "DejaVu Serif", serif));
    struct Case {
        const char* name;
        const FontFace* face;
        double dSize;
        GlyphRendering rendering;
        std::u32string word;
    };
    const Case kCases[] = {
        {"sans 13 grey slight", &sans, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, U"window"},
        {"serif 15 sub-pixel", &serif, 15, {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Full}, U"summer"},
        {"sans 11 mono", &sans, 11, {EGlyphSmoothing::Mono, EGlyphHinting::Full}, U"house"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
        ASSERT_NO_FATAL_FAILURE(DrawWord(probe, *c.face, c.dSize, c.rendering, c.word, dc, 40, 100,
                                         RGB(255, 255, 255), RGB(0, 0, 0)));
        const int x = 40 + static_cast<int>(c.dSize * 0.3), y = 100 - static_cast<int>(c.dSize * 0.25);
        struct Result {
            std::string strWord;
            FontReadExplain explain;
            CFontFinder::SearchTrace trace;
        };
        Result results[2];
        for (int n = 0; n < 2; ++n) {
            // Each round gets a new rasteriser and a new reader. With shared ones the second round
            // could answer from what the first had found, and the two searches would not be
            // compared at all.
            CFreeTypeRasteriser ras;
            CFontReader reader(ras);
            reader.SetExplain(true);
            reader.Finder().SetSearchThreads(n == 0 ? 1 : 4);
            // The trace is written through this pointer during the read, so it has to outlive the
            // reader; results is declared outside the loop for that reason.
            reader.Finder().SetTrace(&results[n].trace);
            results[n].strWord = reader.ReadWordAt(dc, x, y);
            // Kept by value, because the reader is gone at the end of the round.
            results[n].explain = reader.Explain();
        }
        const Result &one = results[0], &many = results[1];
        // Checks the single-threaded result against the drawn word first; otherwise two searches
        // failing alike would pass as equal.
        EXPECT_EQ(Cp1251ToUtf8(one.strWord), CodePointsToUtf8(c.word));
        EXPECT_EQ(many.strWord, one.strWord);
        EXPECT_TRUE(many.explain.font.SameAs(one.explain.font));
        // Exact equality of the doubles is intended: the number of threads may change when glyphs
        // are rendered, but not the figures worked out from them.
        EXPECT_EQ(many.explain.dQuality, one.explain.dQuality);
        EXPECT_EQ(many.explain.nTried, one.explain.nTried);
        // Makes sure that a search took place, since two empty traces would be equal as well.
        EXPECT_TRUE(one.trace.bSearched);
        EXPECT_EQ(many.trace.ranked, one.trace.ranked);
        EXPECT_EQ(many.trace.looked, one.trace.looked);
    }
}

// The X core bitmap faces (xfonts-base), which the desktop's font
// configuration may hide: listed, measured at their one size, and read.
TEST(FontPath, ReadsWordsInXCoreBitmapFaces) {
    CFreeTypeRasteriser ras;
    std::vector<FontFace> fixed;
    for (const FontFace& f : ras.ListFaces())
        if (f.strFamily == "Fixed" && (f.nBitmapPixels == 13 || f.nBitmapPixels == 18)) fixed.push_back(f);
    ASSERT_FALSE(fixed.empty()) << "xfonts-base is installed";
    const GlyphRendering kMono{EGlyphSmoothing::Mono, EGlyphHinting::Full};
    // One reader for all: 7x13 and 8x13 are alike and of one size, so the
    // face found for one is no answer for the other.
    CFontReader reader(ras);
    reader.SetExplain(true);
    for (const FontFace& face : fixed) {
        SCOPED_TRACE(face.strFile);
        FaceMetrics m;
        ASSERT_TRUE(ras.GetFaceMetrics(face, m));
        // A face of this kind reports the one pixel size it exists in, and every call below has to
        // use exactly that size.
        EXPECT_EQ(m.dOnlySize, face.nBitmapPixels);
        std::vector<RasterGlyph> g;
        EXPECT_FALSE(ras.RenderGlyphs(face, face.nBitmapPixels + 1, kMono, 0, U"x", g)) << "one size only";
        // A Latin and a Cyrillic word for each face, so both parts of its character set are read.
        for (const std::u32string& word : {std::u32string(U"house"), std::u32string(U"\u0441\u043B\u043E\u0432\u043E")}) {
            CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
            const double dSize = face.nBitmapPixels;
            ASSERT_NO_FATAL_FAILURE(DrawWord(ras, face, dSize, kMono, U"ab", dc, 40, 100, 0, RGB(0, 0, 0)));
            ASSERT_NO_FATAL_FAILURE(DrawWord(ras, face, dSize, kMono, word, dc, 40 + static_cast<int>(dSize * 2), 100, 0, RGB(0, 0, 0)));
            // The word starts 2 em after x = 40, and 2.3 em lands 0.3 em into it: at 13 px the
            // start is 66 and the point is (69, 97).
            const int x = 40 + static_cast<int>(dSize * 2.3), y = 100 - static_cast<int>(dSize * 0.25);
            EXPECT_EQ(Cp1251ToUtf8(reader.ReadWordAt(dc, x, y)), CodePointsToUtf8(word))
                << "read in " << reader.Explain().font.face.strFile << " at " << reader.Explain().font.dPixelSize;
        }
    }
}

// A match asked only for the readings cheaper than a cost gives exactly the
// readings a whole match gives up to that cost, in their order: on words
// whose pixels the glyphs explain more or less well (another hinting, the
// baseline tried a row off, near misses let in).
TEST(FontPath, AMatchBelowACostGivesTheWholeMatchsReadingsUpToIt) {
    CFreeTypeRasteriser ras;
    FontFace sans;
    ASSERT_TRUE(FindFace(ras, "DejaVu Sans", sans));
    CGlyphSet set;
    // The set is built once, in grey with slight hinting. The first word is drawn in just that way
    // and the other two in other renderings, so the matches come at different costs.
    ASSERT_TRUE(set.Build(ras, FontChoice{sans, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}}));
    struct Drawn {
        std::u32string word;
        GlyphRendering rendering;
    };
    const Drawn kWords[] = {
        {U"house", {EGlyphSmoothing::Grey, EGlyphHinting::Slight}},
        {U"minimum", {EGlyphSmoothing::Grey, EGlyphHinting::None}},
        {U"Wolf7", {EGlyphSmoothing::Mono, EGlyphHinting::Full}},
    };
    // Two readings are the same only if the total cost agrees and, glyph by glyph, the class,
    // phase, both edges and cost. Comparing the text alone would miss a match that places the
    // letters differently.
    auto same = [](const WordMatch& a, const WordMatch& b) {
        if (a.nCost != b.nCost || a.glyphs.size() != b.glyphs.size()) return false;
        for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
            const MatchedGlyph &x = a.glyphs[i], &y = b.glyphs[i];
            if (x.nClass != y.nClass || x.nPhase != y.nPhase || x.nLeft != y.nLeft || x.nRight != y.nRight ||
                x.nCost != y.nCost)
                return false;
        }
        return true;
    };
    int nPartly = 0;  // bounds that leave some of the readings out
    for (const Drawn& d : kWords) {
        CFakeScreenDC dc(300, 60, RGB(255, 255, 255));
        ASSERT_NO_FATAL_FAILURE(DrawWord(ras, sans, 13, d.rendering, d.word, dc, 20, 30, 0, RGB(0, 0, 0)));
        std::vector<COLORREF> strip(static_cast<std::size_t>(300) * 60);
        dc.GetPixels(0, 0, 300, 60, strip.data(), 60);
        CInkCoverage cov;
        // The point (24, 26) is 4 px into the word and 4 rows above its baseline at row 30. The
        // coverage is measured around it first, because the line is then found in that coverage
        // and the match needs both.
        ASSERT_TRUE(cov.Measure(strip.data(), 300, 60, 24, 26));
        LineMetrics line;
        ASSERT_TRUE(CTextLine::Find(cov, 24, 26, line));
        for (int nShift : {-1, 0, 1}) {
            for (bool bNear : {false, true}) {
                SCOPED_TRACE(std::to_string(nShift) + (bNear ? " near misses" : ""));
                // Without the last argument the match has no bound; this full list is the measure
                // for all the bounded ones below.
                const std::vector<WordMatch> whole = CGlyphMatcher::Match(cov, line, set, nShift, 6, bNear);
                ASSERT_FALSE(whole.empty());
                // 0 and 1 sit at the low end, where few readings or none can qualify, and
                // LLONG_MAX lets through each reading of a lower cost.
                std::vector<long long> bounds = {0, 1, LLONG_MAX};
                // Tries both sides of each cost, because the bound itself is excluded. With costs
                // 10, 25 and 25, a bound of 25 leaves one reading and 26 leaves all three, so
                // readings of equal cost stay or go together.
                for (const WordMatch& m : whole) bounds.insert(bounds.end(), {m.nCost, m.nCost + 1});
                for (long long nBelow : bounds) {
                    // Filtering the full list keeps its order, so the comparison by index below
                    // also checks the order of the bounded match.
                    std::vector<WordMatch> want;
                    for (const WordMatch& m : whole)
                        if (m.nCost < nBelow) want.push_back(m);
                    // Counts a bound only if it keeps some readings and drops others. If none did,
                    // the test would merely compare empty and full lists, which the check at the
                    // end rules out.
                    nPartly += !want.empty() && want.size() < whole.size();
                    const std::vector<WordMatch> got = CGlyphMatcher::Match(cov, line, set, nShift, 6, bNear, nBelow);
                    // Has to stop the test on a mismatch, as the loop after it indexes want by the
                    // size of got.
                    ASSERT_EQ(got.size(), want.size()) << "below " << nBelow;
                    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], want[i])) << "below " << nBelow;
                }
            }
        }
    }
    EXPECT_GT(nPartly, 0) << "some bounds fall between the readings";
}

}  // namespace
