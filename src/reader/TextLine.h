#pragma once

#include "reader/InkCoverage.h"

// The text line through a point of a coverage image and the word on it:
// rows and columns of the strip, all inclusive.
struct LineMetrics {
    int nTop = 0;       // first row of the line's ink, dots and accents included
    int nBottom = -1;   // last row, descenders included
    int nBaseline = 0;  // the last row of the letters' bodies
    int nXHeight = 0;   // rows of a lowercase body (x), from the baseline up
    int nCapHeight = 0; // rows from the baseline to the line's top
    int nLeft = 0;      // the word's first ink column
    int nRight = -1;    // its last
    int nWordGap = 0;   // blank columns that part words on this line
    int nPoint = 0;     // the inked column nearest the point the word was found at
};

class CTextLine {
public:
    // Finds the line and the word at (nColumn, nRow); false when no ink lies
    // at or right next to the point.
    static bool Find(const CInkCoverage& coverage, int nColumn, int nRow, LineMetrics& line);

    // Whether Find, having found line at (nColumn, nRow), looked only at
    // rows that the coverage holds as a measure of the whole strip would
    // (CInkCoverage::Holds): then it found what it would have found there.
    static bool FoundWithin(const CInkCoverage& coverage, int nColumn, int nRow, const LineMetrics& line);

    // Coverage that counts as ink when finding lines and words.
    static constexpr int kInk = 80;
};
