#pragma once

#include <string>

// What the font path asks the dictionary of the current language pair:
// whether a word (code page 1251) is one of the source language's words or
// their forms. It decides only between readings the pixels cannot tell
// apart.
class IWordJudge {
public:
    virtual ~IWordJudge() = default;
    virtual bool Knows(const std::string& strWord) const = 0;
};
