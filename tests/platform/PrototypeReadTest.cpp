// Reading a face that is not installed through the prototypes: the faces of
// the shipped list are taught with FreeType, all but DejaVu Sans, and words
// drawn in DejaVu Sans are read on a desktop that has no face installed.

#include <gtest/gtest.h>

#include <cstdlib>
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
#include "reader/PrototypeRasteriser.h"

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

// A desktop with the given faces installed, drawn by FreeType.
class COnlyFacesRasteriser : public IGlyphRasteriser {
public:
    COnlyFacesRasteriser(IGlyphRasteriser& freetype, std::vector<FontFace> faces)
        : m_freetype(freetype), m_faces(std::move(faces)) {}
    std::vector<FontFace> ListFaces() override { return m_faces; }
    bool GetFaceMetrics(const FontFace& face, FaceMetrics& metrics) override {
        return m_freetype.GetFaceMetrics(face, metrics);
    }
    bool RenderGlyphs(const FontFace& face, double dSize, GlyphRendering r, int nPhase64, const std::u32string& chars,
                      std::vector<RasterGlyph>& glyphs) override {
        return m_freetype.RenderGlyphs(face, dSize, r, nPhase64, chars, glyphs);
    }

private:
    IGlyphRasteriser& m_freetype;
    std::vector<FontFace> m_faces;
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
        {"17 px two colours, light hinting", 17, {EGlyphSmoothing::Mono, EGlyphHinting::Slight}, RGB(255, 255, 255),
         RGB(0, 0, 0), U"shadow"},
        {"14 px two colours, light hinting, Cyrillic", 14, {EGlyphSmoothing::Mono, EGlyphHinting::Slight},
         RGB(40, 110, 200), RGB(255, 255, 255), U"\u043C\u0438\u043D\u0443\u0442\u0430"},
    };
    CNoFacesRasteriser none;
    CFontReader reader(none);
    auto pOwned = std::make_unique<CPrototypeFinder>(pData);
    const CPrototypeFinder* pFinder = pOwned.get();
    reader.Finder().SetPrototypes(std::move(pOwned));
    reader.SetExplain(true);
    // The same search with every glyph set drawn on one thread, as it asks
    // for it, finds the same.
    CFontReader single(none);
    auto pSingle = std::make_unique<CPrototypeFinder>(pData);
    pSingle->SetSearchThreads(1);
    single.Finder().SetPrototypes(std::move(pSingle));
    single.SetExplain(true);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFakeScreenDC dc(600, 160, c.back);
        ASSERT_NO_FATAL_FAILURE(DrawWord(freetype, dejaVuSans, c.dSize, c.rendering, c.word, dc, 100, 100, c.ink));
        const int x = 100 + static_cast<int>(c.dSize * 0.3), y = 100 - static_cast<int>(c.dSize * 0.25);
        EXPECT_EQ(Cp1251ToUtf8(reader.ReadWordAt(dc, x, y)), CodePointsToUtf8(c.word));
        EXPECT_TRUE(reader.Explain().bFont);
        EXPECT_NE(reader.Explain().font.face.strFamily, "DejaVu Sans");
        // A search draws many sets; what it keeps of them stays bounded.
        EXPECT_TRUE(pFinder->SetBytes() <= CPrototypeFinder::kSetBytes || pFinder->Sets() <= 2)
            << pFinder->Sets() << " sets, " << pFinder->SetBytes() << " bytes";
        // Two-colour text is matched as drawn, its heights hinted lightly.
        if (c.rendering.smoothing == EGlyphSmoothing::Mono) {
            EXPECT_EQ(reader.Explain().font.rendering, c.rendering) << reader.Explain().font.face.strFamily;
        }
        EXPECT_EQ(single.ReadWordAt(dc, x, y), reader.Explain().strWord);
        EXPECT_TRUE(single.Explain().font.SameAs(reader.Explain().font));
        EXPECT_EQ(single.Explain().dQuality, reader.Explain().dQuality);
        EXPECT_EQ(single.Explain().nTried, reader.Explain().nTried);
    }
    // Without the prototypes the same desktop reads nothing of it.
    CFontReader bare(none);
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    ASSERT_NO_FATAL_FAILURE(DrawWord(freetype, dejaVuSans, 13, {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, U"house",
                                     dc, 100, 100, RGB(0, 0, 0)));
    EXPECT_EQ(bare.ReadWordAt(dc, 104, 97), "?");
}

// Prototypes of two installed look-alike faces, FreeSans and Nimbus Sans,
// taught from their files.
void TeachFreeSansAndNimbusSans(CFreeTypeRasteriser& freetype, FontFace& freeSans, FontFace& nimbusSans,
                                CPrototypeData& data) {
    std::u32string chars;
    for (const CandidateChar& c : CandidateChars()) chars += c.ch;
    for (const FontFace& f : ListedFaces()) {
        if (f.strFamily == "FreeSans") freeSans = f;
        if (f.strFamily == "Nimbus Sans") nimbusSans = f;
    }
    ASSERT_FALSE(freeSans.strFile.empty() || nimbusSans.strFile.empty()) << "the list holds FreeSans and Nimbus Sans";
    data.Reset(40, chars);
    for (const FontFace& f : {freeSans, nimbusSans}) {
        std::string strError;
        ASSERT_TRUE(data.TeachFace(freetype, f, strError)) << f.strFile << ": " << strError;
    }
}

// A web font that looks like an installed face, which fits the line fairly
// but not well: the prototypes compete, and the prototype that explains
// the line clearly better takes it. The installed face's own text stays
// with the installed face, though the prototypes hold that face too.
TEST(PrototypeRead, ACloseButPoorInstalledFitLosesToABetterPrototype) {
    CFreeTypeRasteriser freetype;
    ASSERT_TRUE(freetype.IsOpen());
    FontFace freeSans, nimbusSans;
    auto pData = std::make_shared<CPrototypeData>();
    ASSERT_NO_FATAL_FAILURE(TeachFreeSansAndNimbusSans(freetype, freeSans, nimbusSans, *pData));
    const GlyphRendering grey{EGlyphSmoothing::Grey, EGlyphHinting::Slight};
    const GlyphRendering unhinted{EGlyphSmoothing::Grey, EGlyphHinting::None};
    COnlyFacesRasteriser nimbusOnly(freetype, {nimbusSans});
    // The web font is drawn as the prototypes draw FreeSans, unhinted.
    CPrototypeRasteriser webFont(*pData);
    const FontFace freeSansDrawn = webFont.ListFaces()[0];
    ASSERT_EQ(freeSansDrawn.strFamily, "FreeSans");
    for (const std::u32string& word : {std::u32string(U"house"), std::u32string(U"window")}) {
        SCOPED_TRACE(CodePointsToUtf8(word));
        // FreeSans read with Nimbus Sans alone fits, but not well.
        {
            CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
            ASSERT_NO_FATAL_FAILURE(DrawWord(webFont, freeSansDrawn, 16, unhinted, word, dc, 100, 100, RGB(0, 0, 0)));
            CFontReader bare(nimbusOnly);
            bare.SetExplain(true);
            EXPECT_EQ(Cp1251ToUtf8(bare.ReadWordAt(dc, 104, 96)), CodePointsToUtf8(word));
            ASSERT_TRUE(bare.Explain().bFont);
            const double dInstalled = bare.Explain().dQuality;
            EXPECT_GE(dInstalled, CFontFinder::kPrototypesCompete);
            EXPECT_LT(dInstalled, CFontFinder::kGood);

            CFontReader reader(nimbusOnly);
            reader.Finder().SetPrototypes(std::make_unique<CPrototypeFinder>(pData));
            reader.SetExplain(true);
            EXPECT_EQ(Cp1251ToUtf8(reader.ReadWordAt(dc, 104, 96)), CodePointsToUtf8(word));
            EXPECT_EQ(reader.Explain().font.face.strFamily, "FreeSans");
            EXPECT_EQ(reader.Explain().font.face.strFile.rfind(CPrototypeRasteriser::kFilePrefix, 0), 0u);
            EXPECT_LT(reader.Explain().dQuality, dInstalled * CFontFinder::kPrototypeMargin);
        }
        // Nimbus Sans itself stays with the installed face.
        {
            CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
            ASSERT_NO_FATAL_FAILURE(DrawWord(freetype, nimbusSans, 15, grey, word, dc, 100, 100, RGB(0, 0, 0)));
            CFontReader reader(nimbusOnly);
            reader.Finder().SetPrototypes(std::make_unique<CPrototypeFinder>(pData));
            reader.SetExplain(true);
            EXPECT_EQ(Cp1251ToUtf8(reader.ReadWordAt(dc, 104, 96)), CodePointsToUtf8(word));
            EXPECT_EQ(reader.Explain().font.face.strFile, nimbusSans.strFile);
        }
    }
}

// The prototypes of an installed family never compete with it: a line
// drawn as its prototype draws it, a little wider than the face (which the
// installed face fits only poorly), is read in the installed face or
// another prototype, never in that family's prototype; a desktop without
// the family reads it in the family's prototype. Families compare without
// regard to case, and what is left out follows the installed list.
TEST(PrototypeRead, AnInstalledFamilysPrototypesAreLeftOut) {
    CFreeTypeRasteriser freetype;
    ASSERT_TRUE(freetype.IsOpen());
    FontFace freeSans, nimbusSans;
    auto pData = std::make_shared<CPrototypeData>();
    ASSERT_NO_FATAL_FAILURE(TeachFreeSansAndNimbusSans(freetype, freeSans, nimbusSans, *pData));
    CPrototypeRasteriser drawn(*pData);
    const FontFace nimbusPrototype = drawn.ListFaces()[1];
    ASSERT_EQ(nimbusPrototype.strFamily, "Nimbus Sans");
    const FontFace wider = CPrototypeRasteriser::WithVariant(nimbusPrototype, {1.08, 0});
    const GlyphRendering unhinted{EGlyphSmoothing::Grey, EGlyphHinting::None};
    const bool kLeftOut[] = {false, true};
    for (bool bInstalled : kLeftOut) {
        SCOPED_TRACE(bInstalled ? "Nimbus Sans installed" : "nothing installed");
        CNoFacesRasteriser none;
        COnlyFacesRasteriser nimbusOnly(freetype, {nimbusSans});
        IGlyphRasteriser& desktop = bInstalled ? static_cast<IGlyphRasteriser&>(nimbusOnly) : none;
        CFontReader reader(desktop);
        auto pOwned = std::make_unique<CPrototypeFinder>(pData);
        const CPrototypeFinder* pFinder = pOwned.get();
        reader.Finder().SetPrototypes(std::move(pOwned));
        reader.SetExplain(true);
        for (const std::u32string& word : {std::u32string(U"house"), std::u32string(U"window")}) {
            SCOPED_TRACE(CodePointsToUtf8(word));
            CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
            ASSERT_NO_FATAL_FAILURE(DrawWord(drawn, wider, 16, unhinted, word, dc, 100, 100, RGB(0, 0, 0)));
            reader.ReadWordAt(dc, 104, 96);
            ASSERT_TRUE(reader.Explain().bFont);
            const FontFace& found = reader.Explain().font.face;
            const bool bPrototype = found.strFile.rfind(CPrototypeRasteriser::kFilePrefix, 0) == 0;
            if (bInstalled) {
                EXPECT_FALSE(bPrototype && found.strFamily == "Nimbus Sans") << found.strFile;
            } else {
                EXPECT_TRUE(bPrototype) << found.strFile;
                EXPECT_EQ(found.strFamily, "Nimbus Sans");
            }
            EXPECT_EQ(pFinder->LeftOut(1), bInstalled);
            EXPECT_FALSE(pFinder->LeftOut(0));
        }
    }
    CPrototypeFinder finder(pData);
    finder.LeaveOutFamilies({"NIMBUS sans", "Some Other Family"});
    EXPECT_TRUE(finder.LeftOut(1));
    EXPECT_FALSE(finder.LeftOut(0));
    finder.LeaveOutFamilies({});
    EXPECT_FALSE(finder.LeftOut(1));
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

// Light hinting as the prototypes draw it comes close to FreeType's own:
// the tops of the small letters on the pixel FreeType puts them on, and the
// glyphs' pixels near FreeType's (unhinted they are nearly the same).
TEST(PrototypeRasteriser, DrawsLightHintingAsFreeTypeDoes) {
    CFreeTypeRasteriser freetype;
    ASSERT_TRUE(freetype.IsOpen());
    std::u32string chars;
    for (const CandidateChar& c : CandidateChars()) chars += c.ch;
    std::vector<FontFace> faces;
    for (const FontFace& f : ListedFaces())
        if (f.strFamily == "DejaVu Sans" || f.strFamily == "Liberation Sans" || f.strFamily == "FreeSans" ||
            f.strFamily == "PT Sans")
            faces.push_back(f);
    ASSERT_EQ(faces.size(), 4u);
    auto pData = std::make_shared<CPrototypeData>();
    pData->Reset(40, chars);
    for (const FontFace& f : faces) {
        std::string strError;
        ASSERT_TRUE(pData->TeachFace(freetype, f, strError)) << f.strFile << ": " << strError;
    }
    CPrototypeRasteriser prototypes(*pData);
    const std::vector<FontFace> drawn = prototypes.ListFaces();
    const std::u32string probe = U"aceghmnopsxbdkAHOS0\u0430\u0434\u0438\u043E\u044F";
    // Coverage at a pixel, x from the pen, y rows above the baseline.
    auto at = [](const RasterGlyph& g, int x, int y) {
        const int c = x - g.nLeft, nRow = g.nTop - 1 - y;
        if (!g.bPresent || c < 0 || c >= g.nWidth || nRow < 0 || nRow >= g.nHeight) return 0;
        const std::uint8_t* p = &g.coverage[(static_cast<std::size_t>(nRow) * g.nWidth + c) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    };
    struct Case {
        const char* name;
        GlyphRendering rendering;
        double dMost;  // difference per unit of FreeType's ink
    };
    const Case kCases[] = {
        {"unhinted grey", {EGlyphSmoothing::Grey, EGlyphHinting::None}, 0.07},
        {"light hinting, grey", {EGlyphSmoothing::Grey, EGlyphHinting::Slight}, 0.15},
        {"light hinting, sub-pixel", {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight}, 0.15},
        {"light hinting, two colours", {EGlyphSmoothing::Mono, EGlyphHinting::Slight}, 0.10},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        long long nDiff = 0, nInk = 0;
        int nTopsWrong = 0;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            for (double dSize : {10.0, 12.0, 13.0, 15.0, 16.0, 18.0, 20.0}) {
                std::vector<RasterGlyph> a, b;
                ASSERT_TRUE(freetype.RenderGlyphs(faces[f], dSize, c.rendering, 0, probe, a));
                ASSERT_TRUE(prototypes.RenderGlyphs(drawn[f], dSize, c.rendering, 0, probe, b));
                for (std::size_t i = 0; i < probe.size(); ++i) {
                    for (int y = -12; y < 30; ++y)
                        for (int x = -4; x < 30; ++x) {
                            nDiff += std::abs(at(a[i], x, y) - at(b[i], x, y));
                            nInk += at(a[i], x, y);
                        }
                }
                // The x: its top row with solid ink is FreeType's.
                auto solidTop = [&](const RasterGlyph& g) {
                    for (int y = 30; y > -12; --y)
                        for (int x = -4; x < 30; ++x)
                            if (at(g, x, y) >= 128) return y;
                    return -99;
                };
                if (solidTop(a[probe.find(U'x')]) != solidTop(b[probe.find(U'x')])) ++nTopsWrong;
            }
        }
        ASSERT_GT(nInk, 0);
        EXPECT_LT(static_cast<double>(nDiff) / nInk, c.dMost);
        EXPECT_LE(nTopsWrong, 2) << "of 28 faces and sizes";
    }
    // The pen advances as FreeType's does: by whole pixels where hinting
    // rounds the widths, by the design's widths where the pen stands
    // between pixels.
    const GlyphRendering kAdvances[] = {{EGlyphSmoothing::Grey, EGlyphHinting::None},
                                        {EGlyphSmoothing::Grey, EGlyphHinting::Slight},
                                        {EGlyphSmoothing::Mono, EGlyphHinting::Full},
                                        {EGlyphSmoothing::Mono, EGlyphHinting::FullFractional}};
    for (const GlyphRendering& r : kAdvances) {
        SCOPED_TRACE(static_cast<int>(r.hinting));
        int nFar = 0, nAll = 0;
        for (std::size_t f = 0; f < faces.size(); ++f)
            for (double dSize : {11.0, 13.0, 16.0}) {
                std::vector<RasterGlyph> a, b;
                ASSERT_TRUE(freetype.RenderGlyphs(faces[f], dSize, r, 0, probe, a));
                ASSERT_TRUE(prototypes.RenderGlyphs(drawn[f], dSize, r, 0, probe, b));
                for (std::size_t i = 0; i < probe.size(); ++i) {
                    if (!a[i].bPresent || !b[i].bPresent) continue;
                    ++nAll;
                    // Within a pixel when rounded, within a sixteenth of one
                    // when not.
                    const bool bWhole = r.hinting == EGlyphHinting::Slight || r.hinting == EGlyphHinting::Full;
                    if (std::abs(a[i].nAdvance64 - b[i].nAdvance64) > (bWhole ? 64 : 4)) ++nFar;
                }
            }
        ASSERT_GT(nAll, 0);
        EXPECT_LE(nFar * 20, nAll) << nFar << " of " << nAll << " advances off";
    }
}

}  // namespace
