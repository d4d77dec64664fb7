/*
 * Rewrites a word byte by byte through one of two 256-entry maps, both built from the same pairs
 * and picked by language code.
 */
#include "dictionary/LookAlikes.h"

#include <array>

namespace {

// The pairs (Latin, Cyrillic in code page 1251) that look alike in print.
constexpr unsigned char kPairs[][2] = {
    {'a', 0xE0}, {'e', 0xE5}, {'o', 0xEE}, {'p', 0xF0}, {'c', 0xF1}, {'y', 0xF3},
    {'x', 0xF5}, {'A', 0xC0}, {'B', 0xC2}, {'E', 0xC5}, {'K', 0xCA}, {'M', 0xCC},
    {'H', 0xCD}, {'O', 0xCE}, {'P', 0xD0}, {'C', 0xD1}, {'T', 0xD2}, {'X', 0xD5},
};

using ByteMap = std::array<unsigned char, 256>;

ByteMap MakeMap(bool bToLatin) {
    ByteMap map{};
    // Starting from identity lets bytes outside the pairs pass through unchanged.
    for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
    for (const auto& pair : kPairs) {
        // Each map goes one way: to Latin, 0xE0 becomes 'a' while 'a' stays 'a'.
        if (bToLatin)
            map[pair[1]] = pair[0];
        else
            map[pair[0]] = pair[1];
    }
    return map;
}

std::string Apply(std::string_view strWord, const ByteMap& map) {
    std::string strOut(strWord);
    // Where char is signed, 0xE0 is -32, so it must become unsigned before indexing.
    for (char& c : strOut) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    return strOut;
}

}  // namespace

std::string ResolveLookAlikes(std::string_view strWord, std::string_view strLanguageCode) {
    // Both maps are built on the first call, then reused.
    static const ByteMap kToLatin = MakeMap(true);
    static const ByteMap kToCyrillic = MakeMap(false);
    if (strLanguageCode == "EN" || strLanguageCode == "GR" || strLanguageCode == "FR")
        return Apply(strWord, kToLatin);
    if (strLanguageCode == "RU") return Apply(strWord, kToCyrillic);
    // Codes match case-sensitively, so "en" ends here too.
    return std::string(strWord);
}
