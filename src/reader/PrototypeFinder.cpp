#include "reader/PrototypeFinder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <numeric>

#include "platform/FileOps.h"
#include "reader/FontFinder.h"

namespace {

// Prototype choices remembered as found.
constexpr std::size_t kRecent = 6;
// Sizes per face the quick look tries, and the close look.
constexpr std::size_t kQuickSizes = 2;
constexpr std::size_t kCloseSizes = 3;
// How the line's ink weighs against a face's in the ranking, as the
// installed faces are ranked: the stroke width and the x-height band's ink.
constexpr double kStemWeight = 3.0;
constexpr double kDensityWeight = 0.5;
// The ways a face is drawn otherwise for a line that none of the faces
// draws as it stands: a little narrower or wider, its strokes a little
// thicker or thinner. Every face gets a quick look as it stands, the faces
// that fit best as each variant too.
const CPrototypeRasteriser::Variant kVariants[] = {{0.92, 0}, {1.08, 0}, {1, 1}, {1, -1}};
// The probe glyphs whose ink gives a face's stroke and density, and the ink
// that counts in a stroke.
constexpr const char32_t* kProbeChars = U"nolea";
constexpr int kSignatureInk = CGlyphSet::kVisible;

std::vector<GlyphRendering> RenderingsFor(EGlyphSmoothing smoothing) {
    switch (smoothing) {
        case EGlyphSmoothing::Mono:
            // Two-colour text is hinted lightly by many clients too.
            return {{EGlyphSmoothing::Mono, EGlyphHinting::Slight},
                    {EGlyphSmoothing::Mono, EGlyphHinting::Full},
                    {EGlyphSmoothing::Mono, EGlyphHinting::None}};
        case EGlyphSmoothing::SubpixelRgb:
        case EGlyphSmoothing::SubpixelBgr:
            return {{EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight},
                    {EGlyphSmoothing::SubpixelBgr, EGlyphHinting::Slight},
                    {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::None}};
        case EGlyphSmoothing::Grey:
            break;
    }
    return {{EGlyphSmoothing::Grey, EGlyphHinting::Slight}, {EGlyphSmoothing::Grey, EGlyphHinting::None}};
}

// Sizes (whole pixels and the point sizes of a 96 dpi screen) at which the
// face's x-height is the line's, nearest first; the height of its ascenders
// or capitals against the line's top breaks ties. A line whose bodies reach
// its top (small letters without ascenders, or capitals and digits) is read
// both ways: the sizes of either reading take turns.
std::vector<double> SizesFor(const FaceMetrics& m, double dAscender, const LineMetrics& line) {
    const bool bCapsOnly = line.nXHeight * 10 >= line.nCapHeight * 9;
    auto sizes = [&](double dBody, double dTop, double dTopHeight) {
        std::vector<std::pair<double, double>> scored;
        auto score = [&](double s) {
            const double dX = std::max(0.0, std::fabs(dBody * s - line.nXHeight) - 0.6);
            const double dT = std::max(0.0, std::fabs(dTop * s - dTopHeight) - 0.6);
            const double d = dX + 0.2 * dT;
            if (d <= 1.2) scored.emplace_back(d, s);
        };
        for (int k = 5; k <= 80; ++k) score(k);
        for (int k = 4; k <= 60; ++k)
            if (k % 3 != 0) score(k * 4 / 3.0);
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<double> out;
        for (const auto& p : scored) out.push_back(p.second);
        return out;
    };
    if (!bCapsOnly) {
        std::vector<double> out = sizes(m.dXHeight, dAscender, line.nCapHeight);
        // Capitals only as tall as the line's top when the line has no
        // ascender.
        if (out.empty()) out = sizes(m.dXHeight, m.dCapHeight, line.nCapHeight);
        return out;
    }
    const std::vector<double> small = sizes(m.dXHeight, m.dXHeight, line.nXHeight);
    const std::vector<double> caps = sizes(m.dCapHeight, m.dCapHeight, line.nCapHeight);
    std::vector<double> out;
    for (std::size_t i = 0; i < std::max(small.size(), caps.size()); ++i) {
        if (i < small.size() && std::find(out.begin(), out.end(), small[i]) == out.end()) out.push_back(small[i]);
        if (i < caps.size() && std::find(out.begin(), out.end(), caps[i]) == out.end()) out.push_back(caps[i]);
    }
    return out;
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

CPrototypeFinder::CPrototypeFinder(std::string strFile) : m_strFile(std::move(strFile)), m_recent(kRecent) {}

CPrototypeFinder::CPrototypeFinder(std::shared_ptr<const CPrototypeData> pData)
    : m_bTriedLoad(true), m_pData(std::move(pData)), m_recent(kRecent) {
    if (!m_pData || m_pData->Empty()) {
        m_pData.reset();
        m_strError = "no prototypes";
        return;
    }
    Prepare();
}

bool CPrototypeFinder::Load() {
    if (m_bTriedLoad) return m_pData != nullptr;
    m_bTriedLoad = true;
    std::string strBytes, strError;
    bool bMissing = false;
    if (!ReadWholeFile(m_strFile, strBytes, strError)) {
        bMissing = errno == ENOENT;
        m_strError = strError;
    } else {
        auto pData = std::make_shared<CPrototypeData>();
        if (!pData->Parse(strBytes, strError)) {
            m_strError = m_strFile + " is refused: " + strError;
        } else if (pData->Empty()) {
            m_strError = m_strFile + " holds no faces";
        } else {
            m_pData = std::move(pData);
        }
    }
    if (!m_pData) {
        if (m_report && (!bMissing || m_bReportMissing))
            m_report(m_strError + "; faces that are not installed are not read");
        return false;
    }
    Prepare();
    return true;
}

void CPrototypeFinder::LeaveOutFamilies(const std::vector<std::string>& families) {
    m_leftOutFamilies.clear();
    for (const std::string& f : families) m_leftOutFamilies.push_back(LowerAscii(f));
    std::sort(m_leftOutFamilies.begin(), m_leftOutFamilies.end());
    m_leftOutFamilies.erase(std::unique(m_leftOutFamilies.begin(), m_leftOutFamilies.end()), m_leftOutFamilies.end());
    MarkLeftOut();
}

void CPrototypeFinder::MarkLeftOut() {
    m_leftOut.assign(m_faces.size(), false);
    for (std::size_t i = 0; i < m_faces.size(); ++i)
        m_leftOut[i] = std::binary_search(m_leftOutFamilies.begin(), m_leftOutFamilies.end(),
                                          LowerAscii(m_faces[i].strFamily));
}

void CPrototypeFinder::Prepare() {
    m_pRasteriser = std::make_unique<CPrototypeRasteriser>(*m_pData);
    m_faces = m_pRasteriser->ListFaces();
    MarkLeftOut();
    const std::u32string& chars = m_pData->Chars();
    const double dMaster = m_pData->MasterPixels();
    for (const PrototypeFace& f : m_pData->Faces()) {
        double dTop = f.metrics.dCapHeight;
        for (char32_t ch : U"bdl") {
            const auto it = std::find(chars.begin(), chars.end(), ch);
            if (it == chars.end()) continue;
            const PrototypeGlyph& g = f.glyphs[static_cast<std::size_t>(it - chars.begin())];
            if (g.bPresent) dTop = std::max(dTop, g.nTop / dMaster);
        }
        m_ascender.push_back(dTop);
        // Runs of ink along the rows across the middle of the x-height of
        // the probe glyphs (the thinner ones are the stems), and the ink of
        // the x-height band over the band's area.
        const int nXHeight = static_cast<int>(std::lround(f.metrics.dXHeight * dMaster));
        std::vector<int> runs;
        long long nBandInk = 0;
        double dBandArea = 0;
        for (const char32_t* p = kProbeChars; *p; ++p) {
            const auto it = std::find(chars.begin(), chars.end(), *p);
            if (it == chars.end() || nXHeight < 1) continue;
            const PrototypeGlyph& g = f.glyphs[static_cast<std::size_t>(it - chars.begin())];
            if (!g.bPresent) continue;
            // Master row i lies nTop - 1 - i rows above the baseline.
            auto mean = [&](int c, int nAbove) {
                const int i = g.nTop - 1 - nAbove;
                return c < 0 || c >= g.nWidth || i < 0 || i >= g.nHeight ? 0 : g.At(c, i) * 17;
            };
            for (int nAbove = nXHeight / 3; nAbove <= std::max(1, nXHeight * 2 / 3); ++nAbove) {
                int nRun = 0;
                for (int c = 0; c <= g.nWidth; ++c) {
                    const int v = mean(c, nAbove);
                    if (v >= kSignatureInk) {
                        nRun += v;
                    } else if (nRun > 0) {
                        runs.push_back(nRun);
                        nRun = 0;
                    }
                }
            }
            for (int nAbove = 0; nAbove < nXHeight; ++nAbove)
                for (int c = 0; c < g.nWidth; ++c) nBandInk += mean(c, nAbove);
            dBandArea += g.nAdvance64 / 64.0 * nXHeight * 255.0;
        }
        double dStem = 0;
        if (!runs.empty()) {
            const std::size_t n = runs.size() * 3 / 10;
            std::nth_element(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(n), runs.end());
            dStem = runs[n] / 255.0 / dMaster;
        }
        m_stem.push_back(dStem);
        m_density.push_back(dBandArea > 0 ? nBandInk / dBandArea : 0);
    }
}

const CGlyphSet* CPrototypeFinder::Set(const FontChoice& choice, bool bQuick) {
    for (auto it = m_sets.begin(); it != m_sets.end(); ++it) {
        if ((*it)->Choice().SameAs(choice) && (*it)->IsQuick() == bQuick) {
            if (it != m_sets.begin()) m_sets.splice(m_sets.begin(), m_sets, it);
            return m_sets.front().get();
        }
    }
    auto pSet = std::make_unique<CGlyphSet>();
    if (!pSet->Build(*m_pRasteriser, choice, bQuick)) return nullptr;
    return Adopt(std::move(pSet), 1);
}

const CGlyphSet* CPrototypeFinder::Adopt(std::unique_ptr<CGlyphSet> pSet, std::size_t nKeep) {
    m_nSetBytes += pSet->Bytes();
    m_sets.push_front(std::move(pSet));
    // A search draws a great many sets, most of them looked at once: the
    // least recently used go as new ones come, all but the one the search
    // holds as its best so far and the nKeep newest (the one asked for, and
    // those drawn ahead of it that the search is about to look at), so that
    // a search holds no more than the bound and those few sets (the memory
    // a reader keeps is what it held at its busiest).
    const auto keep = std::next(m_sets.begin(), static_cast<std::ptrdiff_t>(std::min(nKeep, m_sets.size())) - 1);
    for (auto it = std::prev(m_sets.end()); m_nSetBytes > kSetBytes && it != keep;) {
        const auto prev = std::prev(it);
        if (it->get() != m_pHeld) {
            m_nSetBytes -= (*it)->Bytes();
            m_quickFits.erase(it->get());
            m_sets.erase(it);
        }
        it = prev;
    }
    return m_sets.front().get();
}

bool CPrototypeFinder::Resident(const FontChoice& choice, bool bQuick) const {
    return std::any_of(m_sets.begin(), m_sets.end(), [&](const std::unique_ptr<CGlyphSet>& p) {
        return p->Choice().SameAs(choice) && p->IsQuick() == bQuick;
    });
}

std::size_t CPrototypeFinder::Threads() {
    if (!m_bHelpersMade && m_pRasteriser) {
        m_bHelpersMade = true;
        MakeHelperRasterisers(*m_pRasteriser, m_nSearchThreads, m_helpers);
    }
    return m_helpers.size() + 1;
}

void CPrototypeFinder::Prefetch(const std::vector<std::pair<FontChoice, bool>>& wanted, const CInkCoverage& coverage,
                                const LineMetrics& line) {
    if (!m_pRasteriser || Threads() < 2) return;
    std::vector<SetAhead> jobs =
        SetsAhead(wanted, [this](const FontChoice& choice, bool bQuick) { return Resident(choice, bQuick); });
    std::vector<std::size_t> toWork(jobs.size());
    std::iota(toWork.begin(), toWork.end(), std::size_t{0});
    // A single set is drawn where it is asked for.
    if (jobs.size() < 2) return;
    WorkAhead(jobs, toWork, *m_pRasteriser, m_helpers, coverage, line);
    // Adopted last wanted first: the first wanted is the most recently used.
    std::size_t nAdopted = 0;
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
        if (!it->pSet) continue;
        const CGlyphSet* pSet = Adopt(std::move(it->pSet), ++nAdopted);
        if (it->dFit >= 0) m_quickFits[pSet] = it->dFit;
    }
}

void CPrototypeFinder::PrefetchFrom(const std::vector<std::pair<FontChoice, bool>>& wanted, std::size_t nFrom,
                                    const CInkCoverage& coverage, const LineMetrics& line) {
    if (nFrom >= wanted.size() || Resident(wanted[nFrom].first, wanted[nFrom].second) || Threads() < 2) return;
    const std::size_t nEnd = std::min(wanted.size(), nFrom + 2 * Threads());
    Prefetch({wanted.begin() + static_cast<std::ptrdiff_t>(nFrom), wanted.begin() + static_cast<std::ptrdiff_t>(nEnd)},
             coverage, line);
}

void CPrototypeFinder::DropSets() {
    m_pHeld = nullptr;
    // Fits of quick sets to an earlier line are not the next one's.
    m_quickFits.clear();
    while (m_nSetBytes > kSetBytes && m_sets.size() > 1) {
        m_nSetBytes -= m_sets.back()->Bytes();
        m_sets.pop_back();
    }
}

double CPrototypeFinder::Try(const FontChoice& choice, bool bQuick, const CInkCoverage& coverage,
                             const LineMetrics& line, Found& best) {
    const CGlyphSet* pSet = Set(choice, bQuick);
    // A quick set drawn ahead was matched with this line then.
    if (bQuick && pSet) {
        if (const auto it = m_quickFits.find(pSet); it != m_quickFits.end()) {
            ++best.nTried;
            m_pHeld = best.pSet;
            return it->second;
        }
    }
    const double d = MatchFontChoice(pSet, bQuick, coverage, line, best);
    m_pHeld = best.pSet;
    return d;
}

CPrototypeFinder::Found CPrototypeFinder::FindRecent(const CInkCoverage& coverage, const LineMetrics& line) {
    Found best;
    if (m_recent.List().empty() || !m_pData) return best;
    // Sets that no read holds any longer are dropped here and in Find.
    DropSets();
    // The prototype taken last must fit again for the page to be the same
    // (a line of another window is searched for). No prototype is the
    // page's face exactly, and which of the few found lately fits best
    // changes from word to word: then each is tried, the best that fits
    // about as well as when it was found is taken.
    const std::list<CRecentFonts::Recent> recent = m_recent.List();
    const CRecentFonts::Recent* pTaken = nullptr;
    for (const CRecentFonts::Recent& r : recent) {
        if (&r != &recent.front() && !pTaken) break;
        const std::size_t nFace = static_cast<std::size_t>(r.choice.face.nIndex);
        // A recent face of a family left out since is passed by.
        if (LeftOut(nFace)) continue;
        const std::vector<double> sizes = SizesFor(m_pData->Faces()[nFace].metrics, m_ascender[nFace], line);
        if (std::find(sizes.begin(), sizes.end(), r.choice.dPixelSize) == sizes.end()) continue;
        Found one;
        const double d = Try(r.choice, false, coverage, line, one);
        best.nTried += one.nTried;
        if (one.pSet && d < kAcceptable && d <= r.dQuality * kRecentSlack + kRecentMargin &&
            (!best.pSet || d < best.matches.front().Quality())) {
            best.pSet = one.pSet;
            best.matches = std::move(one.matches);
            pTaken = &r;
        }
        m_pHeld = best.pSet;
    }
    if (pTaken) m_recent.Remember(pTaken->choice, best.matches.front().Quality());
    return best;
}

CPrototypeFinder::Found CPrototypeFinder::Find(const CInkCoverage& coverage, const LineMetrics& line) {
    Found best;
    if (!Load()) return best;
    DropSets();
    // The helpers' rasterisers end with the search: what their work held is
    // not kept while the reader waits.
    struct CHelpersGone {
        CPrototypeFinder& finder;
        ~CHelpersGone() {
            finder.m_helpers.clear();
            finder.m_bHelpersMade = false;
        }
    } helpersGone{*this};
    auto bestQuality = [&] { return best.pSet ? best.matches.front().Quality() : 1e9; };
    const std::vector<GlyphRendering> renderings = RenderingsFor(coverage.Smoothing());

    // The faces whose proportions and ink suit the line first: the share of
    // the line's top that its small letters' bodies fill, its stroke width
    // at the face's likeliest size and the ink of its x-height band.
    const double dLineShare = line.nCapHeight > 0 ? static_cast<double>(line.nXHeight) / line.nCapHeight : 0;
    const bool bCapsOnly = line.nXHeight * 10 >= line.nCapHeight * 9;
    const InkSignature ink = CFontFinder::LineSignature(coverage, line);
    struct Candidate {
        double dScore;
        std::size_t nFace;
        std::vector<double> sizes;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (LeftOut(i)) continue;
        const FaceMetrics& m = m_pData->Faces()[i].metrics;
        std::vector<double> sizes = SizesFor(m, m_ascender[i], line);
        if (sizes.empty()) continue;
        if (sizes.size() > kQuickSizes) sizes.resize(kQuickSizes);
        double dScore = bCapsOnly ? 0 : std::fabs(m.dXHeight / m_ascender[i] - dLineShare) * 4;
        if (ink.dStem > 0 && ink.dDensity > 0 && m_stem[i] > 0 && m_density[i] > 0) {
            double dPredicted = m_stem[i] * sizes.front();
            if (coverage.Smoothing() == EGlyphSmoothing::Mono) dPredicted = std::max(1.0, std::round(dPredicted));
            dScore += kStemWeight * std::fabs(std::log(ink.dStem / dPredicted)) +
                      kDensityWeight * std::fabs(std::log(ink.dDensity / m_density[i]));
        }
        candidates.push_back(Candidate{dScore, i, std::move(sizes)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.dScore < b.dScore; });

    struct Look {
        double dQuality;
        std::size_t nFace;
        FontFace face;  // the face or a variant of it
        double dSize;   // the size that looked best
    };
    std::vector<Look> looks;
    // Every quick set of the quick looks, in their order: drawn a few for
    // each thread at a time, ahead of the looks.
    std::vector<std::pair<FontChoice, bool>> quickOrder;
    for (std::size_t n = 0; n < candidates.size() && n < kQuickFaces; ++n)
        for (double dSize : candidates[n].sizes)
            quickOrder.emplace_back(FontChoice{m_faces[candidates[n].nFace], dSize, renderings.front()}, true);
    std::size_t nQuick = 0;
    for (std::size_t n = 0; n < candidates.size() && n < kQuickFaces; ++n) {
        const Candidate& c = candidates[n];
        Look look{1e9, c.nFace, m_faces[c.nFace], 0};
        for (double dSize : c.sizes) {
            PrefetchFrom(quickOrder, nQuick++, coverage, line);
            const double d =
                Try(FontChoice{look.face, dSize, renderings.front()}, true, coverage, line, best);
            if (d < look.dQuality) {
                look.dQuality = d;
                look.dSize = dSize;
            }
        }
        if (look.dQuality < 1e9) looks.push_back(look);
    }
    std::stable_sort(looks.begin(), looks.end(),
                     [](const Look& a, const Look& b) { return a.dQuality < b.dQuality; });
    // The faces that fit best, drawn otherwise at their best size.
    const std::size_t nPlain = std::min(looks.size(), kVariantFaces);
    std::vector<std::pair<FontChoice, bool>> variantOrder;
    for (std::size_t n = 0; n < nPlain; ++n)
        for (const CPrototypeRasteriser::Variant& v : kVariants)
            variantOrder.emplace_back(
                FontChoice{CPrototypeRasteriser::WithVariant(looks[n].face, v), looks[n].dSize, renderings.front()},
                true);
    std::size_t nVariant = 0;
    for (std::size_t n = 0; n < nPlain; ++n) {
        for (const CPrototypeRasteriser::Variant& v : kVariants) {
            PrefetchFrom(variantOrder, nVariant++, coverage, line);
            const Look& plain = looks[n];
            const FontFace face = CPrototypeRasteriser::WithVariant(plain.face, v);
            const double d =
                Try(FontChoice{face, plain.dSize, renderings.front()}, true, coverage, line, best);
            if (d < 1e9) looks.push_back(Look{d, plain.nFace, face, plain.dSize});
        }
    }
    std::stable_sort(looks.begin(), looks.end(), [](const Look& a, const Look& b) { return a.dQuality < b.dQuality; });
    std::vector<std::pair<double, FontChoice>> closeFits;  // each closely looked face's best
    for (std::size_t n = 0; n < looks.size() && n < kCloseFaces && bestQuality() >= kExact; ++n) {
        const std::size_t nFace = looks[n].nFace;
        std::vector<double> sizes = SizesFor(m_pData->Faces()[nFace].metrics, m_ascender[nFace], line);
        if (sizes.size() > kCloseSizes) sizes.resize(kCloseSizes);
        std::vector<std::pair<double, FontChoice>> tried;
        std::vector<std::pair<FontChoice, bool>> closeOrder;
        for (double dSize : sizes)
            for (const GlyphRendering& r : renderings) closeOrder.emplace_back(FontChoice{looks[n].face, dSize, r}, true);
        for (std::size_t k = 0; k < closeOrder.size(); ++k) {
            PrefetchFrom(closeOrder, k, coverage, line);
            tried.emplace_back(Try(closeOrder[k].first, true, coverage, line, best), closeOrder[k].first);
        }
        std::stable_sort(tried.begin(), tried.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (tried.size() >= 2 && tried[1].first < 1e9)
            Prefetch({{tried[0].second, false}, {tried[1].second, false}}, coverage, line);
        for (std::size_t i = 0; i < tried.size() && i < 2 && tried[i].first < 1e9; ++i) {
            const double d = Try(tried[i].second, false, coverage, line, best);
            if (i == 0) closeFits.emplace_back(d, tried[i].second);
        }
    }
    if (!best.pSet || bestQuality() >= kAcceptable) {
        best.pSet = nullptr;
        best.matches.clear();
        return best;
    }
    // The runners-up are remembered too (the best last): the next words
    // choose among them.
    std::stable_sort(closeFits.begin(), closeFits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [d, choice] : closeFits)
        if (d < kAcceptable && !choice.SameAs(best.pSet->Choice())) m_recent.Remember(choice, d);
    m_recent.Remember(best.pSet->Choice(), bestQuality());
    return best;
}
