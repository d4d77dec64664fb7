#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/GlyphRasteriser.h"
#include "reader/FontSearch.h"
#include "reader/GlyphMatcher.h"
#include "reader/GlyphSet.h"
#include "reader/PrototypeFinder.h"

class IGlyphCache;

// A few numbers that tell faces apart without rendering whole glyph sets:
// the stroke width and how much of the x-height band the ink fills.
struct InkSignature {
    double dStem = 0;     // the typical stroke across the middle of the x-height, in pixels
    double dDensity = 0;  // ink over the x-height band's area, 0-1
};

// The heights of a line's letters that tell its size: the x-height, and
// the top of the bodies that rise above it (capitals, ascenders), without
// the accents and dots that sit above them apart.
struct LineHeights {
    int nXHeight = 0;
    int nTop = 0;  // 0: the line shows none
};

// Finds which installed font, size and rendering drew a line, and keeps
// what it found for the next reads. The fonts found recently come first;
// then every face and size is ranked by how its heights and strokes suit
// the line, and a fixed number of them, best first, are matched: what is
// found depends on the line and on what was found before, never on the
// clock. Glyph sets are rendered when first needed, kept within a memory
// bound, and kept on disk in the rasteriser's cache for the next start.
class CFontFinder {
public:
    explicit CFontFinder(IGlyphRasteriser& rasteriser);

    using Found = FontFound;  // pSet null: no font explains the line
    Found Find(const CInkCoverage& coverage, const LineMetrics& line);

    // The prototypes of faces that are not installed, tried where no
    // installed face fits well; may be null.
    void SetPrototypes(std::unique_ptr<CPrototypeFinder> pPrototypes) {
        m_pPrototypes = std::move(pPrototypes);
        TellPrototypesInstalled();
    }
    CPrototypeFinder* Prototypes() { return m_pPrototypes.get(); }
    // Whether the fonts found lately are kept in the disk cache for the next
    // start (HovLex keeps them: its first read after a start finds the
    // desktop's font at once). Off by default, so that a measuring tool's
    // reads do not depend on what an earlier run found.
    void SetRecentKept(bool bKept) { m_bRecentKept = bKept; }
    // How many threads at most render the glyph sets a search is about to
    // look at, this one included, each with a rasteriser of its own (where
    // the rasteriser can make one: NewForThread), never more than the
    // machine's cores. What is found is the same with any number; 1 renders
    // every set on this thread, where it is asked for.
    void SetSearchThreads(std::size_t nThreads) {
        m_nSearchThreads = std::max<std::size_t>(1, nThreads);
        m_helpers.clear();
        m_bHelpersMade = false;
    }
    static constexpr std::size_t kSearchThreads = 4;

    // A match this good (cost per unit of ink) is taken at once; a worse
    // one than kAcceptable is no reading.
    static constexpr double kGood = 0.10;
    static constexpr double kAcceptable = 0.45;
    // A match this good needs no other baseline or rendering tried.
    static constexpr double kExact = 0.03;
    // An installed face that fits a line no better than this leaves the
    // prototypes to compete for it; one that fits better than kGood keeps
    // it unless a prototype fits better than kPrototypeMargin of its fit.
    static constexpr double kPrototypesCompete = 0.05;
    static constexpr double kPrototypeMargin = 0.8;
    // Whether a prototype's fit takes a line from the installed face's.
    static bool PrototypeWins(double dPrototype, double dInstalled);

    // The steps of one search: faces matched with their quick sets at
    // their likeliest sizes in rank order, and faces then looked at closely.
    static constexpr std::size_t kQuickFaces = 24;
    static constexpr std::size_t kCloseFaces = 3;
    // The families of the faces that fit best in the quick looks, whose
    // other faces get quick looks too beyond the bound, and how many such
    // faces at most.
    static constexpr std::size_t kNeighbourFamilies = 3;
    static constexpr std::size_t kNeighbourFaces = 6;
    // Glyph sets kept rendered, in bytes.
    static constexpr std::size_t kSetBytes = 8u << 20;

    // The line's signature, and a face's at a pixel size (from a few probe
    // glyphs); public for the tests.
    static InkSignature LineSignature(const CInkCoverage& coverage, const LineMetrics& line);
    // The pixel sizes of a face whose heights come near the line's, nearest
    // first, as the search ranks them (dAscender: the top of the face's
    // ascenders per pixel of size, 0 where not measured); public for the
    // tests.
    static std::vector<double> LikelySizes(const FaceMetrics& metrics, double dAscender,
                                           const CInkCoverage& coverage, const LineMetrics& line);
    // The sizes a search looks at an installed face in first for the line
    // (empty: none near the line's), for a tool that counts how often the
    // size a line is drawn at is among them.
    std::vector<double> SizesLookedAt(const FontFace& face, const CInkCoverage& coverage, const LineMetrics& line);
    // Whether a font found before at fit dFound (and confirmed by a search
    // at dConfirmed; negative: never) is taken for a line it fits at d
    // without a search: only a good fit, about as good as when found.
    static bool FitsAsFound(double d, double dFound, double dConfirmed);

    // What a search did, for a tool that counts why lines are read in
    // another face than they are drawn in; filled by Find while set.
    struct SearchTrace {
        bool bSearched = false;   // the installed faces were ranked and matched
        bool bPrototype = false;  // a prototype was taken
        std::vector<FontFace> ranked;                     // the faces in the search's order
        std::vector<std::pair<FontFace, double>> looked;  // faces matched, with their best fit
    };
    void SetTrace(SearchTrace* pTrace) { m_pTrace = pTrace; }
    // How well one face explains the line at best: its likeliest sizes in
    // every rendering of the line's smoothing, whole sets, each on its
    // better baseline; pSet null when the face draws nothing near the
    // line's size. dAlsoSize, where positive, is tried too.
    Found FitFace(const FontFace& face, const CInkCoverage& coverage, const LineMetrics& line,
                  double dAlsoSize = 0);
    // The installed faces, as the search lists them.
    const std::vector<FontFace>& Faces() {
        ListFaces();
        return m_faces;
    }

private:
    struct FaceInfo {
        FaceMetrics metrics;
        InkSignature ink;     // per pixel of size
        double dAscender = 0;  // the top of its ascenders per pixel of size (0: not measured)
        // Whether it draws the probe letters (faces of other scripts with
        // digits and punctuation alone do not), and whether it draws the
        // accented Latin or the Cyrillic letters of text too (a symbol or
        // math face has the plain Latin ones alone).
        bool bLetters = true;
        bool bTextLetters = true;
        bool bOk = false;
    };
    const CGlyphSet* Set(const FontChoice& choice, bool bQuick);
    // The glyph sets a search will ask for next, in its order: those neither
    // kept nor in the disk cache rendered at once on several threads (the
    // wall time of about one set where Set would render them one by one).
    // A quick set's fit to the line is found there too.
    void Prefetch(const std::vector<std::pair<FontChoice, bool>>& wanted, const CInkCoverage& coverage,
                  const LineMetrics& line);
    CGlyphSet* Resident(const FontChoice& choice, bool bQuick) const;
    std::unique_ptr<CGlyphSet> Load(const FontChoice& choice, bool bQuick, const std::string& strKey);
    // Keeps a set loaded or rendered (and writes a rendered one to the disk
    // cache: its bytes, where made already); the nKeep most recent sets
    // stay kept.
    const CGlyphSet* Adopt(std::unique_ptr<CGlyphSet> pSet, bool bRendered, const std::string& strKey,
                           std::size_t nKeep, const std::string* pBytes = nullptr);
    // The helper threads' rasterisers, made when a search first needs them;
    // how many.
    std::size_t MakeHelpers();
    // Ends the helpers with the search: what their faces and work held is
    // not kept while the reader waits for the next new line.
    class CHelpersGone {
    public:
        explicit CHelpersGone(CFontFinder& finder) : m_finder(finder) {}
        ~CHelpersGone() {
            m_finder.m_helpers.clear();
            m_finder.m_bHelpersMade = false;
        }
        CHelpersGone(const CHelpersGone&) = delete;
        CHelpersGone& operator=(const CHelpersGone&) = delete;

    private:
        CFontFinder& m_finder;
    };
    const FaceInfo& Info(std::size_t nFace);
    // The sizes the search looks at a listed face in first, with their
    // distance from the line's heights.
    std::vector<std::pair<double, double>> QuickSizes(std::size_t nFace, const LineHeights& heights);
    bool Metrics(const FontFace& face, FaceMetrics& metrics);
    // Matches the line with one choice and returns the quality; a full
    // (not quick) set that does best so far becomes the one found.
    double Try(const FontChoice& choice, bool bQuick, const CInkCoverage& coverage, const LineMetrics& line,
               Found& best);
    void ListFaces();
    // The match on the baseline a row up or down where that is cheaper
    // (smoothing blurs the bottom, a face may be drawn otherwise than it is
    // hinted).
    static void Settle(const CInkCoverage& coverage, const LineMetrics& line, Found& found);

    // The disk cache: keys, the faces' measures, the recent fonts.
    std::string SetKey(const FontChoice& choice, bool bQuick);
    std::string Stamp(const std::string& strFile);
    void LoadFaceInfo();
    void StoreFaceInfo();
    void LoadRecent();
    void StoreRecent();
    std::string RecentBytes();

    IGlyphRasteriser& m_rasteriser;
    IGlyphCache* m_pCache = nullptr;
    std::vector<FontFace> m_faces;
    std::size_t m_nConfigured = 0;
    bool m_bListed = false;
    // Tells the prototypes which families are installed, once listed.
    void TellPrototypesInstalled();
    std::vector<FaceInfo> m_info;
    std::vector<bool> m_infoKnown;
    bool m_bInfoDirty = false;
    std::map<std::pair<std::string, int>, FaceMetrics> m_metrics;
    std::map<std::string, std::string> m_stamps;
    std::list<std::unique_ptr<CGlyphSet>> m_sets;  // most recently used first
    std::size_t m_nSetBytes = 0;
    const CGlyphSet* m_pHeld = nullptr;     // the best set of the read under way
    int m_nStoresLeft = 0;                  // sets this read may still write to the disk cache
    std::set<const CGlyphSet*> m_unstored;  // rendered sets not written to it
    CRecentFonts m_recent;
    bool m_bRecentKept = false;
    bool m_bRecentLoaded = false;
    std::string m_strStoredRecent;  // the recent fonts as the disk cache holds them
    // Searches already made: a line of these heights, stroke and smoothing
    // was found to be in this font, at this fit, so a line like it that the
    // font explains well and about as well needs no search again; or no
    // installed face explained it (bChoice false, dQuality the best fit).
    struct Searched {
        std::uint64_t nKey;
        FontChoice choice;
        double dQuality;
        bool bChoice;
    };
    std::list<Searched> m_searched;
    // Lines no font explained, with the state of what was found lately at
    // that time (a line read again in that state fails again).
    struct FailedLine {
        std::vector<std::uint8_t> coverage;
        std::vector<bool> rules;
        LineMetrics line;
        EGlyphSmoothing smoothing = EGlyphSmoothing::Grey;
        int nColumns = 0, nRows = 0;
        std::uint64_t nState = 0;
    };
    static FailedLine Snapshot(const CInkCoverage& coverage, const LineMetrics& line);
    std::uint64_t StateKey() const;
    std::list<FailedLine> m_failed;  // most recent first
    std::uint64_t m_nPrototypeResults = 0;
    std::unique_ptr<CPrototypeFinder> m_pPrototypes;
    SearchTrace* m_pTrace = nullptr;
    // The fits to the line under way of the quick sets rendered ahead.
    std::map<const CGlyphSet*, double> m_quickFits;
    std::size_t m_nSearchThreads = kSearchThreads;
    std::vector<std::unique_ptr<IGlyphRasteriser>> m_helpers;
    bool m_bHelpersMade = false;
};
