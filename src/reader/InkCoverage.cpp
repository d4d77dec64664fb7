#include "reader/InkCoverage.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The neighbourhood of the point whose colours decide background and ink.
constexpr int kNearColumns = 40;
constexpr int kNearRows = 12;
// A channel whose ink and background differ by less than this is not
// measured on its own; it takes the coverage of the others.
constexpr int kChannelContrast = 40;
// Colours closer to the background than this (sum over the channels) are
// not text.
constexpr int kMinContrast = 90;

int Distance(COLORREF a, COLORREF b) {
    return std::abs(static_cast<int>(GetRValue(a)) - static_cast<int>(GetRValue(b))) +
           std::abs(static_cast<int>(GetGValue(a)) - static_cast<int>(GetGValue(b))) +
           std::abs(static_cast<int>(GetBValue(a)) - static_cast<int>(GetBValue(b)));
}

unsigned Channel(COLORREF clr, int i) {
    return (clr >> (8 * i)) & 0xFF;
}

// The most frequent value of a list (sorted in place).
COLORREF MostFrequent(std::vector<COLORREF>& values, int& nCount) {
    std::sort(values.begin(), values.end());
    COLORREF best = values.empty() ? 0 : values[0];
    nCount = 0;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j < values.size() && values[j] == values[i]) ++j;
        if (static_cast<int>(j - i) > nCount) {
            nCount = static_cast<int>(j - i);
            best = values[i];
        }
        i = j;
    }
    return best;
}

}  // namespace

bool CInkCoverage::Measure(const COLORREF* pStrip, int nColumns, int nRows, int nColumn, int nRow) {
    m_nColumns = std::max(nColumns, 0);
    m_nRows = std::max(nRows, 0);
    m_coverage.assign(static_cast<std::size_t>(m_nColumns) * m_nRows * 3, 0);
    m_smoothing = EGlyphSmoothing::Grey;
    if (m_nColumns == 0 || m_nRows == 0) return false;

    std::vector<COLORREF> near;
    near.reserve((2 * kNearColumns + 1) * (2 * kNearRows + 1));
    for (int c = std::max(0, nColumn - kNearColumns); c <= std::min(m_nColumns - 1, nColumn + kNearColumns); ++c) {
        for (int r = std::max(0, nRow - kNearRows); r <= std::min(m_nRows - 1, nRow + kNearRows); ++r) {
            const COLORREF v = pStrip[static_cast<std::size_t>(c) * m_nRows + r];
            if (v != CLR_INVALID) near.push_back(v & 0xFFFFFF);
        }
    }
    if (near.empty()) return false;
    std::vector<COLORREF> sorted = near;
    int nCount = 0;
    m_clrBack = MostFrequent(sorted, nCount);

    // The ink: among the colours far from the background, the most frequent
    // of the farthest ones (smoothed strokes reach their full colour only
    // in places).
    int nFar = 0;
    for (COLORREF v : near) nFar = std::max(nFar, Distance(v, m_clrBack));
    if (nFar < kMinContrast) return false;
    std::vector<COLORREF> inks;
    for (COLORREF v : near) {
        if (Distance(v, m_clrBack) * 10 >= nFar * 8) inks.push_back(v);
    }
    m_clrInk = MostFrequent(inks, nCount);

    int aDiff[3];
    bool aMeasured[3];
    int nMeasured = 0;
    for (int i = 0; i < 3; ++i) {
        aDiff[i] = static_cast<int>(Channel(m_clrInk, i)) - static_cast<int>(Channel(m_clrBack, i));
        aMeasured[i] = std::abs(aDiff[i]) >= kChannelContrast;
        nMeasured += aMeasured[i];
    }
    const int nTotal = std::abs(aDiff[0]) + std::abs(aDiff[1]) + std::abs(aDiff[2]);
    COLORREF clrLast = CLR_INVALID;
    std::uint8_t aLast[3] = {0, 0, 0};
    for (int c = 0; c < m_nColumns; ++c) {
        for (int r = 0; r < m_nRows; ++r) {
            const COLORREF v = pStrip[static_cast<std::size_t>(c) * m_nRows + r];
            // Most of a strip is background, and text repeats few colours.
            if (v == CLR_INVALID || (v & 0xFFFFFF) == m_clrBack) continue;
            std::uint8_t* pOut = &m_coverage[(static_cast<std::size_t>(c) * m_nRows + r) * 3];
            if (v == clrLast) {
                pOut[0] = aLast[0];
                pOut[1] = aLast[1];
                pOut[2] = aLast[2];
                continue;
            }
            int aCov[3];
            int nSum = 0;
            for (int i = 0; i < 3; ++i) {
                const int d = static_cast<int>(Channel(v, i)) - static_cast<int>(Channel(m_clrBack, i));
                // Projected on the ink's direction: a channel that moves
                // against the ink does not count as ink.
                nSum += d * (aDiff[i] > 0 ? 1 : -1) * (aDiff[i] != 0);
                aCov[i] = aMeasured[i] ? std::clamp(d * 255 / aDiff[i], 0, 255) : -1;
            }
            const int nMean = nTotal > 0 ? std::clamp(nSum * 255 / nTotal, 0, 255) : 0;
            for (int i = 0; i < 3; ++i) {
                int n = aCov[i];
                if (n < 0) {
                    // A channel that the colours do not tell apart: the
                    // neighbouring channel's coverage, else the mean.
                    const int nNear = i == 1 ? (aMeasured[0] ? aCov[0] : aCov[2]) : aCov[1];
                    n = nMeasured > 0 && nNear >= 0 ? nNear : nMean;
                }
                pOut[i] = static_cast<std::uint8_t>(n);
                aLast[i] = pOut[i];
            }
            clrLast = v;
        }
    }
    GuessSmoothing(nColumn, nRow);
    return true;
}

void CInkCoverage::GuessSmoothing(int nColumn, int nRow) {
    // Mostly whole pixels: no smoothing. Partly covered pixels whose channels
    // differ: sub-pixel smoothing. Judged near the point.
    long nInk = 0, nPartial = 0, nFringe = 0;
    for (int c = std::max(0, nColumn - 2 * kNearColumns); c < std::min(m_nColumns, nColumn + 2 * kNearColumns); ++c) {
        for (int r = std::max(0, nRow - 2 * kNearRows); r < std::min(m_nRows, nRow + 2 * kNearRows); ++r) {
            const std::uint8_t* p = At(c, r);
            const int nMax = std::max({p[0], p[1], p[2]});
            if (nMax < 32) continue;
            ++nInk;
            const int nMin = std::min({p[0], p[1], p[2]});
            if (nMax < 224 || nMin < 224) ++nPartial;
            if (nMax - nMin > 64) ++nFringe;
        }
    }
    if (nInk == 0 || nPartial * 25 < nInk) {
        m_smoothing = EGlyphSmoothing::Mono;
    } else if (nFringe * 4 > nPartial) {
        m_smoothing = EGlyphSmoothing::SubpixelRgb;
    } else {
        m_smoothing = EGlyphSmoothing::Grey;
    }
}
