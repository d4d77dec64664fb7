/*
 * Converts text between code page 1251, UTF-8 and code points, and changes the case of single
 * bytes. Decoding and encoding share kHighTable for 0x80..0xBF and plain arithmetic for the
 * Cyrillic block above it. Three lookup tables are derived from these rules at first use and stay
 * unchanged afterwards; the lower-case table is the upper-case one inverted, so the case tests and
 * conversions agree. UTF-8 input passes through Utf8ToCodePoints first, where malformed bytes
 * become U+FFFD, and is then looked up code point by code point.
 */
#include "platform/Cp1251.h"

#include <array>

namespace {

// Code points of 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char32_t, 64> kHighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Returns 0 both for byte 0 and for the unassigned 0x98, so a caller must tell the two apart by
// the byte. Example: 0xE0 gives 0x0410 + 0x20 = 0x0430.
char32_t ToCodePoint(unsigned char ch) {
    if (ch < 0x80) return ch;
    if (ch >= 0xC0) return 0x0410 + (ch - 0xC0);
    return kHighTable[ch - 0x80];
}

}  // namespace

// The lead byte carries the top bits and each following byte six more: U+0416 splits into 0x10 and
// 0x16 and becomes D0 96. The value is encoded as given, without a test for surrogates or the
// upper limit of Unicode.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string CodePointsToUtf8(std::u32string_view str) {
    std::string out;
    // One byte per code point is the least the result can need; longer text makes the string grow.
    out.reserve(str.size());
    for (char32_t cp : str) AppendUtf8(out, cp);
    return out;
}

namespace {

// The UTF-8 of every byte, built once.
const std::array<std::string, 256>& Utf8Table() {
    // A function-local static is initialised once even when several threads arrive together, and
    // is not changed later, so readers need no lock.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) {
            char32_t cp = ToCodePoint(static_cast<unsigned char>(i));
            // Byte 0 is a real character and gets a string of one zero byte. A zero code point for
            // another byte means unassigned, and that entry stays empty.
            if (i == 0 || cp != 0) AppendUtf8(t[i], cp);
        }
        return t;
    }();
    return table;
}

// Upper-case partner of every byte (the byte itself when it has none).
const std::array<unsigned char, 256>& UpperTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        // Starts from the identity, so bytes without case map to themselves.
        for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
        for (int i = 'a'; i <= 'z'; ++i) t[i] = static_cast<unsigned char>(i - 32);
        // The lower-case half lies 32 above the upper-case one: 0xE0 maps to 0xC0.
        for (int i = 0xE0; i <= 0xFF; ++i) t[i] = static_cast<unsigned char>(i - 32);
        // The Cyrillic letters of 0x80..0xBF, as pairs (upper, lower).
        constexpr unsigned char pairs[][2] = {
            {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
            {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
            {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
        };
        // Indexed by the lower-case byte: 0xB8 maps to 0xA8.
        for (const auto& p : pairs) t[p[1]] = p[0];
        return t;
    }();
    return table;
}

const std::array<unsigned char, 256>& LowerTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
        const auto& upper = UpperTable();
        // Inverts the upper-case table. This works because no two lower-case bytes share an
        // upper-case partner; a pair that broke this would lose one of its letters here.
        for (int i = 0; i < 256; ++i)
            if (upper[i] != i) t[upper[i]] = static_cast<unsigned char>(i);
        return t;
    }();
    return table;
}

}  // namespace

// The view points into the static table, so it outlives the call and needs no copy.
std::string_view Cp1251CharToUtf8(unsigned char ch) {
    return Utf8Table()[ch];
}

std::string Cp1251ToUtf8(std::string_view str1251) {
    std::string out;
    // Two bytes fit a Cyrillic letter; signs that take three make the string grow.
    out.reserve(str1251.size() * 2);
    for (char c : str1251) {
        std::string_view u = Utf8Table()[static_cast<unsigned char>(c)];
        // The three bytes are U+FFFD in UTF-8. A zero byte within the text is kept as a zero byte.
        if (u.empty() && c != '\0')
            out += "\xEF\xBF\xBD";
        else if (c == '\0')
            out += '\0';
        else
            out += u;
    }
    return out;
}

int UnicodeToCp1251(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
    // The table is searched in order: U+20AC stands at index 8 and gives 0x88. The test for zero
    // keeps the gap at 0x98 from matching.
    for (int i = 0; i < 64; ++i)
        if (kHighTable[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

// Never fails: whatever cannot be decoded shows up as U+FFFD in the result.
std::u32string Utf8ToCodePoints(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length. A continuation byte or an impossible lead gives 0 and is
        // malformed.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = 0;
        // The whole sequence must lie within the string before its later bytes are read.
        bool ok = len > 0 && i + len <= s.size();
        if (ok) {
            cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
            for (int k = 1; k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
            // Overlong forms and surrogates are malformed too.
            if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                       (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
                ok = false;
        }
        if (ok) {
            out += cp;
            i += len;
        } else {
            out += U'\uFFFD';
            // Skips one byte only, so a valid character right after a broken lead is still found.
            // A cut-off E2 82 yields two U+FFFD.
            i += 1;
        }
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view strUtf8, char chReplacement, bool* pbOk) {
    std::string out;
    out.reserve(strUtf8.size());
    bool bAll = true;
    for (char32_t cp : Utf8ToCodePoints(strUtf8)) {
        // U+FFFD in the input counts as a character without a byte, just like a malformed one, so
        // both clear the flag.
        int b = cp == U'\uFFFD' ? -1 : UnicodeToCp1251(cp);
        if (b < 0) {
            bAll = false;
            out += chReplacement;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (pbOk) *pbOk = bAll;
    return out;
}

unsigned char ToUpper1251(unsigned char ch) {
    return UpperTable()[ch];
}

unsigned char ToLower1251(unsigned char ch) {
    return LowerTable()[ch];
}

// Case partners are single bytes, so the length stays the same.
std::string ToUpper1251(std::string_view str) {
    std::string out(str);
    for (char& c : out) c = static_cast<char>(UpperTable()[static_cast<unsigned char>(c)]);
    return out;
}

std::string ToLower1251(std::string_view str) {
    std::string out(str);
    for (char& c : out) c = static_cast<char>(LowerTable()[static_cast<unsigned char>(c)]);
    return out;
}

// A byte is upper case when it has a different lower-case partner; digits and signs map to
// themselves in both tables and are neither upper nor lower.
bool IsUpper1251(unsigned char ch) {
    return LowerTable()[ch] != ch;
}

bool IsLower1251(unsigned char ch) {
    return UpperTable()[ch] != ch;
}
