#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "reader/GlyphMatcher.h"
#include "reader/GlyphSet.h"

// What both font searches share: the installed faces' and the prototypes'.

// What a search for a line's font found.
struct FontFound {
    const CGlyphSet* pSet = nullptr;  // null: nothing explains the line
    std::vector<WordMatch> matches;   // cheapest first
    int nTried = 0;                   // font choices tried
};

// Matches the line with one font choice's glyph set (null: the set could
// not be made) and returns the quality of its best reading; a full (not
// quick) set that does best so far becomes the one found.
double MatchFontChoice(const CGlyphSet* pSet, bool bQuick, const CInkCoverage& coverage,
                       const LineMetrics& line, FontFound& best);

// The fonts found lately, most recently found first, each with how well it
// fitted at best.
class CRecentFonts {
public:
    explicit CRecentFonts(std::size_t nKeep) : m_nKeep(nKeep) {}
    struct Recent {
        FontChoice choice;
        double dQuality;
        // The worst fit at which a search over every face found this font
        // again after it had been passed over (negative: none).
        double dConfirmed = -1;
        // What the line it fitted at dQuality looked like to a search (0:
        // not said).
        std::uint64_t nKey = 0;
    };
    void Remember(const FontChoice& choice, double dQuality, std::uint64_t nKey = 0);
    void Confirm(const FontChoice& choice, double dQuality);
    const std::list<Recent>& List() const { return m_list; }

private:
    std::size_t m_nKeep;
    std::list<Recent> m_list;
};
