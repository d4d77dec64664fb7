/*
 * Turns UTF-8 text into code page 1251 one code point at a time. The code page is tried first,
 * then two tables indexed by code point and a short switch for letters beyond them, and last the
 * caller's replacement character. Nothing is kept between calls; the tables are constant.
 */
#include "dictionary/Transliteration.h"

#include "platform/Cp1251.h"

namespace {

// U+00C0..U+00FF; nullptr where the letter is not one (× and ÷).
constexpr const char* kLatin1[64] = {
    "A", "A", "A", "A", "Ae", "A", "Ae", "C",     "E", "E", "E", "E", "I",  "I", "I",  "I",   // C0
    "D", "N", "O", "O", "O",  "O", "Oe", nullptr, "O", "U", "U", "U", "Ue", "Y", "Th", "ss",  // D0
    "a", "a", "a", "a", "ae", "a", "ae", "c",     "e", "e", "e", "e", "i",  "i", "i",  "i",   // E0
    "d", "n", "o", "o", "o",  "o", "oe", nullptr, "o", "u", "u", "u", "ue", "y", "th", "y",   // F0
};

// U+0100..U+017F (Latin Extended-A): the base letter, with the ligatures
// spelled out.
constexpr const char* kLatinExtA[128] = {
    "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",  // 100
    "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",  // 110
    "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",  // 120
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",  // 130
    "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",  // 140
    "O", "o", "Oe", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",  // 150
    "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",  // 160
    "U", "u", "U",  "u",  "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",  // 170
};

}  // namespace

const char* TransliterateLetter(char32_t cp) {
    // A null answer has two meanings, "the code page has it" and "no spelling known", so a caller
    // has to try the code page first to tell them apart.
    if (UnicodeToCp1251(cp) >= 0) return nullptr;
    // The range test keeps the index within the 64 entries: ü is U+00FC, and 0xFC - 0xC0 = 60
    // gives "ue".
    if (cp >= 0xC0 && cp <= 0xFF) return kLatin1[cp - 0xC0];
    if (cp >= 0x100 && cp <= 0x17F) return kLatinExtA[cp - 0x100];
    switch (cp) {
        case 0x1E9E:
            return "SS";  // capital sharp s
        case 0x0218:
            return "S";  // Romanian comma-below letters
        case 0x0219:
            return "s";
        case 0x021A:
            return "T";
        case 0x021B:
            return "t";
        default:
            return nullptr;
    }
}

std::string Utf8ToCp1251Transliterated(std::string_view strUtf8, char chReplacement, bool* pbOk) {
    std::string strOut;
    // Enough for well-formed input: a letter spelled with two characters takes at least two bytes
    // in UTF-8.
    strOut.reserve(strUtf8.size());
    bool bOk = true;
    for (char32_t cp : Utf8ToCodePoints(strUtf8)) {
        int byte = UnicodeToCp1251(cp);
        if (byte >= 0) {
            strOut += static_cast<char>(byte);
        } else if (const char* pszText = TransliterateLetter(cp)) {
            // The spellings are plain ASCII, which has the same bytes in code page 1251, so they
            // need no conversion.
            strOut += pszText;
        } else {
            // × ends here, as its table entry is null. A "?" already in the text leaves bOk true,
            // so only the flag tells a loss from a real question mark.
            strOut += chReplacement;
            bOk = false;
        }
    }
    // Written on success too, so the caller need not set it beforehand.
    if (pbOk) *pbOk = bOk;
    return strOut;
}
