// "hoverlex teach": teaches a symbols memory from screen fonts. Text is drawn
// as two-colour screen text in each font and pixel size, read with the real
// reader exactly as HovLex reads the screen, and every symbol image that the
// memory does not know for certain is answered, through the same question
// that training mode asks the user, with the characters that were drawn
// there.

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dictionary/LookAlikes.h"
#include "platform/Cp1251.h"
#include "platform/FileOps.h"
#include "reader/ScreenReader.h"
#include "tools/Command.h"
#include "tools/ImageScreenDC.h"
#include "tools/RenderText.h"
#include "tools/TeachGlyphs.h"

namespace {

constexpr const char* kUsage =
    "teach [--font FAMILY]... [--size N | --sizes A-B] [--words FILE]... [--max-words N] [--out FILE] "
    "[--symbols FILE] [--quiet]";

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: hoverlex %s\n"
                 "  --font FAMILY   an installed font to teach (again for more; default: the fonts of base.mem,\n"
                 "                  DejaVu Sans, Serif and Sans Mono, Liberation Sans, Serif and Mono)\n"
                 "  --size N        one pixel size; --sizes A-B a range (default 11-16)\n"
                 "  --words FILE    a word list (UTF-8 or code page 1251, a word per line or several; the text\n"
                 "                  before a tab of a dictionary index) whose joined letters are taught too;\n"
                 "                  only its teaching half is used, the other half is left for measuring\n"
                 "  --max-words N   words taken from each list at most, spread over it (default 2000; 0 all)\n"
                 "  --out FILE      the memory to write (default base.mem)\n"
                 "  --symbols FILE  also write the symbols taught, one a line, in UTF-8\n"
                 "  --quiet         no progress\n",
                 kUsage);
}

int Fail(const std::string& strMessage) {
    std::fprintf(stderr, "hoverlex teach: %s\n", strMessage.c_str());
    return 2;
}

bool ParseCount(const std::string& str, int& n) {
    if (str.empty() || str.size() > 9 || str.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::atoi(str.c_str());
    return true;
}

// The alphabets, in UTF-8.
const char* const kLatinUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const kLatinLower = "abcdefghijklmnopqrstuvwxyz";
const char* const kCyrillicUpper = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
const char* const kCyrillicLower = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
const char* const kDigits = "0123456789";
const char* const kPunctuation = ".,:;'\"()-!?";
// German and French letters outside code page 1251, taught under their
// transliteration.
const char* const kExtraLower = "äöüßàâæçéèêëîïôœùûÿ";
const char* const kExtraUpper = "ÄÖÜÀÂÆÇÉÈÊËÎÏÔŒÙÛŸ";

std::vector<std::string> Chars(const char* pszUtf8) {
    std::vector<std::string> out;
    for (char32_t cp : Utf8ToCodePoints(pszUtf8)) {
        std::string s;
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
        out.push_back(s);
    }
    return out;
}

// The teaching text of the first pass: every symbol alone and between
// letters of its script, so that it is seen in lines with and without
// ascenders and descenders. Single symbols come first: a joined text learned
// at a key keeps a symbol that it ends with out of that key's list.
std::vector<std::string> SymbolItems() {
    std::vector<std::string> items;
    auto letters = [&](const char* psz, const char* pszMid, const char* pszTall, const char* pszCap) {
        for (const std::string& x : Chars(psz)) {
            items.push_back(x);
            items.push_back(pszMid + x + pszMid);
            items.push_back(pszTall + x + "y");
            items.push_back(pszCap + x);
        }
    };
    letters(kLatinUpper, "n", "l", "H");
    letters(kLatinLower, "n", "l", "H");
    for (const std::string& x : Chars(kCyrillicUpper)) {
        for (const std::string& s : {x, "н" + x + "н", "б" + x + "у", "Н" + x}) items.push_back(s);
    }
    for (const std::string& x : Chars(kCyrillicLower)) {
        for (const std::string& s : {x, "н" + x + "н", "б" + x + "у", "Н" + x}) items.push_back(s);
    }
    for (const std::string& x : Chars(kDigits)) {
        for (const std::string& s : {x, "1" + x + "0", "(" + x + ")", x + "."}) items.push_back(s);
    }
    for (const std::string& p : Chars(kPunctuation)) {
        for (const char* pszLetter : {"n", "Н", "l", "у"}) {
            const std::string l = pszLetter;
            if (p == "(") {
                items.push_back("(" + l);
            } else if (p == "'" || p == "-") {
                items.push_back(l + p + l);
                items.push_back(l + p);
            } else if (p == "\"") {
                items.push_back("\"" + l + "\"");
            } else {
                items.push_back(l + p);
            }
        }
        items.push_back(p);
    }
    letters(kExtraLower, "n", "l", "H");
    letters(kExtraUpper, "n", "l", "H");
    return items;
}

// The second pass: letters before and after punctuation, as they stand in
// text. Letters that touch each other are learned from the word lists only:
// every joined text learned lengthens the candidate lists that each reading
// goes through, so only the pairs that real words hold are taught.
std::vector<std::string> PunctuationItems() {
    std::vector<std::string> items;
    for (const char* pszLetters : {kLatinLower, kCyrillicLower, kDigits}) {
        for (const std::string& x : Chars(pszLetters)) {
            for (const char* p : {".", ",", ":", ";", "!", "?", ")", "'", "\""}) items.push_back(x + p);
            items.push_back("(" + x);
            items.push_back("\"" + x);
        }
    }
    return items;
}

// The Latin and Cyrillic letters drawn alike, each with its partner (code
// page 1251): the reader cannot tell them apart, so both are learned for
// either glyph and the source language decides.
std::map<std::string, std::string> LookAlikePartners() {
    std::map<std::string, std::string> partners;
    for (int b = 0x41; b < 0x100; ++b) {
        const std::string s(1, static_cast<char>(b));
        const std::string latin = ResolveLookAlikes(s, "EN");
        if (latin != s) {
            partners[s] = latin;
            partners[latin] = s;
        }
    }
    return partners;
}

struct TeachStats {
    long nItems = 0;
    long nNoRegion = 0;    // the reader found no word region
    long nNotFound = 0;    // a symbol image could not be found again in the strip
    long nGlyphs = 0;
    long nAsked = 0;       // questions answered
    long nLearned = 0;     // glyphs read wrong despite all twelve votes, learned again
    long nUnmeasured = 0;  // images that recognition cannot measure
    long nPartial = 0;     // images of part of a character, not taught
};

// The reader that teaches itself: it answers its own training questions with
// the characters drawn where the symbol image was cut.
class CTeacher : private ISymbolAsker, private CScreenReader::IGlyphObserver {
public:
    CTeacher() {
        m_reader.Memory().SetSymbolAsker(this);
        m_reader.SetMode(1);
        m_partners = LookAlikePartners();
    }
    ~CTeacher() override {
        // The memory has no file of its own: it is saved by the caller.
        m_reader.SetGlyphObserver(nullptr);
    }

    // The memory taught.
    CSymbolMemory& Memory() { return m_reader.Memory(); }

    // Reads the word of the line at its point and teaches what it cut.
    void TeachWord(const CRenderedLine& line, int nWord, TeachStats& stats) {
        int x = 0, y = 0;
        if (!line.PointInWord(nWord, x, y)) return;
        ++stats.nItems;
        CImageScreenDC dc;
        dc.SetImage(line.Image());
        m_nStripLeft = x - kStrobeCursorColumn;
        m_nStripTop = y - kStrobeCursorRow;

        // First the cut alone, with every question left unanswered, to know
        // where each symbol image lies and what was drawn there.
        CGlyphRecorder recorder;
        m_reader.SetGlyphObserver(&recorder);
        m_bDry = true;
        const int nFound = m_reader.ScanAt(dc, x, y);
        m_bDry = false;
        m_reader.SetGlyphObserver(nullptr);
        if (nFound != 1) {
            ++stats.nNoRegion;
            return;
        }
        if (!LocateGlyphs(m_reader, recorder.m_glyphs)) {
            ++stats.nNotFound;
            return;
        }
        m_pLine = &line;
        m_glyphs = std::move(recorder.m_glyphs);
        AttributeGlyphs(line, m_reader, m_nStripLeft, m_nStripTop, m_glyphs);

        // Then the read that asks, answered with the truth.
        m_nSeen = 0;
        m_nQuestions = 0;
        m_bMismatch = false;
        m_results.clear();
        m_reader.SetGlyphObserver(this);
        m_reader.ScanAt(dc, x, y);
        m_reader.SetGlyphObserver(nullptr);
        stats.nAsked += m_nAskedNow;
        m_nAskedNow = 0;
        if (m_bMismatch || m_results.size() != m_glyphs.size()) {
            ++stats.nNotFound;
            return;
        }
        stats.nGlyphs += static_cast<long>(m_glyphs.size());

        // A symbol image that all twelve tables give to another symbol is not
        // asked about; it is learned under its own text too, so that the
        // memory holds both and the rule of ties decides. Look-alikes are
        // learned under both letters whatever was read.
        for (size_t i = 0; i < m_glyphs.size(); ++i) {
            const CutGlyph& g = m_glyphs[i];
            if (!g.bWhole) {
                ++stats.nPartial;
                continue;
            }
            std::vector<std::string> texts;
            if (m_results[i] != g.strTruth && ResolveLookAlikes(m_results[i], "EN") != ResolveLookAlikes(g.strTruth, "EN"))
                texts.push_back(g.strTruth);
            // Only letters drawn as themselves: a transliterated letter (ë
            // as "e") is not the Latin letter's look-alike.
            auto it = m_partners.find(g.strTruth);
            if (it != m_partners.end() && g.chars.size() == 1 &&
                Utf8ToCp1251(m_pLine->Chars()[static_cast<size_t>(g.chars[0])].strUtf8) == g.strTruth)
                texts.push_back(it->second);
            if (texts.empty()) continue;
            if (Memory().Recogniser().LoadGlyph(g.Image()) != 1) {
                ++stats.nUnmeasured;
                continue;
            }
            if (texts.front() == g.strTruth) {
                ++stats.nLearned;
                if (std::getenv("HOVERLEX_TEACH_DEBUG")) {
                    std::fprintf(stderr, "again: read \"%s\" for \"%s\" at %d %d in item %ld\n",
                                 Cp1251ToUtf8(m_results[i]).c_str(), Cp1251ToUtf8(g.strTruth).c_str(), x, y,
                                 stats.nItems);
                }
            }
            const auto keys = Memory().Recogniser().GlyphKeys();
            for (const std::string& t : texts) {
                for (int k = 0; k < kTableCount; ++k) Memory().LearnSymbol(static_cast<ETable>(k), keys[k], t);
            }
        }
    }

private:
    bool AskSymbol(const COLORREF* pPixels, int nWidth, int nHeight, std::string& strSymbol) override {
        if (m_bDry || m_nSeen >= m_glyphs.size()) return false;
        const CutGlyph& g = m_glyphs[m_nSeen];
        if (nWidth != g.nWidth || nHeight != g.nHeight) {
            m_bMismatch = true;
            return false;
        }
        // A symbol image that holds only part of a character (cut off by the
        // line search, torn by the underline removal, or split at a gap
        // inside the letter) is not taught: its shape is another letter's
        // or a stroke of many, and teaching it would spoil those.
        if (!g.bWhole) return false;
        bool bWhole = true;
        for (int c = 0; c < nWidth && bWhole; ++c) {
            bWhole = std::memcmp(&pPixels[c * kGlyphStride], &g.pixels[static_cast<size_t>(c) * kGlyphStride],
                                 sizeof(COLORREF) * static_cast<size_t>(nHeight)) == 0;
        }
        ++m_nAskedNow;
        if (bWhole) {
            strSymbol = g.strTruth;
            ++m_nQuestions;
            return true;
        }
        // One piece of a glyph of two: the characters that it holds whole;
        // a piece of a character (the dot of i, the accent of é, the bar of
        // !) is first answered as a dot, which makes recognition take the
        // glyph whole.
        auto piece = GlyphInkPoints(g, pPixels, m_nStripLeft, m_nStripTop);
        auto whole = GlyphInkPoints(g, g.pixels.data(), m_nStripLeft, m_nStripTop);
        std::sort(piece.begin(), piece.end());
        std::sort(whole.begin(), whole.end());
        // The texts are gathered as character indexes and joined afterwards.
        std::vector<int> complete, majority;
        bool bPartial = false;
        for (int nChar : g.chars) {
            const RenderedChar& ch = m_pLine->Chars()[static_cast<size_t>(nChar)];
            int nIn = 0, nAll = 0;
            for (const auto& pt : ch.ink) {
                if (!std::binary_search(whole.begin(), whole.end(), pt)) continue;
                ++nAll;
                if (std::binary_search(piece.begin(), piece.end(), pt)) ++nIn;
            }
            if (nIn > 0 && nIn == nAll) complete.push_back(nChar);
            if (nIn > 0 && nIn < nAll) bPartial = true;
            if (2 * nIn > nAll) majority.push_back(nChar);
        }
        auto join = [&](const std::vector<int>& chars) {
            std::string strText;
            for (int n : chars) strText.append(m_pLine->Chars()[static_cast<size_t>(n)].str1251);
            return strText;
        };
        const std::string strComplete = join(complete), strMajority = join(majority);
        if (!bPartial && !strComplete.empty())
            strSymbol = strComplete;
        else if (m_nQuestions == 0)
            strSymbol.assign(1, '.');
        else
            strSymbol = strMajority;
        ++m_nQuestions;
        return true;
    }

    void OnGlyph(const CScreenReader&, const GlyphImage& glyph, const std::string& strText) override {
        if (m_nSeen >= m_glyphs.size() || glyph.nWidth != m_glyphs[m_nSeen].nWidth ||
            glyph.nHeight != m_glyphs[m_nSeen].nHeight) {
            m_bMismatch = true;
        }
        m_results.push_back(strText);
        ++m_nSeen;
        m_nQuestions = 0;
    }

    CScreenReader m_reader{""};
    std::map<std::string, std::string> m_partners;
    const CRenderedLine* m_pLine = nullptr;
    std::vector<CutGlyph> m_glyphs;
    std::vector<std::string> m_results;
    size_t m_nSeen = 0;
    int m_nQuestions = 0;
    long m_nAskedNow = 0;
    bool m_bDry = false;
    bool m_bMismatch = false;
    int m_nStripLeft = 0;
    int m_nStripTop = 0;
};

struct FontSize {
    std::string strFamily;
    int nSize;
    QFont font;
};

// Every symbol text listed in the memory, in byte order, in UTF-8.
std::vector<std::string> TaughtSymbols(const CSymbolMemory& memory) {
    std::set<std::string> symbols;
    for (int k = 0; k < kTableCount; ++k) {
        for (const auto& [nKey, strList] : memory.Table(static_cast<ETable>(k))) {
            CSymbolMemory::VoteMap votes;
            CSymbolMemory::CountVotes(strList, votes);
            for (const auto& [s, n] : votes) symbols.insert(s);
        }
    }
    std::vector<std::string> out;
    for (const std::string& s : symbols) out.push_back(Cp1251ToUtf8(s));
    return out;
}

bool WriteSymbols(const std::string& strPath, const std::vector<std::string>& symbols, std::string& strError) {
    std::string strBytes;
    // The empty symbol (a piece that stands for nothing) is listed as "".
    for (const std::string& s : symbols) strBytes += (s.empty() ? std::string("\"\"") : s) + "\n";
    return ReplaceFileContents(strPath, strBytes, strError);
}

int RunTeach(const std::vector<std::string>& args) {
    std::vector<std::string> fonts;
    int nFrom = kSmallestTextSize, nTo = kLargestTextSize;
    std::vector<std::string> wordFiles;
    int nMaxWords = 2000;
    std::string strOut = "base.mem";
    std::string strSymbols;
    bool bQuiet = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (a == "--font") {
            if (!value(v) || v.empty()) return Fail("--font needs a font family");
            fonts.push_back(v);
        } else if (a == "--size") {
            int n = 0;
            if (!value(v) || !ParseCount(v, n)) return Fail("--size needs a pixel size");
            nFrom = nTo = n;
        } else if (a == "--sizes") {
            size_t nDash = 0;
            if (!value(v) || (nDash = v.find('-')) == std::string::npos || !ParseCount(v.substr(0, nDash), nFrom) ||
                !ParseCount(v.substr(nDash + 1), nTo) || nFrom > nTo)
                return Fail("--sizes needs a range of pixel sizes such as 11-16");
        } else if (a == "--words") {
            if (!value(v) || v.empty()) return Fail("--words needs a file");
            wordFiles.push_back(v);
        } else if (a == "--max-words") {
            if (!value(v) || !ParseCount(v, nMaxWords)) return Fail("--max-words needs a number");
        } else if (a == "--out") {
            if (!value(v) || v.empty()) return Fail("--out needs a file");
            strOut = v;
        } else if (a == "--symbols") {
            if (!value(v) || v.empty()) return Fail("--symbols needs a file");
            strSymbols = v;
        } else if (a == "--quiet") {
            bQuiet = true;
        } else {
            PrintUsage(stderr);
            return Fail("unknown argument '" + a + "'");
        }
    }
    // Glyphs of 20 columns at most: larger text cannot be read at all.
    if (nFrom < 6 || nTo > 24) return Fail("pixel sizes must lie between 6 and 24");
    if (fonts.empty()) fonts = DefaultTeachingFonts();

    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char arg0[] = "hoverlex";
    char* argv[] = {arg0, nullptr};
    QGuiApplication app(argc, argv);

    std::vector<FontSize> configs;
    for (const std::string& f : fonts) {
        for (int n = nFrom; n <= nTo; ++n) {
            FontSize fs{f, n, QFont()};
            std::string strError;
            if (!MakeScreenFont(f, n, fs.font, strError)) return Fail(strError);
            configs.push_back(fs);
        }
    }
    std::vector<std::string> words;
    for (const std::string& f : wordFiles) {
        std::string strError;
        if (!ReadWordList(f, static_cast<size_t>(nMaxWords), true, words, strError)) return Fail(strError);
    }

    auto teacher = std::make_unique<CTeacher>();
    struct Pass {
        const char* pszName;
        std::vector<std::string> items;
    };
    const Pass passes[] = {{"symbols", SymbolItems()}, {"punctuation", PunctuationItems()}, {"words", words}};
    for (const Pass& pass : passes) {
        if (pass.items.empty()) continue;
        for (const FontSize& fs : configs) {
            TeachStats stats;
            for (const std::string& item : pass.items) {
                CRenderedLine line;
                std::string strError;
                // The word alone with a margin wide enough for the reader's
                // word gap and blank rows above and below.
                if (!line.Render(fs.font, {item}, 12, 24, 0, 40, strError)) return Fail(strError);
                teacher->TeachWord(line, 0, stats);
            }
            if (!bQuiet) {
                std::fprintf(stderr,
                             "teach: %-18s %2d px %-11s: %5ld texts, %6ld glyphs, %5ld asked, %4ld learned again, "
                             "%ld partial, %ld no region, %ld not cut alike, %ld not measurable\n",
                             fs.strFamily.c_str(), fs.nSize, pass.pszName, stats.nItems, stats.nGlyphs, stats.nAsked,
                             stats.nLearned, stats.nPartial, stats.nNoRegion, stats.nNotFound, stats.nUnmeasured);
            }
        }
    }
    teacher->Memory().SetMode(0);
    if (teacher->Memory().SaveMemory(strOut) != 1) return Fail("cannot write the memory file '" + strOut + "'");
    std::string strError;
    if (!strSymbols.empty() && !WriteSymbols(strSymbols, TaughtSymbols(teacher->Memory()), strError))
        return Fail("cannot write the symbols file '" + strSymbols + "': " + strError);
    if (!bQuiet) std::fprintf(stderr, "teach: wrote %s\n", strOut.c_str());
    return 0;
}

const CommandRegistrar s_teach({"teach", kUsage,
                                "Teaches a symbols memory from installed screen fonts, drawn without smoothing and "
                                "read as HovLex reads the screen.",
                                &RunTeach});

}  // namespace
