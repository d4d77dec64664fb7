/*
 * Keeps one fixed table of languages and searches it in order by code or by name; the file name
 * lookup builds on the code lookup.
 */
#include "dictionary/Languages.h"

const std::array<LanguageInfo, 4>& LanguageTable() {
    // "GR" stands for German: the settings of every installation use it.
    static const std::array<LanguageInfo, 4> table = {{
        {"EN", "English", "English word", "en.dic"},
        {"RU", "Russian", "Russian word", "ru.dic"},
        {"GR", "German", "German word", "gr.dic"},
        {"FR", "French", "French word", "fr.dic"},
    }};
    return table;
}

// The match is exact and case-sensitive: "GR" finds German, "gr" or "DE" gives null. The pointer
// leads into the static table, so callers must not delete it.
const LanguageInfo* FindLanguage(std::string_view strCode) {
    for (const LanguageInfo& lang : LanguageTable())
        if (strCode == lang.pszCode) return &lang;
    return nullptr;
}

const LanguageInfo* FindLanguageByName(std::string_view strName) {
    for (const LanguageInfo& lang : LanguageTable())
        if (strName == lang.pszName) return &lang;
    return nullptr;
}

// An unknown code yields an empty string, not an error.
std::string GetDictionaryFileName(std::string_view strCode) {
    const LanguageInfo* pLang = FindLanguage(strCode);
    return pLang ? pLang->pszFileName : std::string();
}
