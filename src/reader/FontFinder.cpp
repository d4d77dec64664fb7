#include "reader/FontFinder.h"

#include <algorithm>
#include <cmath>

namespace {

// Glyph sets kept rendered, in bytes.
constexpr std::size_t kSetBytes = 12u << 20;
// Font choices remembered as found.
constexpr std::size_t kRecent = 8;
// Sizes tried per face, nearest to the line's heights first.
constexpr std::size_t kSizesPerFace = 5;
// A recent choice is taken again when it fits a line within this of how
// well it fitted when found.
constexpr double kRecentSlack = 1.25;
constexpr double kRecentMargin = 0.02;
// A recent bitmap face is taken again only as exact as it fitted before.
constexpr double kBitmapAgain = 0.005;
// Sizes of a face the quick look tries.
constexpr std::size_t kQuickSizes = 4;
// The share (per cent) of the search's time for quick looks.
constexpr int kQuickShare = 60;
// Faces that the quick look finds best, looked at closely.
constexpr std::size_t kCloseFaces = 4;

std::vector<GlyphRendering> RenderingsFor(EGlyphSmoothing smoothing) {
    std::vector<GlyphRendering> out;
    std::vector<EGlyphSmoothing> smoothings{smoothing};
    if (smoothing == EGlyphSmoothing::SubpixelRgb) smoothings.push_back(EGlyphSmoothing::SubpixelBgr);
    const std::vector<EGlyphHinting> hintings =
        smoothing == EGlyphSmoothing::Mono
            ? std::vector<EGlyphHinting>{EGlyphHinting::Full, EGlyphHinting::Slight, EGlyphHinting::None}
            : std::vector<EGlyphHinting>{EGlyphHinting::Slight, EGlyphHinting::Full, EGlyphHinting::None};
    for (EGlyphHinting h : hintings)
        for (EGlyphSmoothing s : smoothings) out.push_back(GlyphRendering{s, h});
    return out;
}

// Pixel sizes (whole pixels, and the point sizes of a 96 dpi screen: a third
// more) whose x-height or cap height comes close to the line's, nearest
// first.
std::vector<double> SizesFor(const FaceMetrics& m, const LineMetrics& line) {
    std::vector<std::pair<double, double>> scored;
    const bool bCapsOnly = line.nXHeight * 10 >= line.nCapHeight * 9;
    auto score = [&](double s) {
        // Hinting rounds heights to whole pixels: within half a pixel is
        // as near as it gets.
        const double dX = std::max(0.0, std::fabs(m.dXHeight * s - line.nXHeight) - 0.75);
        const double dCap = std::max(0.0, std::fabs(m.dCapHeight * s - line.nCapHeight) - 0.75);
        // The x-height decides; a line whose bodies reach its top (capitals,
        // digits) may show cap height only. The top of a line with
        // ascenders tells the size less well: it only breaks ties.
        const double d = (bCapsOnly ? std::min(dX, dCap) : dX) + 0.1 * dCap;
        if (d <= 1.4) scored.emplace_back(d, s);
    };
    if (m.dOnlySize > 0) {
        score(m.dOnlySize);
    } else {
        for (int k = 5; k <= 60; ++k) score(k);
        for (int k = 4; k <= 45; ++k)
            if (k % 3 != 0) score(k * 4 / 3.0);
    }
    std::sort(scored.begin(), scored.end());
    std::vector<double> out;
    for (const auto& p : scored) out.push_back(p.second);
    return out;
}

// Where the line's bodies fill its height, the size at which they are the
// face's capitals rather than its small letters (or the other way round);
// 0 when the line shows which.
double OtherSize(const FaceMetrics& m, const LineMetrics& line, double dFirst) {
    if (m.dOnlySize > 0 || line.nXHeight * 10 < line.nCapHeight * 9) return 0;
    const double dByCap = std::round(line.nCapHeight / m.dCapHeight);
    const double dByX = std::round(line.nXHeight / m.dXHeight);
    const double d = std::fabs(dFirst - dByCap) < std::fabs(dFirst - dByX) ? dByX : dByCap;
    return std::fabs(d - dFirst) > 0.5 && d >= 5 && d <= 60 ? d : 0;
}

// Bitmap faces draw two colours at one size: only a line without smoothing
// whose x-height may be the face's (between these shares of its size) is
// worth opening the face for.
bool BitmapFaceMayFit(const FontFace& face, EGlyphSmoothing smoothing, const LineMetrics& line) {
    if (face.nBitmapPixels <= 0) return true;
    if (smoothing != EGlyphSmoothing::Mono) return false;
    return line.nXHeight * 100 >= face.nBitmapPixels * 30 && line.nXHeight * 100 <= face.nBitmapPixels * 75;
}

// The one way a bitmap face draws.
const std::vector<GlyphRendering> kBitmapRendering{GlyphRendering{EGlyphSmoothing::Mono, EGlyphHinting::Full}};

}  // namespace

CFontFinder::CFontFinder(IGlyphRasteriser& rasteriser) : m_rasteriser(rasteriser) {}

bool CFontFinder::Metrics(const FontFace& face, FaceMetrics& metrics) {
    const auto key = std::make_pair(face.strFile, face.nIndex);
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) {
        FaceMetrics m;
        if (!m_rasteriser.GetFaceMetrics(face, m)) m = FaceMetrics{};
        it = m_metrics.emplace(key, m).first;
    }
    metrics = it->second;
    return metrics.dXHeight > 0;
}

const CGlyphSet* CFontFinder::Set(const FontChoice& choice, bool bQuick) {
    for (auto it = m_sets.begin(); it != m_sets.end(); ++it) {
        if ((*it)->Choice().SameAs(choice) && (*it)->IsQuick() == bQuick) {
            if (it != m_sets.begin()) m_sets.splice(m_sets.begin(), m_sets, it);
            return m_sets.front().get();
        }
    }
    auto pSet = std::make_unique<CGlyphSet>();
    if (!pSet->Build(m_rasteriser, choice, bQuick)) return nullptr;
    m_nSetBytes += pSet->Bytes();
    m_sets.push_front(std::move(pSet));
    return m_sets.front().get();
}

void CFontFinder::Remember(const FontChoice& choice, double dQuality) {
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (it->choice.SameAs(choice)) {
            it->dQuality = std::min(it->dQuality, dQuality);
            m_recent.splice(m_recent.begin(), m_recent, it);
            return;
        }
    }
    m_recent.push_front(Recent{choice, dQuality});
    if (m_recent.size() > kRecent) m_recent.pop_back();
}

double CFontFinder::Try(const FontChoice& choice, bool bQuick, const CInkCoverage& coverage,
                        const LineMetrics& line, Found& best) {
    const CGlyphSet* pSet = Set(choice, bQuick);
    ++best.nTried;
    if (!pSet) return 1e9;
    std::vector<WordMatch> matches = CGlyphMatcher::Match(coverage, line, *pSet, 0, 4);
    if (matches.empty()) return 1e9;
    const double d = matches.front().Quality();
    if (!bQuick && (!best.pSet || d < best.matches.front().Quality())) {
        best.pSet = pSet;
        best.matches = std::move(matches);
    }
    return d;
}

CFontFinder::Found CFontFinder::Find(const CInkCoverage& coverage, const LineMetrics& line) {
    const auto tStart = std::chrono::steady_clock::now();
    // Sets are dropped only here, before a read holds any of them.
    while (m_nSetBytes > kSetBytes && m_sets.size() > 1) {
        m_nSetBytes -= m_sets.back()->Bytes();
        m_sets.pop_back();
    }
    // Past the share (per cent) of the time a read may spend looking.
    auto overBudget = [&](int nShare) {
        return std::chrono::steady_clock::now() - tStart > std::chrono::milliseconds(m_nBudgetMs * nShare / 100);
    };
    Found best;
    auto bestQuality = [&] { return best.pSet ? best.matches.front().Quality() : 1e9; };
    const EGlyphSmoothing smoothing = coverage.Smoothing();
    auto smoothingFits = [&](EGlyphSmoothing s) {
        if (smoothing == EGlyphSmoothing::SubpixelRgb)
            return s == EGlyphSmoothing::SubpixelRgb || s == EGlyphSmoothing::SubpixelBgr;
        return s == smoothing;
    };

    // The choices found lately, where their size suits the line. One that
    // fits this line as well as it fitted the line it was found on is the
    // font again: a client whose rendering differs a little from the
    // rasteriser's keeps its font without a new search at every word.
    const std::list<Recent> recent = m_recent;
    bool bFound = false;
    for (const Recent& r : recent) {
        FaceMetrics m;
        if (!smoothingFits(r.choice.rendering.smoothing) || !BitmapFaceMayFit(r.choice.face, smoothing, line) ||
            !Metrics(r.choice.face, m))
            continue;
        const std::vector<double> sizes = SizesFor(m, line);
        if (std::find(sizes.begin(), sizes.end(), r.choice.dPixelSize) == sizes.end()) continue;
        const double d = Try(r.choice, false, coverage, line, best);
        // A bitmap face draws exactly what it drew before: another face of
        // the same size that fits well but not exactly is another face.
        const bool bAgain = r.choice.face.nBitmapPixels > 0
                                ? d <= r.dQuality + kBitmapAgain
                                : d < kGood || d <= r.dQuality * kRecentSlack + kRecentMargin;
        if (bAgain) {
            bFound = d <= bestQuality();
            if (bFound) break;
        }
    }
    // A prototype found lately that fits as before: the page's web font
    // again, without searching the installed faces.
    bool bPrototype = false;
    auto takePrototype = [&](CPrototypeFinder::Found proto) {
        best.nTried += proto.nTried;
        if (!proto.pSet || proto.matches.front().Quality() >= bestQuality()) return false;
        best.pSet = proto.pSet;
        best.matches = std::move(proto.matches);
        bPrototype = true;
        return true;
    };
    if (m_pPrototypes && bestQuality() >= kGood && takePrototype(m_pPrototypes->FindRecent(coverage, line)))
        bFound = true;
    // A bitmap face that fits well but not as before is likely another face
    // of its size: the search decides.
    const bool bBitmapBest = best.pSet && best.pSet->Choice().face.nBitmapPixels > 0;
    if (!bFound && (bestQuality() >= kGood || bBitmapBest)) {
        if (!m_bListed) {
            m_faces = m_rasteriser.ListFaces();
            m_bListed = true;
        }
        const std::vector<GlyphRendering> renderings = RenderingsFor(smoothing);
        // Close looks: every size and rendering of the face until one fits
        // exactly.
        std::vector<bool> looked(m_faces.size(), false);
        auto closeLook = [&](std::size_t nFace) {
            looked[nFace] = true;
            const FontFace& face = m_faces[nFace];
            const std::vector<GlyphRendering>& faceRenderings = face.nBitmapPixels > 0 ? kBitmapRendering : renderings;
            FaceMetrics m;
            Metrics(face, m);
            std::vector<double> sizes = SizesFor(m, line);
            if (sizes.empty()) return;
            if (sizes.size() > kSizesPerFace) sizes.resize(kSizesPerFace);
            if (const double dOther = OtherSize(m, line, sizes.front()); dOther > 0) sizes.insert(sizes.begin() + 1, dOther);
            // Quick sets tell the sizes and renderings apart; the full sets
            // (every pen phase) of the best two decide.
            std::vector<std::pair<double, FontChoice>> tried;
            for (double dSize : sizes) {
                for (const GlyphRendering& r : faceRenderings) {
                    const FontChoice choice{face, dSize, r};
                    tried.emplace_back(Try(choice, true, coverage, line, best), choice);
                    if (tried.back().first < kExact) break;
                }
                if (tried.back().first < kExact) break;
            }
            std::stable_sort(tried.begin(), tried.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < tried.size() && i < 2 && bestQuality() >= kExact; ++i)
                Try(tried[i].second, false, coverage, line, best);
        };
        // A quick look at every face (the desktop's first) at its likeliest
        // sizes; a face that fits well then gets a close look at once, the
        // few that fit best a close look at the end.
        struct Look {
            double dQuality;
            std::size_t nFace;
        };
        std::vector<Look> looks;
        for (std::size_t i = 0; i < m_faces.size() && !overBudget(kQuickShare); ++i) {
            FaceMetrics m;
            if (!BitmapFaceMayFit(m_faces[i], smoothing, line) || !Metrics(m_faces[i], m)) continue;
            const std::vector<double> sizes = SizesFor(m, line);
            if (sizes.empty()) continue;
            const GlyphRendering& quickRendering =
                m_faces[i].nBitmapPixels > 0 ? kBitmapRendering.front() : renderings.front();
            // The likeliest sizes: as many as hinting makes look alike.
            double d = 1e9;
            for (std::size_t k = 0; k < sizes.size() && k < kQuickSizes; ++k)
                d = std::min(d, Try(FontChoice{m_faces[i], sizes[k], quickRendering}, true, coverage, line, best));
            // A line of capitals or of small letters without ascenders
            // (Cyrillic) looks alike: both readings of its height.
            const double dOther = OtherSize(m, line, sizes.front());
            if (dOther > 0)
                d = std::min(d, Try(FontChoice{m_faces[i], dOther, quickRendering}, true, coverage, line, best));
            looks.push_back(Look{d, i});
            if (d < kGood) {
                closeLook(i);
                if (bestQuality() < kExact) break;
            }
        }
        std::stable_sort(looks.begin(), looks.end(), [](const Look& a, const Look& b) { return a.dQuality < b.dQuality; });
        for (std::size_t n = 0; n < looks.size() && n < kCloseFaces && bestQuality() >= kExact; ++n) {
            if (looked[looks[n].nFace]) continue;
            if (n > 0 && overBudget(100)) break;
            closeLook(looks[n].nFace);
        }
    }
    // No installed face fits well: the prototypes may.
    if (!bFound && m_pPrototypes && bestQuality() >= kGood)
        takePrototype(m_pPrototypes->Find(coverage, line, m_nBudgetMs));
    if (!best.pSet || bestQuality() >= kAcceptable) {
        best.pSet = nullptr;
        best.matches.clear();
        return best;
    }
    // The baseline may sit a row off where smoothing blurs the bottom.
    for (int nShift : {-1, 1}) {
        if (bestQuality() < kExact) break;
        std::vector<WordMatch> shifted = CGlyphMatcher::Match(coverage, line, *best.pSet, nShift, 4);
        if (!shifted.empty() && shifted.front().nCost < best.matches.front().nCost) best.matches = std::move(shifted);
    }
    if (!bPrototype) Remember(best.pSet->Choice(), bestQuality());
    return best;
}
