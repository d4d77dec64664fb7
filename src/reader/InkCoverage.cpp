#include "reader/InkCoverage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The neighbourhood of the point whose colours decide background and ink.
constexpr int kNearColumns = 40;
constexpr int kNearRows = 12;
// A channel whose ink and background differ by less than this is not
// measured on its own; it takes the coverage of the others.
constexpr int kChannelContrast = 40;
// Runs of one colour this long both along the row and down the column
// make an area, not a stroke.
constexpr int kArea = 16;
// Colours closer to the background than this (sum over the channels) are
// not text.
constexpr int kMinContrast = 90;
// The pixels that must reach a colour for it to count as the strokes' own.
constexpr int kFarPixels = 3;

int Distance(COLORREF a, COLORREF b) {
    return std::abs(static_cast<int>(GetRValue(a)) - static_cast<int>(GetRValue(b))) +
           std::abs(static_cast<int>(GetGValue(a)) - static_cast<int>(GetGValue(b))) +
           std::abs(static_cast<int>(GetBValue(a)) - static_cast<int>(GetBValue(b)));
}

unsigned Channel(COLORREF clr, int i) {
    return (clr >> (8 * i)) & 0xFF;
}

// The most frequent value of a list, the smallest of equally frequent ones.
COLORREF MostFrequent(const std::vector<COLORREF>& values, int& nCount) {
    COLORREF best = 0;
    nCount = 0;
    if (values.empty()) return best;
    // Counted in a table of at least twice the list's size, by a hash of
    // the value (a strip's lists hold a few thousand colours).
    std::size_t nSize = 16;
    while (nSize < 2 * values.size()) nSize *= 2;
    std::vector<COLORREF> keys(nSize);
    std::vector<int> counts(nSize, 0);
    for (COLORREF v : values) {
        std::size_t h = static_cast<COLORREF>(v * 2654435761u) & (nSize - 1);
        while (counts[h] != 0 && keys[h] != v) h = (h + 1) & (nSize - 1);
        keys[h] = v;
        const int n = ++counts[h];
        if (n > nCount || (n == nCount && v < best)) {
            nCount = n;
            best = v;
        }
    }
    return best;
}

// Each colour of a list once, with how often it occurs there, in no order.
void CountColours(const std::vector<COLORREF>& values, std::vector<std::pair<COLORREF, int>>& counted) {
    counted.clear();
    if (values.empty()) return;
    std::size_t nSize = 16;
    while (nSize < 2 * values.size()) nSize *= 2;
    std::vector<int> slots(nSize, -1);  // index into counted
    for (COLORREF v : values) {
        std::size_t h = static_cast<COLORREF>(v * 2654435761u) & (nSize - 1);
        while (slots[h] >= 0 && counted[slots[h]].first != v) h = (h + 1) & (nSize - 1);
        if (slots[h] < 0) {
            slots[h] = static_cast<int>(counted.size());
            counted.emplace_back(v, 0);
        }
        ++counted[slots[h]].second;
    }
}

// The ink's full colour, channel by channel. Smoothing leaves most of a
// stroke's pixels partly covered, and sub-pixel smoothing gives each channel
// a coverage of its own, so the most frequent of the far colours may be a
// fringe's (reddish on one side of a dark stem, bluish on the other). Each
// channel the ink moves is taken as far from the background as the strokes
// near the point take it, a stray pixel aside. A pixel with a channel
// moving against the ink, or one left near the background while the others
// move, is of another colour (the filters of sub-pixel smoothing keep
// neighbouring channels within a third or so of each other): it does not
// count.
template <class Stroke>
COLORREF FullInk(const COLORREF* pStrip, int nRows, int nLeft, int nRight, int nTop, int nBottom,
                 COLORREF clrBack, COLORREF clrInk, Stroke isStroke) {
    int aDir[3], aMode[3], aBest[3][2];
    bool bAny = false;
    for (int i = 0; i < 3; ++i) {
        const int d = static_cast<int>(Channel(clrInk, i)) - static_cast<int>(Channel(clrBack, i));
        aDir[i] = std::abs(d) < kChannelContrast ? 0 : d > 0 ? 1 : -1;
        aMode[i] = aBest[i][0] = aBest[i][1] = std::abs(d);
        bAny = bAny || aDir[i] != 0;
    }
    if (!bAny) return clrInk;
    for (int c = nLeft; c <= nRight; ++c)
        for (int r = nTop; r <= nBottom; ++r) {
            const COLORREF v = pStrip[static_cast<std::size_t>(c) * nRows + r];
            if (v == CLR_INVALID || (v & 0xFFFFFF) == clrInk ||
                Distance(v & 0xFFFFFF, clrBack) < kMinContrast)
                continue;
            int aReach[3];
            bool bAgainst = false;
            for (int i = 0; i < 3; ++i) {
                aReach[i] =
                    (static_cast<int>(Channel(v, i)) - static_cast<int>(Channel(clrBack, i))) * aDir[i];
                bAgainst = bAgainst || (aDir[i] != 0 && aReach[i] * 4 < aMode[i]);
            }
            if (bAgainst || !isStroke(c, r)) continue;
            for (int i = 0; i < 3; ++i) {
                if (aDir[i] == 0 || aReach[i] <= aBest[i][1]) continue;
                aBest[i][1] = std::min(aReach[i], aBest[i][0]);
                aBest[i][0] = std::max(aReach[i], aBest[i][0]);
            }
        }
    unsigned aOut[3];
    for (int i = 0; i < 3; ++i)
        aOut[i] = aDir[i] == 0
                      ? Channel(clrInk, i)
                      : static_cast<unsigned>(static_cast<int>(Channel(clrBack, i)) + aDir[i] * aBest[i][1]);
    return RGB(aOut[0], aOut[1], aOut[2]);
}

}  // namespace

bool CInkCoverage::Measure(const COLORREF* pStrip, int nColumns, int nRows, int nColumn, int nRow) {
    return MeasureRows(pStrip, nColumns, nRows, nColumn, nRow, -1);
}

bool CInkCoverage::MeasureNear(const COLORREF* pStrip, int nColumns, int nRows, int nColumn, int nRow, int nReach) {
    return MeasureRows(pStrip, nColumns, nRows, nColumn, nRow, std::max(nReach, 0));
}

bool CInkCoverage::MeasureRows(const COLORREF* pStrip, int nColumns, int nRows, int nColumn, int nRow, int nReach) {
    const int nOldRows = m_nRows;
    m_nColumns = std::max(nColumns, 0);
    m_nRows = std::max(nRows, 0);
    const std::size_t nCells = static_cast<std::size_t>(m_nColumns) * m_nRows * 3;
    if (m_coverage.size() != nCells || nOldRows != m_nRows) {
        m_coverage.assign(nCells, 0);
    } else {
        // Only what the last measure wrote holds ink: the rest is clear.
        for (int c = m_nDirtyLeft; c <= m_nDirtyRight && m_nDirtyTop <= m_nDirtyBottom; ++c)
            std::memset(&m_coverage[(static_cast<std::size_t>(c) * m_nRows + m_nDirtyTop) * 3], 0,
                        static_cast<std::size_t>(m_nDirtyBottom - m_nDirtyTop + 1) * 3);
    }
    m_nDirtyLeft = m_nDirtyTop = 0;
    m_nDirtyRight = m_nDirtyBottom = -1;
    m_rowSolid.assign(m_nRows, 0);
    m_colSolid.assign(m_nColumns, 0);
    m_rules.clear();
    m_ruleMask.clear();
    m_smoothing = EGlyphSmoothing::Grey;
    m_bGuessPending = false;
    // Every row holds what it would: none holds ink.
    m_nMeasuredTop = m_nExactTop = 0;
    m_nMeasuredBottom = -1;
    m_nExactBottom = m_nRows - 1;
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
    // Each colour with its count: the band around the point is looked for
    // among them.
    std::vector<std::pair<COLORREF, int>> counted;
    CountColours(near, counted);
    int nCount = 0;
    for (const auto& [v, n] : counted)
        if (n > nCount || (n == nCount && v < m_clrBack)) {
            nCount = n;
            m_clrBack = v;
        }
    int nLeft = std::max(0, nColumn - kNearColumns),
        nRight = std::min(m_nColumns - 1, nColumn + kNearColumns);
    m_clrBack = BandAround(pStrip, nLeft, nRight, nColumn, nRow, counted);

    // The background's own rows: a box of it (a selected menu item, a
    // highlighted line) ends at the first row near the point that holds none
    // of it. What lies beyond is no part of this text.
    auto holdsBack = [&](int r) {
        for (int c = nLeft; c <= nRight; ++c)
            if ((pStrip[static_cast<std::size_t>(c) * m_nRows + r] & 0xFFFFFF) == m_clrBack) return true;
        return false;
    };
    // A rule across the neighbourhood (a link's underline, which the
    // descenders cross) is a few rows thick and does not end the box.
    auto backWithin = [&](int r, int nStep) {
        for (int k = 1; k <= kRuleRows + 1; ++k) {
            const int q = r + k * nStep;
            if (q < 0 || q >= m_nRows) return 0;
            if (holdsBack(q)) return k;
        }
        return 0;
    };
    m_nBoxTop = std::clamp(nRow, 0, m_nRows - 1);
    m_nBoxBottom = m_nBoxTop;
    for (int k; (k = backWithin(m_nBoxTop, -1)) > 0;) m_nBoxTop -= k;
    for (int k; (k = backWithin(m_nBoxBottom, 1)) > 0;) m_nBoxBottom += k;
    // And its columns: a selected item's band ends where its rows hold none
    // of it (the window beside it, which may be of the text's own colour).
    auto columnHoldsBack = [&](int c) {
        for (int r = m_nBoxTop; r <= m_nBoxBottom; ++r)
            if ((pStrip[static_cast<std::size_t>(c) * m_nRows + r] & 0xFFFFFF) == m_clrBack) return true;
        return false;
    };
    m_nBoxLeft = std::clamp(nColumn, 0, m_nColumns - 1);
    m_nBoxRight = m_nBoxLeft;
    while (m_nBoxLeft > 0 && columnHoldsBack(m_nBoxLeft - 1)) --m_nBoxLeft;
    while (m_nBoxRight + 1 < m_nColumns && columnHoldsBack(m_nBoxRight + 1)) ++m_nBoxRight;
    nLeft = std::max(nLeft, m_nBoxLeft);
    nRight = std::min(nRight, m_nBoxRight);
    if (nLeft > nRight) return false;
    if (m_nBoxTop > 0 || m_nBoxBottom + 1 < m_nRows || m_nBoxLeft > 0 || m_nBoxRight + 1 < m_nColumns) {
        near.clear();
        for (int c = nLeft; c <= nRight; ++c)
            for (int r = std::max(m_nBoxTop, nRow - kNearRows); r <= std::min(m_nBoxBottom, nRow + kNearRows); ++r) {
                const COLORREF v = pStrip[static_cast<std::size_t>(c) * m_nRows + r];
                if (v != CLR_INVALID) near.push_back(v & 0xFFFFFF);
            }
    }

    // The ink: among the colours far from the background, the most frequent
    // of the farthest ones (smoothed strokes reach their full colour only
    // in places).
    int nFar = 0;
    for (COLORREF v : near) nFar = std::max(nFar, Distance(v, m_clrBack));
    if (nFar < kMinContrast) return false;
    // Only pixels of strokes count: a far colour that fills an area (the
    // window outside a selected item) is no ink.
    const int nTop = std::max(m_nBoxTop, nRow - kNearRows), nBottom = std::min(m_nBoxBottom, nRow + kNearRows);
    auto at = [&](int c, int r) { return pStrip[static_cast<std::size_t>(c) * m_nRows + r] & 0xFFFFFF; };
    auto inArea = [&](int c, int r) {
        const COLORREF v = at(c, r);
        int nH = 1, nV = 1;
        for (int k = c - 1; k >= 0 && at(k, r) == v && nH < kArea; --k) ++nH;
        for (int k = c + 1; k < m_nColumns && at(k, r) == v && nH < kArea; ++k) ++nH;
        for (int k = r - 1; k >= 0 && at(c, k) == v && nV < kArea; --k) ++nV;
        for (int k = r + 1; k < m_nRows && at(c, k) == v && nV < kArea; ++k) ++nV;
        return nH >= kArea && nV >= kArea;
    };
    // Both passes below ask about the same pixels: each is judged once.
    const int nNearRowsHere = nBottom - nTop + 1;
    m_areaMemo.assign(static_cast<std::size_t>(nRight - nLeft + 1) * std::max(nNearRowsHere, 0), -1);
    auto inAreaOnce = [&](int c, int r) {
        std::int8_t& m = m_areaMemo[static_cast<std::size_t>(c - nLeft) * nNearRowsHere + (r - nTop)];
        if (m < 0) m = inArea(c, r) ? 1 : 0;
        return m != 0;
    };
    std::vector<COLORREF> inks;
    // How far the strokes reach is what a few pixels reach: a single pixel
    // of another colour (a dot of an icon, a pointer's remains) does not
    // decide which colours count as the farthest.
    int aFar[kFarPixels] = {};
    for (int c = nLeft; c <= nRight; ++c)
        for (int r = nTop; r <= nBottom; ++r) {
            const COLORREF v = pStrip[static_cast<std::size_t>(c) * m_nRows + r];
            if (v == CLR_INVALID) continue;
            int d = Distance(v & 0xFFFFFF, m_clrBack);
            if (d < kMinContrast || d <= aFar[kFarPixels - 1] || inAreaOnce(c, r)) continue;
            for (int k = 0; k < kFarPixels; ++k)
                if (d > aFar[k]) std::swap(d, aFar[k]);
        }
    // Fewer far pixels than that: the nearest of them.
    nFar = 0;
    for (int k = 0; k < kFarPixels; ++k)
        if (aFar[k] > 0) nFar = aFar[k];
    if (nFar < kMinContrast) return false;
    for (int c = nLeft; c <= nRight; ++c)
        for (int r = nTop; r <= nBottom; ++r) {
            const COLORREF v = pStrip[static_cast<std::size_t>(c) * m_nRows + r];
            if (v != CLR_INVALID && Distance(v & 0xFFFFFF, m_clrBack) * 10 >= nFar * 8 && !inAreaOnce(c, r))
                inks.push_back(v & 0xFFFFFF);
        }
    m_clrInk = MostFrequent(inks, nCount);
    m_clrInk = FullInk(pStrip, m_nRows, nLeft, nRight, nTop, nBottom, m_clrBack, m_clrInk,
                       [&](int c, int r) { return !inAreaOnce(c, r); });

    m_nMeasured = 0;
    for (int i = 0; i < 3; ++i) {
        m_aDiff[i] = static_cast<int>(Channel(m_clrInk, i)) - static_cast<int>(Channel(m_clrBack, i));
        m_aMeasured[i] = std::abs(m_aDiff[i]) >= kChannelContrast;
        m_nMeasured += m_aMeasured[i];
    }
    m_nTotal = std::abs(m_aDiff[0]) + std::abs(m_aDiff[1]) + std::abs(m_aDiff[2]);

    // The rows measured: the box's, or those of them near the point. Those
    // at the ends of a part hold what the whole strip gives them only where
    // the part ends with the box; elsewhere a rule just beyond could have
    // changed them (an area beyond is looked for beyond the part).
    m_nMeasuredTop = m_nBoxTop;
    m_nMeasuredBottom = m_nBoxBottom;
    if (nReach >= 0) {
        m_nMeasuredTop = std::max(m_nBoxTop, nRow - nReach);
        m_nMeasuredBottom = std::min(m_nBoxBottom, nRow + nReach);
    }
    constexpr int kEdgeRows = 2 * (kRuleRows + 2);
    m_nExactTop = m_nMeasuredTop > m_nBoxTop ? m_nMeasuredTop + kEdgeRows : 0;
    m_nExactBottom = m_nMeasuredBottom < m_nBoxBottom ? m_nMeasuredBottom - kEdgeRows : m_nRows - 1;
    m_nDirtyLeft = m_nBoxLeft;
    m_nDirtyRight = m_nBoxRight;
    m_nDirtyTop = m_nMeasuredTop;
    m_nDirtyBottom = m_nMeasuredBottom;

    COLORREF clrLast = CLR_INVALID;
    std::uint8_t aLast[3] = {0, 0, 0};
    const COLORREF clrBack = m_clrBack;
    const int nFirstRow = m_nMeasuredTop, nLastRow = m_nMeasuredBottom;
    // The coverage of colours met before, by a hash of the colour: smoothed
    // text repeats a few dozen of them.
    struct Known {
        COLORREF clr;
        std::uint8_t aCov[3];
    };
    constexpr unsigned kKnown = 256;
    Known aKnown[kKnown];
    for (Known& k : aKnown) k.clr = CLR_INVALID;
#if defined(__SSE2__)
    const __m128i invalid = _mm_set1_epi32(static_cast<int>(CLR_INVALID));
    const __m128i back = _mm_set1_epi32(static_cast<int>(clrBack));
    const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
    // Four pixels at a time: whether all of them are background.
    auto noneOfFour = [&](const COLORREF* p) {
        const __m128i v4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i none =
            _mm_or_si128(_mm_cmpeq_epi32(v4, invalid), _mm_cmpeq_epi32(_mm_and_si128(v4, rgb), back));
        return _mm_movemask_epi8(none) == 0xFFFF;
    };
#endif
    for (int c = m_nBoxLeft; c <= m_nBoxRight; ++c) {
        const COLORREF* pColumn = pStrip + static_cast<std::size_t>(c) * m_nRows;
        for (int r = nFirstRow; r <= nLastRow; ++r) {
#if defined(__SSE2__)
            // Most of a strip is background: eight pixels, then four, at a
            // time over it.
            if (r + 7 <= nLastRow && noneOfFour(pColumn + r) && noneOfFour(pColumn + r + 4)) {
                r += 7;
                continue;
            }
            if (r + 3 <= nLastRow && noneOfFour(pColumn + r)) {
                r += 3;
                continue;
            }
#endif
            const COLORREF v = pColumn[r];
            // Most of a strip is background, and text repeats few colours.
            if (v == CLR_INVALID || (v & 0xFFFFFF) == clrBack) continue;
            std::uint8_t* pOut = &m_coverage[(static_cast<std::size_t>(c) * m_nRows + r) * 3];
            if (v != clrLast) {
                Known& known = aKnown[(v ^ (v >> 7) ^ (v >> 15)) % kKnown];
                if (known.clr != v) {
                    Cover(v, known.aCov);
                    known.clr = v;
                }
                aLast[0] = known.aCov[0];
                aLast[1] = known.aCov[1];
                aLast[2] = known.aCov[2];
                clrLast = v;
            }
            pOut[0] = aLast[0];
            pOut[1] = aLast[1];
            pOut[2] = aLast[2];
            if (aLast[0] + aLast[1] + aLast[2] >= 3 * 128) {
                ++m_rowSolid[r];
                ++m_colSolid[c];
            }
        }
    }
    // Areas of solid coverage (the window around a selected item, a block)
    // are no text either.
    ClearAreas(pStrip);
    // The smoothing near the point, judged when first asked for.
    m_bGuessPending = true;
    m_nGuessLeft = nColumn - 2 * kNearColumns;
    m_nGuessTop = nRow - 2 * kNearRows;
    m_nGuessRight = nColumn + 2 * kNearColumns;
    m_nGuessBottom = nRow + 2 * kNearRows;
    return true;
}

void CInkCoverage::Cover(COLORREF v, std::uint8_t* pOut) const {
    int aCov[3];
    int nSum = 0;
    for (int i = 0; i < 3; ++i) {
        const int d = static_cast<int>(Channel(v, i)) - static_cast<int>(Channel(m_clrBack, i));
        // Projected on the ink's direction: a channel that moves
        // against the ink does not count as ink.
        nSum += d * (m_aDiff[i] > 0 ? 1 : -1) * (m_aDiff[i] != 0);
        aCov[i] = m_aMeasured[i] ? std::clamp(d * 255 / m_aDiff[i], 0, 255) : -1;
    }
    const int nMean = m_nTotal > 0 ? std::clamp(nSum * 255 / m_nTotal, 0, 255) : 0;
    for (int i = 0; i < 3; ++i) {
        int n = aCov[i];
        if (n < 0) {
            // A channel that the colours do not tell apart: the
            // neighbouring channel's coverage, else the mean.
            const int nNear = i == 1 ? (m_aMeasured[0] ? aCov[0] : aCov[2]) : aCov[1];
            n = m_nMeasured > 0 && nNear >= 0 ? nNear : nMean;
        }
        pOut[i] = static_cast<std::uint8_t>(n);
    }
}

COLORREF CInkCoverage::BandAround(const COLORREF* pStrip, int nLeft, int nRight, int nColumn, int nRow,
                                  const std::vector<std::pair<COLORREF, int>>& counted) const {
    // A selected item's band may cover less of the neighbourhood than the
    // window around it (a line's own height, text of a few words): the
    // most frequent colour far from the window's is the text's background
    // when it lies around the point as a band does.
    if (nColumn < 0 || nRow < 0 || nColumn >= m_nColumns || nRow >= m_nRows) return m_clrBack;
    // (The smallest of equally frequent ones.)
    COLORREF clrBand = m_clrBack;
    int nMost = 0;
    for (const auto& [v, n] : counted) {
        if (Distance(v, m_clrBack) < kMinContrast) continue;
        if (n > nMost || (n == nMost && v < clrBand)) {
            nMost = n;
            clrBand = v;
        }
    }
    if (nMost == 0) return m_clrBack;
    auto at = [&](int c, int r) {
        const COLORREF v = pStrip[static_cast<std::size_t>(c) * m_nRows + r];
        return v == CLR_INVALID ? v : v & 0xFFFFFF;
    };
    // The band's own rows above and below the point run long (its edges
    // beyond the letters), and no row between holds a long run of the
    // window's colour under them: an underline of text of that colour has
    // no such row above it, and the gap between two lines of it is the
    // window's.
    const int nTop = std::max(0, nRow - kNearRows), nBottom = std::min(m_nRows - 1, nRow + kNearRows);
    int nRunLeft = 0, nRunRight = -1;
    auto runsLong = [&](int r) {
        for (int c = nLeft, nRun = 0; c <= nRight; ++c) {
            nRun = at(c, r) == clrBand ? nRun + 1 : 0;
            if (nRun < 2 * kArea) continue;
            nRunLeft = c + 1 - nRun;
            nRunRight = c;
            while (nRunRight < nRight && at(nRunRight + 1, r) == clrBand) ++nRunRight;
            return true;
        }
        return false;
    };
    int nLower = nRow + 1;
    while (nLower <= nBottom && !runsLong(nLower)) ++nLower;
    int nUpper = nRow - 1;
    while (nUpper >= nTop && !runsLong(nUpper)) --nUpper;
    if (nUpper < nTop || nLower > nBottom) return m_clrBack;
    for (int r = nUpper + 1; r < nLower; ++r)
        for (int c = nRunLeft, nRun = 0; c <= nRunRight; ++c) {
            nRun = at(c, r) == m_clrBack ? nRun + 1 : 0;
            if (nRun >= kArea) return m_clrBack;
        }
    return clrBand;
}

void CInkCoverage::Guess(int nLeft, int nTop, int nRight, int nBottom) const {
    // Mostly whole pixels: no smoothing. Partly covered pixels whose channels
    // differ: sub-pixel smoothing.
    long nInk = 0, nPartial = 0, nFringe = 0;
    for (int c = std::max(0, nLeft); c <= std::min(m_nColumns - 1, nRight); ++c) {
        for (int r = std::max(0, nTop); r <= std::min(m_nRows - 1, nBottom); ++r) {
            const std::uint8_t* p = At(c, r);
            // Every channel below 32 (the usual background pixel).
            if ((p[0] | p[1] | p[2]) < 32) continue;
            const int nMax = std::max({p[0], p[1], p[2]});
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

void CInkCoverage::RemoveRules() {
    m_rules.clear();
    // The mask is laid out at the first rule: without one no pixel is on a
    // rule.
    m_ruleMask.clear();
    auto solid = [this](int c, int r) { return Mean(c, r) >= 128; };
    // The same for a pixel of the strip (a mean of at least 128).
    const int nRows = m_nRows;
    const std::uint8_t* pCoverage = m_coverage.data();
    auto solidIn = [nRows, pCoverage](int c, int r) {
        const std::uint8_t* p = pCoverage + (static_cast<std::size_t>(c) * nRows + r) * 3;
        return p[0] + p[1] + p[2] >= 3 * 128;
    };
    struct Run {
        int nBegin, nEnd;  // columns [nBegin, nEnd)
    };
    std::vector<Run> runs;
    // The fewest solid pixels a row needs to hold a rule: kRuleRun columns
    // at least, four fifths of them solid.
    constexpr int kRuleSolid = (kRuleRun * 4 + 4) / 5;
    // A rule has a piece of at least kRuleLongest solid columns in a row
    // (below), and such a piece holds a column of every kRuleLongest-th:
    // a row solid at none of those, or only in shorter pieces, holds none
    // (most rows of text).
    constexpr int kRuleLongest = kRuleRun / 3;
    auto mayHoldRule = [&](int r) {
        for (int c = kRuleLongest - 1; c < m_nColumns; c += kRuleLongest) {
            if (m_colSolid[c] == 0 || !solidIn(c, r)) continue;
            int b = c, e = c + 1;
            while (b > 0 && e - b < kRuleLongest && solidIn(b - 1, r)) --b;
            while (e < m_nColumns && e - b < kRuleLongest && solidIn(e, r)) ++e;
            if (e - b >= kRuleLongest) return true;
        }
        return false;
    };
    for (int r = 0; r < m_nRows; ++r) {
        if (m_rowSolid.empty() || m_rowSolid[r] < kRuleSolid || !mayHoldRule(r)) continue;
        // The row's runs of solid ink.
        runs.clear();
        for (int c = 0; c < m_nColumns;) {
            // A column that held no solid pixel holds none now.
            if (m_colSolid[c] == 0 || !solidIn(c, r)) {
                ++c;
                continue;
            }
            int e = c;
            while (e < m_nColumns && solidIn(e, r)) ++e;
            runs.push_back(Run{c, e});
            c = e;
        }
        // Runs a few columns apart make one rule: an underline that skips
        // the descenders it would cross is cut into pieces. A rule is mostly
        // solid along its length and has a long piece; letters' rows are not.
        for (std::size_t i = 0; i < runs.size();) {
            std::size_t j = i + 1;
            int nSolid = runs[i].nEnd - runs[i].nBegin, nLongest = nSolid;
            while (j < runs.size() && runs[j].nBegin - runs[j - 1].nEnd <= kRuleGap) {
                nSolid += runs[j].nEnd - runs[j].nBegin;
                nLongest = std::max(nLongest, runs[j].nEnd - runs[j].nBegin);
                ++j;
            }
            const int nBegin = runs[i].nBegin, nEnd = runs[j - 1].nEnd;
            const std::size_t nFirst = i;
            i = j;
            if (nEnd - nBegin < kRuleRun || nSolid * 5 < (nEnd - nBegin) * 4 || nLongest < kRuleLongest) continue;
            // A rule is thin: the rows kRuleRows above and below it do not
            // run as long over its columns.
            auto longRow = [&](int q) {
                if (q < 0 || q >= m_nRows) return false;
                int n = 0;
                for (std::size_t k = nFirst; k < j; ++k)
                    for (int c = runs[k].nBegin; c < runs[k].nEnd; ++c) n += solid(c, q);
                return n * 10 >= nSolid * 9;
            };
            int nThick = 1;
            while (nThick <= kRuleRows && longRow(r + nThick)) ++nThick;
            if (nThick > kRuleRows || longRow(r - 1)) continue;
            // The smoothing near the point is judged on the coverage as
            // measured, rules and all.
            if (m_bGuessPending) Smoothing();
            m_rules.push_back(Rule{r, nThick, nBegin, nEnd - 1});
            if (m_ruleMask.empty()) m_ruleMask.assign(static_cast<std::size_t>(m_nColumns) * m_nRows, 0);
            ClearRule(r, nThick, nBegin, nEnd, [&](int c) {
                for (std::size_t k = nFirst; k < j; ++k)
                    if (c >= runs[k].nBegin && c < runs[k].nEnd) return true;
                return false;
            });
        }
    }
}

template <class InRun>
void CInkCoverage::ClearRule(int nTop, int nThick, int nBegin, int nEnd, InRun inRun) {
    auto pixel = [this](int c, int r) { return &m_coverage[(static_cast<std::size_t>(c) * m_nRows + r) * 3]; };
    auto mark = [this](int c, int r) { m_ruleMask[static_cast<std::size_t>(c) * m_nRows + r] = 1; };
    auto solid = [this](int c, int r) { return Mean(c, r) >= 128; };
    // Solid ink within a column of c on row r: a stroke that crosses the
    // rule on a slant (the tail of a g) moves a column on the way.
    auto solidNear = [&](int c, int r) {
        if (r < 0 || r >= m_nRows) return false;
        for (int k = std::max(0, c - 1); k <= std::min(m_nColumns - 1, c + 1); ++k)
            if (solid(k, r)) return true;
        return false;
    };
    // The rule's own coverage on each of its rows and the rows beside it
    // (its smoothed edges), channel by channel: the value a quarter of the
    // rule's columns stay under. The letters only add to it, and a line's
    // bottom row (serifs, bowls) may cover half the columns beside it.
    std::vector<std::uint8_t> values;
    for (int q = nTop - 1; q <= nTop + nThick; ++q) {
        if (q < 0 || q >= m_nRows) continue;
        const bool bEdge = q < nTop || q >= nTop + nThick;
        int aRule[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            values.clear();
            for (int c = nBegin; c < nEnd; ++c)
                if (inRun(c)) values.push_back(pixel(c, q)[i]);
            if (values.empty()) continue;
            std::nth_element(values.begin(), values.begin() + values.size() / 4, values.end());
            aRule[i] = values[values.size() / 4];
        }
        const int nRuleMean = (aRule[0] + aRule[1] + aRule[2]) / 3;
        // No edge on this side: the letters' pixels there are their own.
        if (bEdge && nRuleMean < kRuleFaint) continue;
        for (int c = nBegin; c < nEnd; ++c) {
            std::uint8_t* p = pixel(c, q);
            if (!inRun(c)) {
                // A gap the rule leaves around a descender: what lies there
                // is the letter's or background, and the rule's rows there
                // are as unknown as under it.
                if (!bEdge && p[0] == 0 && p[1] == 0 && p[2] == 0) mark(c, q);
                continue;
            }
            if (nRuleMean < kRuleOpaque) {
                // A rule drawn over part of a pixel, or smoothed: it adds
                // its coverage to the letters' as one layer over another,
                // and what the letters had there comes back out.
                int aLetter[3];
                for (int i = 0; i < 3; ++i)
                    aLetter[i] = aRule[i] >= 255 ? 0 : std::max(0, p[i] - aRule[i]) * 255 / (255 - aRule[i]);
                if (aLetter[0] + aLetter[1] + aLetter[2] < 3 * kRuleFaint) {
                    p[0] = p[1] = p[2] = 0;
                    mark(c, q);
                } else {
                    for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(aLetter[i]);
                }
                continue;
            }
            // A solid rule hides the letters: a stroke that crosses it (the
            // descender of a g or p under a link's underline) keeps its
            // pixels in the rule's rows, so the letter stays one piece.
            if (!bEdge && solidNear(c, nTop - 1) && solidNear(c, nTop + nThick)) continue;
            if (bEdge && solid(c, q)) continue;
            p[0] = p[1] = p[2] = 0;
            mark(c, q);
        }
    }
}

bool CInkCoverage::OnRule(int nColumn, int nRow, int& nRuleTop) const {
    for (const Rule& rule : m_rules) {
        if (nColumn < rule.nLeft || nColumn > rule.nRight) continue;
        if (nRow >= rule.nTop - 1 && nRow <= rule.nTop + rule.nRows) {
            nRuleTop = rule.nTop;
            return true;
        }
    }
    return false;
}

void CInkCoverage::ClearAreas(const COLORREF* pStrip) {
    // Runs of solid coverage down each column.
    // A column or row with fewer solid pixels than an area's side holds none
    // (a run at an end of the rows measured may go on beyond them).
    // The runs are laid out at the first one long enough.
    std::vector<std::uint8_t>& vertical = m_vertical;
    bool bTall = false;
    const int nFirst = m_nMeasuredTop, nLast = m_nMeasuredBottom;
    if (nFirst > nLast) return;
    // Whether a pixel of the box beyond the rows measured would be solid.
    auto solidBeyond = [&](int c, int r) {
        if (r < m_nBoxTop || r > m_nBoxBottom) return false;
        const COLORREF v = pStrip[static_cast<std::size_t>(c) * m_nRows + r];
        if (v == CLR_INVALID || (v & 0xFFFFFF) == m_clrBack) return false;
        std::uint8_t aCov[3];
        Cover(v, aCov);
        return aCov[0] + aCov[1] + aCov[2] >= 3 * 128;
    };
    const bool bOpenTop = nFirst > m_nBoxTop, bOpenBottom = nLast < m_nBoxBottom;
    for (int c = 0; c < m_nColumns; ++c) {
        if (m_colSolid[c] == 0) continue;
        // Solid: a mean of at least 128 over the channels.
        const std::uint8_t* pColumn = At(c, 0);
        auto solid = [pColumn](int r) { return pColumn[3 * r] + pColumn[3 * r + 1] + pColumn[3 * r + 2] >= 3 * 128; };
        if (m_colSolid[c] < kArea && !(bOpenTop && solid(nFirst)) && !(bOpenBottom && solid(nLast))) continue;
        for (int r = nFirst; r <= nLast;) {
            if (!solid(r)) {
                ++r;
                continue;
            }
            int e = r;
            while (e <= nLast && solid(e)) ++e;
            int nRun = e - r;
            if (bOpenTop && r == nFirst)
                for (int q = r - 1; nRun < kArea && solidBeyond(c, q); --q) ++nRun;
            if (bOpenBottom && e == nLast + 1)
                for (int q = e; nRun < kArea && solidBeyond(c, q); ++q) ++nRun;
            if (nRun >= kArea) {
                if (!bTall) vertical.assign(static_cast<std::size_t>(m_nColumns) * m_nRows, 0);
                bTall = true;
                for (int q = r; q < e; ++q) vertical[static_cast<std::size_t>(c) * m_nRows + q] = 1;
            }
            r = e;
        }
    }
    // No run that long: no area.
    if (!bTall) return;
    // Long vertical runs side by side over kArea columns make an area; a
    // stem crossing a bar (T, H) is one column of them, not many.
    auto tall = [&](int c, int r) { return vertical[static_cast<std::size_t>(c) * m_nRows + r] != 0; };
    for (int r = nFirst; r <= nLast; ++r) {
        if (m_rowSolid[r] < kArea) continue;
        for (int c = 0; c < m_nColumns;) {
            if (!tall(c, r)) {
                ++c;
                continue;
            }
            int e = c;
            while (e < m_nColumns && tall(e, r)) ++e;
            if (e - c >= kArea) {
                for (int k = c; k < e; ++k) {
                    std::uint8_t* p = &m_coverage[(static_cast<std::size_t>(k) * m_nRows + r) * 3];
                    p[0] = p[1] = p[2] = 0;
                }
            }
            c = e;
        }
    }
}

bool CInkCoverage::BlankRowBetween(int nFrom, int nTo, int nLeft, int nRight, int nInk) const {
    const int nStep = nTo >= nFrom ? 1 : -1;
    const int nFirstColumn = std::max(nLeft, 0), nLastColumn = std::min(nRight, m_nColumns - 1);
    for (int r = nFrom;; r += nStep) {
        // Beyond the strip no row holds ink.
        if (r < 0 || r >= m_nRows) return true;
        if (!Holds(r, r)) return false;
        bool bInk = false;
        for (int c = nFirstColumn; c <= nLastColumn && !bInk; ++c) {
            const std::uint8_t* p = At(c, r);
            bInk = p[0] + p[1] + p[2] >= 3 * nInk;
        }
        if (!bInk) return true;
        if (r == nTo) return false;
    }
}
