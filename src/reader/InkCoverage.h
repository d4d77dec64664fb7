#pragma once

#include <cstdint>
#include <vector>

#include "platform/GlyphRasteriser.h"
#include "platform/Types.h"

// A captured strip turned into ink coverage: for each pixel and each of its
// three channels, how much of it the text's ink covers (0 background, 255
// ink), whatever the colours of text and background and however the text was
// smoothed. Light text on dark, coloured text, links and selected items all
// come out alike.
class CInkCoverage {
public:
    // Measures the strip (column-major, nRows values per column) around the
    // point (nColumn, nRow): the background is the most frequent colour
    // near it, the ink the most frequent of the colours farthest from the
    // background. False when the neighbourhood holds one colour only (no
    // text there); the coverage is then all background.
    bool Measure(const COLORREF* pStrip, int nColumns, int nRows, int nColumn, int nRow);

    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }
    // The three channels' coverage of pixel (c, r); zero outside.
    const std::uint8_t* At(int c, int r) const { return &m_coverage[(static_cast<std::size_t>(c) * m_nRows + r) * 3]; }
    // The mean of the three channels.
    int Mean(int c, int r) const {
        if (c < 0 || r < 0 || c >= m_nColumns || r >= m_nRows) return 0;
        const std::uint8_t* p = At(c, r);
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Clears the rules: runs of solid ink along a row longer than any
    // letter's stroke, at most kRuleRows rows thick (underlines of links, a
    // table's lines), which would join words and lines.
    void RemoveRules();
    static constexpr int kRuleRun = 48;
    static constexpr int kRuleRows = 3;
    // Columns an underline may skip around a descender.
    static constexpr int kRuleGap = 10;
    // Whether (nColumn, nRow) lies on a rule RemoveRules cleared (or a row
    // beside it), and the rule's first row.
    bool OnRule(int nColumn, int nRow, int& nRuleTop) const;
    // Whether RemoveRules cleared the pixel: what a letter had there (the
    // bottom of a g that touches an underline) is unknown, not background.
    bool IsRule(int c, int r) const {
        return c >= 0 && r >= 0 && c < m_nColumns && r < m_nRows && !m_ruleMask.empty() &&
               m_ruleMask[static_cast<std::size_t>(c) * m_nRows + r] != 0;
    }

    COLORREF Background() const { return m_clrBack; }
    COLORREF Ink() const { return m_clrInk; }
    // How the text looks smoothed: none, grey-scale, or sub-pixel (the
    // order of the sub-pixels is left to the glyph match). Measure judges it
    // near the point; GuessSmoothing judges it again over a word's own
    // rectangle (inclusive), away from frames and rules.
    EGlyphSmoothing Smoothing() const { return m_smoothing; }
    void GuessSmoothing(int nLeft, int nTop, int nRight, int nBottom);

private:
    void ClearAreas();
    // Clears the rule on rows nTop to nTop + nThick - 1 over columns
    // [nBegin, nEnd), inRun(c) telling the columns its runs of solid ink
    // cover from the gaps it leaves, and its smoothed edges beside it.
    template <class InRun>
    void ClearRule(int nTop, int nThick, int nBegin, int nEnd, InRun inRun);
    // A rule's row whose coverage is below kRuleFaint is no edge of it; one
    // below kRuleOpaque lets the letters under it show through.
    static constexpr int kRuleFaint = 32;
    static constexpr int kRuleOpaque = 224;
    COLORREF BandAround(const COLORREF* pStrip, int nLeft, int nRight, int nColumn, int nRow,
                        const std::vector<COLORREF>& near) const;

    struct Rule {
        int nTop, nRows, nLeft, nRight;
    };
    std::vector<Rule> m_rules;
    std::vector<std::uint8_t> m_ruleMask;  // column-major, one per pixel
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nBoxTop = 0, m_nBoxBottom = -1;  // the rows of the point's background
    int m_nBoxLeft = 0, m_nBoxRight = -1;  // and its columns
    std::vector<std::uint8_t> m_coverage;
    // Solid pixels (mean coverage of at least half) per row and per column
    // as Measure left them: the coverage only loses ink afterwards, so these
    // bound from above what a row or column can still hold.
    std::vector<int> m_rowSolid, m_colSolid;
    std::vector<std::uint8_t> m_vertical;  // ClearAreas' scratch, kept between reads
    std::vector<std::int8_t> m_areaMemo;   // Measure's scratch: whether a pixel near the point lies in an area
    COLORREF m_clrBack = 0;
    COLORREF m_clrInk = 0;
    EGlyphSmoothing m_smoothing = EGlyphSmoothing::Grey;
};
