/*
 * Turns one font choice into the templates that words are matched against, and turns those
 * templates into bytes and back. Build takes the candidate list, has the rasteriser draw it at
 * each pen phase, trims and turns the pixels, and merges candidates drawn alike into classes.
 * ToBytes and FromBytes walk the same fields in the same order, so a change to one needs the same
 * change in the other. Both paths pass each kept template through FillShape, which keeps the
 * derived numbers equal whether a set was drawn or read. Classes refer to candidates by index, so
 * the order of the candidate list matters throughout.
 */
#include "reader/GlyphSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"

namespace {

// Pen phases, in 1/64 pixel, where glyphs may sit between whole pixels.
constexpr int kPhases[] = {0, 16, 32, 48};
// A quick set's candidates: the letters and digits, which most words are
// made of (the accented letters and punctuation are left out).
constexpr std::size_t kQuickCandidates = 26 + 26 + 10 + 66;

// Both ends are included. A character in code page 1251 gets its single byte as text, another gets
// its transliteration, and one with neither is left out without notice, so later candidates move
// up by one index.
void AddRange(std::vector<CandidateChar>& out, char32_t first, char32_t last) {
    for (char32_t ch = first; ch <= last; ++ch) {
        const int n = UnicodeToCp1251(ch);
        if (n >= 0) {
            out.push_back({ch, std::string(1, static_cast<char>(n))});
        } else if (const char* p = TransliterateLetter(ch)) {
            out.push_back({ch, p});
        }
    }
}

// What follows from a template's coverage: its ink rows, masses and solid
// runs per column. False when nothing in it is visible.
bool FillShape(GlyphTemplate& t) {
    // The pixels are read straight through once, which relies on the column-major layout: px is
    // never reset between columns.
    const int nWidth = t.nWidth, nHeight = t.nHeight;
    int nInkTop = nHeight, nInkBottom = -1, nMass = 0;
    t.columnMass.assign(static_cast<std::size_t>(nWidth), 0);
    t.solidTop.assign(static_cast<std::size_t>(nWidth), -1);
    t.solidBottom.assign(static_cast<std::size_t>(nWidth), -1);
    // Locals in the loop: the coverage is bytes, which the compiler must
    // otherwise assume every store into the template may change.
    const std::uint8_t* px = t.coverage.data();
    // Solid rows are stored as int8_t, whose largest value is 127, so rows from 128 on are left
    // out of the solid runs. They still count towards the masses and the ink rows. In a column
    // solid from row 100 to 150, solidBottom is 127.
    const int nSolidRows = std::min(nHeight, 128);
    for (int c = 0; c < nWidth; ++c) {
        int nColumn = 0, nSolidTop = -1, nSolidBottom = -1, nVisibleTop = -1, nVisibleBottom = -1;
        for (int r = 0; r < nHeight; ++r, px += 3) {
            const int a = px[0], b = px[1], d = px[2];
            const int nSum = a + b + d;
            nColumn += nSum;
            // Most pixels are blank, or neither visible nor solid.
            if (nSum < CGlyphSet::kVisible) continue;
            // The sum passing the test above does not make a pixel visible: channels 10, 10, 10
            // sum to 30, yet none reaches 24. The skip loses nothing, since a sum below 24 leaves
            // each channel below 24 and is far from the solid limit.
            if (a >= CGlyphSet::kVisible || b >= CGlyphSet::kVisible || d >= CGlyphSet::kVisible) {
                if (nVisibleTop < 0) nVisibleTop = r;
                nVisibleBottom = r;
            }
            // The mean is compared without dividing: 3 * 128 = 384, so a pixel of 255, 129, 0 just
            // counts as solid although one channel is empty.
            if (nSum >= 3 * CGlyphSet::kSolid && r < nSolidRows) {
                if (nSolidTop < 0) nSolidTop = r;
                nSolidBottom = r;
            }
        }
        // A column with no visible pixel must not take part, as its -1 would pull nInkTop above
        // the first row.
        if (nVisibleTop >= 0) {
            nInkTop = std::min(nInkTop, nVisibleTop);
            nInkBottom = std::max(nInkBottom, nVisibleBottom);
        }
        t.columnMass[static_cast<std::size_t>(c)] = nColumn;
        t.solidTop[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(nSolidTop);
        t.solidBottom[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(nSolidBottom);
        // Faint pixels count here too, so the mass can exceed what the visible pixels add up to. A
        // template at the side limit of FromBytes, 1024 by 1024, sums to at most 802,160,640,
        // which a 32-bit int holds.
        nMass += nColumn;
    }
    t.nInkTop = nInkTop;
    t.nInkBottom = nInkBottom;
    t.nMass = nMass;
    // With nothing visible nInkBottom is still -1 and nInkTop equals nHeight, an empty range that
    // callers must not use.
    return nInkBottom >= 0;
}

// What a template takes in memory.
std::size_t TemplateBytes(const GlyphTemplate& t) {
    // Counts the elements in use, not the capacity the vectors may hold beyond them. The solid
    // runs need no factor, being one byte per column.
    return sizeof(GlyphTemplate) + t.coverage.size() + t.columnMass.size() * sizeof(int) + t.solidTop.size() +
           t.solidBottom.size();
}

// The bytes of a glyph set: little-endian numbers after a magic and the
// format's version, a checksum of everything before it last.
constexpr char kMagic[4] = {'H', 'L', 'G', 'S'};
// Limits of what a set may hold, far above what any font choice draws, so
// that damaged counts are caught before anything is allocated by them.
constexpr std::uint32_t kMaxString = 4096;
constexpr std::uint32_t kMaxPhases = 16;
// Bounds a template's width and height as well as the face's bitmap size. With both sides at most
// 1024, the coverage length of width * height * 3 is at most 3,145,728 bytes and cannot overflow.
constexpr std::int32_t kMaxSide = 1024;
constexpr std::int32_t kMaxOffset = 4096;
constexpr std::int32_t kMaxAdvance64 = 64 * 4096;
constexpr double kMaxPixelSize = 1000;

// Passing an earlier result as h continues that hash, so hashing in pieces equals hashing the
// joined bytes; empty input gives h back unchanged. The loop takes unsigned char because a signed
// byte above 127 would be sign-extended and flip the upper bits of h too.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A fingerprint of the candidate list: a set written over another list
// (another build of the program) is foreign.
std::uint64_t CandidatesPrint() {
    static const std::uint64_t nPrint = [] {
        std::uint64_t h = Fnv1a({});
        // Only the code points and their order enter the print, not the 1251 spellings. The
        // spellings are not written into a set either, but looked up through the candidate list.
        for (const CandidateChar& c : CandidateChars()) {
            for (int k = 0; k < 4; ++k) {
                // Bytes are taken by shifting, low byte first, so the print does not depend on how
                // the machine stores numbers.
                const char b = static_cast<char>((static_cast<std::uint32_t>(c.ch) >> (8 * k)) & 0xFF);
                h = Fnv1a(std::string_view(&b, 1), h);
            }
        }
        return h;
    }();
    return nPrint;
}

// Collects the bytes of a set. Numbers are split by shifts, low byte first, matching the way
// CByteReader joins them.
class CByteWriter {
public:
    void U8(std::uint8_t v) { m_str.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) U8(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void U64(std::uint64_t v) {
        for (int k = 0; k < 8; ++k) U8(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // The length goes first, as nothing marks the end of the string.
    void Str(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        m_str += s;
    }
    // No length is written: the reader works it out from the width and height that precede the
    // pixels.
    void Raw(const std::vector<std::uint8_t>& v) {
        if (!v.empty()) m_str.append(reinterpret_cast<const char*>(v.data()), v.size());
    }
    void Reserve(std::size_t n) { m_str.reserve(n); }
    // A reference to the buffer itself, so that ToBytes can hash what is written so far and at the
    // end move it out.
    std::string& Bytes() { return m_str; }

private:
    std::string m_str;
};

// Reads numbers off the bytes; a read past the end sets the fault and
// gives zeros, so a caller checks Failed() once after a group of reads.
class CByteReader {
public:
    // Holds a view only, so the bytes must outlive the reader.
    explicit CByteReader(std::string_view bytes) : m_bytes(bytes) {}
    bool Failed() const { return m_bFailed; }
    std::size_t Left() const { return m_bytes.size() - m_nPos; }
    std::uint8_t U8() {
        if (Left() < 1) return Fail();
        return static_cast<std::uint8_t>(m_bytes[m_nPos++]);
    }
    std::uint32_t U32() {
        // All four bytes are asked for at once, so a number cut short gives 0 and not a value made
        // of its first bytes.
        if (Left() < 4) return Fail();
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(U8()) << (8 * k);
        return v;
    }
    std::uint64_t U64() {
        if (Left() < 8) return Fail();
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= static_cast<std::uint64_t>(U8()) << (8 * k);
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // A length over the limit returns false without setting the fault, so callers must check the
    // result and not rely on Failed().
    bool Str(std::string& s) {
        const std::uint32_t n = U32();
        if (m_bFailed || n > kMaxString || n > Left()) return false;
        s.assign(m_bytes.substr(m_nPos, n));
        m_nPos += n;
        return true;
    }
    // The length is compared with what is left before v is assigned, so a damaged size allocates
    // nothing.
    bool Raw(std::size_t n, std::vector<std::uint8_t>& v) {
        if (m_bFailed || n > Left()) return false;
        v.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nPos),
                 m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nPos + n));
        m_nPos += n;
        return true;
    }

private:
    std::uint8_t Fail() {
        m_bFailed = true;
        // Moving to the end makes the fault last: each later number finds nothing left and gives 0
        // as well, instead of picking up bytes from the wrong place.
        m_nPos = m_bytes.size();
        return 0;
    }
    std::string_view m_bytes;
    std::size_t m_nPos = 0;
    bool m_bFailed = false;
};

}  // namespace

// The order is part of the contract: a quick set takes the first 128 entries, which are the
// letters and digits, and classes store indexes into this list. New characters belong after the
// Cyrillic letters, or kQuickCandidates no longer fits. The list is built on the first call and
// the reference stays valid afterwards.
const std::vector<CandidateChar>& CandidateChars() {
    static const std::vector<CandidateChar> chars = [] {
        std::vector<CandidateChar> out;
        AddRange(out, 'a', 'z');
        AddRange(out, 'A', 'Z');
        AddRange(out, '0', '9');
        AddRange(out, 0x430, 0x44F);  // а-я
        AddRange(out, 0x410, 0x42F);  // А-Я
        AddRange(out, 0x451, 0x451);  // ё
        AddRange(out, 0x401, 0x401);  // Ё
        for (char32_t ch : std::u32string(U"-'.,!?:;\"()&/")) AddRange(out, ch, ch);
        for (char32_t ch : std::u32string(U"\u2019\u2014\u2013\u00AB\u00BB")) AddRange(out, ch, ch);
        for (char32_t ch : std::u32string(U"éèêëàâäçîïôöûùüÿœæßñáíóúÉÈÊÀÂÄÇÎÔÖÛÜ")) AddRange(out, ch, ch);
        // The ligatures that text drawn with a face's own ligatures shows
        // in place of the letters, read as those letters.
        out.push_back({0xFB00, "ff"});
        out.push_back({0xFB01, "fi"});
        out.push_back({0xFB02, "fl"});
        out.push_back({0xFB03, "ffi"});
        out.push_back({0xFB04, "ffl"});
        return out;
    }();
    return chars;
}

// Goes by code point, not by looks: Latin a is Latin and Cyrillic а is Cyrillic even when a face
// draws them alike, so the characters of one class may differ in script. Digits and punctuation
// are Neutral.
EScript ScriptOf(char32_t ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0x24F) ||
        (ch >= 0xFB00 && ch <= 0xFB04))
        return EScript::Latin;
    if (ch >= 0x400 && ch <= 0x4FF) return EScript::Cyrillic;
    return EScript::Neutral;
}

// The checksum of a set's bytes: FNV-1a over eight bytes at a step (a set
// is read at every start, and a byte at a step cost as much as the rest of
// reading it), each step's product folded so that every bit of a word
// reaches the low bits.
std::uint64_t CGlyphSet::Checksum(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    std::size_t i = 0;
    // Whole words first, the rest byte by byte: of 20 bytes, two words are taken here and the last
    // 4 go through Fnv1a.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        // Copied rather than read through a pointer, since the view may start at an address not
        // aligned for a 64-bit number.
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 1099511628211ull;
        // A product carries bits upwards only, so without this fold a change in a word's high bits
        // would never reach the low half of h.
        h ^= h >> 32;
    }
    h = Fnv1a(bytes.substr(i), h);
    return (h ^ bytes.size()) * 1099511628211ull;
}

bool CGlyphSet::Build(IGlyphRasteriser& rasteriser, const FontChoice& choice, bool bQuick) {
    m_choice = choice;
    m_bQuick = bQuick;
    // The old set is given up before rendering: when the rasteriser fails, the set is left with
    // the new choice and no classes.
    m_classes.clear();
    m_nBytes = 0;
    const std::vector<CandidateChar>& cands = CandidateChars();
    const std::size_t nCands = bQuick ? std::min(kQuickCandidates, cands.size()) : cands.size();
    std::u32string chars;
    for (std::size_t i = 0; i < nCands; ++i) chars += cands[i].ch;

    // On whole pixels only the first entry of kPhases, 0, is asked for; otherwise each glyph is
    // drawn at all four.
    const bool bWhole = OnWholePixels(choice.rendering);
    const int nPhases = bWhole ? 1 : static_cast<int>(std::size(kPhases));
    // Templates per phase, per candidate.
    std::vector<std::vector<GlyphTemplate>> perPhase(static_cast<std::size_t>(nPhases));
    // Shared by the phases: a candidate missing or blank in one phase is dropped altogether,
    // because a class needs a template for each phase.
    std::vector<bool> present(nCands, true);
    std::vector<RasterGlyph> rendered;
    if (!rasteriser.RenderGlyphPhases(choice.face, choice.dPixelSize, choice.rendering,
                                      std::vector<int>(kPhases, kPhases + nPhases), chars, rendered) ||
        rendered.size() != static_cast<std::size_t>(nPhases) * nCands)
        return false;
    for (int p = 0; p < nPhases; ++p) {
        perPhase[p].resize(nCands);
        for (std::size_t i = 0; i < nCands; ++i) {
            // The glyphs come phase after phase, each phase holding the candidates in list order.
            // In a quick set of 128, candidate 1 at phase 1 is entry 129.
            const RasterGlyph& g = rendered[static_cast<std::size_t>(p) * nCands + i];
            GlyphTemplate& t = perPhase[p][i];
            if (!g.bPresent) {
                present[i] = false;
                continue;
            }
            // The visible columns: the first and the last that hold a
            // visible pixel, looked for from each side.
            const std::size_t nStride = static_cast<std::size_t>(g.nWidth) * 3;
            auto visibleColumn = [&](int c) {
                const std::uint8_t* px = g.coverage.data() + static_cast<std::size_t>(c) * 3;
                for (int r = 0; r < g.nHeight; ++r, px += nStride)
                    if (px[0] >= kVisible || px[1] >= kVisible || px[2] >= kVisible) return true;
                return false;
            };
            // These starting values describe an empty range, so a glyph whose coverage is shorter
            // than its size calls for is never scanned and is dropped below as blank.
            int nFirst = 0, nLast = -1;
            if (g.coverage.size() >= static_cast<std::size_t>(g.nHeight) * nStride) {
                while (nFirst < g.nWidth && !visibleColumn(nFirst)) ++nFirst;
                nLast = g.nWidth - 1;
                while (nLast >= nFirst && !visibleColumn(nLast)) --nLast;
            }
            if (nLast < nFirst) {
                present[i] = false;  // a space-like glyph matches nothing
                continue;
            }
            // Only columns are trimmed, not rows, so nTop carries over while the bearing moves by
            // the columns cut. A glyph of 10 columns with nLeft -1 and visible columns 2 to 7 gets
            // width 6 and bearing 1.
            t.nWidth = nLast - nFirst + 1;
            t.nHeight = g.nHeight;
            t.nTop = g.nTop;
            t.nLeftBearing = g.nLeft + nFirst;
            t.nAdvance64 = g.nAdvance64;
            t.coverage.assign(static_cast<std::size_t>(t.nWidth) * t.nHeight * 3, 0);
            // Turned column-major: each column's pixels one after another.
            std::uint8_t* out = t.coverage.data();
            for (int c = 0; c < t.nWidth; ++c) {
                const std::uint8_t* px = g.coverage.data() + static_cast<std::size_t>(c + nFirst) * 3;
                for (int r = 0; r < t.nHeight; ++r, px += nStride, out += 3) {
                    out[0] = px[0];
                    out[1] = px[1];
                    out[2] = px[2];
                }
            }
            // The result needs no check: the trimming above has made sure that a visible pixel
            // exists.
            FillShape(t);
        }
    }
    // Candidates whose every phase is drawn alike form one class.
    std::map<std::vector<std::uint8_t>, std::size_t> byPixels;
    for (std::size_t i = 0; i < nCands; ++i) {
        if (!present[i]) continue;
        // The key holds size, height above the baseline and pixels of each phase, but not bearing
        // or advance. Candidates that differ only in those share a class, which keeps the values
        // of its first candidate.
        std::vector<std::uint8_t> key;
        for (int p = 0; p < nPhases; ++p) {
            const GlyphTemplate& t = perPhase[p][i];
            key.push_back(static_cast<std::uint8_t>(t.nWidth));
            key.push_back(static_cast<std::uint8_t>(t.nHeight));
            key.push_back(static_cast<std::uint8_t>(t.nTop + 128));
            key.insert(key.end(), t.coverage.begin(), t.coverage.end());
        }
        // The current class count is the index a new class will get when pushed below, so the map
        // and m_classes stay in step. When the key is already known, emplace leaves the stored
        // index alone.
        auto [it, bNew] = byPixels.emplace(std::move(key), m_classes.size());
        if (!bNew) {
            m_classes[it->second].chars.push_back(static_cast<int>(i));
            continue;
        }
        GlyphClass cls;
        cls.chars.push_back(static_cast<int>(i));
        for (int p = 0; p < nPhases; ++p) {
            // Counted before the move, which takes the template's vectors away.
            m_nBytes += TemplateBytes(perPhase[p][i]);
            cls.phases.push_back(std::move(perPhase[p][i]));
        }
        m_classes.push_back(std::move(cls));
    }
    return true;
}

std::string CGlyphSet::ToBytes() const {
    CByteWriter w;
    // The templates' pixels and a few numbers each.
    w.Reserve(m_nBytes + 256);
    for (char c : kMagic) w.U8(static_cast<std::uint8_t>(c));
    w.U32(kFormatVersion);
    w.U64(CandidatesPrint());
    w.Str(m_choice.face.strFile);
    w.I32(m_choice.face.nIndex);
    w.Str(m_choice.face.strFamily);
    w.Str(m_choice.face.strStyle);
    w.I32(m_choice.face.nBitmapPixels);
    std::uint64_t nSizeBits = 0;
    static_assert(sizeof(nSizeBits) == sizeof(m_choice.dPixelSize));
    // The size is stored as its bit pattern, so it comes back exactly and SameAs, which compares
    // with ==, still matches after reading.
    std::memcpy(&nSizeBits, &m_choice.dPixelSize, sizeof(nSizeBits));
    w.U64(nSizeBits);
    w.U8(static_cast<std::uint8_t>(m_choice.rendering.smoothing));
    w.U8(static_cast<std::uint8_t>(m_choice.rendering.hinting));
    // Dark stems (the low bit) and the tone share a byte.
    w.U8(static_cast<std::uint8_t>((m_choice.rendering.bDarkStems ? 1 : 0) |
                                   (static_cast<int>(m_choice.rendering.tone) << 1)));
    w.U8(m_bQuick ? 1 : 0);
    // Each class has the same number of phases, so the count is written once for the set, and as 0
    // when there are no classes.
    const std::size_t nPhases = m_classes.empty() ? 0 : m_classes.front().phases.size();
    w.U32(static_cast<std::uint32_t>(nPhases));
    w.U32(static_cast<std::uint32_t>(m_classes.size()));
    const std::vector<CandidateChar>& cands = CandidateChars();
    for (const GlyphClass& cls : m_classes) {
        w.U32(static_cast<std::uint32_t>(cls.chars.size()));
        // Characters are written as code points, which FromBytes turns back into indexes.
        for (int i : cls.chars) w.U32(static_cast<std::uint32_t>(cands[static_cast<std::size_t>(i)].ch));
        for (const GlyphTemplate& t : cls.phases) {
            w.I32(t.nWidth);
            w.I32(t.nHeight);
            w.I32(t.nTop);
            w.I32(t.nLeftBearing);
            w.I32(t.nAdvance64);
            w.Raw(t.coverage);
        }
    }
    // The checksum is worked out before U64 appends it, so it covers everything but itself.
    w.U64(Checksum(w.Bytes()));
    // Bytes() gives a reference, so without the move the whole buffer would be copied.
    return std::move(w.Bytes());
}

bool CGlyphSet::FromBytes(std::string_view bytes, std::string& strError) {
    auto fail = [&](const std::string& strWhy) {
        strError = "not a glyph set of this version: " + strWhy;
        return false;
    };
    if (bytes.size() < sizeof(kMagic) + 4 + 8 || bytes.substr(0, sizeof(kMagic)) != std::string_view(kMagic, 4))
        return fail("no glyph set header");
    // Needs at least 24 bytes: 8 for the checksum on top of the 16 of magic, version and print.
    // This also keeps the size minus 8 below from wrapping round.
    if (bytes.size() < 8 + sizeof(kMagic) + 4 + 8) return fail("cut short");
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    CByteReader tail(bytes.substr(bytes.size() - 8));
    if (tail.U64() != Checksum(body)) return fail("damaged (checksum differs)");

    CByteReader r(body);
    r.U32();  // the magic, checked above
    if (r.U32() != kFormatVersion) return fail("format version differs");
    if (r.U64() != CandidatesPrint()) return fail("written for other candidate characters");
    FontChoice choice;
    if (!r.Str(choice.face.strFile)) return fail("the face's file name is cut short or too long");
    choice.face.nIndex = r.I32();
    if (!r.Str(choice.face.strFamily) || !r.Str(choice.face.strStyle))
        return fail("the face's names are cut short or too long");
    choice.face.nBitmapPixels = r.I32();
    const std::uint64_t nSizeBits = r.U64();
    std::memcpy(&choice.dPixelSize, &nSizeBits, sizeof(nSizeBits));
    const std::uint8_t nSmoothing = r.U8(), nHinting = r.U8(), nDarkStems = r.U8(), nQuick = r.U8();
    const std::uint32_t nPhases = r.U32(), nClasses = r.U32();
    // One check covers the numbers read since the last string, as a fault stays set once raised.
    if (r.Failed()) return fail("cut short");
    if (choice.face.nIndex < 0 || choice.face.nBitmapPixels < 0 || choice.face.nBitmapPixels > kMaxSide)
        return fail("the face's index or bitmap size is out of range");
    // Any bit pattern may arrive here. NaN fails every ordered comparison, so the two range tests
    // alone would let it through.
    if (!std::isfinite(choice.dPixelSize) || choice.dPixelSize <= 0 || choice.dPixelSize > kMaxPixelSize)
        return fail("the pixel size is out of range");
    // Checked before the casts below, so that no number outside these bounds becomes an enum
    // value. The shared byte is split as ToBytes packed it: 5 means dark stems with tone 2.
    if (nSmoothing > static_cast<std::uint8_t>(EGlyphSmoothing::SubpixelBgr) ||
        nHinting > static_cast<std::uint8_t>(kLastGlyphHinting) || (nDarkStems >> 1) > static_cast<int>(kLastGlyphTone) || nQuick > 1)
        return fail("unknown rendering");
    choice.rendering.smoothing = static_cast<EGlyphSmoothing>(nSmoothing);
    choice.rendering.hinting = static_cast<EGlyphHinting>(nHinting);
    choice.rendering.bDarkStems = (nDarkStems & 1) != 0;
    choice.rendering.tone = static_cast<EGlyphTone>(nDarkStems >> 1);
    const std::vector<CandidateChar>& cands = CandidateChars();
    if (nPhases > kMaxPhases || (nPhases == 0) != (nClasses == 0)) return fail("the phase count is out of range");
    // Each class has at least one character and none may repeat, so there cannot be more classes
    // than candidates. The test comes before the vector of classes is allocated.
    if (nClasses > cands.size()) return fail("more classes than candidates");

    static const std::map<char32_t, int> indexOf = [&] {
        std::map<char32_t, int> m;
        for (std::size_t i = 0; i < cands.size(); ++i) m.emplace(cands[i].ch, static_cast<int>(i));
        return m;
    }();
    // Spans all classes, so a character repeated within one class is refused as well as one found
    // in two.
    std::vector<bool> seen(cands.size(), false);
    std::vector<GlyphClass> classes(nClasses);
    std::size_t nBytes = 0;
    for (GlyphClass& cls : classes) {
        const std::uint32_t nChars = r.U32();
        if (r.Failed()) return fail("cut short");
        if (nChars == 0 || nChars > cands.size()) return fail("a class's character count is out of range");
        for (std::uint32_t k = 0; k < nChars; ++k) {
            const char32_t ch = r.U32();
            if (r.Failed()) return fail("cut short");
            const auto it = indexOf.find(ch);
            if (it == indexOf.end()) return fail("a character that is no candidate");
            if (seen[static_cast<std::size_t>(it->second)]) return fail("a character in two classes");
            seen[static_cast<std::size_t>(it->second)] = true;
            cls.chars.push_back(it->second);
        }
        cls.phases.resize(nPhases);
        for (GlyphTemplate& t : cls.phases) {
            t.nWidth = r.I32();
            t.nHeight = r.I32();
            t.nTop = r.I32();
            t.nLeftBearing = r.I32();
            t.nAdvance64 = r.I32();
            if (r.Failed()) return fail("cut short");
            if (t.nWidth < 1 || t.nWidth > kMaxSide || t.nHeight < 1 || t.nHeight > kMaxSide ||
                std::abs(t.nTop) > kMaxOffset || std::abs(t.nLeftBearing) > kMaxOffset || t.nAdvance64 < 0 ||
                t.nAdvance64 > kMaxAdvance64)
                return fail("a glyph's size or position is out of range");
            if (!r.Raw(static_cast<std::size_t>(t.nWidth) * static_cast<std::size_t>(t.nHeight) * 3, t.coverage))
                return fail("cut short");
            // Build never keeps a glyph without a visible pixel, so such a template cannot come
            // from a set it made.
            if (!FillShape(t)) return fail("a glyph without ink");
            nBytes += TemplateBytes(t);
        }
    }
    if (r.Left() != 0) return fail("bytes after the set");
    // The members change only from here on, after the last check that can fail; until then the
    // result lives in locals.
    m_choice = std::move(choice);
    m_bQuick = nQuick != 0;
    m_classes = std::move(classes);
    m_nBytes = nBytes;
    return true;
}
