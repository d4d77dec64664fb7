#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// Copies a cx by cy rectangle of row-major pixels (nSourceStride values from
// one row to the next) into column-major order (nStride values from one
// column to the next), as the reader takes its strip. The rectangle goes in
// square tiles, so that both the rows read and the columns written stay in
// the cache: column by column over a wide image, each read would land on
// another cache line.
inline void CopyRowsToColumns(const COLORREF* pSource, std::size_t nSourceStride, int cx, int cy, COLORREF* pOut,
                              std::size_t nStride) {
    constexpr int kTile = 16;
    auto one = [&](int c, int r) {
        pOut[static_cast<std::size_t>(c) * nStride + r] = pSource[static_cast<std::size_t>(r) * nSourceStride + c];
    };
    for (int r0 = 0; r0 < cy; r0 += kTile) {
        const int r1 = std::min(cy, r0 + kTile);
        for (int c0 = 0; c0 < cx; c0 += kTile) {
            const int c1 = std::min(cx, c0 + kTile);
            int rBlocks = r0, cBlocks = c0;  // where the four-by-four blocks end
#if defined(__SSE2__)
            // Four rows of four pixels become four columns of four.
            cBlocks = c0 + (c1 - c0) / 4 * 4;
            rBlocks = r0 + (r1 - r0) / 4 * 4;
            for (int r = r0; r < rBlocks; r += 4) {
                const COLORREF* pRow = pSource + static_cast<std::size_t>(r) * nSourceStride;
                for (int c = c0; c < cBlocks; c += 4) {
                    auto load = [&](int k) {
                        return _mm_castsi128_ps(
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + k * nSourceStride + c)));
                    };
                    __m128 a = load(0), b = load(1), d = load(2), e = load(3);
                    _MM_TRANSPOSE4_PS(a, b, d, e);
                    COLORREF* pColumn = pOut + static_cast<std::size_t>(c) * nStride + r;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(pColumn), _mm_castps_si128(a));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(pColumn + nStride), _mm_castps_si128(b));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(pColumn + 2 * nStride), _mm_castps_si128(d));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(pColumn + 3 * nStride), _mm_castps_si128(e));
                }
            }
#endif
            // What the blocks leave: the columns right of them, then the
            // rows below them.
            for (int r = r0; r < rBlocks; ++r)
                for (int c = cBlocks; c < c1; ++c) one(c, r);
            for (int r = rBlocks; r < r1; ++r)
                for (int c = c0; c < c1; ++c) one(c, r);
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
