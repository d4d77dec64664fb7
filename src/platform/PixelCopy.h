#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

// Copies a cx by cy rectangle of row-major pixels (nSourceStride values from
// one row to the next) into column-major order (nStride values from one
// column to the next), as the reader takes its strip. The rectangle goes in
// square tiles, so that both the rows read and the columns written stay in
// the cache: column by column over a wide image, each read would land on
// another cache line.
inline void CopyRowsToColumns(const COLORREF* pSource, std::size_t nSourceStride, int cx, int cy, COLORREF* pOut,
                              std::size_t nStride) {
    constexpr int kTile = 16;
    for (int r0 = 0; r0 < cy; r0 += kTile) {
        const int r1 = std::min(cy, r0 + kTile);
        for (int c0 = 0; c0 < cx; c0 += kTile) {
            const int c1 = std::min(cx, c0 + kTile);
            for (int r = r0; r < r1; ++r) {
                const COLORREF* pRow = pSource + static_cast<std::size_t>(r) * nSourceStride;
                for (int c = c0; c < c1; ++c) pOut[static_cast<std::size_t>(c) * nStride + r] = pRow[c];
            }
        }
    }
}

// One row of 32-bit pixels stored blue, green, red, pad from the lowest
// byte up (the usual TrueColor layout of X servers on little-endian
// machines) as colours 0x00BBGGRR.
inline void BgrxRowToColours(const unsigned char* pRow, int nPixels, COLORREF* pOut) {
    for (int i = 0; i < nPixels; ++i) {
        const unsigned char* p = pRow + static_cast<std::size_t>(i) * 4;
        pOut[i] = RGB(p[2], p[1], p[0]);
    }
}
