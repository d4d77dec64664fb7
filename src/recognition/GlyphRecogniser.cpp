// Recognition of one glyph: twelve measures on its ink, one vote per symbol
// listed under each measure, and the rules for glyphs of two pieces.

#include <cstring>

#include "recognition/ColourPair.h"
#include "recognition/GlyphRecogniser.h"

namespace {

// Values of the ink grid.
constexpr COLORREF kNonInk = 0;  // background, or a point the screen did not give
constexpr COLORREF kInk = 1;
constexpr COLORREF kMarked = 2;  // reached from the outside, or a hole found
constexpr COLORREF kErased = 3;  // a piece already counted

// Votes that make a symbol certain: every table lists it.
constexpr int kCertainVotes = 12;

inline int Cell(int c, int r) { return c * kGlyphStride + r; }

}  // namespace

void CGlyphRecogniser::ResetMeasures() {
    m_nHoles = 0;
    m_nPieces = 0;
    m_nAllPairs = m_nHorzPairs = m_nRisePairs = m_nVertPairs = m_nFallPairs = 0;
    m_nInkTop = m_nHeight - 1;
    m_nInkBottom = 0;
    m_nInkLeft = m_nWidth - 1;
    m_nInkRight = 0;
    m_nInkWidth = m_nInkHeight = 0;
    std::memset(m_aColumnCount, 0, sizeof m_aColumnCount);
    std::memset(m_aRowCount, 0, sizeof m_aRowCount);
}

bool CGlyphRecogniser::IsInk(int c, int r) const {
    return c >= 0 && c < m_nWidth && r >= 0 && r < m_nHeight && m_aInkGrid[Cell(c, r)] == kInk;
}

int CGlyphRecogniser::LoadGlyph(const GlyphImage& glyph) {
    if (glyph.pPixels == nullptr || glyph.nWidth < 1 || glyph.nWidth > kGlyphColumns || glyph.nHeight < 1 ||
        glyph.nHeight > kGlyphRows) {
        m_nWidth = m_nHeight = 0;
        ResetMeasures();
        return 0;
    }
    m_nWidth = glyph.nWidth;
    m_nHeight = glyph.nHeight;
    for (int c = 0; c < m_nWidth; ++c) {
        std::memcpy(&m_aImage[Cell(c, 0)], &glyph.pPixels[Cell(c, 0)], sizeof(COLORREF) * m_nHeight);
    }
    return AnalyseGlyph();
}

int CGlyphRecogniser::AnalyseGlyph() {
    ResetMeasures();
    if (m_nWidth < 1 || m_nHeight < 1) return 0;

    // Background is the first colour met in reading order, ink the second;
    // points the screen did not give belong to neither.
    CColourPair colours;
    for (int r = 0; r < m_nHeight && !colours.bThird; ++r)
        for (int c = 0; c < m_nWidth; ++c) colours.Add(m_aImage[Cell(c, r)]);
    if (colours.bThird) return -1;
    // A glyph without ink, or with ink on its border (cut by the edge of the
    // strip or by the column limit), cannot be measured: it must not be
    // classified with the measures of an earlier glyph.
    if (colours.nColours < 2) return 0;
    m_clrInk = colours.clrSecond;
    for (int c = 0; c < m_nWidth; ++c) {
        for (int r = 0; r < m_nHeight; ++r) {
            m_aInkGrid[Cell(c, r)] = m_aImage[Cell(c, r)] == m_clrInk ? kInk : kNonInk;
        }
    }
    for (int c = 0; c < m_nWidth; ++c) {
        if (IsInk(c, 0) || IsInk(c, m_nHeight - 1)) {
            ResetMeasures();
            return 0;
        }
    }
    for (int r = 0; r < m_nHeight; ++r) {
        if (IsInk(0, r) || IsInk(m_nWidth - 1, r)) {
            ResetMeasures();
            return 0;
        }
    }
    FindHoles();
    FindInkBox();
    CountComponents();
    CountPairs();
    CountInkLines();
    return 1;
}

// Marks the background reached from the corners by four directed sweeps, then
// the first hole by two more. The sweeps are not a full flood fill, and the
// count they give is the key the memory was taught with.
void CGlyphRecogniser::FindHoles() {
    const int w = m_nWidth, h = m_nHeight;
    COLORREF* g = m_aInkGrid;
    auto isFree = [&](int c, int r) { return g[Cell(c, r)] == kNonInk; };
    auto isMarked = [&](int c, int r) { return c >= 0 && c < w && r >= 0 && r < h && g[Cell(c, r)] == kMarked; };
    auto mark = [&](int c, int r) { g[Cell(c, r)] = kMarked; };

    // 1. Top-left: rows downwards, left to right; left or upper neighbour.
    mark(0, 0);
    for (int r = 0; r < h; ++r) {
        for (int c = (r == 0 ? 1 : 0); c < w; ++c) {
            if (isFree(c, r) && (isMarked(c - 1, r) || isMarked(c, r - 1))) mark(c, r);
        }
    }
    // 2. Top-right: rows downwards, right to left; right or upper neighbour.
    mark(w - 1, 0);
    for (int r = 0; r < h; ++r) {
        for (int c = (r == 0 ? w - 2 : w - 1); c >= 0; --c) {
            if (isFree(c, r) && (isMarked(c + 1, r) || isMarked(c, r - 1))) mark(c, r);
        }
    }
    // 3. Bottom-right: rows upwards, right to left; right or lower neighbour.
    mark(w - 1, h - 1);
    for (int r = h - 1; r >= 0; --r) {
        for (int c = (r == h - 1 ? w - 2 : w - 1); c >= 0; --c) {
            if (isFree(c, r) && (isMarked(c + 1, r) || isMarked(c, r + 1))) mark(c, r);
        }
    }
    // 4. Bottom-left: rows upwards, left to right; left or lower neighbour.
    mark(0, h - 1);
    for (int r = h - 1; r >= 0; --r) {
        for (int c = (r == h - 1 ? 1 : 0); c < w; ++c) {
            if (isFree(c, r) && (isMarked(c - 1, r) || isMarked(c, r + 1))) mark(c, r);
        }
    }

    auto findFree = [&](int& fc, int& fr) {
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                if (isFree(c, r)) {
                    fc = c;
                    fr = r;
                    return true;
                }
            }
        }
        return false;
    };
    int fc = 0, fr = 0;
    if (!findFree(fc, fr)) {
        m_nHoles = 0;
        return;
    }
    m_nHoles = 1;
    mark(fc, fr);
    for (int r = 0; r < h; ++r) {
        for (int c = 1; c < w; ++c) {
            if (isFree(c, r) && (isMarked(c - 1, r) || (r > 0 && isMarked(c, r - 1)))) mark(c, r);
        }
    }
    for (int r = 0; r < h; ++r) {
        for (int c = w - 2; c >= 0; --c) {
            if (isFree(c, r) && (isMarked(c + 1, r) || (r > 0 && isMarked(c, r - 1)))) mark(c, r);
        }
    }
    if (findFree(fc, fr)) m_nHoles = 2;
}

void CGlyphRecogniser::FindInkBox() {
    for (int c = 0; c < m_nWidth; ++c) {
        for (int r = 0; r < m_nHeight; ++r) {
            if (!IsInk(c, r)) continue;
            if (r < m_nInkTop) m_nInkTop = r;
            if (r > m_nInkBottom) m_nInkBottom = r;
            if (c < m_nInkLeft) m_nInkLeft = c;
            if (c > m_nInkRight) m_nInkRight = c;
        }
    }
    m_nInkWidth = m_nInkRight - m_nInkLeft + 1;
    m_nInkHeight = m_nInkBottom - m_nInkTop + 1;
}

void CGlyphRecogniser::EraseComponent(COLORREF* pGrid, int c, int r, COLORREF clrFrom, COLORREF clrNew) const {
    if (c < 0 || c >= m_nWidth || r < 0 || r >= m_nHeight) return;
    // Every cell is pushed at most once, as it is repainted when pushed.
    int aStack[kGlyphCells + 1];
    int nTop = 0;
    pGrid[Cell(c, r)] = clrNew;
    if (clrFrom == clrNew) return;
    aStack[nTop++] = Cell(c, r);
    while (nTop > 0) {
        int nCell = aStack[--nTop];
        int cc = nCell / kGlyphStride, rr = nCell % kGlyphStride;
        for (int dc = -1; dc <= 1; ++dc) {
            for (int dr = -1; dr <= 1; ++dr) {
                int nc = cc + dc, nr = rr + dr;
                if (nc < 0 || nc >= m_nWidth || nr < 0 || nr >= m_nHeight) continue;
                if (pGrid[Cell(nc, nr)] != clrFrom) continue;
                pGrid[Cell(nc, nr)] = clrNew;
                aStack[nTop++] = Cell(nc, nr);
            }
        }
    }
}

void CGlyphRecogniser::CountComponents() {
    COLORREF aCopy[kGlyphCells];
    std::memcpy(aCopy, m_aInkGrid, sizeof aCopy);
    m_nPieces = 0;
    while (m_nPieces < 3) {
        bool bFound = false;
        for (int r = 0; r < m_nHeight && !bFound; ++r) {
            for (int c = 0; c < m_nWidth && !bFound; ++c) {
                if (aCopy[Cell(c, r)] == kInk) {
                    bFound = true;
                    ++m_nPieces;
                    EraseComponent(aCopy, c, r, kInk, kErased);
                }
            }
        }
        if (!bFound) break;
    }
}

void CGlyphRecogniser::CountPairs() {
    for (int c = 0; c < m_nWidth; ++c) {
        for (int r = 0; r < m_nHeight; ++r) {
            if (!IsInk(c, r)) continue;
            if (IsInk(c + 1, r)) ++m_nHorzPairs;
            if (IsInk(c + 1, r - 1)) ++m_nRisePairs;
            if (IsInk(c, r + 1)) ++m_nVertPairs;
            if (IsInk(c + 1, r + 1)) ++m_nFallPairs;
        }
    }
    m_nAllPairs = m_nHorzPairs + m_nRisePairs + m_nVertPairs + m_nFallPairs;
}

void CGlyphRecogniser::CountInkLines() {
    std::memset(m_aColumnCount, 0, sizeof m_aColumnCount);
    std::memset(m_aRowCount, 0, sizeof m_aRowCount);
    for (int c = 0; c < m_nWidth; ++c) {
        for (int r = 0; r < m_nHeight; ++r) {
            if (!IsInk(c, r)) continue;
            ++m_aColumnCount[c];
            ++m_aRowCount[r];
        }
    }
}

std::array<std::int32_t, kTableCount> CGlyphRecogniser::GlyphKeys() const {
    // Without an ink box (nothing measured) the edge counts read 0.
    bool bBox = m_nInkWidth > 0 && m_nInkHeight > 0;
    return {bBox ? m_aColumnCount[m_nInkLeft] : 0,
            bBox ? m_aColumnCount[m_nInkRight] : 0,
            bBox ? m_aRowCount[m_nInkTop] : 0,
            bBox ? m_aRowCount[m_nInkBottom] : 0,
            m_nHoles,
            m_nAllPairs,
            m_nHorzPairs,
            m_nRisePairs,
            m_nVertPairs,
            m_nFallPairs,
            m_nInkWidth,
            m_nInkHeight};
}

void CGlyphRecogniser::CountVotes(std::string_view strList, VoteMap& votes) {
    std::string strCandidate;
    for (char ch : strList) {
        if (ch == '|') {
            ++votes[strCandidate];
            strCandidate.clear();
        } else {
            strCandidate += ch;
        }
    }
}

CGlyphRecogniser::VoteMap CGlyphRecogniser::CollectVotes() const {
    VoteMap votes;
    std::array<std::int32_t, kTableCount> aKeys = GlyphKeys();
    for (int i = 0; i < kTableCount; ++i) {
        if (const std::string* pList = m_tables.LookUp(static_cast<ETable>(i), aKeys[i])) CountVotes(*pList, votes);
    }
    return votes;
}

int CGlyphRecogniser::BestVote(std::string& strBest) const {
    // The same count as CollectVotes, over the vote index: a taught memory
    // lists hundreds of candidates under a key, and splitting and copying
    // them at every glyph made a read many times slower.
    if (!IsIndexCurrent()) BuildVoteIndex();
    m_aVoteCounts.assign(m_symbols.size(), 0);
    std::array<std::int32_t, kTableCount> aKeys = GlyphKeys();
    int nBestNumber = -1;
    int nBest = 0;
    for (int i = 0; i < kTableCount; ++i) {
        auto it = m_aVoteLists[i].find(aKeys[i]);
        if (it == m_aVoteLists[i].end()) continue;
        for (int n : it->second) {
            const int nVotes = ++m_aVoteCounts[n];
            // Of equal counts the candidate last in byte order wins.
            if (nVotes > nBest || (nVotes == nBest && m_symbols[n] > m_symbols[nBestNumber])) {
                nBestNumber = n;
                nBest = nVotes;
            }
        }
    }
    if (nBestNumber < 0) return 0;
    strBest = m_symbols[nBestNumber];
    return nBest;
}

std::string CGlyphRecogniser::ClassifyGlyph(IGlyphLearner* pLearner) {
    std::string strBest;
    const int nBest = BestVote(strBest);
    if (nBest > 0 && (nBest >= kCertainVotes || pLearner == nullptr)) return strBest;
    if (pLearner == nullptr) return "?";

    // Learning: the working image as it stands is asked about (one piece
    // alone for a piece of a two-piece glyph) and learned under all twelve
    // keys.
    std::string strSymbol;
    if (!pLearner->LearnGlyph(m_aImage, m_nWidth, m_nHeight, GlyphKeys(), strSymbol)) return "?";
    return strSymbol;
}

void CGlyphRecogniser::EntryLearned(ETable table, std::int32_t nKey) {
    if (!IsIndexCurrent()) return;
    const std::string* pList = m_tables.LookUp(table, nKey);
    if (pList) IndexEntry(static_cast<int>(table), nKey, *pList);
}

void CGlyphRecogniser::IndexEntry(int nTable, std::int32_t nKey, const std::string& strList) const {
    std::vector<int>& numbers = m_aVoteLists[nTable][nKey];
    numbers.clear();
    std::string_view list = strList;
    for (size_t nStart = 0, nBar; (nBar = list.find('|', nStart)) != std::string_view::npos;
         nStart = nBar + 1) {
        std::string strCandidate(list.substr(nStart, nBar - nStart));
        auto [it, bNew] = m_symbolNumbers.try_emplace(strCandidate, static_cast<int>(m_symbols.size()));
        if (bNew) m_symbols.push_back(strCandidate);
        numbers.push_back(it->second);
    }
}

void CGlyphRecogniser::BuildVoteIndex() const {
    m_symbols.clear();
    m_symbolNumbers.clear();
    for (int i = 0; i < kTableCount; ++i) {
        m_aVoteLists[i].clear();
        for (const auto& [nKey, strList] : m_tables.Table(static_cast<ETable>(i))) IndexEntry(i, nKey, strList);
    }
    m_bVoteIndex = true;
    m_nIndexedReads = m_tables.Reads();
}

std::string CGlyphRecogniser::RecogniseSymbol(const GlyphImage& glyph, IGlyphLearner* pLearner) {
    if (LoadGlyph(glyph) != 1) return "?";
    if (m_nPieces != 2) return ClassifyGlyph(pLearner);

    // Two pieces: each is classified alone, the other painted over with the
    // background, and a few rules join them.
    const COLORREF clrInk = m_clrInk;
    COLORREF aKept[kGlyphCells];
    std::memcpy(aKept, m_aImage, sizeof aKept);

    // The upper piece: erase the one that holds the last ink cell.
    bool bFound = false;
    for (int r = m_nHeight - 1; r >= 0 && !bFound; --r) {
        for (int c = m_nWidth - 1; c >= 0 && !bFound; --c) {
            if (m_aImage[Cell(c, r)] == clrInk) {
                bFound = true;
                EraseComponent(m_aImage, c, r, clrInk, m_aImage[0]);
            }
        }
    }
    if (AnalyseGlyph() != 1) return "?";
    std::string strUpper = ClassifyGlyph(pLearner);
    std::memcpy(m_aImage, aKept, sizeof aKept);

    if (strUpper == ".") {
        // A body with a dot above it (i, j) is one symbol, learned whole.
        if (AnalyseGlyph() != 1) return "?";
        return ClassifyGlyph(pLearner);
    }

    // The lower piece: erase the one that holds the first ink cell.
    bFound = false;
    for (int r = 0; r < m_nHeight && !bFound; ++r) {
        for (int c = 0; c < m_nWidth && !bFound; ++c) {
            if (m_aImage[Cell(c, r)] == clrInk) {
                bFound = true;
                EraseComponent(m_aImage, c, r, clrInk, m_aImage[0]);
            }
        }
    }
    if (AnalyseGlyph() != 1) return "?";
    std::string strLower = ClassifyGlyph(pLearner);

    if (strLower == "-") return strUpper;  // an underline, as under a link
    if (strUpper == "'" && strLower == ".") return ":";
    return strUpper + strLower;
}
