// A glyph set rendered from a few hand-drawn glyphs: its classes, and its
// bytes for a file, which must come back whole and be refused when damaged.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/GlyphSet.h"

namespace {

// Checks how a glyph set is built from rendered glyphs and how it turns into bytes and back. A
// fake rasteriser makes coverage out of small character pictures, Build trims and groups the
// results, and the expected values can be counted from the pictures. The byte tests take ToBytes
// of such a set and load it whole, cut short or altered, expecting either an equal set or a
// refusal with a message. Most altered bytes get a fresh checksum before loading, so that the
// refusal has to come from the check of the altered part itself.
struct FakeGlyph {
    char32_t ch;
    std::vector<std::string> rows;  // '#' full ink, '+' half, the last row on the baseline
};

// The rows of a picture must be equally long, because the first row alone gives the glyph's width.
// The expected masses, ink rows and solid rows in the first test, and the glyph size in the damage
// test, are counted from these pictures, so a change here changes them too.
const std::vector<FakeGlyph> kGlyphs = {
    {U'l', {"#", "#", "#", "#", "#", "#", "#"}},
    {U'I', {"#", "#", "#", "#", "#", "#", "#"}},  // drawn exactly as l
    {U'o', {".+#+.", "#...#", "#...#", "+###+"}},
    {U'n', {"###+.", "#...#", "#...#", "#...#"}},
};

// Draws the glyphs above, one column further right at every quarter of a
// pen phase, with a blank column on each side that the set must trim.
class CFakeRasteriser : public IGlyphRasteriser {
public:
    std::vector<FontFace> ListFaces() override { return {FontFace{"fake.ttf", 0, "Fake", "Regular"}}; }
    bool GetFaceMetrics(const FontFace&, FaceMetrics& m) override {
        m = FaceMetrics{0.5, 0.75, 0.8, 0.2};
        return true;
    }
    bool RenderGlyphs(const FontFace& face, double, GlyphRendering, int nPhase64, const std::u32string& chars,
                      std::vector<RasterGlyph>& out) override {
        // This is the one method of the fake that looks at the face; the metrics are given for
        // whatever face is asked. The failing Build with missing.ttf relies on it.
        if (face.strFile != "fake.ttf") return false;
        // One entry for each requested character, in the same order. A character without a picture
        // keeps its default entry.
        out.assign(chars.size(), RasterGlyph{});
        for (std::size_t i = 0; i < chars.size(); ++i) {
            for (const FakeGlyph& g : kGlyphs) {
                if (g.ch != chars[i]) continue;
                RasterGlyph& o = out[i];
                o.bPresent = true;
                o.nWidth = static_cast<int>(g.rows[0].size()) + 2;
                // The phase changes the bitmap's height and bearing, not the drawn rows: phase 48
                // gives l 7 + 3 = 10 rows and a left of 1, phase 16 gives 8 rows and a left of 0.
                o.nHeight = static_cast<int>(g.rows.size()) + nPhase64 / 16;
                o.nTop = o.nHeight;
                o.nLeft = nPhase64 / 32;
                o.nAdvance64 = (o.nWidth + 1) * 64;
                // Coverage goes row by row from the top, three equal bytes a pixel, as grey
                // smoothing has no difference between the channels.
                for (const std::string& row : g.rows) {
                    std::string padded = "." + row + ".";
                    for (char c : padded)
                        for (int k = 0; k < 3; ++k) o.coverage.push_back(c == '#' ? 255 : c == '+' ? 100 : 0);
                }
                // Fills the rows added for the phase with blank. For l at phase 48 the picture
                // gives 7 * 3 * 3 = 63 bytes and the bitmap needs 3 * 10 * 3 = 90.
                o.coverage.resize(static_cast<std::size_t>(o.nWidth) * o.nHeight * 3, 0);
            }
        }
        return true;
    }
};

const FontChoice kChoice{FontFace{"fake.ttf", 0, "Fake", "Regular"}, 12.5,
                         GlyphRendering{EGlyphSmoothing::Grey, EGlyphHinting::Slight}};

CGlyphSet BuiltSet() {
    CFakeRasteriser rasteriser;
    CGlyphSet set;
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value. After a failed build the caller still gets the set.
    EXPECT_TRUE(set.Build(rasteriser, kChoice));
    return set;
}

void ExpectSameSet(const CGlyphSet& a, const CGlyphSet& b) {
    EXPECT_TRUE(a.Choice().SameAs(b.Choice()));
    EXPECT_EQ(a.Choice().face.strFamily, b.Choice().face.strFamily);
    EXPECT_EQ(a.Choice().face.strStyle, b.Choice().face.strStyle);
    EXPECT_EQ(a.IsQuick(), b.IsQuick());
    EXPECT_EQ(a.Bytes(), b.Bytes());
    // The sizes are asserted before the loops index both sets. A fatal failure leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(a.Classes().size(), b.Classes().size());
    for (std::size_t i = 0; i < a.Classes().size(); ++i) {
        const CGlyphSet::GlyphClass& x = a.Classes()[i];
        const CGlyphSet::GlyphClass& y = b.Classes()[i];
        EXPECT_EQ(x.chars, y.chars);
        ASSERT_EQ(x.phases.size(), y.phases.size());
        for (std::size_t p = 0; p < x.phases.size(); ++p) {
            const GlyphTemplate& s = x.phases[p];
            const GlyphTemplate& t = y.phases[p];
            EXPECT_EQ(s.nWidth, t.nWidth);
            EXPECT_EQ(s.nTop, t.nTop);
            EXPECT_EQ(s.nHeight, t.nHeight);
            EXPECT_EQ(s.nInkTop, t.nInkTop);
            EXPECT_EQ(s.nInkBottom, t.nInkBottom);
            EXPECT_EQ(s.nLeftBearing, t.nLeftBearing);
            EXPECT_EQ(s.nAdvance64, t.nAdvance64);
            EXPECT_EQ(s.nMass, t.nMass);
            EXPECT_EQ(s.coverage, t.coverage);
            EXPECT_EQ(s.columnMass, t.columnMass);
            EXPECT_EQ(s.solidTop, t.solidTop);
            EXPECT_EQ(s.solidBottom, t.solidBottom);
        }
    }
}

// Gives a character's position in the candidate list, which is how a class names its characters in
// memory, or -1 for one that is no candidate.
int IndexOf(char32_t ch) {
    const std::vector<CandidateChar>& cands = CandidateChars();
    for (std::size_t i = 0; i < cands.size(); ++i)
        if (cands[i].ch == ch) return static_cast<int>(i);
    return -1;
}

TEST(GlyphSetTest, BuildsTrimmedClassesAndSharesLookAlikes) {
    const CGlyphSet set = BuiltSet();
    ASSERT_EQ(set.Classes().size(), 3u);  // l and I drawn alike are one class
    const CGlyphSet::GlyphClass& stem = set.Classes()[0];
    EXPECT_EQ(stem.chars, (std::vector<int>{IndexOf(U'l'), IndexOf(U'I')}));
    ASSERT_EQ(stem.phases.size(), 4u);
    const GlyphTemplate& t = stem.phases[0];
    EXPECT_EQ(t.nWidth, 1);  // the blank columns are trimmed
    // The bitmap's left of 0 plus the one blank column trimmed from the left.
    EXPECT_EQ(t.nLeftBearing, 1);
    EXPECT_EQ(t.nInkTop, 0);
    EXPECT_EQ(t.nInkBottom, 6);
    // Mass sums all three channels: 7 rows * 3 * 255 = 5355.
    EXPECT_EQ(t.nMass, 7 * 3 * 255);
    EXPECT_EQ(t.solidTop, (std::vector<std::int8_t>{0}));
    EXPECT_EQ(t.solidBottom, (std::vector<std::int8_t>{6}));
    // The half-covered corners of o are visible but not solid.
    const GlyphTemplate& o = set.Classes()[2].phases[0];  // in candidate order: l, n, o
    // The first column of o is blank or half covered (100 of 255) in row 0 and full from row 1;
    // its middle column is full in row 0 already.
    EXPECT_EQ(o.solidTop.front(), 1);
    EXPECT_EQ(o.solidTop[2], 0);
    // Full hinting draws on whole pixels: one phase.
    CFakeRasteriser rasteriser;
    CGlyphSet whole;
    FontChoice full = kChoice;
    full.rendering.hinting = EGlyphHinting::Full;
    ASSERT_TRUE(whole.Build(rasteriser, full));
    EXPECT_EQ(whole.Classes()[0].phases.size(), 1u);
    EXPECT_FALSE(whole.Build(rasteriser, FontChoice{FontFace{"missing.ttf", 0, "", "", 0}, 12, {}}));
}

TEST(GlyphSetTest, BytesComeBackWhole) {
    const CGlyphSet set = BuiltSet();
    const std::string bytes = set.ToBytes();
    CGlyphSet loaded;
    std::string strError;
    ASSERT_TRUE(loaded.FromBytes(bytes, strError)) << strError;
    ExpectSameSet(set, loaded);
    EXPECT_EQ(loaded.ToBytes(), bytes);

    // A quick set too.
    CFakeRasteriser rasteriser;
    CGlyphSet quick;
    ASSERT_TRUE(quick.Build(rasteriser, kChoice, true));
    // The set loaded before is still in place here, so a successful load must replace all of it,
    // the quick mark included.
    ASSERT_TRUE(loaded.FromBytes(quick.ToBytes(), strError)) << strError;
    EXPECT_TRUE(loaded.IsQuick());
    ExpectSameSet(quick, loaded);

    // The rendering's flags: darkened stems and each tone, alone and
    // together.
    for (int nFlags = 1; nFlags <= (static_cast<int>(kLastGlyphTone) << 1 | 1); ++nFlags) {
        SCOPED_TRACE(nFlags);
        FontChoice choice = kChoice;
        // Bit 0 is the dark stems and the bits above it the tone, so 3 means dark stems with tone
        // 1. The flags byte altered in the damage test has the same layout.
        choice.rendering.bDarkStems = (nFlags & 1) != 0;
        choice.rendering.tone = static_cast<EGlyphTone>(nFlags >> 1);
        CGlyphSet flagged;
        ASSERT_TRUE(flagged.Build(rasteriser, choice, true));
        ASSERT_TRUE(loaded.FromBytes(flagged.ToBytes(), strError)) << strError;
        EXPECT_EQ(loaded.Choice().rendering, choice.rendering);
    }
}

// Every shorter piece of the bytes is refused, and a refused input leaves
// the set as it was.
TEST(GlyphSetTest, EveryTruncationIsRefused) {
    const CGlyphSet set = BuiltSet();
    const std::string bytes = set.ToBytes();
    // Starts out filled with an equal set, so that the comparison after the loop would show
    // content lost to a refused load.
    CGlyphSet loaded = BuiltSet();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // Fresh for each length, so that the message must come from this very call. Length 0, the
        // empty input, is among them.
        std::string strError;
        EXPECT_FALSE(loaded.FromBytes(std::string_view(bytes).substr(0, n), strError)) << n;
        EXPECT_FALSE(strError.empty()) << n;
    }
    ExpectSameSet(set, loaded);
}

// The FNV-1a checksum the bytes end with, for changes that must reach the
// checks behind it.
void Reseal(std::string& bytes) {
    // The checksum covers everything before the last eight bytes. The input must have at least
    // eight, or the unsigned subtraction wraps round.
    const std::uint64_t h = CGlyphSet::Checksum(std::string_view(bytes).substr(0, bytes.size() - 8));
    // Lowest byte first, as FromBytes reads it.
    for (int k = 0; k < 8; ++k) bytes[bytes.size() - 8 + k] = static_cast<char>(h >> (8 * k));
}

// Overwrites four bytes in place, lowest first: 1000 becomes E8 03 00 00. The string does not
// grow, so nAt + 4 must lie within it.
void Put32(std::string& bytes, std::size_t nAt, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[nAt + k] = static_cast<char>(v >> (8 * k));
}

TEST(GlyphSetTest, DamagedOrForeignBytesAreRefused) {
    const std::string good = BuiltSet().ToBytes();
    // Where the fields of the fake choice lie: magic, version, candidates'
    // print, "fake.ttf", index, "Fake", "Regular", bitmap size, pixel size.
    const std::size_t nRendering = 16 + 12 + 4 + 8 + 11 + 4 + 8;
    // Each string has a four-byte length before it, which makes nRendering 63. The offsets that
    // follow are 67, 71, 75, 87 and 107, and they hold only for kChoice and for l as the first
    // class.
    const std::size_t nPhases = nRendering + 4, nClasses = nPhases + 4;
    const std::size_t nFirstClass = nClasses + 4;          // its character count, then l and I
    const std::size_t nFirstGlyph = nFirstClass + 4 + 8;   // width, height, top, bearing, advance
    const std::size_t nFirstCoverage = nFirstGlyph + 20;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can't capture. They may still use the offsets
        // because those are constants known at compile time; one computed at run time would not
        // compile.
        void (*change)(std::string&);
        bool bReseal;
    };
    const Case kCases[] = {
        {"one coverage byte flipped", [](std::string& b) { b[b.size() / 2] ^= 0x10; }, false},
        {"another magic", [](std::string& b) { b[0] = 'X'; }, true},
        {"another version", [](std::string& b) { Put32(b, 4, CGlyphSet::kFormatVersion + 1); }, true},
        {"other candidates", [](std::string& b) { b[8] ^= 1; }, true},
        {"a name longer than the bytes", [](std::string& b) { Put32(b, 16, 0xFFFFFFF0u); }, true},
        {"unknown smoothing", [](std::string& b) { b[nRendering] = 9; }, true},
        {"unknown hinting",
         [](std::string& b) { b[nRendering + 1] = static_cast<char>(static_cast<int>(kLastGlyphHinting) + 1); },
         true},
        {"rendering flags beyond dark stems and the tones",
         [](std::string& b) { b[nRendering + 2] = static_cast<char>((static_cast<int>(kLastGlyphTone) + 1) << 1); },
         true},
        {"no phases", [](std::string& b) { Put32(b, nPhases, 0); }, true},
        {"too many phases", [](std::string& b) { Put32(b, nPhases, 1000); }, true},
        {"more classes than candidates", [](std::string& b) { Put32(b, nClasses, 100000); }, true},
        {"a class without characters", [](std::string& b) { Put32(b, nFirstClass, 0); }, true},
        {"a character that is no candidate", [](std::string& b) { Put32(b, nFirstClass + 4, 0x263A); }, true},
        {"a character twice", [](std::string& b) { Put32(b, nFirstClass + 8, U'l'); }, true},
        {"a glyph of no width", [](std::string& b) { Put32(b, nFirstGlyph, 0); }, true},
        {"a glyph wider than the bytes", [](std::string& b) { Put32(b, nFirstGlyph, 1000); }, true},
        {"a huge glyph", [](std::string& b) { Put32(b, nFirstGlyph + 4, 0x7FFFFFFF); }, true},
        {"a negative advance", [](std::string& b) { Put32(b, nFirstGlyph + 16, 0xFFFFFFFFu); }, true},
        {"a glyph without ink",
         [](std::string& b) { std::memset(&b[nFirstCoverage], 0, 7 * 3); }, true},
        {"a byte after the set", [](std::string& b) { b.insert(b.size() - 8, 1, '\0'); }, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.change(bytes);
        // Without resealing, the old checksum no longer fits the bytes, which is what the flipped
        // coverage byte is meant to meet.
        if (c.bReseal) Reseal(bytes);
        CGlyphSet loaded;
        std::string strError;
        EXPECT_FALSE(loaded.FromBytes(bytes, strError));
        EXPECT_FALSE(strError.empty());
        // The set was empty before the call, and a refusal part way through must not leave classes
        // behind.
        EXPECT_TRUE(loaded.Classes().empty());
    }
    // The offsets above are right: the unchanged bytes resealed still load.
    std::string same = good;
    Reseal(same);
    CGlyphSet loaded;
    std::string strError;
    // Shows that Reseal writes the checksum FromBytes expects, so the resealed cases above were
    // not refused for their checksum.
    EXPECT_TRUE(loaded.FromBytes(same, strError)) << strError;
}

}  // namespace
