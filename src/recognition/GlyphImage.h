#pragma once

#include "platform/Types.h"

// The image of one symbol, from the splitting of a word to its recognition:
// up to 20 columns of up to 30 rows, column-major with a column stride of 30
// (cell (c, r) is pPixels[c * 30 + r]). Only columns 0 to nWidth - 1 and rows
// 0 to nHeight - 1 are read; the buffer stays the caller's.
inline constexpr int kGlyphColumns = 20;
inline constexpr int kGlyphRows = 30;
inline constexpr int kGlyphStride = 30;
inline constexpr int kGlyphCells = kGlyphColumns * kGlyphRows;

struct GlyphImage {
    const COLORREF* pPixels = nullptr;  // kGlyphCells colours
    int nWidth = 0;                     // 1 to 20
    int nHeight = 0;                    // 1 to 30
};
