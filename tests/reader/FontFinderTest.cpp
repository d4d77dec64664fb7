// The font search over many faces alike: bounded by its own steps, the same
// on every run, and served from the disk cache at the next start.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fakes/FakeScreen.h"
#include "platform/GlyphCache.h"
#include "reader/FontReader.h"
#include "reader/InkCoverage.h"
#include "reader/TextLine.h"

namespace {

// Letters drawn with a stroke of nStem columns: the face "true.ttf" draws
// one-column strokes, the decoys bolder ones, so that only the true face
// explains the line, and the ranking must find it among them.
// A square o (bSquare) is the one difference of the face "near.ttf".
std::vector<std::string> Letter(char32_t ch, int nStem, bool bSquare = false) {
    const std::string s(static_cast<std::size_t>(nStem), '#'), g(static_cast<std::size_t>(nStem), '.');
    switch (ch) {
        case U'l':
            return std::vector<std::string>(9, s);
        case U'o': {
            const std::string edge = bSquare ? std::string(static_cast<std::size_t>(2 * nStem + 3), '#')
                                             : "." + std::string(static_cast<std::size_t>(2 * nStem + 1), '#') + ".";
            return {edge, s + "..." + s, s + "..." + s, s + "..." + s, s + "..." + s, edge};
        }
        case U'n':
            return {s + "###" + g, s + "..." + s, s + "..." + s, s + "..." + s, s + "..." + s, s + "..." + s};
        default:
            return {};
    }
}

// The letters of chars drawn in two colours at dSize: at 12 px, scaled by
// whole pixels at larger sizes (three sub-pixels a column).
void DrawLetters(const std::u32string& chars, double dSize, int nStem, bool bSquare, std::vector<RasterGlyph>& out) {
    const int nScale = std::max(1, static_cast<int>(dSize / 12 + 0.5));
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::vector<std::string> rows = Letter(chars[i], nStem, bSquare);
        if (rows.empty()) continue;
        RasterGlyph& o = out[i];
        o.bPresent = true;
        o.nWidth = static_cast<int>(rows[0].size()) * nScale;
        o.nHeight = static_cast<int>(rows.size()) * nScale;
        o.nTop = o.nHeight;
        o.nAdvance64 = (o.nWidth + 2 * nScale) * 64;
        for (const std::string& row : rows)
            for (int y = 0; y < nScale; ++y)
                for (char c : row)
                    for (int x = 0; x < nScale * 3; ++x) o.coverage.push_back(c == '#' ? 255 : 0);
    }
}

class CManyFacesRasteriser : public IGlyphRasteriser {
public:
    // bNear: also a face that differs from the true one in its o alone.
    explicit CManyFacesRasteriser(int nDecoys, bool bNear = false) {
        for (int i = 0; i < nDecoys; ++i)
            m_faces.push_back(
                FontFace{"decoy" + std::to_string(i) + ".ttf", 0, "Decoy", std::to_string(i), 0});
        m_faces.push_back(FontFace{"true.ttf", 0, "True", "Regular", 0});
        if (bNear) m_faces.push_back(FontFace{"near.ttf", 0, "Near", "Regular", 0});
    }
    std::vector<FontFace> ListFaces() override {
        ++nListed;
        return m_faces;
    }
    IGlyphCache* Cache() override { return m_pCache; }
    bool GetFaceMetrics(const FontFace&, FaceMetrics& m) override {
        m = FaceMetrics{0.5, 0.75, 0.8, 0.2};  // x-height 6 and cap height 9 at 12 px
        return true;
    }
    bool RenderGlyphs(const FontFace& face, double dSize, GlyphRendering r, int, const std::u32string& chars,
                      std::vector<RasterGlyph>& out) override {
        // The probes that measure a face are drawn at 40 px; glyph sets at
        // the line's size.
        if (dSize < 40) ++nSetRenders;
        out.assign(chars.size(), RasterGlyph{});
        if (r.smoothing != EGlyphSmoothing::Mono) return true;  // only drawn without smoothing
        const bool bNear = face.strFile == "near.ttf";
        const int nStem = face.strFile == "true.ttf" || bNear ? 1 : 2 + static_cast<int>(face.strStyle.size() % 2);
        DrawLetters(chars, dSize, nStem, bNear, out);
        return true;
    }
    int nSetRenders = 0;
    int nListed = 0;
    IGlyphCache* m_pCache = nullptr;

private:
    std::vector<FontFace> m_faces;
};

// The cache in memory, with what it was asked.
class CMemoryCache : public IGlyphCache {
public:
    bool Load(const std::string& strKey, std::string& strBytes) override {
        const auto it = files.find(strKey);
        if (it == files.end()) return false;
        strBytes = it->second;
        return true;
    }
    bool Store(const std::string& strKey, std::string_view bytes) override {
        files[strKey] = std::string(bytes);
        ++nStores;
        return true;
    }
    std::string FileStamp(const std::string& strPath) override {
        const auto it = stamps.find(strPath);
        return it == stamps.end() ? strPath + "@1" : it->second;
    }
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> stamps;  // a font file changed since
    int nStores = 0;
};

// Draws "lonl" in the true face, two columns apart, baseline at row 60.
void DrawWord(CFakeScreenDC& dc) {
    int x = 100;
    for (char32_t ch : std::u32string(U"lonl")) {
        const std::vector<std::string> rows = Letter(ch, 1);
        dc.DrawPicture(x, 61 - static_cast<int>(rows.size()), rows, RGB(0, 0, 0));
        x += static_cast<int>(rows[0].size()) + 2;
    }
}

TEST(FontFinder, FindsTheFaceAmongManyAlikeInABoundedSearch) {
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    DrawWord(dc);
    int nTried = -1;
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        CManyFacesRasteriser rasteriser(300);
        CFontReader reader(rasteriser);
        reader.SetExplain(true);
        EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
        EXPECT_EQ(reader.Explain().font.face.strFile, "true.ttf");
        // Sets are rendered only for the few faces the ranking puts first:
        // at most five sizes of each face quickly looked at, and the close
        // looks (four phases a set where hinting does not keep whole pixels).
        const int nMostTried = static_cast<int>((CFontFinder::kQuickFaces + CFontFinder::kNeighbourFaces) * 5 +
                                                CFontFinder::kCloseFaces * 8);
        EXPECT_LE(reader.Explain().nTried, nMostTried);
        EXPECT_LE(rasteriser.nSetRenders, 4 * nMostTried);
        // The same steps on every run: nothing depends on the clock.
        if (nRun == 1) {
            EXPECT_EQ(reader.Explain().nTried, nTried);
        }
        nTried = reader.Explain().nTried;
        // Found again at once.
        const int nRenders = rasteriser.nSetRenders;
        EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
        EXPECT_EQ(reader.Explain().nTried, 1);
        EXPECT_EQ(rasteriser.nSetRenders, nRenders);
    }
}

TEST(FontFinder, TheNextStartReadsFromTheDiskCacheAndReplacesDamage) {
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    DrawWord(dc);
    CMemoryCache cache;
    {
        CManyFacesRasteriser rasteriser(40);
        rasteriser.m_pCache = &cache;
        CFontReader reader(rasteriser);
        EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
        EXPECT_GT(cache.nStores, 0);
    }
    // A second start measures no face and renders no set it has on disk:
    // the set found is there, whatever else the first read wrote.
    {
        CManyFacesRasteriser rasteriser(40);
        rasteriser.m_pCache = &cache;
        CFontReader reader(rasteriser);
        EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
        EXPECT_EQ(rasteriser.nSetRenders, 0);
    }
    // Every cached file damaged: ignored, rendered again and replaced.
    for (auto& [strKey, strBytes] : cache.files) strBytes.resize(strBytes.size() / 2);
    const int nStoresBefore = cache.nStores;
    {
        CManyFacesRasteriser rasteriser(40);
        rasteriser.m_pCache = &cache;
        CFontReader reader(rasteriser);
        reader.SetExplain(true);
        EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
        EXPECT_EQ(reader.Explain().font.face.strFile, "true.ttf");
        EXPECT_GT(cache.nStores, nStoresBefore);
    }
}

// The fonts found lately are kept for the next start where the reader
// says so: that start reads with the font found before without listing or
// ranking a face; a font file changed since is searched for again.
TEST(FontFinder, KeptRecentFontsServeTheNextStart) {
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    DrawWord(dc);
    CMemoryCache cache;
    auto read = [&](bool bKept, int& nTried, int& nListed) {
        CManyFacesRasteriser rasteriser(40);
        rasteriser.m_pCache = &cache;
        CFontReader reader(rasteriser);
        reader.SetExplain(true);
        reader.Finder().SetRecentKept(bKept);
        EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
        EXPECT_EQ(reader.Explain().font.face.strFile, "true.ttf");
        nTried = reader.Explain().nTried;
        nListed = rasteriser.nListed;
    };
    int nTried = 0, nListed = 0;
    read(true, nTried, nListed);
    EXPECT_GT(nTried, 1);
    const std::size_t nFiles = cache.files.size();
    // Not kept: a search, as at the first start.
    read(false, nTried, nListed);
    EXPECT_GT(nTried, 1);
    EXPECT_EQ(cache.files.size(), nFiles);
    read(true, nTried, nListed);
    EXPECT_EQ(nTried, 1);
    EXPECT_EQ(nListed, 0);
    // The file of the font changed: the font kept is not taken on trust.
    cache.stamps["true.ttf"] = "true.ttf@2";
    read(true, nTried, nListed);
    EXPECT_GT(nTried, 1);
    EXPECT_EQ(nListed, 1);
    read(true, nTried, nListed);
    EXPECT_EQ(nTried, 1);
    // Lines written before the rendering's flags were kept (one column
    // fewer) still serve; flags beyond dark stems (1) and the tones (2 and
    // 4) do not.
    auto setDarkening = [&](const char* pValue) {
        for (auto& [strKey, strBytes] : cache.files) {
            if (strKey.find("recent fonts") == std::string::npos) continue;
            std::string strOut;
            for (std::size_t nPos = 0, nEnd; (nEnd = strBytes.find('\n', nPos)) != std::string::npos; nPos = nEnd + 1) {
                std::string strLine = strBytes.substr(nPos, nEnd - nPos);
                std::size_t nTab = 0;
                for (int i = 0; i < 12 && nTab != std::string::npos; ++i) nTab = strLine.find('\t', nTab + 1);
                if (nTab != std::string::npos) strLine.resize(nTab);
                strOut += strLine + (pValue ? std::string("\t") + pValue : "") + "\n";
            }
            strBytes = strOut;
        }
    };
    setDarkening(nullptr);
    read(true, nTried, nListed);
    EXPECT_EQ(nTried, 1);
    setDarkening("6");
    read(true, nTried, nListed);
    EXPECT_GT(nTried, 1);
    read(true, nTried, nListed);
    EXPECT_EQ(nTried, 1);
    // A damaged list is ignored, line by line.
    for (auto& [strKey, strBytes] : cache.files)
        if (strKey.find("recent fonts") != std::string::npos) strBytes = "true.ttf\t0\t0\tbad\n\x01garbage";
    read(true, nTried, nListed);
    EXPECT_GT(nTried, 1);
}

// Draws "lonl" in the true face with defects that make it fit less well:
// the l's cut short by nCut rows at the top, and nBlot pixels of ink in
// the counters of o and n.
void DrawFlawedWord(CFakeScreenDC& dc, int nCut, int nBlot) {
    int x = 100;
    for (char32_t ch : std::u32string(U"lonl")) {
        std::vector<std::string> rows = Letter(ch, 1);
        if (ch == U'l') rows.erase(rows.begin(), rows.begin() + nCut);
        for (std::size_t r = 1; ch != U'l' && r <= static_cast<std::size_t>(nBlot); ++r) rows[r][2] = '#';
        dc.DrawPicture(x, 61 - static_cast<int>(rows.size()), rows, RGB(0, 0, 0));
        x += static_cast<int>(rows[0].size()) + 2;
    }
}

// A line the recent font fits less well than it fitted before is searched
// for; when the search over every face comes back to that font at a good
// fit, a line fitted as well (of other heights, so that the search's own
// memory of lines alike does not serve it) takes the font without a
// search, also at the next start. A poor fit is searched for at every read:
// what was found before never stands in for a search where it fits poorly.
TEST(FontFinder, ASearchThatFindsTheRecentFontAgainAtAGoodFitSparesTheNextOne) {
    CMemoryCache cache;
    struct Read {
        const char* name;
        int nCut, nBlot;
        bool bSearched, bPoor;
    };
    const Read kFirstStart[] = {
        {"the word as drawn", 0, 0, true, false},
        {"blotted: fits worse than before", 0, 2, true, false},
        {"blotted less: fits as well as the search confirmed", 0, 1, false, false},
        {"cut short and blotted: a poor fit", 1, 3, true, true},
        {"the same again", 1, 3, true, true},
    };
    const Read kNextStart[] = {
        {"cut short: fits as well as the search confirmed", 1, 1, false, false},
        {"cut short and blotted: a poor fit", 1, 3, true, true},
    };
    for (const auto& reads : {std::vector<Read>(std::begin(kFirstStart), std::end(kFirstStart)),
                              std::vector<Read>(std::begin(kNextStart), std::end(kNextStart))}) {
        CManyFacesRasteriser rasteriser(40);
        rasteriser.m_pCache = &cache;
        CFontReader reader(rasteriser);
        reader.SetExplain(true);
        reader.Finder().SetRecentKept(true);
        for (const Read& r : reads) {
            SCOPED_TRACE(r.name);
            CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
            DrawFlawedWord(dc, r.nCut, r.nBlot);
            EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
            EXPECT_EQ(reader.Explain().font.face.strFile, "true.ttf");
            EXPECT_EQ(reader.Explain().dQuality > CFontFinder::kGood, r.bPoor) << reader.Explain().dQuality;
            EXPECT_EQ(reader.Explain().nTried > 1, r.bSearched);
        }
    }
}

// The same line read again (a word under a resting pointer, also after a
// start with the fonts kept) takes the font a search found for it without
// a search, however poorly it fits; a line as poor but otherwise searches.
TEST(FontFinder, TheSameLineAgainTakesItsFontWithoutASearchHoweverPoorlyItFits) {
    CMemoryCache cache;
    struct Read {
        const char* name;
        int nCut, nBlot;
        bool bSearched;
    };
    const std::vector<Read> kFirstStart = {
        {"a poor fit", 1, 3, true},
        {"the same line again", 1, 3, false},
        {"another poor fit", 1, 2, true},
    };
    const std::vector<Read> kNextStart = {
        {"the line of the best fit again", 1, 2, false},
        {"the other poor line", 1, 3, true},
    };
    for (const std::vector<Read>* pReads : {&kFirstStart, &kNextStart}) {
        CManyFacesRasteriser rasteriser(40);
        rasteriser.m_pCache = &cache;
        CFontReader reader(rasteriser);
        reader.SetExplain(true);
        reader.Finder().SetRecentKept(true);
        for (const Read& r : *pReads) {
            SCOPED_TRACE(r.name);
            CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
            DrawFlawedWord(dc, r.nCut, r.nBlot);
            EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
            EXPECT_EQ(reader.Explain().font.face.strFile, "true.ttf");
            EXPECT_GT(reader.Explain().dQuality, CFontFinder::kGood);
            EXPECT_EQ(reader.Explain().nTried > 1, r.bSearched);
        }
    }
    // A key that is no number: the kept font is not taken on trust. The
    // key is the column before the last (whether the stems were darkened).
    for (auto& [strKey, strBytes] : cache.files) {
        if (strKey.find("recent fonts") == std::string::npos) continue;
        const std::size_t nLast = strBytes.rfind('\t', strBytes.find('\n'));
        ASSERT_NE(nLast, std::string::npos);
        const std::size_t nTab = strBytes.rfind('\t', nLast - 1);
        ASSERT_NE(nTab, std::string::npos);
        strBytes.replace(nTab + 1, nLast - nTab - 1, "-1");
    }
    CManyFacesRasteriser rasteriser(40);
    rasteriser.m_pCache = &cache;
    CFontReader reader(rasteriser);
    reader.SetExplain(true);
    reader.Finder().SetRecentKept(true);
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    DrawFlawedWord(dc, 1, 2);
    EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
    EXPECT_GT(reader.Explain().nTried, 1);
}

// Draws "lonl" with strokes of nStem columns (3: the glyphs of the first
// decoys), with a square o where bSquare (the near face's), cut short and
// blotted as DrawFlawedWord does.
void DrawInStem(CFakeScreenDC& dc, int nStem, int nCut, int nBlot, bool bSquare) {
    int x = 100;
    for (char32_t ch : std::u32string(U"lonl")) {
        std::vector<std::string> rows = Letter(ch, nStem, bSquare);
        if (ch == U'l') rows.erase(rows.begin(), rows.begin() + nCut);
        for (std::size_t r = 1; ch != U'l' && r <= static_cast<std::size_t>(nBlot); ++r)
            rows[r][static_cast<std::size_t>(nStem) + 1] = '#';
        dc.DrawPicture(x, 61 - static_cast<int>(rows.size()), rows, RGB(0, 0, 0));
        x += static_cast<int>(rows[0].size()) + 2;
    }
}

// What a reader found on earlier lines never costs a line its reading: each
// line of a sequence reads as a fresh reader reads it alone (the same word,
// face and fit), also where a font found before fits it well but not as
// well as another face (the near face fits the true face's lines at 0.08,
// and the other way round).
TEST(FontFinder, EachLineReadsAsAFreshReaderReadsIt) {
    struct Line {
        int nStem, nCut, nBlot;
        bool bSquare;  // in the near face
    };
    struct Sequence {
        const char* name;
        std::vector<Line> lines;
    };
    const Sequence kSequences[] = {
        {"the true face after the near one", {{1, 0, 0, true}, {1, 0, 0, false}, {1, 0, 0, true}}},
        {"the near face after the true one", {{1, 0, 0, false}, {1, 0, 0, true}, {1, 0, 0, false}}},
        {"a poor fit first, then faces it fits about as poorly",
         {{1, 1, 3, false}, {1, 0, 0, true}, {1, 0, 0, false}, {3, 1, 2, false}, {1, 1, 2, true}}},
        {"a bolder face among them", {{3, 0, 0, false}, {1, 0, 0, true}, {3, 1, 2, false}, {1, 0, 4, false}}},
    };
    for (const Sequence& seq : kSequences) {
        SCOPED_TRACE(seq.name);
        CManyFacesRasteriser rasteriser(120, true);
        CFontReader reader(rasteriser);
        reader.SetExplain(true);
        for (std::size_t i = 0; i < seq.lines.size(); ++i) {
            const Line& l = seq.lines[i];
            SCOPED_TRACE("line " + std::to_string(i + 1));
            CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
            DrawInStem(dc, l.nStem, l.nCut, l.nBlot, l.bSquare);
            CManyFacesRasteriser freshRasteriser(120, true);
            CFontReader fresh(freshRasteriser);
            fresh.SetExplain(true);
            const std::string strFresh = fresh.ReadWordAt(dc, 103 + l.nStem, 57);
            EXPECT_EQ(reader.ReadWordAt(dc, 103 + l.nStem, 57), strFresh);
            EXPECT_EQ(reader.Explain().font.face.strFile, fresh.Explain().font.face.strFile);
            EXPECT_NEAR(reader.Explain().dQuality, fresh.Explain().dQuality, 1e-9);
        }
    }
}

// Faces listed in a given order whose probes (what the ranking measures)
// are all drawn alike, so that the ranking ties them: at the line's size
// each draws the true face's letters, those with a square o (fits the true
// face's lines passably) or with bolder strokes (fits them poorly).
class CListedFacesRasteriser : public IGlyphRasteriser {
public:
    // OtherScript: no Latin letters at all (a face of another script);
    // ThickProbe: the true face, whose probe glyphs are bolder than its
    // sets, so that the ranking's measures put it behind faces whose
    // strokes are unknown.
    enum class EDraws { True, Near, Poor, OtherScript, ThickProbe };
    struct Face {
        FontFace face;
        EDraws draws;
    };
    explicit CListedFacesRasteriser(std::vector<Face> faces) : m_faces(std::move(faces)) {}
    std::vector<FontFace> ListFaces() override {
        std::vector<FontFace> out;
        for (const Face& f : m_faces) out.push_back(f.face);
        return out;
    }
    IGlyphCache* Cache() override { return nullptr; }
    bool GetFaceMetrics(const FontFace&, FaceMetrics& m) override {
        m = FaceMetrics{0.5, 0.75, 0.8, 0.2};
        return true;
    }
    bool RenderGlyphs(const FontFace& face, double dSize, GlyphRendering r, int, const std::u32string& chars,
                      std::vector<RasterGlyph>& out) override {
        out.assign(chars.size(), RasterGlyph{});
        if (r.smoothing != EGlyphSmoothing::Mono) return true;
        EDraws draws = EDraws::True;
        for (const Face& f : m_faces) {
            if (!(f.face == face)) continue;
            if (f.draws == EDraws::OtherScript) return true;
            if (f.draws == EDraws::ThickProbe && dSize >= 40) draws = EDraws::Poor;
            if (dSize < 40 && f.draws != EDraws::ThickProbe) draws = f.draws;
        }
        // The probes (at 40 px) find every letter they look for: the ones
        // without a shape here are drawn as an o.
        std::u32string drawn = chars;
        if (dSize >= 40)
            for (char32_t& ch : drawn)
                if (Letter(ch, 1).empty()) ch = U'o';
        DrawLetters(drawn, dSize, draws == EDraws::Poor ? 2 : 1, draws == EDraws::Near, out);
        return true;
    }

private:
    std::vector<Face> m_faces;
};

// Where the ranking cannot tell faces apart, the faces a line is most
// likely set in are reached within the search's bound: a family's regular
// face before the bold and italic faces of others, and the faces of the
// family that fits passably before the rest.
TEST(FontFinder, TheRegularFaceOfTheFamilyThatFitsIsReachedAmongManyAlike) {
    using EDraws = CListedFacesRasteriser::EDraws;
    auto decoys = [](int n, const std::vector<const char*>& styles) {
        std::vector<CListedFacesRasteriser::Face> out;
        for (int i = 0; i < n; ++i)
            out.push_back({FontFace{"decoy" + std::to_string(i) + ".ttf", 0, "Decoy " + std::to_string(i),
                                    styles[static_cast<std::size_t>(i) % styles.size()], 0},
                           EDraws::Poor});
        return out;
    };
    struct Case {
        const char* name;
        std::vector<CListedFacesRasteriser::Face> before;  // listed before the face the line is drawn in
        FontFace drawn;
    };
    const int nMany = static_cast<int>(CFontFinder::kQuickFaces) + 16;
    std::vector<CListedFacesRasteriser::Face> nearFirst{
        {FontFace{"near.ttf", 0, "True Display", "Regular", 0}, EDraws::Near}};
    for (const auto& f : decoys(nMany, {"Regular", "Book"})) nearFirst.push_back(f);
    const Case kCases[] = {
        {"the regular face behind many bold and italic faces", decoys(nMany, {"Bold", "Italic", "Light Oblique"}),
         FontFace{"true.ttf", 0, "True", "Regular", 0}},
        {"the family's regular face behind a cut of it that fits passably", nearFirst,
         FontFace{"true.ttf", 0, "True", "Regular", 0}},
        {"an italic face behind fewer upright faces than the bound",
         decoys(static_cast<int>(CFontFinder::kQuickFaces) - 4, {"Regular"}),
         FontFace{"italic.ttf", 0, "True", "Italic", 0}},
    };
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    DrawWord(dc);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<CListedFacesRasteriser::Face> faces = c.before;
        faces.push_back({c.drawn, EDraws::True});
        CListedFacesRasteriser rasteriser(faces);
        CFontReader reader(rasteriser);
        reader.SetExplain(true);
        EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
        EXPECT_EQ(reader.Explain().font.face.strFile, c.drawn.strFile);
        EXPECT_LE(reader.Explain().nTried, static_cast<int>((CFontFinder::kQuickFaces + CFontFinder::kNeighbourFaces) * 5 +
                                                            CFontFinder::kCloseFaces * 8));
    }
}

// Faces of other scripts, which draw no Latin letters, go after every face
// that draws them, however poorly the ranking's measures suit that face: a
// machine with every script's faces installed still reaches its text faces
// within the search's bound.
TEST(FontFinder, FacesOfOtherScriptsGoAfterTheFacesThatDrawTheLetters) {
    using EDraws = CListedFacesRasteriser::EDraws;
    std::vector<CListedFacesRasteriser::Face> faces;
    for (int i = 0; i < static_cast<int>(CFontFinder::kQuickFaces + CFontFinder::kNeighbourFaces) + 8; ++i)
        faces.push_back({FontFace{"script" + std::to_string(i) + ".ttf", 0, "Script " + std::to_string(i), "Regular", 0},
                         EDraws::OtherScript});
    faces.push_back({FontFace{"true.ttf", 0, "True", "Regular", 0}, EDraws::ThickProbe});
    CFakeScreenDC dc(600, 160, RGB(255, 255, 255));
    DrawWord(dc);
    CListedFacesRasteriser rasteriser(faces);
    CFontReader reader(rasteriser);
    reader.SetExplain(true);
    CFontFinder::SearchTrace trace;
    reader.Finder().SetTrace(&trace);
    EXPECT_EQ(reader.ReadWordAt(dc, 103, 57), "lonl");
    EXPECT_EQ(reader.Explain().font.face.strFile, "true.ttf");
    ASSERT_FALSE(trace.ranked.empty());
    EXPECT_EQ(trace.ranked.front().strFile, "true.ttf");
}

// A line no face explains is searched for once: the same pixels read again
// fail at once, until a font found since may change what a search tries.
TEST(FontFinder, ALineNoFaceExplainsIsSearchedForOnceUntilAFontIsFound) {
    // A pattern no face draws.
    CFakeScreenDC unreadable(600, 160, RGB(255, 255, 255));
    std::vector<std::string> rows;
    for (int r = 0; r < 9; ++r) rows.push_back(r % 2 ? ".#.#.#.#.#.#.#" : "#.#.#.#.#.#.#.");
    unreadable.DrawPicture(100, 52, rows, RGB(0, 0, 0));
    CFakeScreenDC readable(600, 160, RGB(255, 255, 255));
    DrawWord(readable);
    CManyFacesRasteriser rasteriser(40);
    CFontReader reader(rasteriser);
    reader.SetExplain(true);
    struct Read {
        const char* name;
        CFakeScreenDC* pDC;
        const char* word;
        bool bSearched;
    };
    const Read kReads[] = {
        {"no face explains it: searched", &unreadable, "?", true},
        {"the same again: no search", &unreadable, "?", false},
        {"a word a face explains", &readable, "lonl", true},
        {"the first again, with a font found since: searched", &unreadable, "?", true},
        {"and not again", &unreadable, "?", false},
    };
    for (const Read& r : kReads) {
        SCOPED_TRACE(r.name);
        const int nRenders = rasteriser.nSetRenders;
        EXPECT_EQ(reader.ReadWordAt(*r.pDC, 103, 57), r.word);
        EXPECT_EQ(reader.Explain().nTried > 0, r.bSearched);
        if (!r.bSearched) {
            EXPECT_EQ(rasteriser.nSetRenders, nRenders);
        }
    }
}

}  // namespace

// The size of a face is told by the line's x-height and the top of its
// tallest bodies: an ascender where the line has one, never an accent or a
// dot above a letter, which would make the line look a size or two larger.
TEST(FontFinder, TheLikeliestSizeComesFromTheBodiesNotTheAccents) {
    constexpr int kColumns = 80, kRows = 40, kBaseline = 30;
    // x-height 0.5, cap height 0.65, ascenders 0.75 of the size: at 20 px
    // an x-height of 10 rows and ascenders of 15; capitals as tall as the
    // line's top are a size larger.
    const FaceMetrics metrics{0.5, 0.65, 0.9, 0.2};
    constexpr double kAscender = 0.75;
    struct Case {
        const char* pszName;
        bool bAscender;  // an l among the letters
        int nTop;        // the line's top: the l's, or the accent's
    };
    for (const Case& k : {Case{"an ascender, an accent and a dot", true, 15},
                          Case{"accents and dots alone: the x-height decides", false, 14}}) {
        SCOPED_TRACE(k.pszName);
        std::vector<COLORREF> strip(static_cast<std::size_t>(kColumns) * kRows, RGB(255, 255, 255));
        auto ink = [&](int c0, int c1, int r0, int r1) {
            for (int c = c0; c <= c1; ++c)
                for (int r = r0; r <= r1; ++r) strip[static_cast<std::size_t>(c) * kRows + r] = RGB(0, 0, 0);
        };
        // An n, an l (or a second n), an e with an acute accent and an i
        // whose dot stands above the l.
        ink(10, 11, 21, kBaseline), ink(12, 15, 21, 22), ink(16, 17, 21, kBaseline);
        if (k.bAscender)
            ink(22, 23, kBaseline - 14, kBaseline);
        else
            ink(22, 23, 21, kBaseline), ink(24, 26, 21, 22), ink(27, 28, 21, kBaseline);
        ink(32, 33, 21, kBaseline), ink(34, 37, 21, 22), ink(34, 37, 25, 26), ink(34, 37, 29, kBaseline),
            ink(38, 39, 21, 26), ink(35, 37, 17, 18);
        ink(43, 44, 21, kBaseline), ink(43, 44, 13, 14);
        CInkCoverage coverage;
        ASSERT_TRUE(coverage.Measure(strip.data(), kColumns, kRows, 16, 25));
        LineMetrics line;
        ASSERT_TRUE(CTextLine::Find(coverage, 16, 25, line));
        ASSERT_EQ(line.nXHeight, 10);
        ASSERT_EQ(line.nCapHeight, k.nTop);
        const std::vector<double> sizes = CFontFinder::LikelySizes(metrics, kAscender, coverage, line);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), 20);
        // The neighbours of the size are near the front, whatever the top.
        const auto rank = [&](double d) { return std::find(sizes.begin(), sizes.end(), d) - sizes.begin(); };
        EXPECT_LT(rank(19), 4);
        EXPECT_LT(rank(21), 4);
    }
    // Bodies that fill the line (small letters without ascenders, or
    // capitals alone) are read both ways, the small letters first: a word
    // like "was" or "ничего" keeps the sizes around its own.
    std::vector<COLORREF> strip(static_cast<std::size_t>(kColumns) * kRows, RGB(255, 255, 255));
    for (int nLetter = 0; nLetter < 3; ++nLetter)
        for (int c : {10, 11, 16, 17})
            for (int r = 21; r <= kBaseline; ++r)
                strip[static_cast<std::size_t>(c + 10 * nLetter) * kRows + r] = RGB(0, 0, 0);
    CInkCoverage coverage;
    ASSERT_TRUE(coverage.Measure(strip.data(), kColumns, kRows, 16, 25));
    LineMetrics line;
    ASSERT_TRUE(CTextLine::Find(coverage, 16, 25, line));
    const std::vector<double> sizes = CFontFinder::LikelySizes(metrics, kAscender, coverage, line);
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_EQ(sizes[0], 20);         // small letters 10 rows high
    EXPECT_NEAR(sizes[1], 15, 0.5);  // capitals 10 rows high
    // The small letters' next size after it.
    EXPECT_NE(std::find(sizes.begin(), sizes.begin() + 4, 19), sizes.begin() + 4);
}
