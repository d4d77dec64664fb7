#pragma once

#include <cstdio>
#include <string>

#include "platform/Types.h"

// A diagnostic record of the reads, one line each: the word, the translation
// and where the popup went. Off unless a file is opened (the program opens
// the one that HOVERLEX_TRACE names).
class CReadTrace {
public:
    CReadTrace() = default;
    ~CReadTrace();
    CReadTrace(const CReadTrace&) = delete;
    CReadTrace& operator=(const CReadTrace&) = delete;

    // Appends to the file; false when it cannot be opened.
    bool Open(const std::string& strPath);
    bool IsOpen() const { return m_pFile != nullptr; }

    // Word and translation are code page 1251 and written as UTF-8; pRect
    // is where the popup was shown, nullptr when it was not.
    void WriteRead(POINT ptCursor, const std::string& strWord, const std::string& strTranslation,
                   const RECT* pRect);

    // One line in the file's form.
    static std::string FormatRead(POINT ptCursor, const std::string& strWord,
                                  const std::string& strTranslation, const RECT* pRect);

private:
    std::FILE* m_pFile = nullptr;
};
