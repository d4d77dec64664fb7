#pragma once

#include <string>
#include <string_view>

// The recogniser cannot tell a Latin letter from the Cyrillic letter drawn
// the same way (a and а, H and Н), so a word read off the screen may mix
// the two scripts. The source language can tell: for English, German and
// French the Cyrillic look-alikes (а е о р с у х А В Е К М Н О Р С Т Х) are
// read as the Latin letters, for Russian the Latin look-alikes as the
// Cyrillic ones. Any other letter, and any other language code, leaves the
// word as it is. Code page 1251 in and out.
std::string ResolveLookAlikes(std::string_view strWord, std::string_view strLanguageCode);
