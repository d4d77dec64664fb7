#include "reader/FontReader.h"

#include <algorithm>
#include <climits>
#include <set>

#include "reader/ScreenReader.h"

namespace {

// Readings whose cost lies this close to the best one (per unit of the
// word's ink, or two full pixels at least) are ones the pixels do not tell
// apart: the dictionary may choose among them.
constexpr double kNearMargin = 0.02;
constexpr long long kPixel = 3 * 255;
constexpr long long kNearPixels = 3 * kPixel;
// A look-alike of a glyph is another reading of it when it fits the
// glyph's columns this close (two full pixels).
constexpr long long kAlikePixels = 2 * kPixel;
// Case alone chooses only between spellings of cuts that explain the pixels
// less than a full pixel worse than the best (the blank pixel between the
// dot of an i and its stem tells i from I).
constexpr long long kCasePixels = kPixel;
// Spellings of one reading tried at most (look-alike letters multiply).
constexpr std::size_t kMaxSpellings = 256;
// Spellings the dictionary is asked about at most.
constexpr std::size_t kMaxJudged = 32;
// Readings of a word kept for the judge.
constexpr int kReadings = 4;
// Coverage taken as ink when a glyph is handed to the taught memory.
constexpr int kMemoryInk = 128;
// Rows above and below the point measured first.
constexpr int kNearRows = 32;

// The stops, commas, colons and other marks between two letters of a
// spelling (a hyphen or an apostrophe belongs there).
int InnerMarks(const std::vector<char32_t>& chars) {
    int nMarks = 0;
    bool bAfterLetter = false, bMark = false;
    for (char32_t ch : chars) {
        if (ScriptOf(ch) != EScript::Neutral) {
            nMarks += bMark;
            bAfterLetter = true;
            bMark = false;
        } else if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '\'' || ch == 0x2019) {
            bAfterLetter = bMark = false;
        } else {
            bMark = bMark || bAfterLetter;
        }
    }
    return nMarks;
}

// How unlikely a spelling is as one word, where look-alike glyphs leave the
// choice open: scripts mixed; digits among letters (a number after the
// letters, as in a code or a name with digits, is usual); a mark between
// letters; a capital after a small letter, or more than one capital before
// small letters (IIIegal). With pCase, the part of it that is of case alone.
int Unlikeliness(const std::vector<char32_t>& chars, int* pCase = nullptr) {
    int nLatin = 0, nCyrillic = 0, nCaseBreaks = 0, nSwitches = 0;
    int nLeadingCapitals = 0;
    bool bLower = false, bLowerAfterCapitals = false;
    enum { kNone, kLetter, kDigit } last = kNone;
    bool bTrailingDigits = false;
    for (char32_t ch : chars) {
        const EScript s = ScriptOf(ch);
        nLatin += s == EScript::Latin;
        nCyrillic += s == EScript::Cyrillic;
        const bool bDigit = ch >= '0' && ch <= '9';
        if (s != EScript::Neutral) {
            const bool bUpper = (ch >= 'A' && ch <= 'Z') || (ch >= 0x410 && ch <= 0x42F) || ch == 0x401 ||
                                (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7);
            if (bUpper && bLower) ++nCaseBreaks;
            if (bUpper && !bLower) ++nLeadingCapitals;
            if (!bUpper) {
                if (!bLower && nLeadingCapitals > 1) bLowerAfterCapitals = true;
                bLower = true;
            }
            if (last == kDigit) ++nSwitches;
            last = kLetter;
            bTrailingDigits = false;
        } else if (bDigit) {
            if (last == kLetter) {
                ++nSwitches;
                bTrailingDigits = true;
            }
            last = kDigit;
        } else {
            last = kNone;  // a hyphen or a stop parts the runs
            bTrailingDigits = false;
        }
    }
    if (bTrailingDigits) --nSwitches;
    if (pCase) *pCase = 3 * nCaseBreaks + 2 * bLowerAfterCapitals;
    return 10 * std::min(nLatin, nCyrillic) + 4 * (nSwitches + InnerMarks(chars)) + 3 * nCaseBreaks +
           2 * bLowerAfterCapitals;
}

// Letters, digits and marks that some faces draw alike or nearly so, in
// any script: the ones the pixels alone may leave open.
const std::vector<std::u32string>& LookAlikeGroups() {
    static const std::vector<std::u32string> groups = {
        U"lI1|",    U"O0\u041E", U"o\u043E",   U"r\u0433", U"n\u043F",   U"u\u0438", U"a\u0430",
        U"e\u0435", U"c\u0441", U"p\u0440",   U"x\u0445", U"y\u0443",   U"k\u043A", U"3\u0417\u0437",
        U"6\u0431", U"b\u044C", U"B\u04128", U"H\u041D", U"K\u041A",   U"M\u041C", U"T\u0422",
        U"P\u0420", U"C\u0421", U"E\u0415",   U"A\u0410", U"X\u0425",   U"Y\u0423", U"S5",
        U"Z2",      U"gq9",
    };
    return groups;
}

// The scripts of a class's letters, as bits.
constexpr int kLatin = 1;
constexpr int kCyrillic = 2;
int ScriptsOf(const CGlyphSet::GlyphClass& glyphClass) {
    int n = 0;
    for (int c : glyphClass.chars) {
        const EScript s = ScriptOf(CandidateChars()[c].ch);
        n |= s == EScript::Latin ? kLatin : s == EScript::Cyrillic ? kCyrillic : 0;
    }
    return n;
}

// The classes of the set that hold a look-alike of a character of class
// nClass, other than nClass itself.
std::vector<int> LookAlikeClasses(const CGlyphSet& set, int nClass) {
    const std::vector<CandidateChar>& cands = CandidateChars();
    const auto& classes = set.Classes();
    std::u32string alike;
    for (int c : classes[nClass].chars)
        for (const std::u32string& g : LookAlikeGroups())
            if (g.find(cands[c].ch) != std::u32string::npos) alike += g;
    std::vector<int> out;
    if (alike.empty()) return out;
    for (int k = 0; k < static_cast<int>(classes.size()); ++k) {
        if (k == nClass) continue;
        for (int c : classes[k].chars)
            if (alike.find(cands[c].ch) != std::u32string::npos) {
                out.push_back(k);
                break;
            }
    }
    return out;
}

// The look-alike classes and the scripts of a glyph set's classes, each
// worked out once for the set, when first asked about (a read asks about
// them for each of its glyphs), and again only for a set whose classes
// hold other characters.
class CLookAlikes {
public:
    void For(const CGlyphSet& set) {
        m_pSet = &set;
        const auto& classes = set.Classes();
        const bool bSame = m_chars.size() == classes.size() &&
                           std::equal(classes.begin(), classes.end(), m_chars.begin(),
                                      [](const CGlyphSet::GlyphClass& c, const std::vector<int>& chars) {
                                          return c.chars == chars;
                                      });
        if (bSame) return;
        m_chars.clear();
        for (const CGlyphSet::GlyphClass& c : classes) m_chars.push_back(c.chars);
        m_alike.assign(classes.size(), std::vector<int>());
        m_alikeKnown.assign(classes.size(), false);
        m_scripts.assign(classes.size(), -1);
    }
    const std::vector<int>& Alike(int nClass) {
        if (!m_alikeKnown[nClass]) {
            m_alike[nClass] = LookAlikeClasses(*m_pSet, nClass);
            m_alikeKnown[nClass] = true;
        }
        return m_alike[nClass];
    }
    int Scripts(int nClass) {
        if (m_scripts[nClass] < 0) m_scripts[nClass] = ScriptsOf(m_pSet->Classes()[nClass]);
        return m_scripts[nClass];
    }

private:
    const CGlyphSet* m_pSet = nullptr;      // the set asked about now
    std::vector<std::vector<int>> m_chars;  // the classes' characters the answers are of
    std::vector<std::vector<int>> m_alike;
    std::vector<bool> m_alikeKnown;
    std::vector<int> m_scripts;  // -1 not known yet
};

// The word of a reading around a column: the glyphs between the spaces
// the font leaves. Between two glyphs of one word the next one's pen stands
// where the advance of the one before puts it (kerning and rounding move it
// by a pixel or so); a space moves it on by the space's width, a quarter of
// the size or more. A client may set every letter of the line farther apart
// than the advances at the size it is drawn at (text laid out at one scale
// and drawn at twice it): that spacing, met between most neighbours of the
// reading, is the line's letter gap, and only a space beyond it parts
// words. False when the reading holds no glyph.
constexpr double kSpaceShare = 0.15;
constexpr double kMinSpace = 1.6;

bool WordAround(const WordMatch& match, const CGlyphSet& set, int nColumn, int& nLeft, int& nRight) {
    const auto& classes = set.Classes();
    const std::vector<MatchedGlyph>& glyphs = match.glyphs;
    if (glyphs.empty()) return false;
    const double dSpace = std::max(kMinSpace, kSpaceShare * set.Choice().dPixelSize);
    // How far glyph i + 1 stands beyond where the advance of glyph i puts
    // its pen; false where either is ink no glyph explains.
    auto extraAfter = [&](std::size_t i, double& dExtra) {
        const MatchedGlyph& a = glyphs[i];
        const MatchedGlyph& b = glyphs[i + 1];
        if (a.nClass < 0 || b.nClass < 0) return false;
        const GlyphTemplate& ta = classes[a.nClass].phases[a.nPhase];
        const GlyphTemplate& tb = classes[b.nClass].phases[b.nPhase];
        dExtra = (b.nLeft - tb.nLeftBearing) - (a.nLeft - ta.nLeftBearing) - ta.nAdvance64 / 64.0;
        return true;
    };
    // The spacing most neighbours share, where it is wider than the
    // advances: the lower median, so that a reading of two words of two
    // letters each still shows its letter gap (and one of two glyphs is
    // never parted: the line's blank columns found them one word).
    std::vector<double> extras;
    for (std::size_t i = 0; i + 1 < glyphs.size(); ++i) {
        double dExtra = 0;
        if (extraAfter(i, dExtra)) extras.push_back(dExtra);
    }
    double dTracking = 0;
    if (!extras.empty()) {
        const std::size_t nMid = (extras.size() - 1) / 2;
        std::nth_element(extras.begin(), extras.begin() + static_cast<std::ptrdiff_t>(nMid), extras.end());
        dTracking = std::max(0.0, extras[nMid]);
    }
    // Whether a word ends after glyph i.
    auto breaksAfter = [&](std::size_t i) {
        // A space leaves a blank column at least (a single one where
        // smoothing spreads the letters' edges into it).
        if (glyphs[i + 1].nLeft - glyphs[i].nRight - 1 < 1) return false;
        double dExtra = 0;
        return extraAfter(i, dExtra) && dExtra - dTracking >= dSpace;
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
    // A strip past the ends of the coordinate range lies off every screen;
    // any other is written whole by the context.
    if (nLeft >= INT_MIN && nTop >= INT_MIN && nLeft <= INT_MAX - kFontStripColumns &&
        nTop <= INT_MAX - kFontStripRows) {
        dc.CaptureRect(static_cast<int>(nLeft), static_cast<int>(nTop), kFontStripColumns, kFontStripRows);
        dc.GetPixels(static_cast<int>(nLeft), static_cast<int>(nTop), kFontStripColumns, kFontStripRows,
                     m_strip.data(), kFontStripRows);
    } else {
        std::fill(m_strip.begin(), m_strip.end(), CLR_INVALID);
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
    // The rows near the point first: most lines lie within them. A line
    // that needs more has the whole strip measured and is found again.
    if (!m_coverage.MeasureNear(pStrip, kFontStripColumns, kFontStripRows, kFontStripCursorColumn,
                                kFontStripCursorRow, kNearRows))
        return std::string();
    m_coverage.RemoveRules();
    m_explain.bInk = true;
    m_explain.clrBack = m_coverage.Background();
    m_explain.clrInk = m_coverage.Ink();
    bool bLine = CTextLine::Find(m_coverage, kFontStripCursorColumn, kFontStripCursorRow, m_line);
    if (bLine && !CTextLine::FoundWithin(m_coverage, kFontStripCursorColumn, kFontStripCursorRow, m_line)) {
        m_coverage.Measure(pStrip, kFontStripColumns, kFontStripRows, kFontStripCursorColumn, kFontStripCursorRow);
        m_coverage.RemoveRules();
        bLine = CTextLine::Find(m_coverage, kFontStripCursorColumn, kFontStripCursorRow, m_line);
    }
    if (!bLine) {
        // The smoothing near the point (judged only now: a read that finds
        // its line judges it over the word).
        m_explain.smoothing = m_coverage.Smoothing();
        return std::string();
    }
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
    // Ink the font's glyphs did not explain: a glyph drawn a little
    // otherwise than the font renders it (another client's hinting, a
    // touching neighbour) explains it better than a "?" does.
    auto hasUnknown = [](const WordMatch& m) {
        return std::any_of(m.glyphs.begin(), m.glyphs.end(), [](const MatchedGlyph& g) { return g.nClass < 0; });
    };
    if (hasUnknown(matches.front())) {
        std::vector<WordMatch> near =
            CGlyphMatcher::Match(m_coverage, m_line, *found.pSet, matches.front().nBaselineShift, kReadings, true);
        if (!near.empty()) matches = std::move(near);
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
        int nMarks;  // marks between letters
        int nCase;   // the part of nUnlikely that is of case alone
        bool bDearer;  // of a cut that explains the pixels less well than the best
    };
    std::vector<Spelling> spellings;
    thread_local CLookAlikes lookAlikes;
    lookAlikes.For(set);
    for (const WordMatch& m : matches) {
        if (m.nCost > nBest + nMargin) break;
        // Every spelling of the glyphs' classes, unknown ink read apart.
        std::vector<std::string> unknown(m.glyphs.size());
        for (std::size_t i = 0; i < m.glyphs.size(); ++i)
            if (m.glyphs[i].nClass < 0) unknown[i] = ReadUnknown(m.glyphs[i]);
        // Each glyph's texts: its class's, and those of the look-alike
        // classes that fit its columns within a pixel or two.
        struct Option {
            int nChar;  // -1: ink read apart
            long long nExtra;
        };
        std::vector<std::vector<Option>> options(m.glyphs.size());
        std::vector<std::pair<int, std::vector<int>>> queries;
        std::vector<std::size_t> queried;
        // One script per word: a letter of the other script than the
        // word's others may be any letter of theirs that fits as well.
        int nOnlyLatin = 0, nOnlyCyrillic = 0;
        for (const MatchedGlyph& g : m.glyphs) {
            if (g.nClass < 0) continue;
            const int nScripts = lookAlikes.Scripts(g.nClass);
            nOnlyLatin += nScripts == kLatin;
            nOnlyCyrillic += nScripts == kCyrillic;
        }
        const int nMinority = nOnlyLatin > 0 && nOnlyCyrillic > 0
                                  ? (nOnlyLatin < nOnlyCyrillic ? kLatin : nOnlyCyrillic < nOnlyLatin ? kCyrillic : 0)
                                  : 0;
        for (std::size_t i = 0; i < m.glyphs.size(); ++i) {
            const MatchedGlyph& g = m.glyphs[i];
            if (g.nClass < 0) {
                options[i].push_back(Option{-1, 0});
                continue;
            }
            for (int c : classes[g.nClass].chars) options[i].push_back(Option{c, 0});
            std::vector<int> alike = lookAlikes.Alike(g.nClass);
            if (nMinority != 0 && lookAlikes.Scripts(g.nClass) == nMinority) {
                const int nMajority = nMinority == kLatin ? kCyrillic : kLatin;
                for (int k = 0; k < static_cast<int>(classes.size()); ++k)
                    if (k != g.nClass && (lookAlikes.Scripts(k) & nMajority) &&
                        std::find(alike.begin(), alike.end(), k) == alike.end())
                        alike.push_back(k);
            }
            if (alike.empty()) continue;
            alike.insert(alike.begin(), g.nClass);
            queries.emplace_back(g.nLeft, std::move(alike));
            queried.push_back(i);
        }
        if (!queries.empty()) {
            const auto costs = CGlyphMatcher::CostsAt(m_coverage, m_line, set, m.nBaselineShift, queries);
            for (std::size_t q = 0; q < queries.size(); ++q) {
                const CGlyphMatcher::PlacedCost& own = costs[q].front();
                const MatchedGlyph& g = m.glyphs[queried[q]];
                if (own.nCost == INT_MAX) continue;
                for (std::size_t k = 1; k < costs[q].size(); ++k) {
                    const CGlyphMatcher::PlacedCost& alt = costs[q][k];
                    if (alt.nCost == INT_MAX || alt.nWidth != g.nRight - g.nLeft + 1) continue;
                    const long long nExtra = std::max(0, alt.nCost - own.nCost);
                    if (nExtra > kAlikePixels) continue;
                    for (int c : classes[alt.nClass].chars) options[queried[q]].push_back(Option{c, nExtra});
                }
            }
        }
        // A pixel per look-alike glyph is the difference between one
        // client's rendering and another's, not between letters.
        std::size_t nAlike = 0;
        for (const std::vector<Option>& opts : options) nAlike += opts.size() > 1;
        const long long nLimit = nBest + std::max<long long>(nMargin, static_cast<long long>(nAlike) * kPixel);
        // The spellings so far, glyph by glyph, each of nLength characters
        // one after another (no vector of its own to copy at each glyph).
        std::vector<int> partial, next;
        std::vector<long long> partialExtra{0}, nextExtra;
        std::size_t nLength = 0, nPartial = 1;
        for (const std::vector<Option>& opts : options) {
            next.clear();
            nextExtra.clear();
            std::size_t nNext = 0;
            for (const Option& o : opts) {
                for (std::size_t k = 0; k < nPartial; ++k) {
                    if (nNext >= kMaxSpellings) break;
                    if (m.nCost + partialExtra[k] + o.nExtra > nLimit) continue;
                    const int* pChars = partial.data() + k * nLength;
                    // The same characters as the spelling just before: that
                    // one stays.
                    if (nNext > 0) {
                        const int* pLast = next.data() + (nNext - 1) * (nLength + 1);
                        if (std::equal(pChars, pChars + nLength, pLast) && pLast[nLength] == o.nChar) continue;
                    }
                    next.insert(next.end(), pChars, pChars + nLength);
                    next.push_back(o.nChar);
                    nextExtra.push_back(partialExtra[k] + o.nExtra);
                    ++nNext;
                }
            }
            partial.swap(next);
            partialExtra.swap(nextExtra);
            nPartial = nNext;
            ++nLength;
        }
        std::vector<char32_t> chars;
        for (std::size_t k = 0; k < nPartial; ++k) {
            const int* pChars = partial.data() + k * nLength;
            Spelling s{std::string(), m.nCost + partialExtra[k], 0, 0, 0, m.nCost >= nBest + kCasePixels};
            chars.clear();
            for (std::size_t i = 0; i < nLength; ++i) {
                if (pChars[i] < 0) {
                    s.str1251 += unknown[i];
                } else {
                    s.str1251 += cands[pChars[i]].str1251;
                    chars.push_back(cands[pChars[i]].ch);
                }
            }
            s.nUnlikely = Unlikeliness(chars, &s.nCase);
            s.nMarks = InnerMarks(chars);
            spellings.push_back(std::move(s));
        }
        if (m_bExplain) m_explain.readings.emplace_back(spellings.back().str1251, m.Quality());
    }
    // Of the readings the pixels allow alike, the likeliest spelling (one
    // script, no capital after a small letter, no digit among letters),
    // then the cheapest; unless the dictionary knows another of them. Case
    // alone decides only between the spellings of cuts that explain the
    // pixels less than a full pixel worse than the best one (look-alike
    // letters in them, l and I, differ by less): a name drawn in mixed case
    // ("MiDorbre") is not read in likelier capitals by a cut that leaves
    // the dot of its i out.
    auto strong = [](const Spelling& s) { return s.nUnlikely - s.nCase; };
    std::stable_sort(spellings.begin(), spellings.end(), [&](const Spelling& a, const Spelling& b) {
        if (strong(a) != strong(b)) return strong(a) < strong(b);
        if (a.bDearer != b.bDearer) return b.bDearer;
        return a.nCase != b.nCase ? a.nCase < b.nCase : a.nCost < b.nCost;
    });
    // The same spelling from other cuts: its likeliest, cheapest place stays.
    {
        std::set<std::string> seen;
        std::vector<Spelling> unique;
        for (Spelling& sp : spellings)
            if (seen.insert(sp.str1251).second) unique.push_back(std::move(sp));
        spellings = std::move(unique);
    }
    std::string strWord = spellings.front().str1251;
    if (m_pJudge && spellings.size() > 1 && !m_pJudge->Knows(strWord)) {
        // A mark between letters that the likeliest spelling does not
        // have is a stray pixel or a split letter, not a look-alike: a
        // known word does not win by it.
        const int nMarks = spellings.front().nMarks;
        std::vector<const Spelling*> known;
        for (std::size_t i = 0; i < spellings.size() && i < kMaxJudged; ++i) {
            const Spelling& s = spellings[i];
            if (s.nMarks <= nMarks && s.str1251.find('?') == std::string::npos &&
                m_pJudge->Knows(s.str1251))
                known.push_back(&s);
        }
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
