// Reading a face that is not installed through the prototypes: the faces of
// the shipped list are taught with FreeType, all but DejaVu Sans, and words
// drawn in DejaVu Sans are read on a desktop that has no face installed.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/FakeScreen.h"
#include "platform/Cp1251.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "reader/FontFinder.h"
#include "reader/FontReader.h"
#include "reader/PrototypeFinder.h"

namespace {

// A desktop without a single face of its own: every word is in a web font.
class CNoFacesRasteriser : public IGlyphRasteriser {
public:
    std::vector<FontFace> ListFaces() override { return {}; }
    bool GetFaceMetrics(const FontFace&, FaceMetrics&) override { return false; }
    bool RenderGlyphs(const FontFace&, double, GlyphRendering, int, const std::u32string&,
                      std::vector<RasterGlyph>&) override {
        return false;
    }
};

// The faces of the shipped list, each line FILE<TAB>FAMILY<TAB>STYLE, taken
// where the build unpacked their packages when they are not installed.
std::vector<FontFace> ListedFaces() {
    const std::string strRoot = std::string(HOVERLEX_BINARY_DIR) + "/prototype-fonts/root";
    std::ifstream in(std::string(HOVERLEX_SOURCE_DIR) + "/data/prototype-faces.txt");
    std::vector<FontFace> faces;
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        std::istringstream fields(strLine);
        FontFace f;
        std::getline(fields, f.strFile, '\t');
        std::getline(fields, f.strFamily, '\t');
        std::getline(fields, f.strStyle);
        if (std::ifstream(strRoot + f.strFile)) f.strFile = strRoot + f.strFile;
        faces.push_back(f);
    }
    return faces;
}

// Draws a word glyph by glyph at the pen's position, each pixel blended
// from the background to the ink by its coverage.
void DrawWord(IGlyphRasteriser& ras, const FontFace& face, double dSize, GlyphRendering r, const std::u32string& word,
              CFakeScreenDC& dc, int x, int nBaseline, COLORREF ink) {
    long nPen = static_cast<long>(x) * 64;
    for (char32_t ch : word) {
        const bool bWhole = r.hinting == EGlyphHinting::Full;
        const long nRounded = bWhole ? (nPen + 32) / 64 * 64 : (nPen + 8) / 16 * 16;
        std::vector<RasterGlyph> g;
        ASSERT_TRUE(ras.RenderGlyphs(face, dSize, r, static_cast<int>(nRounded & 63), std::u32string(1, ch), g));
        const RasterGlyph& glyph = g[0];
        for (int row = 0; row < glyph.nHeight; ++row) {
            for (int col = 0; col < glyph.nWidth; ++col) {
                const uint8_t* p = &glyph.coverage[(static_cast<size_t>(row) * glyph.nWidth + col) * 3];
                if (!p[0] && !p[1] && !p[2]) continue;
                const int px = static_cast<int>(nRounded >> 6) + glyph.nLeft + col;
                const int py = nBaseline + 1 - glyph.nTop + row;
                const COLORREF have = dc.GetPixel(px, py);
                unsigned out[3];
                for (int k = 0; k < 3; ++k) {
                    const int b = static_cast<int>((have >> (8 * k)) & 0xFF), f = static_cast<int>((ink >> (8 * k)) & 0xFF);
                    out[k] = static_cast<unsigned>(b + (f - b) * p[k] / 255);
                }
                dc.SetPixelAt(px, py, RGB(out[0], out[1], out[2]));
            }
        }
        nPen += glyph.nAdvance64;
    }
}

TEST(PrototypeRead, ReadsAFaceTheyNeverSaw) {
    CFreeTypeRasteriser freetype;
    ASSERT_TRUE(freetype.IsOpen());
    std::u32string chars;
    for (const CandidateChar& c : CandidateChars()) chars += c.ch;
    auto pData = std::make_shared<CPrototypeData>();
    pData->Reset(40, chars);
    FontFace dejaVuSans;
    for (const FontFace& f : ListedFaces()) {
        if (f.strFamily == "DejaVu Sans") {
            dejaVuSans = f;
            continue;
        }
        std::string strError;
        ASSERT_TRUE(pData->TeachFace(freetype, f, strError)) << f.strFile << ": " << strError;
    }
    ASSERT_FALSE(dejaVuSans.strFile.empty()) << "the list holds DejaVu Sans";
    ASSERT_GT(pData->Faces().size(), 20u);

    struct Case {
        const char* name;
        double dSize;
        GlyphRendering rendering;
        COLORREF back, ink;
        std::u32string word;
    };
    const Case kCases[] = {
        {"13 px grey, slight hinting", 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, RGB(255, 255, 255),
         RGB(0, 0, 0), U"house"},
        {"16 px grey, unhinted, light on dark", 16, {EGlyphSmoothing::Grey, EGlyphHinting::None}, RGB(30, 30, 30),
         RGB(230, 230, 230), U"window"},
        {"15 px sub-pixel", 15, {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight}, RGB(255, 255, 255),
         RGB(0, 0, 238), U"summer"},
        {"18 px Cyrillic", 18, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, RGB(255, 255, 255), RGB(0, 0, 0),
         U"\u0441\u043B\u043E\u0432\u043E"},
    };
    CNoFacesRasteriser none;
    CFontReader reader(none);
    reader.Finder().SetPrototypes(std::make_unique<CPrototypeFinder>(pData));
    reader.SetExplain(true);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFakeScreenDC dc(600, 160, c.back);
        ASSERT_NO_FATAL_FAILURE(DrawWord(freetype, dejaVuSans, c.dSize, c.rendering, c.word, dc, 100, 100, c.ink));
        const int x = 100 + static_cast<int>(c.dSize * 0.3), y = 100 - static_cast<int>(c.dSize * 0.25);
        EXPECT_EQ(Cp1251ToUtf8(reader.ReadWordAt(dc, x, y)), CodePointsToUtf8(c.word));
        EXPECT_TRUE(reader.Explain().bFont);
        EXPECT_NE(reader.Explain().font.face.strFamily, "DejaVu Sans");
    }
    // Without the prototypes the same desktop reads nothing of it.
    CFontReader bare(none);
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    ASSERT_NO_FATAL_FAILURE(DrawWord(freetype, dejaVuSans, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, U"house",
                                     dc, 100, 100, RGB(0, 0, 0)));
    EXPECT_EQ(bare.ReadWordAt(dc, 104, 97), "?");
}

// The rule that decides between the two: a clearly better prototype wins
// where the installed face fits well but not exactly; where it fits poorly
// the better fit wins; where it fits closely the prototypes are not asked.
TEST(PrototypeRead, TheBetterExplanationWinsByTheRule) {
    struct Case {
        const char* name;
        double dPrototype, dInstalled;
        bool bWins;
    };
    const double g = CFontFinder::kGood;
    const double m = CFontFinder::kPrototypeMargin;
    const Case kCases[] = {
        {"a fair installed fit, prototype clearly better", 0.07 * m - 0.005, 0.07, true},
        {"a fair installed fit, prototype a little better", 0.07 * m + 0.005, 0.07, false},
        {"a poor installed fit, prototype a little better", g * 1.5 - 0.001, g * 1.5, true},
        {"a poor installed fit, prototype worse", g * 1.6, g * 1.5, false},
        {"no installed fit", 0.3, 1e9, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFontFinder::PrototypeWins(c.dPrototype, c.dInstalled), c.bWins);
    }
}

}  // namespace
