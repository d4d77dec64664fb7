// "hoverlex read [--mem FILE] [--explain] [--learn TEXT] IMAGE X Y": reads
// the word at a pixel of a screenshot exactly as HovLex reads it from the
// screen, and prints it in UTF-8. With --explain it also shows the word
// region found and, for each symbol image, its picture, its twelve keys and
// its best votes. With --learn it reads in training mode and answers the
// questions from TEXT, then writes the memory: a way to teach a memory from
// screenshots.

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
#include <string>
#include <utility>
#include <vector>

#include "platform/Cp1251.h"
#include "dictionary/Languages.h"
#include "dictionary/LookAlikes.h"
#include "reader/ScreenReader.h"
#include "tools/Command.h"
#include "tools/ImageScreenDC.h"

namespace {

constexpr const char* kUsage = "read [--mem FILE] [--lang XX] [--explain] [--learn TEXT] IMAGE X Y";

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: hoverlex %s\n"
                 "  IMAGE      a PNG or PPM screenshot\n"
                 "  X Y        the pixel of the image under the pointer\n"
                 "  --mem FILE the symbols memory (default: base.mem in the current directory)\n"
                 "  --lang XX  print the word as the translator looks it up for source language XX\n"
                 "             (EN, RU, GR, FR): letters that look alike in the Latin and Cyrillic\n"
                 "             scripts are taken in that language's script\n"
                 "  --explain  show the word region and every symbol image with its keys and votes\n"
                 "  --learn TEXT  read in training mode: a symbol image that is not known for\n"
                 "             certain is learned as the character of TEXT at its place (the\n"
                 "             n-th image as the n-th character), then the memory is written;\n"
                 "             the memory file is created when missing. Suits symbols of one\n"
                 "             piece (a glyph such as i asks about its dot first)\n"
                 "exit status: 0 a word was read, 1 nothing could be read (\"?\" or no symbol), 2 bad\n"
                 "arguments or an unreadable image or memory file\n",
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
// checked first.
bool CanReadMemory(const std::string& strPath, std::string& strError) {
    int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        strError = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool bRegular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!bRegular) strError = "not a regular file";
    return bRegular;
}

// Shows the text in UTF-8 between quotes, for the explanation.
std::string Quoted(const std::string& str1251) {
    return "\"" + Cp1251ToUtf8(str1251) + "\"";
}

// The reader of the tool: tells the explanation about each symbol image.
class CExplainingReader : public CScreenReader, private CScreenReader::IGlyphObserver, private ISymbolAsker {
public:
    explicit CExplainingReader(std::string strMemFile, int nImageLeft, int nImageTop)
        : CScreenReader(std::move(strMemFile)), m_nImageLeft(nImageLeft), m_nImageTop(nImageTop) {
        SetGlyphObserver(this);
    }

    void Explain() { m_bExplain = true; }
    // Training answers from the text: the character at the place of the
    // symbol image being recognised; past its end a question is cancelled.
    void Learn(std::string str1251) {
        m_strAnswers = std::move(str1251);
        SetSymbolAsker(this);
        SetMode(1);
    }

    void PrintRegion() {
        m_bRegionShown = true;
        std::printf("region: strip columns %d-%d, rows %d-%d (image x %d-%d, y %d-%d), word gap %d\n",
                    GetWordLeft(), GetWordLeft() + GetWordWidth() - 1, GetLineTop(),
                    GetLineTop() + GetLineHeight() - 1, m_nImageLeft + GetWordLeft(),
                    m_nImageLeft + GetWordLeft() + GetWordWidth() - 1, m_nImageTop + GetLineTop(),
                    m_nImageTop + GetLineTop() + GetLineHeight() - 1, GetGap());
    }

private:
    bool AskSymbol(const COLORREF*, int, int, std::string& strSymbol) override {
        if (m_nGlyph >= static_cast<int>(m_strAnswers.size())) return false;
        strSymbol = m_strAnswers.substr(m_nGlyph, 1);
        return true;
    }

    void OnGlyph(const CScreenReader&, const GlyphImage& glyph, const std::string& strText) override {
        if (!m_bExplain) {
            ++m_nGlyph;
            return;
        }
        if (!m_bRegionShown) PrintRegion();
        ++m_nGlyph;
        std::printf("glyph %d: %d x %d -> %s\n", m_nGlyph, glyph.nWidth, glyph.nHeight, Quoted(strText).c_str());
        const COLORREF clrBack = glyph.pPixels[0];
        for (int r = 0; r < glyph.nHeight; ++r) {
            std::string strRow = "  ";
            for (int c = 0; c < glyph.nWidth; ++c) {
                COLORREF v = glyph.pPixels[c * kGlyphStride + r];
                strRow += v == CLR_INVALID ? '?' : v == clrBack ? '.' : '#';
            }
            std::printf("%s\n", strRow.c_str());
        }
        // The keys and votes of the whole image (a glyph of two pieces was
        // recognised piece by piece as well).
        int nMeasured = LoadGlyph(glyph);
        if (nMeasured != 1) {
            std::printf("  not measured: %s\n",
                        nMeasured < 0 ? "more than two colours" : "no ink, or ink on its border");
            return;
        }
        std::string strKeys = "  keys:";
        std::array<std::int32_t, kTableCount> aKeys = GlyphKeys();
        for (int i = 0; i < kTableCount; ++i) {
            strKeys += " " + std::string(TableName(static_cast<ETable>(i))) + "=" + std::to_string(aKeys[i]);
        }
        std::printf("%s  pieces=%d\n", strKeys.c_str(), GetPieces());
        VoteMap votes = CollectVotes();
        std::vector<std::pair<std::string, int>> sorted(votes.begin(), votes.end());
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

    int m_nImageLeft;
    int m_nImageTop;
    int m_nGlyph = 0;
    bool m_bExplain = false;
    std::string m_strAnswers;

public:
    bool m_bRegionShown = false;
};

int RunRead(const std::vector<std::string>& args) {
    std::string strMem = "base.mem";
    bool bExplain = false;
    bool bLearn = false;
    std::string strLearn;
    std::string strLang;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (a == "--mem") {
            if (i + 1 >= args.size()) return Fail("--mem needs a file");
            strMem = args[++i];
        } else if (a.rfind("--mem=", 0) == 0) {
            strMem = a.substr(6);
        } else if (a == "--lang") {
            if (i + 1 >= args.size()) return Fail("--lang needs a language code");
            strLang = args[++i];
            if (!FindLanguage(strLang)) return Fail("unknown language code '" + strLang + "' (EN, RU, GR or FR)");
        } else if (a == "--learn") {
            if (i + 1 >= args.size()) return Fail("--learn needs a text");
            bLearn = true;
            strLearn = args[++i];
        } else if (a == "--explain") {
            bExplain = true;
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
    if (positional.size() != 3) {
        PrintUsage(stderr);
        return 2;
    }
    int x = 0, y = 0;
    if (!ParseInt(positional[1], x) || !ParseInt(positional[2], y)) {
        return Fail("X and Y must be whole numbers, not '" + positional[1] + "' '" + positional[2] + "'");
    }
    if (strMem.empty()) return Fail("the memory file name is empty");

    CImageScreenDC dc;
    std::string strError;
    if (!dc.Load(positional[0], strError)) {
        return Fail("cannot read the image '" + positional[0] + "': " + strError);
    }
    if (x < 0 || y < 0 || x >= dc.Width() || y >= dc.Height()) {
        return Fail("the point (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the " +
                    std::to_string(dc.Width()) + " x " + std::to_string(dc.Height()) + " image");
    }
    bool bOk = true;
    const std::string strLearn1251 = Utf8ToCp1251(strLearn, '?', &bOk);
    if (!bOk) return Fail("the text to learn holds characters that code page 1251 lacks");
    struct stat st {};
    const bool bCreate = bLearn && ::stat(strMem.c_str(), &st) != 0 && errno == ENOENT;
    if (!bCreate && !CanReadMemory(strMem, strError)) {
        return Fail("cannot read the memory file '" + strMem + "': " + strError);
    }

    CExplainingReader reader(strMem, x - kStrobeCursorColumn, y - kStrobeCursorRow);
    if (bExplain) reader.Explain();
    if (bLearn) reader.Learn(strLearn1251);
    const int nFound = reader.ScanAt(dc, x, y);
    std::string strWord = nFound == 1 ? reader.GetResult() : std::string("?");
    if (!strLang.empty()) strWord = ResolveLookAlikes(strWord, strLang);
    if (bExplain) {
        if (nFound != 1)
            std::printf("region: none found\n");
        else if (!reader.m_bRegionShown)
            reader.PrintRegion();
    }
    std::printf("%s\n", Cp1251ToUtf8(strWord).c_str());
    if (bLearn) {
        // Leaving training writes the memory as well; this save tells
        // whether it could be written.
        const int nSaved = reader.SaveMemory(strMem);
        reader.SetMode(0);
        if (nSaved != 1) return Fail("cannot write the memory file '" + strMem + "'");
    }
    return strWord.empty() || strWord == "?" ? 1 : 0;
}

const CommandRegistrar s_read({"read", kUsage,
                               "Reads the word at pixel (X, Y) of a PNG or PPM screenshot as HovLex reads it "
                               "from the screen.",
                               &RunRead});

}  // namespace
