#include "reader/FontReader.h"

#include <algorithm>
#include <climits>

#include "reader/ScreenReader.h"

namespace {

// Readings whose cost lies this close to the best one (per unit of the
// word's ink, or two full pixels at least) are ones the pixels do not tell
// apart: the dictionary may choose among them.
constexpr double kNearMargin = 0.02;
constexpr long long kNearPixels = 2 * 3 * 255;
// Spellings of one reading tried at most (look-alike letters multiply).
constexpr std::size_t kMaxSpellings = 64;
// Readings of a word kept for the judge.
constexpr int kReadings = 4;
// Coverage taken as ink when a glyph is handed to the taught memory.
constexpr int kMemoryInk = 128;

// How unlikely a spelling is as one word, where look-alike glyphs leave the
// choice open: scripts mixed, digits among letters, a capital after a small
// letter.
int Unlikeliness(const std::vector<char32_t>& chars) {
    int nLatin = 0, nCyrillic = 0, nDigits = 0, nLetters = 0, nCaseBreaks = 0;
    bool bLower = false;
    for (char32_t ch : chars) {
        const EScript s = ScriptOf(ch);
        nLatin += s == EScript::Latin;
        nCyrillic += s == EScript::Cyrillic;
        if (ch >= '0' && ch <= '9') ++nDigits;
        if (s != EScript::Neutral) {
            ++nLetters;
            const bool bUpper = (ch >= 'A' && ch <= 'Z') || (ch >= 0x410 && ch <= 0x42F) || ch == 0x401;
            if (bUpper && bLower) ++nCaseBreaks;
            if (!bUpper) bLower = true;
        }
    }
    return 10 * std::min(nLatin, nCyrillic) + 4 * (nLetters > 0 ? std::min(nDigits, nLetters) : 0) + 3 * nCaseBreaks;
}

// The word of a reading around a column: the glyphs between the spaces
// the font leaves. Between two glyphs of one word the next one's pen stands
// where the advance of the one before puts it (kerning and rounding move it
// by a pixel or so); a space moves it on by the space's width, a quarter of
// the size or more. False when the reading holds no glyph.
constexpr double kSpaceShare = 0.15;
constexpr double kMinSpace = 1.6;

bool WordAround(const WordMatch& match, const CGlyphSet& set, int nColumn, int& nLeft, int& nRight) {
    const auto& classes = set.Classes();
    const std::vector<MatchedGlyph>& glyphs = match.glyphs;
    if (glyphs.empty()) return false;
    const double dSpace = std::max(kMinSpace, kSpaceShare * set.Choice().dPixelSize);
    // Whether a word ends after glyph i.
    auto breaksAfter = [&](std::size_t i) {
        const MatchedGlyph& a = glyphs[i];
        const MatchedGlyph& b = glyphs[i + 1];
        if (b.nLeft - a.nRight - 1 < 2) return false;
        if (a.nClass < 0 || b.nClass < 0) return false;
        const GlyphTemplate& ta = classes[a.nClass].phases[a.nPhase];
        const GlyphTemplate& tb = classes[b.nClass].phases[b.nPhase];
        const double dExtra =
            (b.nLeft - tb.nLeftBearing) - (a.nLeft - ta.nLeftBearing) - ta.nAdvance64 / 64.0;
        return dExtra >= dSpace;
    };
    // The glyph at the column, or the nearest one.
    std::size_t nAt = 0;
    int nBestDistance = INT_MAX;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int d = nColumn < glyphs[i].nLeft ? glyphs[i].nLeft - nColumn
                      : nColumn > glyphs[i].nRight ? nColumn - glyphs[i].nRight : 0;
        if (d < nBestDistance) {
            nBestDistance = d;
            nAt = i;
        }
    }
    std::size_t nFirst = nAt, nLast = nAt;
    while (nFirst > 0 && !breaksAfter(nFirst - 1)) --nFirst;
    while (nLast + 1 < glyphs.size() && !breaksAfter(nLast)) ++nLast;
    nLeft = glyphs[nFirst].nLeft;
    nRight = glyphs[nLast].nRight;
    return true;
}

}  // namespace

CFontReader::CFontReader(IGlyphRasteriser& rasteriser) : m_finder(rasteriser) {
    m_strip.assign(static_cast<std::size_t>(kFontStripColumns) * kFontStripRows, CLR_INVALID);
}

CFontReader::~CFontReader() = default;

std::string CFontReader::ReadWordAt(IScreenDC& dc, int x, int y) {
    const long long nLeft = static_cast<long long>(x) - kFontStripCursorColumn;
    const long long nTop = static_cast<long long>(y) - kFontStripCursorRow;
    std::fill(m_strip.begin(), m_strip.end(), CLR_INVALID);
    // A strip past the ends of the coordinate range lies off every screen.
    if (nLeft >= INT_MIN && nTop >= INT_MIN && nLeft <= INT_MAX - kFontStripColumns &&
        nTop <= INT_MAX - kFontStripRows) {
        dc.CaptureRect(static_cast<int>(nLeft), static_cast<int>(nTop), kFontStripColumns, kFontStripRows);
        dc.GetPixels(static_cast<int>(nLeft), static_cast<int>(nTop), kFontStripColumns, kFontStripRows,
                     m_strip.data(), kFontStripRows);
    }
    m_explain = FontReadExplain{};
    m_explain.nStripLeft = static_cast<int>(std::clamp<long long>(nLeft, INT_MIN, INT_MAX));
    m_explain.nStripTop = static_cast<int>(std::clamp<long long>(nTop, INT_MIN, INT_MAX));
    std::string strWord = ReadStrip(m_strip.data());
    return strWord;
}

std::string CFontReader::ReadStrip(const COLORREF* pStrip) {
    const int nLeft = m_explain.nStripLeft, nTop = m_explain.nStripTop;
    m_explain = FontReadExplain{};
    m_explain.nStripLeft = nLeft;
    m_explain.nStripTop = nTop;
    if (!m_coverage.Measure(pStrip, kFontStripColumns, kFontStripRows, kFontStripCursorColumn, kFontStripCursorRow))
        return std::string();
    m_coverage.RemoveRules();
    m_explain.bInk = true;
    m_explain.clrBack = m_coverage.Background();
    m_explain.clrInk = m_coverage.Ink();
    m_explain.smoothing = m_coverage.Smoothing();
    if (!CTextLine::Find(m_coverage, kFontStripCursorColumn, kFontStripCursorRow, m_line)) return std::string();
    m_coverage.GuessSmoothing(m_line.nLeft, m_line.nTop, m_line.nRight, m_line.nBottom);
    m_explain.smoothing = m_coverage.Smoothing();
    m_explain.bLine = true;
    m_explain.line = m_line;
    // Ink too short or too tall for text: an icon, a rule, a photograph.
    const int nHeight = m_line.nBottom - m_line.nTop + 1;
    if (nHeight < 4 || nHeight > 72 || m_line.nXHeight < 3) return "?";

    CFontFinder::Found found = m_finder.Find(m_coverage, m_line);
    m_explain.nTried = found.nTried;
    if (!found.pSet || found.matches.empty()) return "?";
    m_explain.bFont = true;
    m_explain.font = found.pSet->Choice();
    // The line's blank columns alone may not tell a word gap from a wide
    // letter gap; the font's advances do. A reading that holds more than
    // the word at the point is read again over that word alone.
    std::vector<WordMatch> matches = std::move(found.matches);
    int nWordLeft = 0, nWordRight = 0;
    if (WordAround(matches.front(), *found.pSet, m_line.nPoint, nWordLeft, nWordRight) &&
        (nWordLeft > m_line.nLeft || nWordRight < m_line.nRight)) {
        LineMetrics word = m_line;
        word.nLeft = nWordLeft;
        word.nRight = nWordRight;
        std::vector<WordMatch> again =
            CGlyphMatcher::Match(m_coverage, word, *found.pSet, matches.front().nBaselineShift, kReadings);
        if (!again.empty()) {
            m_line = word;
            m_explain.line = word;
            matches = std::move(again);
        }
    }
    m_explain.dQuality = matches.front().Quality();
    std::string strWord = Resolve(matches, *found.pSet);
    m_explain.strWord = strWord;
    return strWord;
}

std::string CFontReader::ReadUnknown(const MatchedGlyph& glyph) {
    if (!m_pMemory) return "?";
    const int nLeft = glyph.nLeft - 1, nTop = m_line.nTop - 1;
    const int nWidth = glyph.nRight - glyph.nLeft + 3, nHeight = m_line.nBottom - m_line.nTop + 3;
    if (nWidth > kGlyphColumns || nHeight > kGlyphRows) return "?";
    COLORREF aImage[kGlyphCells];
    for (int c = 0; c < nWidth; ++c)
        for (int r = 0; r < nHeight; ++r)
            aImage[c * kGlyphStride + r] = m_coverage.Mean(nLeft + c, nTop + r) >= kMemoryInk ? RGB(0, 0, 0)
                                                                                               : RGB(255, 255, 255);
    const std::string strText = m_pMemory->RecogniseSymbol(GlyphImage{aImage, nWidth, nHeight});
    std::string strBest;
    // Only what the user taught for certain: every table votes for it.
    if (strText == "?" || m_pMemory->GetPieces() == 2 || m_pMemory->BestVote(strBest) < kTableCount) return "?";
    return strText;
}

std::string CFontReader::Resolve(const std::vector<WordMatch>& matches, const CGlyphSet& set) {
    const std::vector<CandidateChar>& cands = CandidateChars();
    const auto& classes = set.Classes();
    const long long nBest = matches.front().nCost;
    const long long nMargin =
        std::max<long long>(kNearPixels, static_cast<long long>(kNearMargin * static_cast<double>(matches.front().nMass)));

    struct Spelling {
        std::string str1251;
        long long nCost;
        int nUnlikely;
    };
    std::vector<Spelling> spellings;
    for (const WordMatch& m : matches) {
        if (m.nCost > nBest + nMargin) break;
        // Every spelling of the glyphs' classes, unknown ink read apart.
        std::vector<std::string> unknown(m.glyphs.size());
        for (std::size_t i = 0; i < m.glyphs.size(); ++i)
            if (m.glyphs[i].nClass < 0) unknown[i] = ReadUnknown(m.glyphs[i]);
        std::vector<std::vector<int>> partial{{}};
        for (const MatchedGlyph& g : m.glyphs) {
            std::vector<std::vector<int>> next;
            const std::vector<int> none{-1};
            const std::vector<int>& options = g.nClass < 0 ? none : classes[g.nClass].chars;
            for (const std::vector<int>& p : partial) {
                for (int o : options) {
                    if (next.size() >= kMaxSpellings) break;
                    next.push_back(p);
                    next.back().push_back(o);
                }
            }
            partial = std::move(next);
        }
        for (const std::vector<int>& p : partial) {
            Spelling s{std::string(), m.nCost, 0};
            std::vector<char32_t> chars;
            for (std::size_t i = 0; i < p.size(); ++i) {
                if (p[i] < 0) {
                    s.str1251 += unknown[i];
                } else {
                    s.str1251 += cands[p[i]].str1251;
                    chars.push_back(cands[p[i]].ch);
                }
            }
            s.nUnlikely = Unlikeliness(chars);
            spellings.push_back(std::move(s));
        }
        if (m_bExplain) m_explain.readings.emplace_back(spellings.back().str1251, m.Quality());
    }
    // Of the readings the pixels allow alike, the likeliest spelling (one
    // script, no capital after a small letter, no digit among letters),
    // then the cheapest; unless the dictionary knows another of them.
    std::stable_sort(spellings.begin(), spellings.end(), [](const Spelling& a, const Spelling& b) {
        return a.nUnlikely != b.nUnlikely ? a.nUnlikely < b.nUnlikely : a.nCost < b.nCost;
    });
    std::string strWord = spellings.front().str1251;
    if (m_pJudge && spellings.size() > 1 && !m_pJudge->Knows(strWord)) {
        std::vector<const Spelling*> known;
        for (const Spelling& s : spellings)
            if (s.str1251.find('?') == std::string::npos && m_pJudge->Knows(s.str1251)) known.push_back(&s);
        if (!known.empty()) {
            std::stable_sort(known.begin(), known.end(),
                             [](const Spelling* a, const Spelling* b) { return a->nUnlikely < b->nUnlikely; });
            strWord = known.front()->str1251;
        }
    }

    if (m_bExplain) {
        const WordMatch& best = matches.front();
        for (std::size_t i = 0; i < best.glyphs.size(); ++i) {
            const MatchedGlyph& g = best.glyphs[i];
            FontReadExplain::Glyph e;
            e.nLeft = g.nLeft;
            e.nRight = g.nRight;
            if (g.nClass < 0) {
                e.strText = ReadUnknown(g);
                e.bFromMemory = e.strText != "?";
            } else {
                e.strText = cands[classes[g.nClass].chars.front()].str1251;
                for (const auto& [nClass, nCost] :
                     CGlyphMatcher::Alternatives(m_coverage, m_line, set, best.nBaselineShift, g.nLeft, 3)) {
                    std::string strTexts;
                    for (int c : classes[nClass].chars) strTexts += (strTexts.empty() ? "" : "|") + cands[c].str1251;
                    e.best.emplace_back(strTexts, nCost);
                }
            }
            m_explain.glyphs.push_back(std::move(e));
        }
    }
    return strWord;
}
