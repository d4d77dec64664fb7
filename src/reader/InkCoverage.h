#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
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
    // The same, measuring only the rows within nReach of the point: the
    // line at the point lies there in most reads. Rows() still counts the
    // whole strip; the rows left out hold no ink. Colours, background and
    // ink are judged exactly as Measure judges them.
    bool MeasureNear(const COLORREF* pStrip, int nColumns, int nRows, int nColumn, int nRow, int nReach);
    // Whether rows nTop to nBottom hold what Measure over the whole strip
    // gives them (after RemoveRules): the measured rows, less the few at
    // their ends where a rule or an area beyond them could make a
    // difference.
    // Rows beyond the strip's hold no ink however it is measured.
    bool Holds(int nTop, int nBottom) const {
        return std::max(nTop, 0) >= m_nExactTop && std::min(nBottom, m_nRows - 1) <= m_nExactBottom;
    }
    // Whether, going from row nFrom to nTo (either way), a row without ink
    // of at least nInk (mean) over columns nLeft to nRight comes before
    // any row that Holds does not vouch for: a run of inked rows from
    // nFrom stops there as it would over the whole strip. Rows beyond the
    // strip's are blank.
    bool BlankRowBetween(int nFrom, int nTo, int nLeft, int nRight, int nInk) const;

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
    EGlyphSmoothing Smoothing() const {
        if (m_bGuessPending) {
            m_bGuessPending = false;
            Guess(m_nGuessLeft, m_nGuessTop, m_nGuessRight, m_nGuessBottom);
        }
        return m_smoothing;
    }
    void GuessSmoothing(int nLeft, int nTop, int nRight, int nBottom) {
        m_bGuessPending = false;
        Guess(nLeft, nTop, nRight, nBottom);
    }

private:
    bool MeasureRows(const COLORREF* pStrip, int nColumns, int nRows, int nColumn, int nRow, int nReach);
    // The coverage of one pixel's colour, by the ink and background found.
    void Cover(COLORREF v, std::uint8_t* pOut) const;
    void Guess(int nLeft, int nTop, int nRight, int nBottom) const;
    void ClearAreas(const COLORREF* pStrip);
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
                        const std::vector<std::pair<COLORREF, int>>& counted) const;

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
    // How Cover projects a colour: each channel's move from background to
    // ink, whether it is measured on its own, and their sum.
    int m_aDiff[3] = {0, 0, 0};
    bool m_aMeasured[3] = {false, false, false};
    int m_nMeasured = 0;
    int m_nTotal = 0;
    // The rows measured (within the box), and those of them that hold what
    // a measure of the whole strip gives them.
    int m_nMeasuredTop = 0, m_nMeasuredBottom = -1;
    int m_nExactTop = 0, m_nExactBottom = -1;
    // The rows the last measure wrote coverage in, over the box's columns:
    // the next one clears only those.
    int m_nDirtyLeft = 0, m_nDirtyRight = -1, m_nDirtyTop = 0, m_nDirtyBottom = -1;
    // The smoothing around the point is judged when first asked for: a
    // read that finds its line judges it over the word instead.
    mutable EGlyphSmoothing m_smoothing = EGlyphSmoothing::Grey;
    mutable bool m_bGuessPending = false;
    int m_nGuessLeft = 0, m_nGuessTop = 0, m_nGuessRight = 0, m_nGuessBottom = 0;
};
