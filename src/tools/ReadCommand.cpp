// "hoverlex read [--mem FILE] [--explain] [--learn TEXT] IMAGE X Y": reads
// the word at a pixel of a screenshot exactly as HovLex reads it from the
// screen, and prints it in UTF-8. With --explain it also shows the word
// region found and, for each symbol image, its picture, its twelve keys and
// its best votes. With --learn it reads in training mode and answers the
// questions from TEXT, then writes the memory: a way to teach a memory from
// screenshots. With --batch FILE it reads many points with one reader, for
// measurements: each image is loaded once, and each read is timed alone.
// --engine chooses the reading path: "font" (the default, as HovLex reads)
// matches the installed fonts' glyphs, "memory" is the symbols memory alone.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/CacheFolder.h"
#include "platform/Cp1251.h"
#include "platform/FileOps.h"
#include "dictionary/Languages.h"
#include "dictionary/LookAlikes.h"
#include "dictionary/Translator.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/hunspell/HunspellStems.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "reader/FontReader.h"
#include "reader/PrototypeFinder.h"
#include "reader/ScreenReader.h"
#include "tools/Command.h"
#include "tools/ImageScreenDC.h"

namespace {

constexpr const char* kUsage =
    "read [--engine font|memory] [--mem FILE] [--lang XX] [--dir DIR] [--explain] [--learn TEXT] IMAGE X Y | "
    "read [--engine font|memory] [--mem FILE] [--lang XX] [--dir DIR] [--fresh] --batch FILE";

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: hoverlex %s\n"
                 "  IMAGE      a PNG or PPM screenshot\n"
                 "  X Y        the pixel of the image under the pointer\n"
                 "  --engine E font (the default, as HovLex reads): the word's glyphs matched\n"
                 "             against the installed fonts, the memory reading only the glyphs no\n"
                 "             font explains; memory: the symbols memory alone (--learn always)\n"
                 "  --mem FILE the symbols memory (default: base.mem in the current directory;\n"
                 "             the font engine reads without it when the default is missing)\n"
                 "  --prototypes FILE  the prototypes of faces that are not installed, for text\n"
                 "             no installed font explains (default: prototypes.dat beside the\n"
                 "             memory file; read without them when it is missing)\n"
                 "  --lang XX  print the word as the translator looks it up for source language XX\n"
                 "             (EN, RU, GR, FR): letters that look alike in the Latin and Cyrillic\n"
                 "             scripts are taken in that language's script; with the font engine,\n"
                 "             where the pixels leave readings open (l or I, rn or m), the language's\n"
                 "             dictionary and its word forms choose, as HovLex's translator does\n"
                 "  --dir DIR  the folder of the dictionaries that judge (default: the current\n"
                 "             directory, where a missing dictionary only leaves the judge out)\n"
                 "  --explain  show the word region and every symbol image with its keys and votes;\n"
                 "             with the font engine the line's metrics, the font found and each\n"
                 "             glyph's best matches with their costs\n"
                 "  --learn TEXT  read in training mode: a symbol image that is not known for\n"
                 "             certain is learned as the character of TEXT at its place (the\n"
                 "             n-th image as the n-th character), then the memory is written;\n"
                 "             the memory file is created when missing. Suits symbols of one\n"
                 "             piece (a glyph such as i asks about its dot first)\n"
                 "  --batch FILE  read the points listed in FILE (- for the standard input), one\n"
                 "             a line: IMAGE<TAB>X<TAB>Y[<TAB>LANG]; prints a line per line read,\n"
                 "             WORD<TAB>STATUS<TAB>MICROSECONDS: the exit status a single read\n"
                 "             would give and the time of the read alone. Images are loaded\n"
                 "             once; one reader reads them all, as HovLex does\n"
                 "  --fresh    with --batch: every line read by a font reader of its own, as by\n"
                 "             one \"hoverlex read\" per line (nothing found on earlier lines counts),\n"
                 "             to measure what a reader's history changes\n"
                 "A point outside the image is read as HovLex reads at the screen's edge: the\n"
                 "strip's pixels off the image are unreadable.\n"
                 "exit status: 0 a word was read, 1 nothing could be read (\"?\", no symbol, or\n"
                 "none recognised), 2 bad arguments or an unreadable image or memory file; with\n"
                 "--batch 0 once every line was answered, 2 when the list or the memory cannot\n"
                 "be read\n",
                 kUsage);
}

int Fail(const std::string& strMessage) {
    std::fprintf(stderr, "hoverlex read: %s\n", strMessage.c_str());
    return 2;
}

// A whole decimal integer, sign allowed; nothing else.
bool ParseInt(const std::string& str, int& nValue) {
    if (str.empty()) return false;
    errno = 0;
    char* pEnd = nullptr;
    long n = std::strtol(str.c_str(), &pEnd, 10);
    if (errno != 0 || pEnd == str.c_str() || *pEnd != '\0' || n < INT_MIN || n > INT_MAX) return false;
    nValue = static_cast<int>(n);
    return true;
}

// The reader loads its memory when it is built and would create a missing
// file; a tool that only reads must not leave files behind, so the file is
// checked first. A file that is no memory (a dictionary named by mistake) is
// refused too, so that learning never writes over it.
bool CanReadMemory(const std::string& strPath, std::string& strError) {
    std::string strText;
    if (!ReadWholeFile(strPath, strText, strError)) return false;
    if (CSymbolMemory::IsMemoryText(strText)) return true;
    strError = "it is not a symbols memory file (not empty, and no section of one)";
    return false;
}

// Shows the text in UTF-8 between quotes, for the explanation.
std::string Quoted(const std::string& str1251) {
    return "\"" + Cp1251ToUtf8(str1251) + "\"";
}

// The memory path of the tool: the reader, the answers of training from the
// text to learn, and the explanation of a read.
class CExplainingReader : private CScreenReader::IGlyphObserver, private ISymbolAsker {
public:
    explicit CExplainingReader(std::string strMemFile, long long nImageLeft = 0, long long nImageTop = 0)
        : m_reader(std::move(strMemFile)), m_nImageLeft(nImageLeft), m_nImageTop(nImageTop) {
        m_reader.SetGlyphObserver(this);
    }
    ~CExplainingReader() override { m_reader.SetGlyphObserver(nullptr); }

    void Explain() { m_reader.SetExplanation(&m_explanation); }
    // Training answers from the text: the character at the place of the
    // symbol image being recognised; past its end a question is cancelled.
    void Learn(std::string str1251) {
        m_strAnswers = std::move(str1251);
        m_reader.Memory().SetSymbolAsker(this);
        m_reader.SetMode(1);
    }

    int ScanAt(IScreenDC& dc, int x, int y) { return m_reader.ScanAt(dc, x, y); }
    const std::string& GetResult() const { return m_reader.GetResult(); }
    CSymbolMemory& Memory() { return m_reader.Memory(); }

    // The region of the last read and each of its symbol images, with their
    // measures and votes.
    void PrintExplanation() const {
        const ReadExplanation& e = m_explanation;
        if (!e.bRegion) {
            std::printf("region: none found\n");
            return;
        }
        std::printf("region: strip columns %d-%d, rows %d-%d (image x %lld-%lld, y %lld-%lld), word gap %d\n",
                    e.nWordLeft, e.nWordLeft + e.nWordWidth - 1, e.nLineTop, e.nLineTop + e.nLineHeight - 1,
                    m_nImageLeft + e.nWordLeft, m_nImageLeft + e.nWordLeft + e.nWordWidth - 1,
                    m_nImageTop + e.nLineTop, m_nImageTop + e.nLineTop + e.nLineHeight - 1, e.nGap);
        for (size_t n = 0; n < e.glyphs.size(); ++n) PrintGlyph(static_cast<int>(n) + 1, e.glyphs[n]);
    }

private:
    static void PrintGlyph(int nGlyph, const ExplainedGlyph& glyph) {
        std::printf("glyph %d: %d x %d -> %s\n", nGlyph, glyph.nWidth, glyph.nHeight, Quoted(glyph.strText).c_str());
        const COLORREF clrBack = glyph.pixels[0];
        for (int r = 0; r < glyph.nHeight; ++r) {
            std::string strRow = "  ";
            for (int c = 0; c < glyph.nWidth; ++c) {
                COLORREF v = glyph.pixels[static_cast<size_t>(c) * kGlyphStride + r];
                strRow += v == CLR_INVALID ? '?' : v == clrBack ? '.' : '#';
            }
            std::printf("%s\n", strRow.c_str());
        }
        if (glyph.nMeasured != 1) {
            std::printf("  not measured: %s\n",
                        glyph.nMeasured < 0 ? "more than two colours" : "no ink, or ink on its border");
            return;
        }
        std::string strKeys = "  keys:";
        for (int i = 0; i < kTableCount; ++i) {
            strKeys += " " + std::string(CSymbolMemory::TableName(static_cast<ETable>(i))) + "=" +
                       std::to_string(glyph.aKeys[i]);
        }
        std::printf("%s  pieces=%d\n", strKeys.c_str(), glyph.nPieces);
        std::vector<std::pair<std::string, int>> sorted(glyph.votes.begin(), glyph.votes.end());
        // Most votes first; of equal counts the one that wins a tie first.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : b.first < a.first;
        });
        std::string strVotes = "  votes:";
        if (sorted.empty()) strVotes += " none";
        for (size_t i = 0; i < sorted.size() && i < 5; ++i) {
            strVotes += (i ? ", " : " ") + Quoted(sorted[i].first) + " " + std::to_string(sorted[i].second);
        }
        std::printf("%s\n", strVotes.c_str());
    }

    bool AskSymbol(const COLORREF*, int, int, std::string& strSymbol) override {
        if (m_nGlyph >= static_cast<int>(m_strAnswers.size())) return false;
        strSymbol = m_strAnswers.substr(m_nGlyph, 1);
        return true;
    }

    void OnGlyph(const CScreenReader&, const GlyphImage&, const std::string&) override { ++m_nGlyph; }

    CScreenReader m_reader;
    ReadExplanation m_explanation;
    long long m_nImageLeft;
    long long m_nImageTop;
    int m_nGlyph = 0;
    std::string m_strAnswers;
};

// The font path of the tool, over the installed fonts, with the memory for
// the glyphs no font explains when one is given.
class CFontEngine {
public:
    CFontEngine(CSymbolMemory* pMemory, const std::string& strPrototypes, bool bPrototypesGiven)
        : m_reader(m_rasteriser) {
        m_reader.SetMemory(pMemory);
        // The prototypes of faces that are not installed, when the file is
        // there (loaded at the first line no installed face explains).
        auto pPrototypes = std::make_unique<CPrototypeFinder>(strPrototypes);
        pPrototypes->SetReport(
            [](const std::string& strWhy) { std::fprintf(stderr, "hoverlex read: %s\n", strWhy.c_str()); },
            bPrototypesGiven);
        m_reader.Finder().SetPrototypes(std::move(pPrototypes));
        m_rasteriser.SetCache(&m_cache);
    }
    std::string Read(IScreenDC& dc, int x, int y) { return m_reader.ReadWordAt(dc, x, y); }
    void SetJudge(const IWordJudge* pJudge) { m_reader.SetJudge(pJudge); }
    void Explain() { m_reader.SetExplain(true); }
    void PrintExplanation() const;

private:
    // What the font path renders, kept for the next run.
    CCacheFolder m_cache{GlyphCacheFolder(), kGlyphCacheBytes};
    CFreeTypeRasteriser m_rasteriser;
    CFontReader m_reader;
};

const char* SmoothingName(EGlyphSmoothing s) {
    switch (s) {
        case EGlyphSmoothing::Mono:
            return "none";
        case EGlyphSmoothing::Grey:
            return "grey-scale";
        case EGlyphSmoothing::SubpixelRgb:
            return "sub-pixel RGB";
        case EGlyphSmoothing::SubpixelBgr:
            return "sub-pixel BGR";
    }
    return "?";
}

const char* HintingName(EGlyphHinting h) {
    switch (h) {
        case EGlyphHinting::None:
            return "none";
        case EGlyphHinting::Slight:
            return "slight";
        case EGlyphHinting::Full:
            return "full";
        case EGlyphHinting::FullFractional:
            return "full, at fractions of a pixel";
        case EGlyphHinting::FullFractionalCut:
            return "full, at fractions of a pixel, cut at half coverage";
    }
    return "?";
}

void CFontEngine::PrintExplanation() const {
    const FontReadExplain& e = m_reader.Explain();
    if (!e.bInk) {
        std::printf("ink: none (one colour around the point)\n");
        return;
    }
    auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    std::printf("ink: background #%06X, ink #%06X, smoothing %s\n", rgb(e.clrBack), rgb(e.clrInk),
                SmoothingName(e.smoothing));
    if (!e.bLine) {
        std::printf("line: none at the point\n");
        return;
    }
    const LineMetrics& l = e.line;
    std::printf("line: image y %lld-%lld, baseline y %lld, x-height %d, cap height %d; word x %lld-%lld, word gap %d\n",
                static_cast<long long>(e.nStripTop) + l.nTop, static_cast<long long>(e.nStripTop) + l.nBottom,
                static_cast<long long>(e.nStripTop) + l.nBaseline, l.nXHeight, l.nCapHeight,
                static_cast<long long>(e.nStripLeft) + l.nLeft, static_cast<long long>(e.nStripLeft) + l.nRight,
                l.nWordGap);
    if (!e.bFont) {
        std::printf("font: none explains the word (%d tried)\n", e.nTried);
        return;
    }
    const bool bPrototype = e.font.face.strFile.rfind(CPrototypeRasteriser::kFilePrefix, 0) == 0;
    std::printf("font: %s %s%s, %.2f px, smoothing %s, hinting %s%s%s; difference %.3f (%d tried)\n",
                e.font.face.strFamily.c_str(), e.font.face.strStyle.c_str(), bPrototype ? " (prototype)" : "",
                e.font.dPixelSize,
                SmoothingName(e.font.rendering.smoothing), HintingName(e.font.rendering.hinting),
                e.font.rendering.bDarkStems ? ", stems darkened" : "",
                e.font.rendering.tone == EGlyphTone::LightInk  ? ", finished as a browser finishes light text"
                : e.font.rendering.tone == EGlyphTone::DarkInk ? ", finished as a browser finishes dark text"
                                                               : "",
                e.dQuality,
                e.nTried);
    int n = 0;
    for (const FontReadExplain::Glyph& g : e.glyphs) {
        std::string strBest;
        for (const auto& [strText, nCost] : g.best)
            strBest += (strBest.empty() ? "" : ", ") + Quoted(strText) + " " + std::to_string(nCost);
        std::printf("glyph %d: x %lld-%lld -> %s%s%s%s\n", ++n, static_cast<long long>(e.nStripLeft) + g.nLeft,
                    static_cast<long long>(e.nStripLeft) + g.nRight, Quoted(g.strText).c_str(),
                    g.bFromMemory ? " (taught memory)" : "", strBest.empty() ? "" : "  best: ", strBest.c_str());
    }
    for (const auto& [strText, dQuality] : e.readings)
        std::printf("reading: %s difference %.3f\n", Quoted(strText).c_str(), dQuality);
}

// The loader's reports, kept for the tool's own message.
class CRecordingMessageBox : public IMessageBox {
public:
    void MessageBox(const std::string& strText, const std::string&, MessageStyle, MessageOwner) override {
        if (m_strText.empty()) m_strText = strText;
    }
    std::string m_strText;
};

class CNoExit : public IProcessControl {
public:
    void ExitProcess(int) override {}
};

// The dictionaries that judge the font path's look-alike readings, as
// HovLex's translator judges them: one translator per source language
// (into English, English into Russian), loaded at the first read that
// names the language and kept.
class CJudges {
public:
    // bRequired: a dictionary that cannot be loaded is an error, not only
    // a judge left out.
    CJudges(std::string strFolder, bool bRequired) : m_strFolder(std::move(strFolder)), m_bRequired(bRequired) {}

    // The judge of the language (null: none); false with strError when a
    // required dictionary cannot be loaded.
    bool Get(const std::string& strLang, const IWordJudge*& pJudge, std::string& strError) {
        pJudge = nullptr;
        if (strLang.empty()) return true;
        auto it = m_judges.find(strLang);
        if (it == m_judges.end()) {
            CRecordingMessageBox messageBox;
            CNoExit process;
            const std::string strTo = strLang == "EN" ? "RU" : "EN";
            auto pJudgeOf = std::make_unique<CJudge>();
            pJudgeOf->pTranslator =
                std::make_unique<CTranslator>(strLang, strTo, messageBox, process, m_strFolder, &m_stems);
            if (!messageBox.m_strText.empty() || pJudgeOf->pTranslator->GetWordMap().empty()) {
                const std::string strWhy = "no dictionaries of " + strLang + " in '" +
                                           (m_strFolder.empty() ? std::string(".") : m_strFolder) +
                                           "': " + Cp1251ToUtf8(messageBox.m_strText.empty() ? "empty" : messageBox.m_strText);
                if (m_bRequired) {
                    strError = strWhy;
                    return false;
                }
                std::fprintf(stderr, "hoverlex read: %s; look-alike readings are not judged\n", strWhy.c_str());
                pJudgeOf.reset();
            }
            it = m_judges.emplace(strLang, std::move(pJudgeOf)).first;
        }
        pJudge = it->second.get();
        return true;
    }

private:
    struct CJudge : IWordJudge {
        bool Knows(const std::string& strWord) const override { return pTranslator->Knows(strWord); }
        std::unique_ptr<CTranslator> pTranslator;
    };
    std::string m_strFolder;
    bool m_bRequired;
    CHunspellStemsProvider m_stems;
    std::map<std::string, std::unique_ptr<CJudge>> m_judges;  // null: the language has no dictionaries
};

// The exit status of a read that gave strWord: nothing could be read when no
// region was found ("?"), the region held no symbol, or no symbol of it was
// recognised (every one "?").
int ReadStatus(const std::string& strWord) {
    return strWord.find_first_not_of('?') == std::string::npos ? 1 : 0;
}

// One read of the point as HovLex reads it: the word, in code page 1251,
// taken in the script of strLang when one is given.
std::string ReadPoint(CExplainingReader* pReader, CFontEngine* pFont, IScreenDC& dc, int x, int y,
                      const std::string& strLang, const IWordJudge* pJudge, bool* pFound = nullptr) {
    std::string strWord;
    if (pFont) {
        pFont->SetJudge(pJudge);
        strWord = pFont->Read(dc, x, y);
        if (pFound) *pFound = !strWord.empty() && strWord != "?";
    } else {
        const int nFound = pReader->ScanAt(dc, x, y);
        if (pFound) *pFound = nFound == 1;
        strWord = nFound == 1 ? pReader->GetResult() : std::string("?");
    }
    if (!strLang.empty()) strWord = ResolveLookAlikes(strWord, strLang);
    return strWord;
}

// Splits a line of the batch list at its tabs.
std::vector<std::string> SplitTabs(const std::string& strLine) {
    std::vector<std::string> fields;
    size_t nStart = 0;
    for (;;) {
        const size_t nTab = strLine.find('\t', nStart);
        fields.push_back(strLine.substr(nStart, nTab == std::string::npos ? std::string::npos : nTab - nStart));
        if (nTab == std::string::npos) return fields;
        nStart = nTab + 1;
    }
}

// "--batch": every line of the list read with one reader. A line that cannot
// be read (bad fields, an unreadable image) is answered with status 2 and an
// empty word, and said on the error stream with its line number; the others
// go on.
int RunBatch(const std::string& strList, const std::string& strMem, const std::string& strPrototypes,
             bool bPrototypesGiven, const std::string& strDefaultLang, bool bFont, bool bMemoryOptional,
             bool bFresh, CJudges& judges) {
    std::ifstream file;
    if (strList != "-") {
        file.open(strList, std::ios::binary);
        if (!file) return Fail("cannot read the list '" + strList + "': " + std::strerror(errno));
    }
    std::istream& in = strList == "-" ? std::cin : file;
    std::string strError;
    const bool bMemory = CanReadMemory(strMem, strError);
    if (!bMemory && !(bFont && bMemoryOptional))
        return Fail("cannot read the memory file '" + strMem + "': " + strError);

    std::unique_ptr<CExplainingReader> pReader;
    if (bMemory) pReader = std::make_unique<CExplainingReader>(strMem);
    std::unique_ptr<CFontEngine> pFont;
    if (bFont) pFont = std::make_unique<CFontEngine>(pReader ? &pReader->Memory() : nullptr, strPrototypes, bPrototypesGiven);
    // Each image once, also one that could not be loaded (with its error).
    struct LoadedImage {
        CImageScreenDC dc;
        std::string strError;
    };
    std::map<std::string, std::unique_ptr<LoadedImage>> images;
    std::string strLine;
    for (long nLine = 1; std::getline(in, strLine); ++nLine) {
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        const std::vector<std::string> fields = SplitTabs(strLine);
        auto answerBad = [&](const std::string& strWhy) {
            std::fprintf(stderr, "hoverlex read: %s line %ld: %s\n", strList.c_str(), nLine, strWhy.c_str());
            std::printf("\t2\t0\n");
            std::fflush(stdout);
        };
        int x = 0, y = 0;
        if (fields.size() < 3 || fields.size() > 4 || fields[0].empty()) {
            answerBad("expected IMAGE<TAB>X<TAB>Y[<TAB>LANG]");
            continue;
        }
        if (!ParseInt(fields[1], x) || !ParseInt(fields[2], y)) {
            answerBad("X and Y must be whole numbers, not '" + fields[1] + "' '" + fields[2] + "'");
            continue;
        }
        std::string strLang = strDefaultLang;
        if (fields.size() == 4 && !fields[3].empty()) {
            strLang = fields[3];
            if (!FindLanguage(strLang)) {
                answerBad("unknown language code '" + strLang + "' (EN, RU, GR or FR)");
                continue;
            }
        }
        const IWordJudge* pJudge = nullptr;
        if (bFont && !judges.Get(strLang, pJudge, strError)) return Fail(strError);
        std::unique_ptr<LoadedImage>& pImage = images[fields[0]];
        if (!pImage) {
            pImage = std::make_unique<LoadedImage>();
            if (!pImage->dc.Load(fields[0], pImage->strError) && pImage->strError.empty())
                pImage->strError = "not an image";
        }
        if (!pImage->strError.empty()) {
            answerBad("cannot read the image '" + fields[0] + "': " + pImage->strError);
            continue;
        }
        // A reader of its own is made before the clock starts: its time is
        // the read's, as a single read's would be after the start.
        if (bFresh && pFont)
            pFont = std::make_unique<CFontEngine>(pReader ? &pReader->Memory() : nullptr, strPrototypes,
                                                  bPrototypesGiven);
        const auto tStart = std::chrono::steady_clock::now();
        std::string strWord = ReadPoint(pReader.get(), pFont.get(), pImage->dc, x, y, strLang, pJudge);
        const auto tEnd = std::chrono::steady_clock::now();
        const int nStatus = ReadStatus(strWord);
        // A taught symbol could be any text: the answer stays one line of
        // three fields.
        for (char& c : strWord)
            if (c == '\t' || c == '\n' || c == '\r') c = '?';
        std::printf("%s\t%d\t%.1f\n", Cp1251ToUtf8(strWord).c_str(), nStatus,
                    std::chrono::duration<double, std::micro>(tEnd - tStart).count());
        std::fflush(stdout);
    }
    if (in.bad()) return Fail("cannot read the list '" + strList + "'");
    return 0;
}

int RunRead(const std::vector<std::string>& args) {
    std::string strMem = "base.mem";
    bool bExplain = false;
    bool bLearn = false;
    bool bBatch = false;
    bool bFresh = false;
    std::string strLearn;
    std::string strLang;
    std::string strBatch;
    std::string strEngine = "font";
    std::string strDir;
    bool bDirGiven = false;
    bool bMemGiven = false;
    std::string strPrototypes;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (a == "--mem") {
            if (i + 1 >= args.size()) return Fail("--mem needs a file");
            strMem = args[++i];
            bMemGiven = true;
        } else if (a.rfind("--mem=", 0) == 0) {
            strMem = a.substr(6);
            bMemGiven = true;
        } else if (a == "--prototypes") {
            if (i + 1 >= args.size()) return Fail("--prototypes needs a file");
            strPrototypes = args[++i];
        } else if (a == "--engine") {
            if (i + 1 >= args.size()) return Fail("--engine needs font or memory");
            strEngine = args[++i];
            if (strEngine != "font" && strEngine != "memory")
                return Fail("unknown engine '" + strEngine + "' (font or memory)");
        } else if (a == "--lang") {
            if (i + 1 >= args.size()) return Fail("--lang needs a language code");
            strLang = args[++i];
            if (!FindLanguage(strLang)) return Fail("unknown language code '" + strLang + "' (EN, RU, GR or FR)");
        } else if (a == "--dir") {
            if (i + 1 >= args.size()) return Fail("--dir needs a folder");
            strDir = args[++i];
            if (strDir.empty()) return Fail("the dictionaries' folder name is empty");
            bDirGiven = true;
        } else if (a == "--learn") {
            if (i + 1 >= args.size()) return Fail("--learn needs a text");
            bLearn = true;
            strLearn = args[++i];
        } else if (a == "--explain") {
            bExplain = true;
        } else if (a == "--batch") {
            if (i + 1 >= args.size()) return Fail("--batch needs a file");
            bBatch = true;
            strBatch = args[++i];
        } else if (a == "--fresh") {
            bFresh = true;
        } else if (a == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            PrintUsage(stderr);
            return Fail("unknown option '" + a + "'");
        } else {
            positional.push_back(a);
        }
    }
    if (strMem.empty()) return Fail("the memory file name is empty");
    // The shipped data lies together: the prototypes beside the memory.
    const bool bPrototypesGiven = !strPrototypes.empty();
    if (!bPrototypesGiven) {
        const std::size_t nSlash = strMem.rfind('/');
        strPrototypes = nSlash == std::string::npos ? std::string(kPrototypesFile)
                                                    : JoinPath(strMem.substr(0, nSlash + 1), kPrototypesFile);
    }
    if (bFresh && !bBatch) return Fail("--fresh goes with --batch: a single read has a reader of its own");
    if (bBatch) {
        if (bLearn || bExplain) return Fail("--batch only reads: it takes neither --learn nor --explain");
        if (!positional.empty()) {
            PrintUsage(stderr);
            return Fail("--batch takes its points from the list, not from IMAGE X Y");
        }
        CJudges judges(strDir, bDirGiven);
        return RunBatch(strBatch, strMem, strPrototypes, bPrototypesGiven, strLang, strEngine == "font", !bMemGiven,
                        bFresh, judges);
    }
    if (positional.size() != 3) {
        PrintUsage(stderr);
        return 2;
    }
    int x = 0, y = 0;
    if (!ParseInt(positional[1], x) || !ParseInt(positional[2], y)) {
        return Fail("X and Y must be whole numbers, not '" + positional[1] + "' '" + positional[2] + "'");
    }

    CImageScreenDC dc;
    std::string strError;
    if (!dc.Load(positional[0], strError)) {
        return Fail("cannot read the image '" + positional[0] + "': " + strError);
    }
    bool bOk = true;
    const std::string strLearn1251 = Utf8ToCp1251(strLearn, '?', &bOk);
    if (!bOk) return Fail("the text to learn holds characters that code page 1251 lacks");
    struct stat st {};
    const bool bCreate = bLearn && ::stat(strMem.c_str(), &st) != 0 && errno == ENOENT;
    // Training is the memory's own path; the font path reads without a
    // memory when the default one is missing.
    const bool bFont = strEngine == "font" && !bLearn;
    const bool bMemory = bCreate || CanReadMemory(strMem, strError);
    if (!bMemory && !(bFont && !bMemGiven)) {
        return Fail("cannot read the memory file '" + strMem + "': " + strError);
    }

    std::unique_ptr<CExplainingReader> pReader;
    if (bMemory)
        pReader = std::make_unique<CExplainingReader>(strMem, static_cast<long long>(x) - kStrobeCursorColumn,
                                                      static_cast<long long>(y) - kStrobeCursorRow);
    std::unique_ptr<CFontEngine> pFont;
    if (bFont) pFont = std::make_unique<CFontEngine>(pReader ? &pReader->Memory() : nullptr, strPrototypes, bPrototypesGiven);
    if (bExplain && pFont) pFont->Explain();
    if (bExplain && !pFont) pReader->Explain();
    if (bLearn) pReader->Learn(strLearn1251);
    CJudges judges(strDir, bDirGiven);
    const IWordJudge* pJudge = nullptr;
    if (pFont && !judges.Get(strLang, pJudge, strError)) return Fail(strError);
    bool bFound = false;
    const std::string strWord = ReadPoint(pReader.get(), pFont.get(), dc, x, y, strLang, pJudge, &bFound);
    if (bExplain && pFont) {
        pFont->PrintExplanation();
    } else if (bExplain) {
        pReader->PrintExplanation();
    }
    std::printf("%s\n", Cp1251ToUtf8(strWord).c_str());
    if (bLearn) {
        // Leaving training writes the memory as well; this save tells
        // whether it could be written.
        CSymbolMemory& memory = pReader->Memory();
        const int nSaved = memory.SaveMemory(strMem);
        memory.SetMode(0);
        if (nSaved != 1) return Fail("cannot write the memory file '" + strMem + "': " + memory.GetLastError());
    }
    return ReadStatus(strWord);
}

const CommandRegistrar s_read({"read", kUsage,
                               "Reads the word at pixel (X, Y) of a PNG or PPM screenshot as HovLex reads it "
                               "from the screen.",
                               &RunRead});

}  // namespace
