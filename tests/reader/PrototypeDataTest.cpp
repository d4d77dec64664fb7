// The prototypes file: what it keeps, every way a damaged or forged file is
// refused, and the reader going on without a file it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileOps.h"
#include "support/ChildProcess.h"
#include "reader/InkCoverage.h"
#include "reader/PrototypeFinder.h"
#include "reader/PrototypeRasteriser.h"
#include "reader/TextLine.h"

namespace {

// A glyph from a picture: '#' full coverage, '+' half, '.' none.
RasterGlyph Picture(int nLeft, int nTop, int nAdvance, const std::vector<std::string>& rows) {
    // Width comes from the first row alone, so the picture needs at least one row and rows of
    // equal length. The advance is kept in 64ths of a pixel: 5 becomes 320.
    RasterGlyph g;
    g.bPresent = true;
    g.nLeft = nLeft;
    g.nTop = nTop;
    g.nWidth = static_cast<int>(rows[0].size());
    g.nHeight = static_cast<int>(rows.size());
    g.nAdvance64 = nAdvance * 64;
    // Pixels go in row by row from the top, three equal channel bytes each, so a pixel's first
    // channel lies at (row * width + col) * 3. The tests below index rendered coverage the same
    // way.
    for (const std::string& r : rows)
        for (char c : r)
            for (int k = 0; k < 3; ++k) g.coverage.push_back(c == '#' ? 255 : c == '+' ? 128 : 0);
    return g;
}

// Two faces of three characters at a master size of 8, one lacking 'z'.
CPrototypeData SmallData() {
    CPrototypeData data;
    // The master size and the character list are set before any face is added; each face then
    // gives one glyph per character, in the order l, o, z.
    data.Reset(8, U"loz");
    const RasterGlyph l = Picture(1, 8, 3, {"#", "#", "#", "#", "#", "#", "#", "#"});
    const RasterGlyph o = Picture(0, 4, 5, {"+##+", "#..#", "#..#", "+##+"});
    const RasterGlyph z = Picture(0, 4, 5, {"####", "..#.", ".#..", "####"});
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot stand in
    // a function that returns data.
    EXPECT_TRUE(data.AddFace("Small Sans", "Regular", FaceMetrics{0.5, 1.0, 1.0, 0.25}, {l, o, z}));
    // An empty RasterGlyph holds the place of the missing 'z', so the list still has three entries
    // and the others keep their positions.
    EXPECT_TRUE(data.AddFace("Small Serif", "Book", FaceMetrics{0.5, 0.9, 1.0, 0.25}, {l, o, RasterGlyph{}}));
    return data;
}

// The bytes with their hash made right again: a forged file that only the
// checks of counts and sizes can refuse.
std::string Reseal(std::string bytes) {
    // The hash is the last eight bytes, lowest byte first, and covers everything before it. The
    // input must have at least eight bytes, or the subtraction wraps round to a huge size.
    bytes.resize(bytes.size() - 8);
    const std::uint64_t h = CPrototypeData::Hash(bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((h >> (8 * i)) & 0xFF));
    return bytes;
}

// Overwrites four bytes in place, lowest first: 4000 (0x0FA0) is written as A0 0F 00 00. The
// string must already reach past nAt + 3, since nothing here makes it longer.
void PutU32(std::string& bytes, std::size_t nAt, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[nAt + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Where the fields of SmallData's file lie.
constexpr std::size_t kVersionAt = 16, kMasterAt = 20, kCharCountAt = 24, kFirstCharAt = 28;
// Each character takes four bytes, so three of them put the face count at 40. These offsets hold
// for SmallData only: changing its characters or the first face's names moves all that follows.
constexpr std::size_t kFaceCountAt = 28 + 3 * 4;
// First face: names "Small Sans" and "Regular", 16 bytes of metrics, then the
// glyph of 'l': presence, left, top, width, height.
constexpr std::size_t kFirstGlyphAt = kFaceCountAt + 4 + 1 + 10 + 1 + 7 + 16;
// With a length byte before each name the first glyph starts at 40 + 4 + 1 + 10 + 1 + 7 + 16 = 79,
// and its width at 79 + 1 + 2 + 2 = 84.
constexpr std::size_t kFirstWidthAt = kFirstGlyphAt + 1 + 2 + 2;

TEST(PrototypeData, KeepsEveryFaceAndGlyphThroughTheFile) {
    const CPrototypeData data = SmallData();
    const std::string bytes = data.Serialise();
    CPrototypeData back;
    std::string strError;
    ASSERT_TRUE(back.Parse(bytes, strError)) << strError;
    EXPECT_EQ(back.MasterPixels(), 8);
    EXPECT_EQ(back.Chars(), U"loz");
    ASSERT_EQ(back.Faces().size(), 2u);
    // The second face is the one to look at here: it lacks 'z' and its cap height differs from the
    // first face's.
    const PrototypeFace& f = back.Faces()[1];
    EXPECT_EQ(f.strFamily, "Small Serif");
    EXPECT_EQ(f.strStyle, "Book");
    // Near and not equal: the four metrics share 16 bytes in the file, too few to hold them as
    // doubles.
    EXPECT_NEAR(f.metrics.dCapHeight, 0.9, 1e-4);
    EXPECT_FALSE(f.glyphs[2].bPresent);
    const PrototypeGlyph& o = back.Faces()[0].glyphs[1];
    ASSERT_TRUE(o.bPresent);
    EXPECT_EQ(o.nWidth, 4);
    EXPECT_EQ(o.nTop, 4);
    EXPECT_EQ(o.nAdvance64, 5 * 64);
    // A coverage of 128 out of 255 comes back as 8 out of 15, and full coverage as 15.
    EXPECT_EQ(o.At(0, 0), 8) << "half coverage in four bits";
    EXPECT_EQ(o.At(1, 0), 15);
    EXPECT_EQ(o.At(1, 1), 0);
    EXPECT_EQ(back.Serialise(), bytes) << "the same data gives the same bytes";
}

TEST(PrototypeData, RefusesDamagedAndForgedFilesAndStaysEmpty) {
    const std::string good = SmallData().Serialise();
    struct Case {
        const char* name;
        std::string bytes;
        const char* pszError;  // a part of the message
    };
    // Most cases start as whole files and are damaged further down, found by name or, for the
    // changed byte, by position 4, so a case put in before that one would shift the damage to the
    // wrong file.
    std::vector<Case> cases = {
        {"empty", "", "not a prototypes file"},
        {"another kind of file", "REGEDIT4\n\n[HKEY_CURRENT_USER]\n", "not a prototypes file"},
        {"cut after the header", good.substr(0, 40), "hash"},
        {"cut by one byte", good.substr(0, good.size() - 1), "hash"},
        {"a coverage byte changed", good, "hash"},
        {"another version", Reseal(good), "version 7"},
        {"a master size of 0", Reseal(good), "master size"},
        {"no characters", Reseal(good), "count of characters"},
        {"a repeated character", Reseal(good), "repeated"},
        {"faces the bytes cannot hold", Reseal(good), "too short for"},
        {"a glyph wider than any", Reseal(good), "out of range"},
        {"bytes after the last face", Reseal(good.substr(0, good.size() - 8) + "xyz" + good.substr(good.size() - 8)),
         "left over"},
    };
    // One flipped bit, and no new hash afterwards, so it is the hash that has to catch it.
    cases[4].bytes[kFirstWidthAt + 10] ^= 0x40;
    for (Case& c : cases) {
        std::string& b = c.bytes;
        const std::string name = c.name;
        if (name == "another version") PutU32(b, kVersionAt, 7);
        if (name == "a master size of 0") PutU32(b, kMasterAt, 0);
        if (name == "no characters") PutU32(b, kCharCountAt, 0);
        // The second character, 'o', becomes another 'l', so the list reads l, l, z.
        if (name == "a repeated character") PutU32(b, kFirstCharAt + 4, 'l');
        if (name == "faces the bytes cannot hold") PutU32(b, kFaceCountAt, 4000);
        // Both bytes of the width are set, which makes it 0x7F7F, or 32639 columns.
        if (name == "a glyph wider than any") b[kFirstWidthAt] = b[kFirstWidthAt + 1] = '\x7F';
        // Only the files edited just above need a new hash. The cut and changed ones must keep a
        // wrong one, the empty one has no eight bytes to replace, and the one with extra bytes was
        // sealed when it was made.
        if (name != "empty" && name != "another kind of file" && name.rfind("cut", 0) != 0 &&
            name != "a coverage byte changed" && name != "bytes after the last face")
            b = Reseal(b);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing starts from an object that already holds two faces, so the checks for emptiness
        // show that a refusal also drops what was there before.
        CPrototypeData data = SmallData();
        std::string strError;
        EXPECT_FALSE(data.Parse(c.bytes, strError));
        EXPECT_NE(strError.find(c.pszError), std::string::npos) << strError;
        EXPECT_TRUE(data.Empty());
        EXPECT_TRUE(data.Chars().empty());
    }
}

TEST(PrototypeRasteriser, DrawsAFaceNarrowerWiderBolderOrLighter) {
    const CPrototypeData data = SmallData();
    CPrototypeRasteriser ras(data);
    const FontFace plain = ras.ListFaces()[0];
    using Variant = CPrototypeRasteriser::Variant;
    EXPECT_EQ(CPrototypeRasteriser::WithVariant(plain, Variant{}), plain)
        << "the plain variant is the face itself";

    // 'o' (four master columns, advance 5) and 'l' (a one-column stem) at the
    // master size, grey and unhinted: each variant's width, advance and ink.
    struct Case {
        const char* name;
        Variant variant;
        int nWidthO, nAdvance64O, nMassL;
    };
    // A width factor scales columns, advance and ink alike: at 1.25, 'o' goes from 4 to 5 columns,
    // its advance from 320 to 400 and the ink of 'l' from 2040 to 2550. A change of weight leaves
    // the advance at 320; one column more doubles the one-column stem to 4080.
    const Case kCases[] = {
        {"as it stands", {1, 0}, 4, 5 * 64, 8 * 255},
        {"wider", {1.25, 0}, 5, 5 * 80, 8 * 255 * 5 / 4},
        {"narrower", {0.75, 0}, 3, 5 * 48, 8 * 255 * 3 / 4},
        {"bolder: strokes a master column thicker", {1, 1}, 5, 5 * 64, 2 * 8 * 255},
        {"lighter: one-column strokes thinned away", {1, -1}, 3, 5 * 64, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const FontFace face = CPrototypeRasteriser::WithVariant(plain, c.variant);
        EXPECT_EQ(CPrototypeRasteriser::VariantOf(face), c.variant);
        // Asking for the plain variant of a varied face gives back the very face it came from, so
        // a variant can be taken off again.
        EXPECT_EQ(CPrototypeRasteriser::WithVariant(face, Variant{}), plain);
        std::vector<RasterGlyph> g;
        ASSERT_TRUE(ras.RenderGlyphs(face, 8, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 0, U"ol", g));
        // Even the lighter 'l', which has no ink left, counts as present: a glyph thinned to
        // nothing is not a missing one.
        ASSERT_TRUE(g[0].bPresent && g[1].bPresent);
        // Columns with ink are counted instead of trusting nWidth, so blank columns at the sides
        // of the image would not matter. One channel is enough, as the rendering is grey.
        int nInkColumns = 0;
        for (int col = 0; col < g[0].nWidth; ++col) {
            bool bInk = false;
            for (int row = 0; row < g[0].nHeight; ++row)
                bInk |= g[0].coverage[(static_cast<std::size_t>(row) * g[0].nWidth + col) * 3] > 0;
            nInkColumns += bInk;
        }
        EXPECT_EQ(nInkColumns, c.nWidthO);
        EXPECT_EQ(g[0].nAdvance64, c.nAdvance64O);
        int nMass = 0;
        for (std::size_t i = 0; i < g[1].coverage.size(); i += 3) nMass += g[1].coverage[i];
        // The tolerance allows one level of rounding for each of the stem's eight rows.
        EXPECT_NEAR(nMass, c.nMassL, 8);
        EXPECT_EQ(g[1].nHeight, 8) << "heights are the face's own";
    }
    // A variant name that does not parse, or asks for too much, draws the
    // face as it stands.
    for (const char* pszSuffix : {" ~wide", " ~w9,b0", " ~w1.1,b40"}) {
        SCOPED_TRACE(pszSuffix);
        FontFace odd = plain;
        // The variant is carried as a suffix of the face's file name, so any text may turn up
        // there and has to fall back to the plain variant.
        odd.strFile += pszSuffix;
        EXPECT_EQ(CPrototypeRasteriser::VariantOf(odd), Variant{});
    }
}

TEST(PrototypeFinder, ADamagedFileIsReportedOnceAndReadsNothing) {
    CTempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string strFile = dir.Path() + "/prototypes.dat";
    std::string good = SmallData().Serialise();
    std::string strError;
    // Half a file has lost its end, and with it the hash that belongs to its bytes.
    ASSERT_TRUE(ReplaceFileContents(strFile, good.substr(0, good.size() / 2), strError)) << strError;

    // A strip with a word in it, so that the search would have work to do.
    std::vector<COLORREF> strip(64 * 32, RGB(255, 255, 255));
    // The strip is stored column by column, 32 rows to a column. Seven strokes stand at columns
    // 20, 23 and so on to 38, in rows 10 to 19; the point at (21, 15) falls in the gap after the
    // first.
    for (int c = 20; c < 40; c += 3)
        for (int r = 10; r < 20; ++r) strip[static_cast<std::size_t>(c) * 32 + r] = RGB(0, 0, 0);
    CInkCoverage coverage;
    ASSERT_TRUE(coverage.Measure(strip.data(), 64, 32, 21, 15));
    LineMetrics line;
    // The line has to be found first; otherwise an empty result below could come from the strip
    // and not from the refused file.
    ASSERT_TRUE(CTextLine::Find(coverage, 21, 15, line));

    CPrototypeFinder finder(strFile);
    std::vector<std::string> reports;
    // The callback is in place before the first search, so that the refusal has somewhere to go
    // when it is reported.
    finder.SetReport([&](const std::string& s) { reports.push_back(s); });
    for (int i = 0; i < 3; ++i) {
        const CPrototypeFinder::Found found = finder.Find(coverage, line);
        EXPECT_EQ(found.pSet, nullptr);
    }
    ASSERT_EQ(reports.size(), 1u) << "said once, not at every read";
    EXPECT_NE(reports[0].find("prototypes.dat is refused"), std::string::npos) << reports[0];
    EXPECT_EQ(finder.Faces(), 0u);

    // A missing file that nobody asked for by name is no news; one asked for is.
    for (bool bAsked : {false, true}) {
        // A new finder and a cleared list for each pass keep the counts apart. Loading fails both
        // times; only the report depends on bAsked.
        CPrototypeFinder missing(dir.Path() + "/none.dat");
        reports.clear();
        missing.SetReport([&](const std::string& s) { reports.push_back(s); }, bAsked);
        EXPECT_FALSE(missing.Load());
        EXPECT_EQ(reports.size(), bAsked ? 1u : 0u);
    }
}

TEST(PrototypeRasteriser, DrawsTheMasterAtAnySizeAndRendering) {
    const CPrototypeData data = SmallData();
    CPrototypeRasteriser ras(data);
    const std::vector<FontFace> faces = ras.ListFaces();
    ASSERT_EQ(faces.size(), 2u);
    FaceMetrics m;
    ASSERT_TRUE(ras.GetFaceMetrics(faces[0], m));
    EXPECT_DOUBLE_EQ(m.dXHeight, 0.5);

    struct Case {
        const char* name;
        double dSize;
        GlyphRendering rendering;
        int nPhase;
        int nHeight;     // rows of 'l'
        int nMass;       // its coverage, one channel
        bool bFringes;   // the channels differ
    };
    // At half size without smoothing the half-covered stem becomes full ink, 4 * 255. A phase of
    // 32 is half a pixel in 64ths: it moves the ink but keeps its sum. The mass given for the
    // sub-pixel case is not compared.
    const Case kCases[] = {
        // The one-column stem of 'l' at half the master size covers half a
        // column in each of four rows.
        {"half size, grey, unhinted", 4, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 0, 4, 4 * 128, false},
        {"the same size, grey", 8, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 0, 8, 8 * 255, false},
        {"the same size, half a pixel on", 8, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 32, 8, 8 * 255, false},
        {"half size, no smoothing", 4, {EGlyphSmoothing::Mono, EGlyphHinting::Full}, 0, 4, 4 * 255, false},
        {"the same size, sub-pixel", 8, {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight}, 0, 8, 8 * 255, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<RasterGlyph> glyphs;
        // The second character is not in the data: the call still succeeds and returns an entry
        // for it, so results stay in step with the text.
        ASSERT_TRUE(ras.RenderGlyphs(faces[0], c.dSize, c.rendering, c.nPhase, U"l\u0436", glyphs));
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_FALSE(glyphs[1].bPresent) << "a character the file lacks";
        const RasterGlyph& l = glyphs[0];
        ASSERT_TRUE(l.bPresent);
        EXPECT_EQ(l.nHeight, c.nHeight);
        // The top is counted upwards from the baseline, so a top equal to the height puts the
        // lowest row right on it.
        EXPECT_EQ(l.nTop, c.nHeight) << "stands on the baseline";
        // Checked before the loop, which reads three bytes at a time and relies on whole pixels.
        ASSERT_EQ(l.coverage.size(), static_cast<std::size_t>(l.nWidth * l.nHeight * 3));
        int nMass = 0;
        bool bFringes = false;
        for (std::size_t i = 0; i < l.coverage.size(); i += 3) {
            nMass += c.rendering.smoothing == EGlyphSmoothing::SubpixelRgb ? 0 : l.coverage[i];
            // Grey and unsmoothed pixels have equal channels; a first channel that differs from
            // the third is a colour fringe.
            bFringes |= l.coverage[i] != l.coverage[i + 2];
        }
        if (c.rendering.smoothing != EGlyphSmoothing::SubpixelRgb) {
            // One level of rounding per row is allowed, so the limit grows with the height: 4 at
            // half size, 8 at the master size.
            EXPECT_NEAR(nMass, c.nMass, c.nHeight);
        }
        EXPECT_EQ(bFringes, c.bFringes);
    }
    // Half a pixel on, the stem spreads over two columns.
    std::vector<RasterGlyph> a, b;
    ASSERT_TRUE(ras.RenderGlyphs(faces[0], 8, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 0, U"l", a));
    ASSERT_TRUE(ras.RenderGlyphs(faces[0], 8, {EGlyphSmoothing::Grey, EGlyphHinting::None}, 32, U"l", b));
    EXPECT_EQ(a[0].nWidth, 1);
    EXPECT_EQ(b[0].nWidth, 2);
    // A face the data does not hold, and sizes no screen shows.
    std::vector<RasterGlyph> none;
    // A face is refused both when its prototype name is unknown and when it names an ordinary font
    // file. The last two calls use a face that does exist, so there only the size can be the
    // reason.
    EXPECT_FALSE(ras.RenderGlyphs(FontFace{"prototype:x", 9, "", ""}, 8, {}, 0, U"l", none));
    EXPECT_FALSE(ras.RenderGlyphs(FontFace{"/usr/share/fonts/x.ttf", 0, "", ""}, 8, {}, 0, U"l", none));
    EXPECT_FALSE(ras.RenderGlyphs(faces[0], 0, {}, 0, U"l", none));
    EXPECT_FALSE(ras.RenderGlyphs(faces[0], 1e9, {}, 0, U"l", none));
}

}  // namespace
