/*
 * Turns face prototypes into the bytes of a file and back. When building, Reset sets the master
 * size and the characters, TeachFace draws a face and passes it to AddFace, which checks and packs
 * its glyphs, and Serialise writes the lot followed by a hash. When loading, Parse checks the hash
 * first, then the counts and sizes as it meets them, and empties the object on a failure. A glyph
 * carries no code point: glyph i of a face belongs to character i of m_chars, so Reset must come
 * before the faces. Serialise and Parse must agree field by field, so a change of layout touches
 * both.
 */
#include "reader/PrototypeData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

// The file, all numbers little-endian:
//   magic (16 bytes), version (u32), master pixel size (u32), count of
//   characters (u32) and each one's code point (u32), count of faces (u32);
//   per face: family and style (u8 length, bytes), x-height, cap height,
//   ascent and descent (i32, 1/65536 of the size), and per character a u8
//   (1 when the face has it) followed, for a glyph it has, by left, top
//   (i16), width, height (u16), advance (i32, 1/64 pixel) and its coverage
//   packed two pixels a byte;
//   last an FNV-1a hash (u64) of every byte before it.

namespace {

// Metrics travel as fixed-point integers: an x-height of 0.5 is written as 32768, and Parse
// divides by the same constant to get 0.5 back.
constexpr double kMetricScale = 65536.0;

// Builds each wider number from two narrower ones, low half first, so the byte order in the file
// does not depend on the machine's.
class CWriter {
public:
    void Bytes(std::string_view s) { m_str.append(s); }
    void U8(unsigned v) { m_str.push_back(static_cast<char>(v & 0xFF)); }
    void U16(unsigned v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    // Keeps the two's complement bits: -2 becomes 0xFFFE and is written as FE FF. The value must
    // fit 16 bits; AddFace's bounds see to that for a master of up to 256 pixels.
    void I16(int v) { U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // Not const, so that Serialise can hash the bytes, append to them and then move them out.
    std::string& Str() { return m_str; }

private:
    std::string m_str;
};

// Reads numbers off the bytes; every read is checked against the end, and
// the first failure names what was being read.
class CReader {
public:
    explicit CReader(std::string_view bytes) : m_bytes(bytes) {}
    bool Bytes(std::size_t n, std::string_view& out, const char* pszWhat) {
        if (!Need(n, pszWhat)) return false;
        out = m_bytes.substr(m_nPos, n);
        m_nPos += n;
        return true;
    }
    bool U8(unsigned& v, const char* pszWhat) {
        if (!Need(1, pszWhat)) return false;
        v = static_cast<unsigned char>(m_bytes[m_nPos++]);
        return true;
    }
    bool U16(unsigned& v, const char* pszWhat) {
        unsigned a = 0, b = 0;
        if (!U8(a, pszWhat) || !U8(b, pszWhat)) return false;
        v = a | (b << 8);
        return true;
    }
    bool U32(std::uint32_t& v, const char* pszWhat) {
        unsigned a = 0, b = 0;
        if (!U16(a, pszWhat) || !U16(b, pszWhat)) return false;
        v = static_cast<std::uint32_t>(a) | (static_cast<std::uint32_t>(b) << 16);
        return true;
    }
    bool U64(std::uint64_t& v, const char* pszWhat) {
        std::uint32_t a = 0, b = 0;
        if (!U32(a, pszWhat) || !U32(b, pszWhat)) return false;
        v = a | (static_cast<std::uint64_t>(b) << 32);
        return true;
    }
    // Goes through the 16-bit types to bring the sign back: 0xFFFE reads as -2, where a plain
    // conversion to int would give 65534.
    bool I16(int& v, const char* pszWhat) {
        unsigned u = 0;
        if (!U16(u, pszWhat)) return false;
        v = static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
        return true;
    }
    bool I32(std::int32_t& v, const char* pszWhat) {
        std::uint32_t u = 0;
        if (!U32(u, pszWhat)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    std::size_t Pos() const { return m_nPos; }
    std::size_t Left() const { return m_bytes.size() - m_nPos; }
    const std::string& Error() const { return m_strError; }
    // Keeps the first reason only, so a caller may pass Error() back in without the text or its
    // position being added twice. Returns false for use in a return statement.
    bool Fail(const std::string& strWhy) {
        if (m_strError.empty()) m_strError = strWhy + " (at byte " + std::to_string(m_nPos) + ")";
        return false;
    }

private:
    // Compares with what is left rather than adding n to the position, which a huge n could
    // overflow. The subtraction cannot wrap, because m_nPos moves only after a successful check.
    bool Need(std::size_t n, const char* pszWhat) {
        if (m_bytes.size() - m_nPos >= n) return true;
        return Fail(std::string("the file ends inside ") + pszWhat);
    }
    std::string_view m_bytes;
    std::size_t m_nPos = 0;
    std::string m_strError;
};

// The clamp keeps the product within 8 * 65536 = 524288 either way, well inside 32 bits, whatever
// finite metric a font reports.
std::int32_t MetricToFile(double d) {
    return static_cast<std::int32_t>(std::lround(std::clamp(d, -8.0, 8.0) * kMetricScale));
}

}  // namespace

// Faces added earlier go, since their glyphs are ordered by the old characters and sized for the
// old master.
void CPrototypeData::Reset(int nMasterPixels, std::u32string chars) {
    m_nMasterPixels = nMasterPixels;
    m_chars = std::move(chars);
    m_faces.clear();
}

bool CPrototypeData::AddFace(const std::string& strFamily, const std::string& strStyle, const FaceMetrics& metrics,
                             const std::vector<RasterGlyph>& glyphs) {
    // Name lengths are written as one byte, hence the limit of 255; a longer name would lose part
    // of its length and shift everything after it.
    if (glyphs.size() != m_chars.size() || strFamily.size() > kMaxName || strStyle.size() > kMaxName ||
        m_faces.size() >= kMaxFaces)
        return false;
    // Parse applies the same bound, four times the master size. At the largest master, 256, that
    // is 1024 pixels, which fits the file's 16-bit fields.
    const int nBound = 4 * m_nMasterPixels;
    PrototypeFace face;
    face.strFamily = strFamily;
    face.strStyle = strStyle;
    face.metrics = metrics;
    // The file has no field for dOnlySize, so it is cleared here and the face matches what Parse
    // would give back.
    face.metrics.dOnlySize = 0;
    for (const RasterGlyph& g : glyphs) {
        PrototypeGlyph p;
        // A glyph without pixels, such as a space, is stored as absent and its advance is dropped;
        // Parse refuses a present glyph of zero width or height. It still takes its place in the
        // list, so the indices stay in step with m_chars.
        if (g.bPresent && g.nWidth > 0 && g.nHeight > 0) {
            // Returning here leaves m_faces untouched, as the face is appended only once all its
            // glyphs have passed.
            if (g.nWidth > nBound || g.nHeight > nBound || std::abs(g.nLeft) > nBound || std::abs(g.nTop) > nBound ||
                g.nAdvance64 < 0 || g.nAdvance64 > 64 * nBound)
                return false;
            p.bPresent = true;
            p.nLeft = g.nLeft;
            p.nTop = g.nTop;
            p.nWidth = g.nWidth;
            p.nHeight = g.nHeight;
            p.nAdvance64 = g.nAdvance64;
            const std::size_t nPixels = static_cast<std::size_t>(g.nWidth) * g.nHeight;
            // Rounds up for an odd count: 15 pixels take 8 bytes, the last high half staying 0.
            // The zero fill matters because the loop ORs the halves in.
            p.packed.assign((nPixels + 1) / 2, 0);
            for (std::size_t i = 0; i < nPixels; ++i) {
                // Rounds 0-255 to the nearest of 16 levels: 255 gives 3952 / 255 = 15, 128 gives
                // 2047 / 255 = 8, and 8 gives 247 / 255 = 0. Only the first of the three channels
                // is read, as grey smoothing is what TeachFace asks for.
                const int v = (g.coverage[i * 3] * 15 + 127) / 255;
                p.packed[i / 2] |= static_cast<std::uint8_t>(v << (i % 2 ? 4 : 0));
            }
        }
        face.glyphs.push_back(std::move(p));
    }
    m_faces.push_back(std::move(face));
    return true;
}

// FNV-1a, 64 bits: enough to tell a damaged file from a whole one.
std::uint64_t CPrototypeData::Hash(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    // The bytes are taken as unsigned: a negative char would be sign-extended and flip the upper
    // bits of the hash too.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Relies on the master size and characters given to Reset. The glyph count is checked before the
// letters are looked up, since that lookup indexes glyphs by position in m_chars.
bool CPrototypeData::TeachFace(IGlyphRasteriser& rasteriser, const FontFace& face, std::string& strError) {
    FaceMetrics metrics;
    std::vector<RasterGlyph> glyphs;
    if (!rasteriser.GetFaceMetrics(face, metrics) ||
        !rasteriser.RenderGlyphs(face, m_nMasterPixels, GlyphRendering{EGlyphSmoothing::Grey, EGlyphHinting::None}, 0,
                                 m_chars, glyphs) ||
        glyphs.size() != m_chars.size()) {
        strError = "the face cannot be opened or drawn";
        return false;
    }
    for (char32_t ch : std::u32string_view(U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const std::size_t i = m_chars.find(ch);
        // Only letters that are among the file's characters are required; one that m_chars does
        // not hold is passed over.
        if (i != std::u32string::npos && !glyphs[i].bPresent) {
            strError = "the face lacks Latin letters";
            return false;
        }
    }
    if (!AddFace(face.strFamily, face.strStyle, metrics, glyphs)) {
        strError = "a glyph or a name does not fit the file's bounds";
        return false;
    }
    return true;
}

std::string CPrototypeData::Serialise() const {
    CWriter w;
    w.Bytes(kMagic);
    w.U32(kVersion);
    w.U32(static_cast<std::uint32_t>(m_nMasterPixels));
    w.U32(static_cast<std::uint32_t>(m_chars.size()));
    for (char32_t ch : m_chars) w.U32(static_cast<std::uint32_t>(ch));
    w.U32(static_cast<std::uint32_t>(m_faces.size()));
    for (const PrototypeFace& f : m_faces) {
        w.U8(static_cast<unsigned>(f.strFamily.size()));
        w.Bytes(f.strFamily);
        w.U8(static_cast<unsigned>(f.strStyle.size()));
        w.Bytes(f.strStyle);
        w.I32(MetricToFile(f.metrics.dXHeight));
        w.I32(MetricToFile(f.metrics.dCapHeight));
        w.I32(MetricToFile(f.metrics.dAscent));
        w.I32(MetricToFile(f.metrics.dDescent));
        for (const PrototypeGlyph& g : f.glyphs) {
            w.U8(g.bPresent ? 1 : 0);
            // An absent glyph is its mark byte alone, and Parse skips the same fields on reading a
            // 0.
            if (!g.bPresent) continue;
            w.I16(g.nLeft);
            w.I16(g.nTop);
            w.U16(static_cast<unsigned>(g.nWidth));
            w.U16(static_cast<unsigned>(g.nHeight));
            w.I32(g.nAdvance64);
            w.Bytes(std::string_view(reinterpret_cast<const char*>(g.packed.data()), g.packed.size()));
        }
    }
    // Taken before the hash itself is appended, so it covers exactly the bytes Parse hashes again.
    const std::uint64_t nHash = Hash(w.Str());
    w.U64(nHash);
    return std::move(w.Str());
}

// Works in three steps: size, magic and hash over the whole input, then the header and characters,
// then the faces. Any earlier content is dropped at once, so a failed load does not leave the old
// prototypes in place.
bool CPrototypeData::Parse(std::string_view bytes, std::string& strError) {
    m_nMasterPixels = 0;
    m_chars.clear();
    m_faces.clear();
    CReader r(bytes);
    // When a read has already failed, r holds its message and that one is reported; otherwise
    // strWhy is recorded with the current position. The characters may be partly filled by then,
    // so everything is cleared again.
    auto fail = [&](const std::string& strWhy) {
        r.Fail(strWhy);
        strError = r.Error();
        m_nMasterPixels = 0;
        m_chars.clear();
        m_faces.clear();
        return false;
    };
    if (bytes.size() > kMaxFileBytes) return fail("the file is larger than any prototypes file");
    std::string_view magic;
    if (bytes.size() < kMagic.size() || !r.Bytes(kMagic.size(), magic, "the header") || magic != kMagic)
        return fail("not a prototypes file");
    // The hash first: a damaged file is refused as a whole.
    if (bytes.size() < kMagic.size() + 8) return fail("the file ends inside the header");
    {
        // A reader of its own for the last eight bytes, leaving r at its place. The length check
        // above guarantees that this read succeeds.
        CReader tail(bytes.substr(bytes.size() - 8));
        std::uint64_t nHash = 0;
        tail.U64(nHash, "the hash");
        if (nHash != Hash(bytes.substr(0, bytes.size() - 8)))
            return fail("the file is damaged or cut short: its hash does not match its bytes");
    }
    // Leaves the hash out of the readable range, so no field can run into it and Left() reaches 0
    // exactly at the end of the last face. It is assigned to r because fail reports through r.
    CReader body(bytes.substr(0, bytes.size() - 8));
    r = body;
    // The new reader starts at byte 0, so this steps over the magic, which has been compared
    // already.
    r.Bytes(kMagic.size(), magic, "the header");
    std::uint32_t nVersion = 0, nMaster = 0, nChars = 0, nFaces = 0;
    if (!r.U32(nVersion, "the header") || !r.U32(nMaster, "the header") || !r.U32(nChars, "the header"))
        return fail(r.Error());
    if (nVersion != kVersion) return fail("version " + std::to_string(nVersion) + " is not this program's");
    if (nMaster < 8 || nMaster > static_cast<std::uint32_t>(kMaxMasterPixels))
        return fail("master size " + std::to_string(nMaster) + " is out of range");
    if (nChars == 0 || nChars > kMaxChars) return fail("count of characters " + std::to_string(nChars) + " is out of range");
    std::set<char32_t> seen;
    for (std::uint32_t i = 0; i < nChars; ++i) {
        std::uint32_t ch = 0;
        if (!r.U32(ch, "the characters")) return fail(r.Error());
        // The insert reports a repeated code point. Repeats are refused because a search of
        // m_chars finds the first one only, and the second's glyphs would never be reached.
        if (ch == 0 || ch > 0x10FFFF || !seen.insert(static_cast<char32_t>(ch)).second)
            return fail("character " + std::to_string(i) + " is invalid or repeated");
        m_chars.push_back(static_cast<char32_t>(ch));
    }
    if (!r.U32(nFaces, "the count of faces")) return fail(r.Error());
    if (nFaces > kMaxFaces) return fail("count of faces " + std::to_string(nFaces) + " is out of range");
    // Each face needs at least its names' lengths, metrics and a byte per
    // character: a count the bytes cannot hold is refused before anything
    // is allocated for it.
    if (static_cast<std::uint64_t>(nFaces) * (2 + 16 + nChars) > r.Left())
        return fail("the file is too short for " + std::to_string(nFaces) + " faces");
    const int nBound = 4 * static_cast<int>(nMaster);
    // Faces gather in a local list and move into the object only after the last check.
    std::vector<PrototypeFace> faces;
    faces.reserve(nFaces);
    for (std::uint32_t f = 0; f < nFaces; ++f) {
        PrototypeFace face;
        const std::string strWhere = "face " + std::to_string(f);
        unsigned nLen = 0;
        std::string_view name;
        // No check against kMaxName is needed, as a one-byte length cannot exceed 255.
        if (!r.U8(nLen, "a face's name") || !r.Bytes(nLen, name, "a face's name")) return fail(r.Error());
        face.strFamily = name;
        if (!r.U8(nLen, "a face's style") || !r.Bytes(nLen, name, "a face's style")) return fail(r.Error());
        face.strStyle = name;
        std::int32_t m[4] = {};
        for (std::int32_t& v : m)
            if (!r.I32(v, "a face's metrics")) return fail(r.Error());
        face.metrics.dXHeight = m[0] / kMetricScale;
        face.metrics.dCapHeight = m[1] / kMetricScale;
        face.metrics.dAscent = m[2] / kMetricScale;
        face.metrics.dDescent = m[3] / kMetricScale;
        if (!(face.metrics.dXHeight > 0.05 && face.metrics.dXHeight < 2 && face.metrics.dCapHeight > 0.05 &&
              face.metrics.dCapHeight < 2 && std::fabs(face.metrics.dAscent) < 8 && std::fabs(face.metrics.dDescent) < 8))
            return fail(strWhere + " has metrics out of range");
        face.glyphs.resize(nChars);
        for (std::uint32_t i = 0; i < nChars; ++i) {
            PrototypeGlyph& g = face.glyphs[i];
            unsigned nPresent = 0;
            if (!r.U8(nPresent, "a glyph")) return fail(r.Error());
            if (nPresent > 1) return fail(strWhere + ", glyph " + std::to_string(i) + ": bad presence mark");
            // The default glyph stays in its slot, so later glyphs keep their characters' indices.
            if (!nPresent) continue;
            unsigned nWidth = 0, nHeight = 0;
            if (!r.I16(g.nLeft, "a glyph") || !r.I16(g.nTop, "a glyph") || !r.U16(nWidth, "a glyph") ||
                !r.U16(nHeight, "a glyph") || !r.I32(g.nAdvance64, "a glyph"))
                return fail(r.Error());
            g.nWidth = static_cast<int>(nWidth);
            g.nHeight = static_cast<int>(nHeight);
            if (g.nWidth < 1 || g.nHeight < 1 || g.nWidth > nBound || g.nHeight > nBound || std::abs(g.nLeft) > nBound ||
                std::abs(g.nTop) > nBound || g.nAdvance64 < 0 || g.nAdvance64 > 64 * nBound)
                return fail(strWhere + ", glyph " + std::to_string(i) + ": size or place out of range");
            // The same rounding up as in AddFace. The size check above limits this to 1024 * 1024
            // / 2 = 524288 bytes, and Bytes confirms they exist before anything is copied.
            const std::size_t nPacked = (static_cast<std::size_t>(g.nWidth) * g.nHeight + 1) / 2;
            std::string_view px;
            if (!r.Bytes(nPacked, px, "a glyph's coverage")) return fail(r.Error());
            g.packed.assign(px.begin(), px.end());
            g.bPresent = true;
        }
        faces.push_back(std::move(face));
    }
    // Extra bytes mean the counts and the content disagree, even though the hash matched.
    if (r.Left() != 0) return fail("bytes are left over after the last face");
    m_nMasterPixels = static_cast<int>(nMaster);
    m_faces = std::move(faces);
    return true;
}
