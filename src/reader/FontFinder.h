#pragma once

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "platform/GlyphRasteriser.h"
#include "reader/GlyphMatcher.h"
#include "reader/GlyphSet.h"
#include "reader/PrototypeFinder.h"

// Finds which installed font, size and rendering drew a line, and keeps
// what it found for the next reads: the faces found recently first, then
// the desktop's configured faces, then the others while time allows. Glyph
// sets are rendered when first needed and kept within a memory bound.
class CFontFinder {
public:
    explicit CFontFinder(IGlyphRasteriser& rasteriser);

    struct Found {
        const CGlyphSet* pSet = nullptr;  // null: no font explains the line
        std::vector<WordMatch> matches;   // cheapest first
        int nTried = 0;                   // font choices tried
    };
    Found Find(const CInkCoverage& coverage, const LineMetrics& line);

    // Set to a time in ms that one read may spend looking for its font
    // (the recent ones are always tried).
    void SetSearchBudget(int nMilliseconds) { m_nBudgetMs = nMilliseconds; }
    // The prototypes of faces that are not installed, tried where no
    // installed face fits well; may be null.
    void SetPrototypes(std::unique_ptr<CPrototypeFinder> pPrototypes) { m_pPrototypes = std::move(pPrototypes); }
    CPrototypeFinder* Prototypes() { return m_pPrototypes.get(); }

    // A match this good (cost per unit of ink) is taken at once; a worse
    // one than kAcceptable is no reading.
    static constexpr double kGood = 0.10;
    static constexpr double kAcceptable = 0.45;
    // A match this good needs no other baseline or rendering tried.
    static constexpr double kExact = 0.03;

private:
    const CGlyphSet* Set(const FontChoice& choice, bool bQuick);
    bool Metrics(const FontFace& face, FaceMetrics& metrics);
    // Matches the line with one choice and returns the quality; a full
    // (not quick) set that does best so far becomes the one found.
    double Try(const FontChoice& choice, bool bQuick, const CInkCoverage& coverage, const LineMetrics& line,
               Found& best);
    void Remember(const FontChoice& choice, double dQuality);

    IGlyphRasteriser& m_rasteriser;
    std::vector<FontFace> m_faces;
    bool m_bListed = false;
    std::map<std::pair<std::string, int>, FaceMetrics> m_metrics;
    std::list<std::unique_ptr<CGlyphSet>> m_sets;  // most recently used first
    std::size_t m_nSetBytes = 0;
    struct Recent {
        FontChoice choice;
        double dQuality;  // how well it fitted at best
    };
    std::list<Recent> m_recent;  // most recently found first
    int m_nBudgetMs = 300;
    std::unique_ptr<CPrototypeFinder> m_pPrototypes;
};
