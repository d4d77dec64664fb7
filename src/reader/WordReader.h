#pragma once

#include <string>

#include "platform/Screen.h"

// The reader as the main window uses it: the word under a point, and its
// symbols memory's mode and file.
class IWordReader {
public:
    virtual ~IWordReader() = default;
    // The word read around (x, y), possibly empty, or "?" when no word could
    // be isolated.
    virtual std::string ReadWordAt(IScreenDC& dc, int x, int y) = 0;
    virtual int GetMode() const = 0;
    // Leaving training mode (1) writes the memory file.
    virtual int SetMode(int nMode) = 0;
    // 1, or -1 when the file was not taken (the current one stays).
    virtual int ChangeMemoryFile(const std::string& strPath) = 0;
    virtual const std::string& GetMemoryFile() const = 0;
    // Writes what was learned and not saved yet: 1 written or nothing to
    // write, -1 not (the failure is told). bFinal: the program ends.
    virtual int FlushMemory(bool bFinal) = 0;
};
