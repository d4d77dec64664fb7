#pragma once

#include <string>
#include <string_view>

// Letters that code page 1251 lacks, spelled in ASCII the way German and
// French write them without their marks: ä -> ae, ö -> oe, ü -> ue, ß -> ss,
// œ -> oe, æ -> ae, other accents dropped (é -> e, ç -> c). The dictionaries
// and the teaching of the symbols memory use the same table, so that a word
// is spelled alike on both sides.

// The ASCII spelling of a letter outside the code page, or nullptr when the
// table has none (the letter is in the code page, or is not a Latin letter).
const char* TransliterateLetter(char32_t cp);

// UTF-8 to code page 1251: characters of the code page as they are, letters
// of the table by their spelling, anything else as chReplacement (and then
// *pbOk, when given, is false).
std::string Utf8ToCp1251Transliterated(std::string_view strUtf8, char chReplacement = '?',
                                       bool* pbOk = nullptr);
