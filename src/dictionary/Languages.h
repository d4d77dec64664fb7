#pragma once

#include <array>
#include <string>
#include <string_view>

// One language of the fixed table: its code (as the settings and every caller
// name it), the name that combo boxes and list columns show, the caption of a
// word field and the file of its dictionary.
struct LanguageInfo {
    const char* pszCode;      // "EN"
    const char* pszName;      // "English"
    const char* pszCaption;   // "English word"
    const char* pszFileName;  // "en.dic"
};

// The four languages, in the order the options dialog lists them.
const std::array<LanguageInfo, 4>& LanguageTable();

// The language of a code, compared case-sensitively byte by byte ("en" is
// not "EN"); nullptr for an unknown code.
const LanguageInfo* FindLanguage(std::string_view strCode);

// The language whose name is given ("English" -> EN); nullptr when none.
const LanguageInfo* FindLanguageByName(std::string_view strName);

// The dictionary file of a code, by the table; empty for an unknown code,
// which the caller reports as an error.
std::string GetDictionaryFileName(std::string_view strCode);
