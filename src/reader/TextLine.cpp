#include "reader/TextLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// How far from the point ink may start: the pointer may rest in the gap
// between two letters or just above a lowercase word.
constexpr int kReachColumns = 8;
constexpr int kReachRows = 3;
// How far above an underline under the point its text may end.
constexpr int kRuleReachRows = 12;
// Columns on each side of the point whose rows give the first guess of the
// line.
constexpr int kFirstWindow = 6;
// A first band of fewer rows is a mark between letters, not the line.
constexpr int kThinBand = 5;
// A band of ink this much shorter than the line, above it with up to this
// many blank rows between (or a quarter of the line's height, for large
// text: the dot of an i over a word without tall letters), is the dots and
// accents of its letters.
constexpr int kAccentGap = 2;
constexpr int kAccentGapShare = 4;
// Blank rows between a line and the tail of a descender drawn apart.
constexpr int kTailGap = 1;
// A word whose body is this share (tenths) of its height or more shows no
// x-height; the line within this many heights of it on each side does.
constexpr int kCapsShare = 9;
constexpr int kLineReach = 12;
constexpr int kBelowRows = 3;

// Whether a pixel's three channels sum to at least n: its mean coverage
// reaches n / 3. The lines are found from these sums over the strip.
inline bool SumsTo(const std::uint8_t* p, int n) {
    return p[0] + p[1] + p[2] >= n;
}

struct Profile {
    const CInkCoverage& cov;
    // (Pixels outside the strip hold no ink.)
    bool RowHasInk(int r, int nLeft, int nRight) const {
        if (r < 0 || r >= cov.Rows()) return false;
        for (int c = std::max(nLeft, 0); c <= nRight && c < cov.Columns(); ++c)
            if (SumsTo(cov.At(c, r), 3 * CTextLine::kInk)) return true;
        return false;
    }
    bool ColumnHasInk(int c, int nTop, int nBottom) const {
        if (c < 0 || c >= cov.Columns()) return false;
        const int nFirst = std::max(nTop, 0), nLast = std::min(nBottom, cov.Rows() - 1);
        if (nFirst > nLast) return false;
        // A column's pixels lie one after another.
        const std::uint8_t* p = cov.At(c, nFirst);
        for (int r = nFirst; r <= nLast; ++r, p += 3)
            if (SumsTo(p, 3 * CTextLine::kInk)) return true;
        return false;
    }
    // The run of inked rows through row r, within the columns.
    void RowRun(int r, int nLeft, int nRight, int& nTop, int& nBottom) const {
        nTop = nBottom = r;
        while (nTop > 0 && RowHasInk(nTop - 1, nLeft, nRight)) --nTop;
        while (nBottom + 1 < cov.Rows() && RowHasInk(nBottom + 1, nLeft, nRight)) ++nBottom;
    }
};

// The blank column count from which a gap parts words: the widest jump
// between the gap sizes met along the line, within what a space can be for
// letters of this height.
int WordGap(const Profile& p, int nTop, int nBottom, int nXHeight) {
    std::vector<int> gaps;
    int nRun = -1;  // no ink met yet
    for (int c = 0; c < p.cov.Columns(); ++c) {
        if (p.ColumnHasInk(c, nTop, nBottom)) {
            if (nRun > 0) gaps.push_back(nRun);
            nRun = 0;
        } else if (nRun >= 0) {
            ++nRun;
        }
    }
    const int nLow = std::max(2, (nXHeight * 3 + 9) / 10);
    const int nHigh = std::max(nLow + 1, nXHeight + 1);
    int nGap = std::max(nLow, (nXHeight * 6 + 5) / 10);
    std::sort(gaps.begin(), gaps.end());
    gaps.erase(std::unique(gaps.begin(), gaps.end()), gaps.end());
    int nJump = 1;
    for (std::size_t i = 1; i < gaps.size(); ++i) {
        const int a = gaps[i - 1], b = gaps[i];
        if (b < nLow || a >= nHigh) continue;
        if (b - a > nJump) {
            nJump = b - a;
            nGap = std::max(a + 1, nLow);
        }
    }
    return nGap;
}

// The rows of the letters' bodies: most columns of a word end on the
// baseline and start at the x-height (or the cap height, in a word of
// capitals), so the commonest first and last rows of solid ink (half
// covered or more: the smoothed overshoot of round letters is less) are
// those lines.
constexpr int kBodyInk = 128;
// Solid ink of at most this share (1/n) of the line's rows in a column is
// a flat stroke.
constexpr int kFlatShare = 6;

// With pStrength: whether most of the inked columns start on the top row
// found (a word of capitals and ascenders, "Of", leaves no row most share).
void BodyRows(const CInkCoverage& cov, int nTop, int nBottom, int nLeft, int nRight, int& nBodyTop,
              int& nBodyBottom, bool* pStrong = nullptr) {
    std::vector<int> tops(static_cast<std::size_t>(nBottom - nTop + 1), 0);
    std::vector<int> bottoms(tops.size(), 0);
    std::vector<std::pair<int, int>> spans;  // each inked column's first and last solid row
    for (int c = nLeft; c <= nRight; ++c) {
        int nFirst = -1, nLast = -1;
        for (int r = nTop; r <= nBottom; ++r) {
            if (c < 0 || c >= cov.Columns() || r < 0 || r >= cov.Rows() || !SumsTo(cov.At(c, r), 3 * kBodyInk))
                continue;
            if (nFirst < 0) nFirst = r;
            nLast = r;
        }
        if (nFirst < 0) continue;
        spans.emplace_back(nFirst, nLast);
    }
    // A column whose solid ink is a flat stroke (the bar of an f or a t,
    // the arm of an r, a serif) ends where it starts, not on the baseline:
    // its end counts only where no column shows more than such strokes.
    const int nFlat = std::max(1, (nBottom - nTop + 1) / kFlatShare);
    for (bool bFlatToo : {false, true}) {
        bool bAny = false;
        for (const auto& [nFirst, nLast] : spans) {
            if (nLast - nFirst + 1 <= nFlat && !bFlatToo) continue;
            ++bottoms[nLast - nTop];
            bAny = true;
        }
        if (bAny) break;
    }
    int nBestBottom = 0;
    for (int i = 0; i < static_cast<int>(bottoms.size()); ++i)
        if (bottoms[i] >= bottoms[nBestBottom]) nBestBottom = i;
    // Nor does a flat stroke on the baseline (the foot serifs of i, l and
    // r, the bar of an L) start at the top of a body.
    int nColumns = 0;
    for (bool bFlatToo : {false, true}) {
        for (const auto& [nFirst, nLast] : spans) {
            const bool bFoot = nLast - nFirst + 1 <= nFlat && std::abs(nLast - (nTop + nBestBottom)) <= 1;
            if (bFoot && !bFlatToo) continue;
            ++nColumns;
            ++tops[nFirst - nTop];
        }
        if (nColumns > 0) break;
    }
    // Of equal counts the lower top and the lower bottom (the dots of i and
    // j, and descenders, are fewer).
    int nBestTop = 0;
    for (int i = 0; i < static_cast<int>(tops.size()); ++i)
        if (tops[i] >= tops[nBestTop]) nBestTop = i;
    nBodyBottom = nTop + nBestBottom;
    nBodyTop = std::min(nTop + nBestTop, nBodyBottom);
    if (pStrong) *pStrong = nColumns > 0 && 2 * tops[nBestTop] >= nColumns;
}

int BodyHeight(const CInkCoverage& cov, int nTop, int nBottom, int nLeft, int nRight) {
    int nBodyTop = 0, nBodyBottom = 0;
    BodyRows(cov, nTop, nBottom, nLeft, nRight, nBodyTop, nBodyBottom);
    return nBodyBottom - nBodyTop + 1;
}

}  // namespace

bool CTextLine::Find(const CInkCoverage& cov, int nColumn, int nRow, LineMetrics& line) {
    line = LineMetrics{};
    const Profile p{cov};
    const int nMaxColumn = cov.Columns() - 1, nMaxRow = cov.Rows() - 1;
    if (nMaxColumn < 0 || nMaxRow < 0) return false;

    // Ink at the point or next to it: the nearest inked column within
    // reach, then the nearest inked row in it.
    int nInkRow = -1, nInkColumn = -1;
    for (int d = 0; d <= kReachColumns && nInkRow < 0; ++d) {
        for (int c : {nColumn - d, nColumn + d}) {
            if (c < 0 || c > nMaxColumn) continue;
            for (int e = 0; e <= kReachRows && nInkRow < 0; ++e) {
                for (int r : {nRow + e, nRow - e}) {
                    if (r >= 0 && r <= nMaxRow && cov.Mean(c, r) >= kInk) {
                        nInkRow = r;
                        nInkColumn = c;
                        break;
                    }
                }
            }
            if (nInkRow >= 0) break;
        }
    }
    // A point on a link's underline points at the link: its text lies just
    // above the rule.
    int nRuleTop = 0;
    if (nInkRow < 0 && cov.OnRule(nColumn, nRow, nRuleTop)) {
        for (int r = nRuleTop - 1; r >= std::max(0, nRuleTop - kRuleReachRows) && nInkRow < 0; --r) {
            for (int d = 0; d <= kReachColumns && nInkRow < 0; ++d) {
                for (int c : {nColumn - d, nColumn + d}) {
                    if (c >= 0 && c <= nMaxColumn && cov.Mean(c, r) >= kInk) {
                        nInkRow = r;
                        nInkColumn = c;
                        break;
                    }
                }
            }
        }
    }
    if (nInkRow < 0) return false;
    nColumn = nInkColumn;

    // The rows of ink around the point, then the word's columns on them,
    // then the rows again over the whole word.
    int nTop = 0, nBottom = 0;
    p.RowRun(nInkRow, std::max(0, nColumn - kFirstWindow), std::min(nMaxColumn, nColumn + kFirstWindow), nTop,
             nBottom);
    // A point on a hyphen, a stop or a dash: the letters beside it give the
    // line's rows.
    for (int nWindow = 2 * kFirstWindow; nBottom - nTop + 1 < kThinBand && nWindow <= 4 * kFirstWindow;
         nWindow += kFirstWindow)
        p.RowRun(nInkRow, std::max(0, nColumn - nWindow), std::min(nMaxColumn, nColumn + nWindow), nTop, nBottom);
    int nLeft = nColumn, nRight = nColumn;
    for (int nPass = 0; nPass < 2; ++nPass) {
        // The first band may be the x-height alone; over the word, the rows
        // most of its columns share are.
        const int nHeight = nPass == 0 ? nBottom - nTop + 1 : BodyHeight(cov, nTop, nBottom, nLeft, nRight);
        const int nGap = WordGap(p, nTop, nBottom, std::max(3, nHeight));
        // Over a word of short letters alone, the columns are looked at
        // up to half the x-height above it too: the arm of a capital (Г, T)
        // that stands over the letter after it, above the blank columns
        // between its stem and that letter.
        int nScanTop = nTop;
        if (nPass == 1) {
            int nBodyTop = nTop, nBodyBottom = nBottom;
            BodyRows(cov, nTop, nBottom, nLeft, nRight, nBodyTop, nBodyBottom);
            if (nTop >= nBodyTop - 1) nScanTop = std::max(0, nTop - (nBodyBottom - nBodyTop + 1) / 2);
        }
        // Out from the point while fewer than nGap blank columns follow.
        const int c = nColumn;
        nLeft = nRight = c;
        for (int nBlank = 0, k = c - 1; k >= 0 && nBlank < nGap; --k) {
            if (p.ColumnHasInk(k, nScanTop, nBottom)) {
                nLeft = k;
                nBlank = 0;
            } else {
                ++nBlank;
            }
        }
        for (int nBlank = 0, k = c + 1; k <= nMaxColumn && nBlank < nGap; ++k) {
            if (p.ColumnHasInk(k, nScanTop, nBottom)) {
                nRight = k;
                nBlank = 0;
            } else {
                ++nBlank;
            }
        }
        while (nLeft <= nRight && !p.ColumnHasInk(nLeft, nScanTop, nBottom)) ++nLeft;
        while (nRight >= nLeft && !p.ColumnHasInk(nRight, nScanTop, nBottom)) --nRight;
        if (nLeft > nRight) return false;
        int nNewTop = nTop, nNewBottom = nBottom;
        p.RowRun(nInkRow, nLeft, nRight, nNewTop, nNewBottom);
        nTop = nNewTop;
        nBottom = nNewBottom;
        line.nWordGap = nGap;
    }

    // A letter that touches an underline from above (the bowl of a g) goes
    // on under the rule that was cleared: the line takes the rule's rows,
    // and the ink that crosses below it.
    for (int nGuard = 0; nGuard < CInkCoverage::kRuleRows + 1 && nBottom < nMaxRow; ++nGuard) {
        bool bTouches = false;
        for (int c = nLeft; c <= nRight && !bTouches; ++c)
            bTouches = cov.Mean(c, nBottom) >= kInk && cov.IsRule(c, nBottom + 1);
        if (!bTouches) break;
        auto ruleRow = [&](int r) {
            for (int c = nLeft; c <= nRight; ++c)
                if (cov.IsRule(c, r)) return true;
            return false;
        };
        while (nBottom < nMaxRow && ruleRow(nBottom + 1)) ++nBottom;
        while (nBottom < nMaxRow && p.RowHasInk(nBottom + 1, nLeft, nRight)) ++nBottom;
    }

    // The tail of a descender drawn apart from its letter (a small size
    // hinted and drawn at twice it leaves the hook of a y a row below its
    // stem): a short band just below the line.
    {
        const int nLineHeight = nBottom - nTop + 1;
        for (int r = nBottom + 2; r <= nBottom + 1 + kTailGap && r <= nMaxRow; ++r) {
            if (!p.RowHasInk(r, nLeft, nRight)) continue;
            int nTailTop = r, nTailBottom = r;
            p.RowRun(r, nLeft, nRight, nTailTop, nTailBottom);
            if ((nTailBottom - nTailTop + 1) * 5 <= nLineHeight * 2) nBottom = nTailBottom;
            break;
        }
    }

    // Dots and accents: a short band just above the line.
    const int nHeight = nBottom - nTop + 1;
    const int nAccentGap = std::max(kAccentGap, nHeight / kAccentGapShare);
    for (int g = 1; g <= nAccentGap; ++g) {
        const int r = nTop - 1 - g;
        if (r < 0 || p.RowHasInk(nTop - g, nLeft, nRight)) break;
        if (!p.RowHasInk(r, nLeft, nRight)) continue;
        int nAccTop = r, nAccBottom = r;
        p.RowRun(r, nLeft, nRight, nAccTop, nAccBottom);
        if ((nAccBottom - nAccTop + 1) * 5 <= nHeight * 2) nTop = nAccTop;
        break;
    }

    // Baseline and x-height from the ink per row: the rows most letters
    // share.
    int nBody = nTop, nBase = nBottom;
    bool bStrong = true;
    BodyRows(cov, nTop, nBottom, nLeft, nRight, nBody, nBase, &bStrong);
    // A word with no letter shorter than its capitals and ascenders ("Of",
    // "HTML") shows no x-height of its own, nor does one where no row is
    // the start of most of its columns; the words beside it on the line
    // do, when they stand on its baseline.
    const bool bCaps = (nBase - nBody + 1) * 10 >= (nBase - nTop + 1) * kCapsShare;
    if (bCaps || !bStrong) {
        const int nReach = kLineReach * std::max(3, nBase - nTop + 1);
        int nLineBody = nTop, nLineBase = nBottom;
        // A few rows below the word's, so that words on another baseline
        // show theirs.
        BodyRows(cov, nTop, std::min(nMaxRow, nBottom + kBelowRows), std::max(0, nLeft - nReach),
                 std::min(nMaxColumn, nRight + nReach), nLineBody, nLineBase);
        if (nLineBase == nBase && nLineBody > nBody) nBody = nLineBody;
    }
    line.nTop = nTop;
    line.nBottom = nBottom;
    line.nBaseline = nBase;
    line.nXHeight = nBase - nBody + 1;
    line.nCapHeight = nBase - nTop + 1;
    line.nLeft = nLeft;
    line.nRight = nRight;
    line.nPoint = nColumn;
    return true;
}

bool CTextLine::FoundWithin(const CInkCoverage& cov, int nColumn, int nRow, const LineMetrics& line) {
    // The ink near the point, or above an underline under it.
    int nRuleTop = nRow;
    if (!cov.OnRule(nColumn, nRow, nRuleTop)) nRuleTop = nRow;
    if (!cov.Holds(std::min(nRow - kReachRows, nRuleTop - kRuleReachRows), nRow + kReachRows)) return false;
    if (line.nBottom < line.nTop) return true;
    // Around the line: the rows above it that its columns and accents are
    // looked for in, and those below that its baseline and an underline
    // under it are.
    const int nHeight = line.nBottom - line.nTop + 1;
    const int nAbove = std::max(std::max(kAccentGap, nHeight / kAccentGapShare), nHeight / 2) + 2;
    const int nBelow = std::max(kBelowRows, CInkCoverage::kRuleRows + 1) + 1;
    if (!cov.Holds(line.nTop - nAbove, line.nBottom + nBelow)) return false;
    // The first rows looked at around the point may reach beyond the
    // word's: they end at a blank row of the columns looked at, which must
    // come before the rows the coverage does not vouch for.
    const int nWindow = kReachColumns + 4 * kFirstWindow;
    return cov.BlankRowBetween(line.nTop - 1, 0, nColumn - nWindow, nColumn + nWindow, kInk) &&
           cov.BlankRowBetween(line.nBottom + 1, cov.Rows() - 1, nColumn - nWindow, nColumn + nWindow, kInk);
}
