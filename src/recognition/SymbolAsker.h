#pragma once

#include <string>

#include "platform/Types.h"

// What training asks of the user about a glyph that the memory does not know
// well enough: the New Symbol dialog answers it in the desktop program, a
// test answers it with canned texts.
class ISymbolAsker {
public:
    virtual ~ISymbolAsker() = default;

    // Shows the glyph (column-major, 30 cells per column, nWidth columns of
    // nHeight rows, in the colours it was read with) after the information
    // beep, and waits for the user. Returns true with the typed text in
    // strSymbol (code page 1251, possibly empty or of several characters)
    // when the user confirms; false when the user cancels or the question
    // cannot be shown.
    virtual bool AskSymbol(const COLORREF* pPixels, int nWidth, int nHeight, std::string& strSymbol) = 0;
};
