#include "reader/FontSearch.h"

#include <algorithm>
#include <utility>

double MatchFontChoice(const CGlyphSet* pSet, bool bQuick, const CInkCoverage& coverage,
                       const LineMetrics& line, FontFound& best) {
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

void CRecentFonts::Remember(const FontChoice& choice, double dQuality, std::uint64_t nKey) {
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        if (it->choice.SameAs(choice)) {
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
