#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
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

// A glyph set a search is about to ask for, made ahead of it on one of
// several threads: rendered where it is not loaded already (with its bytes
// for a disk cache where wanted), and matched with the line where it is a
// quick set (a search asks a quick set for its fit alone).
struct SetAhead {
    const FontChoice* pChoice = nullptr;
    bool bQuick = false;
    std::string strKey;               // its disk cache key, where there is one
    std::unique_ptr<CGlyphSet> pSet;  // loaded, or rendered here; null: left to the search
    bool bRendered = false;
    bool bWantBytes = false;
    std::string strBytes;
    double dFit = -1;  // a quick set's fit to the line (negative: not known)
};

// The sets of wanted that are not resident yet, each once, in the order
// they are wanted.
std::vector<SetAhead> SetsAhead(const std::vector<std::pair<FontChoice, bool>>& wanted,
                                const std::function<bool(const FontChoice&, bool)>& resident);

// The sets ahead listed in toWork, on this thread with its rasteriser and
// on one thread per helper with the helper's own: a set that cannot be
// rendered is left null, for the search to render again where it asks for
// it and fail (or throw) as it always did.
void WorkAhead(std::vector<SetAhead>& jobs, const std::vector<std::size_t>& toWork, IGlyphRasteriser& rasteriser,
               const std::vector<std::unique_ptr<IGlyphRasteriser>>& helpers, const CInkCoverage& coverage,
               const LineMetrics& line);

// Rasterisers for the helper threads of a search of at most nThreads
// threads (this one included, never more than the machine's cores), where
// the rasteriser can make them.
void MakeHelperRasterisers(IGlyphRasteriser& rasteriser, std::size_t nThreads,
                           std::vector<std::unique_ptr<IGlyphRasteriser>>& helpers);
