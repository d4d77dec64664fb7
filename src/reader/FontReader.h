#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/GlyphRasteriser.h"
#include "platform/Screen.h"
#include "reader/FontFinder.h"
#include "reader/InkCoverage.h"
#include "reader/TextLine.h"
#include "reader/WordJudge.h"

class CSymbolMemory;

// The strip the font path captures around the cursor: wide and tall enough
// for a word of large or HiDPI text (up to 48 pixels high), in one request.
inline constexpr int kFontStripColumns = 512;
inline constexpr int kFontStripRows = 112;
inline constexpr int kFontStripCursorColumn = 256;
inline constexpr int kFontStripCursorRow = 56;

// What a read of the font path found, for a tool that explains it.
struct FontReadExplain {
    bool bInk = false;   // the point's neighbourhood holds two colours
    bool bLine = false;  // a line and a word were found at the point
    COLORREF clrBack = 0, clrInk = 0;
    EGlyphSmoothing smoothing = EGlyphSmoothing::Grey;
    LineMetrics line;
    int nStripLeft = 0, nStripTop = 0;  // the strip's screen position
    bool bFont = false;                 // a font explains the word
    FontChoice font;
    double dQuality = 0;  // cost per unit of ink of the reading taken
    int nTried = 0;       // font choices tried for this read
    struct Glyph {
        int nLeft = 0, nRight = 0;  // strip columns
        std::string strText;        // code page 1251
        bool bFromMemory = false;   // read by the user's taught memory
        std::vector<std::pair<std::string, int>> best;  // best matches and their costs
    };
    std::vector<Glyph> glyphs;
    std::vector<std::pair<std::string, double>> readings;  // the near readings and their quality
    std::string strWord;
};

// The font path: reads the word under a point as desktops draw it. The
// strip's colours become ink coverage, the line through the point gives the
// word, and the word's glyphs are matched against the installed fonts'
// renderings; the dictionary decides between readings the pixels do not
// tell apart, and ink that no font explains is read by the user's taught
// memory when that knows it for certain.
class CFontReader {
public:
    explicit CFontReader(IGlyphRasteriser& rasteriser);
    ~CFontReader();

    // The word at screen point (x, y) in code page 1251: empty when no text
    // lies there, "?" when text lies there but cannot be read.
    std::string ReadWordAt(IScreenDC& dc, int x, int y);

    // The dictionary's judgement; not owned, may be null.
    void SetJudge(const IWordJudge* pJudge) { m_pJudge = pJudge; }
    // The user's taught memory for glyphs no font explains; not owned, may
    // be null.
    void SetMemory(CSymbolMemory* pMemory) { m_pMemory = pMemory; }
    // Fills the explanation on every read from now on.
    void SetExplain(bool bExplain) { m_bExplain = bExplain; }
    const FontReadExplain& Explain() const { return m_explain; }
    CFontFinder& Finder() { return m_finder; }

    // Reads a captured strip (column-major, kFontStripRows per column) with
    // the cursor at (kFontStripCursorColumn, kFontStripCursorRow).
    std::string ReadStrip(const COLORREF* pStrip);

private:
    std::string Resolve(const std::vector<WordMatch>& matches, const CGlyphSet& set);
    std::string ReadUnknown(const MatchedGlyph& glyph);

    CFontFinder m_finder;
    const IWordJudge* m_pJudge = nullptr;
    CSymbolMemory* m_pMemory = nullptr;
    bool m_bExplain = false;
    FontReadExplain m_explain;
    std::vector<COLORREF> m_strip;
    CInkCoverage m_coverage;
    LineMetrics m_line;
};
