#pragma once

#include <string>
#include <string_view>

// Code page 1251: the 8-bit text of words, symbols, dictionaries and
// captions. Text becomes UTF-8 only where it meets Qt or a terminal.

// UTF-8 of one byte of code page 1251; empty for 0x98, the code page's one
// unassigned byte.
std::string_view Cp1251CharToUtf8(unsigned char ch);

// The whole string in UTF-8; the unassigned byte becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view str1251);

// The code page 1251 byte of a Unicode code point, or -1 when it has none.
int UnicodeToCp1251(char32_t cp);

// The whole UTF-8 string in code page 1251. A character the code page lacks,
// or a malformed sequence, becomes chReplacement; bOk (when given) tells
// whether every character had its byte.
std::string Utf8ToCp1251(std::string_view strUtf8, char chReplacement = '?', bool* pbOk = nullptr);

// The code points of a UTF-8 string (malformed bytes become U+FFFD).
std::u32string Utf8ToCodePoints(std::string_view strUtf8);

// UTF-8 of code points.
void AppendUtf8(std::string& out, char32_t cp);
std::string CodePointsToUtf8(std::u32string_view str);

// Single-byte case rules of the code page: Latin and Cyrillic letters, Ё and
// ё included; bytes without case are returned as they are.
unsigned char ToUpper1251(unsigned char ch);
unsigned char ToLower1251(unsigned char ch);
std::string ToUpper1251(std::string_view str);
std::string ToLower1251(std::string_view str);

// Whether the byte is a letter that has case.
bool IsUpper1251(unsigned char ch);
bool IsLower1251(unsigned char ch);
