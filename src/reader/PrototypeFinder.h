#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reader/FontSearch.h"
#include "reader/GlyphMatcher.h"
#include "reader/GlyphSet.h"
#include "reader/PrototypeData.h"
#include "reader/PrototypeRasteriser.h"

// The shipped prototypes file, beside the program's other data.
inline constexpr const char* kPrototypesFile = "prototypes.dat";

// Finds which prototype face, size and rendering comes closest to a line
// that no installed face explains (text in a web font): the faces are
// ranked by how the line's proportions suit them and tried as installed
// faces are, quickly first and closely for the best few. The prototypes
// file is loaded when first needed; a file that cannot be read or is
// damaged is reported once and the reader goes on without it.
class CPrototypeFinder {
public:
    // The file is read through the platform's file functions when first
    // needed.
    explicit CPrototypeFinder(std::string strFile);
    // Prototypes already in memory (a tool, a test).
    explicit CPrototypeFinder(std::shared_ptr<const CPrototypeData> pData);

    using Found = FontFound;  // pSet null: no prototype explains the line
    // A prototype found lately that fits this line as well as it fitted
    // then: the same page's font again, without a search.
    Found FindRecent(const CInkCoverage& coverage, const LineMetrics& line);
    // The search, bounded by its steps alone: the same line gives the same
    // result however busy the machine is.
    Found Find(const CInkCoverage& coverage, const LineMetrics& line);

    // Whether the file is loaded (loads it now), and why not.
    bool Load();
    const std::string& LoadError() const { return m_strError; }
    // Told once why the file could not be used; a missing file only with
    // bMissing (a file that was asked for by name).
    void SetReport(std::function<void(const std::string&)> report, bool bMissing = true) {
        m_report = std::move(report);
        m_bReportMissing = bMissing;
    }
    std::size_t Faces() const { return m_pData ? m_pData->Faces().size() : 0; }
    // The families installed on this machine: their prototypes are left
    // out of the search, since the rasteriser draws the installed face
    // itself better than any prototype of it (a prototype of it, drawn a
    // little otherwise, would only take its lines by chance). Compared
    // without regard to case.
    void LeaveOutFamilies(const std::vector<std::string>& families);
    bool LeftOut(std::size_t nFace) const { return nFace < m_leftOut.size() && m_leftOut[nFace]; }
    // The glyph sets kept drawn, and their bytes: at most kSetBytes, or no
    // more than the newest set and the one a search holds as its best.
    std::size_t Sets() const { return m_sets.size(); }
    std::size_t SetBytes() const { return m_nSetBytes; }
    static constexpr std::size_t kSetBytes = 4u << 20;

    // A match this good needs no other size or rendering tried.
    static constexpr double kExact = 0.03;
    // A recent choice is taken again within this of how well it fitted.
    static constexpr double kRecentSlack = 1.25;
    static constexpr double kRecentMargin = 0.08;
    // A result worse than this explains nothing.
    static constexpr double kAcceptable = 0.45;
    // The steps of one search: faces matched with their quick sets in rank
    // order, the best of them drawn a little otherwise (narrower, wider,
    // bolder, lighter) too, and the faces or variants that fit best then
    // looked at closely.
    static constexpr std::size_t kQuickFaces = 48;
    static constexpr std::size_t kVariantFaces = 12;
    static constexpr std::size_t kCloseFaces = 4;
    // Threads that render the glyph sets a search is about to look at (as
    // the installed faces' search does); 1: all on this one.
    void SetSearchThreads(std::size_t nThreads) {
        m_nSearchThreads = nThreads < 1 ? 1 : nThreads;
        m_helpers.clear();
        m_bHelpersMade = false;
    }

private:
    const CGlyphSet* Set(const FontChoice& choice, bool bQuick);
    double Try(const FontChoice& choice, bool bQuick, const CInkCoverage& coverage, const LineMetrics& line,
               Found& best);
    void Prepare();
    void MarkLeftOut();
    // Drops the least recently used sets beyond the bound, before a search
    // (no read holds a set of an earlier one then).
    void DropSets();
    // The sets a search will ask for next, in its order, rendered at once on
    // the helper threads and this one, the quick ones matched with the line.
    void Prefetch(const std::vector<std::pair<FontChoice, bool>>& wanted, const CInkCoverage& coverage,
                  const LineMetrics& line);
    // Before the quick sets of wanted[nFrom...] are asked for one by one:
    // about two for each thread of them rendered at once, where the first
    // is not at hand.
    void PrefetchFrom(const std::vector<std::pair<FontChoice, bool>>& wanted, std::size_t nFrom,
                      const CInkCoverage& coverage, const LineMetrics& line);
    bool Resident(const FontChoice& choice, bool bQuick) const;
    // Keeps a set drawn; the nKeep most recent stay kept.
    const CGlyphSet* Adopt(std::unique_ptr<CGlyphSet> pSet, std::size_t nKeep);
    std::size_t Threads();

    std::string m_strFile;
    bool m_bTriedLoad = false;
    std::string m_strError;
    std::function<void(const std::string&)> m_report;
    bool m_bReportMissing = true;
    std::shared_ptr<const CPrototypeData> m_pData;
    std::unique_ptr<CPrototypeRasteriser> m_pRasteriser;
    std::vector<FontFace> m_faces;
    // Per face, the height of its tallest small letters (b, d, l), its
    // stroke width across the middle of the x-height and the share of the
    // x-height band its ink fills, per pixel of size: what the line's
    // proportions and ink are compared with.
    std::vector<double> m_ascender;
    std::vector<double> m_stem;
    std::vector<double> m_density;
    std::vector<std::string> m_leftOutFamilies;  // lower case, sorted
    std::vector<bool> m_leftOut;                 // per face
    std::list<std::unique_ptr<CGlyphSet>> m_sets;  // most recently used first
    std::size_t m_nSetBytes = 0;
    const CGlyphSet* m_pHeld = nullptr;  // the best set of the search under way, kept
    CRecentFonts m_recent;
    // The fits to the line under way of the quick sets made ahead.
    std::map<const CGlyphSet*, double> m_quickFits;
    std::size_t m_nSearchThreads = 4;
    std::vector<std::unique_ptr<IGlyphRasteriser>> m_helpers;
    bool m_bHelpersMade = false;
};
