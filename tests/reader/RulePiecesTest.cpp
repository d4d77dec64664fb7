// An underline that the descenders under it cut into pieces is still a rule
// that is cleared, wherever along the strip its pieces lie; pieces that are
// all short are strokes of letters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/InkCoverage.h"

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 30;
constexpr int kRuleRow = 20;

// A rule two rows thick made of pieces of these lengths, three blank
// columns apart, from column nFirst; a short stroke above it by the point.
std::vector<COLORREF> RuleStrip(int nFirst, const std::vector<int>& pieces) {
    std::vector<COLORREF> strip(static_cast<std::size_t>(kColumns) * kRows, RGB(255, 255, 255));
    auto at = [&](int c, int r) -> COLORREF& { return strip[static_cast<std::size_t>(c) * kRows + r]; };
    int c = nFirst;
    for (int nLength : pieces) {
        for (int k = 0; k < nLength; ++k, ++c)
            for (int r = kRuleRow; r < kRuleRow + 2; ++r) at(c, r) = RGB(0, 0, 0);
        c += 3;
    }
    for (int r = 10; r < 18; ++r) at(nFirst + 4, r) = RGB(0, 0, 0);
    return strip;
}

TEST(RulePieces, ARuleIsClearedWithItsLongestPieceAnywhereAndShortPiecesAreNot) {
    struct Case {
        std::vector<int> pieces;
        bool bRule;
    };
    // The longest piece of a rule has a third of a rule's least length (16
    // columns): one column shorter and the row is letters' strokes.
    const Case kCases[] = {
        {{16, 12, 12, 11}, true},
        {{12, 12, 16, 11}, true},
        {{60}, true},
        {{15, 15, 15, 6}, false},
        {{12, 12, 12, 12}, false},
    };
    for (const Case& c : kCases) {
        for (int nFirst = 30; nFirst < 30 + 16; ++nFirst) {
            SCOPED_TRACE(std::to_string(c.pieces.front()) + " first at " + std::to_string(nFirst));
            const std::vector<COLORREF> strip = RuleStrip(nFirst, c.pieces);
            CInkCoverage cov;
            ASSERT_TRUE(cov.Measure(strip.data(), kColumns, kRows, nFirst + 4, 14));
            ASSERT_GE(cov.Mean(nFirst + 1, kRuleRow), 250);
            cov.RemoveRules();
            int nCleared = 0, nInk = 0;
            for (int x = nFirst; x < kColumns; ++x) {
                if (strip[static_cast<std::size_t>(x) * kRows + kRuleRow] != RGB(0, 0, 0)) continue;
                ++nInk;
                nCleared += cov.IsRule(x, kRuleRow) && cov.IsRule(x, kRuleRow + 1) && cov.Mean(x, kRuleRow) == 0;
            }
            EXPECT_EQ(nCleared, c.bRule ? nInk : 0);
            int nTop = -1;
            EXPECT_EQ(cov.OnRule(nFirst + 8, kRuleRow, nTop), c.bRule);
        }
    }
}

}  // namespace
