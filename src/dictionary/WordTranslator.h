#pragma once

#include <string>

// The translator of one language pair as its callers see it: the main
// window's watch loop translates each word it reads.
class IWordTranslator {
public:
    virtual ~IWordTranslator() = default;
    // Puts the translation of the word (code page 1251) into strTranslation,
    // empty when nothing was found. Always returns true.
    virtual bool Translate(const std::string& strWord, std::string& strTranslation) = 0;
};
