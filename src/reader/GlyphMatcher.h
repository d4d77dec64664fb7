#pragma once

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "reader/GlyphSet.h"
#include "reader/InkCoverage.h"
#include "reader/TextLine.h"

// One glyph of a reading: a class of the glyph set (or none, for ink that
// no glyph explains), where it sits and what it cost.
struct MatchedGlyph {
    int nClass = -1;  // -1: ink no glyph explains
    int nPhase = 0;
    int nLeft = 0;    // first and last strip column
    int nRight = 0;
    int nCost = 0;
};

// A reading of the word: its glyphs left to right and their total cost
// (coverage differences, summed over pixels and channels).
struct WordMatch {
    std::vector<MatchedGlyph> glyphs;
    long long nCost = 0;
    long long nMass = 0;  // the word's own ink, the scale of the cost
    int nBaselineShift = 0;
    long long nPenalties = 0;  // the glyph penalties within nCost
    // The pixels' difference from the glyphs per unit of ink: 0 for a word
    // drawn exactly so.
    double Quality() const;
};

// Cuts a word into glyphs by the cheapest path over every placement of
// every glyph of the set (touching letters, kerning and ligatures need no
// blank column between them), and keeps the few best different readings.
class CGlyphMatcher {
public:
    // The best readings, cheapest first (at most nBest); nBaselineShift
    // moves the line's baseline by that many rows. With bNearMisses a glyph
    // whose shape misses the pixels' somewhat may stand where otherwise
    // only unknown ink would, at a price: for the word of a font found.
    // With nBelow, only the readings that cost less than that: the same
    // readings as without it, up to there, found sooner where most ways
    // through the word cost more (another baseline tried against a reading
    // that fits well).
    static std::vector<WordMatch> Match(const CInkCoverage& coverage, const LineMetrics& line, const CGlyphSet& set,
                                        int nBaselineShift, int nBest, bool bNearMisses = false,
                                        long long nBelow = LLONG_MAX);

    // The classes that fit best with their first column at nLeft, and their
    // costs, cheapest first: what a read explains about one glyph.
    static std::vector<std::pair<int, int>> Alternatives(const CInkCoverage& coverage, const LineMetrics& line,
                                                         const CGlyphSet& set, int nBaselineShift, int nLeft,
                                                         int nCount);

    // Classes placed with their first column at a given column, each at its
    // cheapest phase: for each query (column, classes) the classes' costs
    // (INT_MAX where the class cannot lie there) and widths.
    struct PlacedCost {
        int nClass = -1;
        int nPhase = 0;
        int nWidth = 0;
        int nCost = 0;
    };
    static std::vector<std::vector<PlacedCost>> CostsAt(const CInkCoverage& coverage, const LineMetrics& line,
                                                        const CGlyphSet& set, int nBaselineShift,
                                                        const std::vector<std::pair<int, std::vector<int>>>& queries);

    // The cost of one glyph placed wholly apart (of each letter it reads
    // as, for a ligature), and of one column of ink that no glyph explains,
    // per coverage unit: a word explained by gaps is never cheaper than its
    // glyphs.
    static constexpr int kGlyphPenalty = 255 * 3;
};
