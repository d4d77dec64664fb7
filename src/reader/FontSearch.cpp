/*
 * Scores font choices against a line of text, keeps a bounded list of recent finds, and prepares
 * glyph sets on several threads before a search asks for them. SetsAhead lists the sets still to
 * be made, and WorkAhead fills those jobs in place, using the helpers from MakeHelperRasterisers.
 * The threads draw jobs from one atomic counter and write to them without a lock, so toWork must
 * not name a job twice.
 */
#include "reader/FontSearch.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

double MatchFontChoice(const CGlyphSet* pSet, bool bQuick, const CInkCoverage& coverage,
                       const LineMetrics& line, FontFound& best) {
    ++best.nTried;
    if (!pSet) return 1e9;
    std::vector<WordMatch> matches = CGlyphMatcher::Match(coverage, line, *pSet, 0, 4);
    if (matches.empty()) return 1e9;
    const double d = matches.front().Quality();
    // A set is stored only with non-empty matches, so front() is valid here; on a tie the earlier
    // find stays.
    if (!bQuick && (!best.pSet || d < best.matches.front().Quality())) {
        best.pSet = pSet;
        best.matches = std::move(matches);
    }
    return d;
}

void CRecentFonts::Remember(const FontChoice& choice, double dQuality, std::uint64_t nKey) {
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        if (it->choice.SameAs(choice)) {
            // The key moves only with a better fit: after 0.20, a find at 0.30 changes neither,
            // but still moves the entry to the front.
            if (dQuality < it->dQuality) {
                it->dQuality = dQuality;
                it->nKey = nKey;
            }
            m_list.splice(m_list.begin(), m_list, it);
            return;
        }
    }
    m_list.push_front(Recent{choice, dQuality, -1, nKey});
    if (m_list.size() > m_nKeep) m_list.pop_back();
}

void CRecentFonts::Confirm(const FontChoice& choice, double dQuality) {
    for (Recent& r : m_list)
        if (r.choice.SameAs(choice)) r.dConfirmed = std::max(r.dConfirmed, dQuality);
}

std::vector<SetAhead> SetsAhead(const std::vector<std::pair<FontChoice, bool>>& wanted,
                                const std::function<bool(const FontChoice&, bool)>& resident) {
    std::vector<SetAhead> jobs;
    for (const auto& want : wanted) {
        const FontChoice& choice = want.first;
        const bool bQuick = want.second;
        const bool bListed = std::any_of(jobs.begin(), jobs.end(), [&](const SetAhead& j) {
            return j.bQuick == bQuick && j.pChoice->SameAs(choice);
        });
        if (bListed || resident(choice, bQuick)) continue;
        SetAhead job;
        // Points into wanted, which must outlive the jobs and stay unchanged.
        job.pChoice = &choice;
        job.bQuick = bQuick;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void WorkAhead(std::vector<SetAhead>& jobs, const std::vector<std::size_t>& toWork, IGlyphRasteriser& rasteriser,
               const std::vector<std::unique_ptr<IGlyphRasteriser>>& helpers, const CInkCoverage& coverage,
               const LineMetrics& line) {
    std::atomic<std::size_t> nNext{0};
    auto work = [&](IGlyphRasteriser& r) {
        for (std::size_t n; (n = nNext.fetch_add(1)) < toWork.size();) {
            SetAhead& j = jobs[toWork[n]];
            try {
                if (!j.pSet) {
                    auto pSet = std::make_unique<CGlyphSet>();
                    if (!pSet->Build(r, *j.pChoice, j.bQuick)) continue;
                    if (j.bWantBytes) j.strBytes = pSet->ToBytes();
                    j.pSet = std::move(pSet);
                    j.bRendered = true;
                }
                if (j.bQuick) {
                    // Even a quick match counts in nTried, so each job gets its own throwaway
                    // result rather than a shared one.
                    FontFound unused;
                    j.dFit = MatchFontChoice(j.pSet.get(), true, coverage, line, unused);
                }
            } catch (...) {
                // An exception leaving a thread would end the process. A set rendered here is
                // dropped, while one loaded beforehand stays, with its fit unknown.
                if (j.bRendered) j.pSet.reset();
                j.bRendered = false;
                j.strBytes.clear();
                j.dFit = -1;
            }
        }
    };
    std::vector<std::thread> threads;
    // The calling thread works too, so three jobs start at most two helpers.
    for (std::size_t t = 0; t < helpers.size() && t + 1 < toWork.size(); ++t) {
        try {
            threads.emplace_back(work, std::ref(*helpers[t]));
        } catch (const std::system_error&) {
            break;  // fewer threads: this one does the rest
        }
    }
    work(rasteriser);
    // The threads use this function's locals by reference, so all must finish before it returns.
    for (std::thread& t : threads) t.join();
}

void MakeHelperRasterisers(IGlyphRasteriser& rasteriser, std::size_t nThreads,
                           std::vector<std::unique_ptr<IGlyphRasteriser>>& helpers) {
    // hardware_concurrency may return 0, which counts as one core and gives no helpers.
    const std::size_t nCores = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t t = 1; t < std::min(nCores, nThreads); ++t) {
        std::unique_ptr<IGlyphRasteriser> p = rasteriser.NewForThread();
        if (!p) break;
        helpers.push_back(std::move(p));
    }
}
