// "hoverlex teach" run as a process, and the base.mem that the build taught
// with it: the same bytes for the same fonts, a file that loads and saves
// back unchanged, and words drawn in a taught font read back.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/LookAlikes.h"
#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"
#include "reader/ScreenReader.h"
#include "support/ChildProcess.h"
#include "support/GuiApplication.h"
#include "tools/ImageScreenDC.h"

namespace {

// A file that can't be opened gives an empty string, the same as an empty file. Callers that
// compare two files therefore first assert that the bytes are not empty.
std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Tests by opening for reading, so a file that is there but can't be read counts as absent.
bool Exists(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return in.good();
}

// One word drawn as screen text without smoothing, black on white; the
// point to read it at is an ink pixel near its middle, on the x-height.
QImage DrawWord(const std::string& strFamily, int nSize, const std::string& strUtf8, int& x, int& y) {
    QFont font(QString::fromStdString(strFamily));
    font.setPixelSize(nSize);
    // NoFontMerging keeps Qt from borrowing a letter the family lacks from another font, which
    // would draw a shape of the wrong face. The two flags joined by | are no longer the enum type,
    // hence the cast.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 24, QString::fromStdString(strUtf8));
    painter.end();
    const int nXHeight = QFontMetrics(font).xHeight();
    // Row 24 is the baseline given to drawText, so half the x-height above it crosses the small
    // letters: with an x-height of 7, y is 24 - 3 = 21. The max keeps the point at least one row
    // above the baseline.
    y = 24 - std::max(1, nXHeight / 2);
    int nLeft = -1, nRight = -1;
    // Columns are the outer loop, so the first ink met is the left edge of the word and the last
    // column with ink is its right edge.
    for (int c = 0; c < image.width(); ++c) {
        for (int r = 0; r < image.height(); ++r) {
            if (image.pixel(c, r) != qRgb(255, 255, 255)) {
                if (nLeft < 0) nLeft = c;
                nRight = c;
            }
        }
    }
    x = (nLeft + nRight) / 2;
    // The middle may fall in a gap between letters or inside a round one, so the search steps
    // outwards along row y, trying the right before the left at each distance. With x = 50 and ink
    // at 48 and 53, d = 2 finds 48 first. If there is no ink within 19 pixels, x stays in the
    // middle.
    for (int d = 0; d < 20; ++d) {
        if (image.pixel(x + d, y) != qRgb(255, 255, 255)) {
            x += d;
            break;
        }
        if (image.pixel(x - d, y) != qRgb(255, 255, 255)) {
            x -= d;
            break;
        }
    }
    return image;
}

// Gives back the tool's exit status. The offscreen platform lets Qt draw fonts without a display,
// and the time limit is far longer than for refused arguments because real teaching has to finish
// within it.
int Teach(const std::vector<std::string>& args, std::string* pOut = nullptr) {
    std::vector<std::string> argv = {HOVERLEX_TOOL, "teach"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {"QT_QPA_PLATFORM=offscreen"}, pOut, std::chrono::seconds(240));
}

// The application is set up once for the suite, since DrawWord uses Qt fonts in this process.
// GoogleTest makes a new fixture object for each test, so each gets its own m_dir.
class TeachToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    CTempFolder m_dir;
};

TEST_F(TeachToolTest, SameFontsGiveTheSameBytesAndTheMemorySavesBackUnchanged) {
    const std::string a = m_dir / "a.mem", b = m_dir / "b.mem";
    ASSERT_EQ(Teach({"--quiet", "--font", "DejaVu Sans", "--size", "12", "--out", a, "--symbols", m_dir / "a.txt"}), 0);
    // Only the first run asks for the symbols list, so equal bytes also show that writing the list
    // leaves the memory unchanged.
    ASSERT_EQ(Teach({"--quiet", "--font", "DejaVu Sans", "--size", "12", "--out", b}), 0);
    const std::string strBytes = ReadBytes(a);
    // Without this, two runs that wrote nothing would compare as equal.
    ASSERT_FALSE(strBytes.empty());
    EXPECT_EQ(strBytes, ReadBytes(b));

    // All twelve sections, lines ended by CR LF as the memory writes them.
    for (int i = 1; i <= 12; ++i) EXPECT_NE(strBytes.find("P" + std::to_string(i) + "\r\n"), std::string::npos);

    // Loads the tool's file in this process and saves it under another name, so a loss or
    // reordering in either direction shows up as different bytes.
    CSymbolMemory memory(a);
    const std::string c = m_dir / "c.mem";
    ASSERT_EQ(memory.SaveMemory(c), 1);
    EXPECT_EQ(ReadBytes(c), strBytes);

    // The symbols taught: the alphabets, digits and punctuation, and the
    // German and French letters under their transliteration.
    const std::string strSymbols = ReadBytes(m_dir / "a.txt");
    for (const char* psz : {"A", "z", "Я", "ё", "7", ".", "?", "(", "ae", "ss"}) {
        SCOPED_TRACE(psz);
        // The line breaks on both sides make this a whole-line match, so "ss" can't be found
        // inside a longer symbol. The one put in front lets the first line of the list match too.
        EXPECT_NE(("\n" + strSymbols).find("\n" + std::string(psz) + "\n"), std::string::npos);
    }
    // Searched for anywhere, not as whole lines, so a longer symbol containing one of these
    // letters fails as well.
    for (const char* psz : {"ä", "ß", "é"}) EXPECT_EQ(strSymbols.find(psz), std::string::npos) << psz;
}

TEST_F(TeachToolTest, BadArgumentsAreRefusedAndWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const std::string strOut = m_dir / "never.mem";
    const Case kCases[] = {
        {"font not installed", {"--font", "No Such Font Family", "--out", strOut}, "not installed"},
        {"size out of range", {"--size", "40", "--out", strOut}, "pixel sizes"},
        {"reversed range", {"--sizes", "16-11", "--out", strOut}, "range"},
        {"missing word list", {"--size", "12", "--words", m_dir / "none.txt", "--out", strOut}, "word list"},
        {"unknown option", {"--bogus"}, "unknown"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {HOVERLEX_TOOL, "teach"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string strErr = m_dir / "err.txt";
        // Started directly and not through Teach, because the message is expected on the error
        // stream, which needs a file of its own.
        CChildProcess child;
        ASSERT_TRUE(child.Start(argv, {"QT_QPA_PLATFORM=offscreen"}, {}, m_dir / "out.txt", strErr));
        EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 2);
        EXPECT_NE(ReadBytes(strErr).find(c.message), std::string::npos) << ReadBytes(strErr);
        EXPECT_FALSE(Exists(strOut));
    }
}

TEST_F(TeachToolTest, AWordListTeachesLettersThatTouchUnderTheirJoinedText) {
    // Teaching takes one half of a list (the other is left for measuring),
    // so the list is long enough for both halves to hold touching letters.
    const std::string strWords = m_dir / "words.txt";
    {
        // The inner block closes the stream, so the list is completely written before the tool
        // opens it.
        std::ofstream out(strWords);
        for (const char* w : {"try",   "every",  "fry",    "carry",  "marry",  "worry",  "sorry",  "ferry",
                              "flying", "lying", "trying", "effort", "after",  "left",   "offer",  "fifty",
                              "raft",  "gift",   "swift",  "shift",  "rhythm", "myth",   "April",  "Tyrol",
                              "Yvonne", "Tokyo", "tyre",   "vary",   "wary",   "very",   "jury",   "fury"})
            out << w << "\n";
    }
    // The two runs differ only in --words, so a symbol found only in the second list comes from
    // the words.
    const std::string strPlain = m_dir / "plain.txt", strWith = m_dir / "with.txt";
    ASSERT_EQ(Teach({"--quiet", "--font", "DejaVu Serif", "--size", "13", "--out", m_dir / "plain.mem", "--symbols",
                     strPlain}),
              0);
    ASSERT_EQ(Teach({"--quiet", "--font", "DejaVu Serif", "--size", "13", "--words", strWords, "--out",
                     m_dir / "with.mem", "--symbols", strWith}),
              0);
    auto lines = [](const std::string& strText) {
        std::vector<std::string> out;
        std::istringstream in(strText);
        for (std::string s; std::getline(in, s);) out.push_back(s);
        return out;
    };
    const std::vector<std::string> plain = lines(ReadBytes(strPlain)), with = lines(ReadBytes(strWith));
    int nJoined = 0;
    for (const std::string& s : with) {
        // The cast keeps bytes of non-ASCII letters within the range std::isalpha accepts; a
        // negative char would be undefined behaviour.
        const bool bLetters = s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) &&
                              std::isalpha(static_cast<unsigned char>(s[1]));
        // Two letters alone prove nothing, as transliterated symbols such as "ae" and "ss" are
        // taught without a word list. Only those absent from the plain run count.
        if (bLetters && std::find(plain.begin(), plain.end(), s) == plain.end()) ++nJoined;
    }
    EXPECT_GT(nJoined, 0) << ReadBytes(strWith);
}

struct ReadCase {
    const char* family;
    int size;
    const char* word;
    const char* lang;
};

// Reads each word drawn as screen text with the memory, the look-alike
// letters resolved for the word's language, as the translator looks it up.
void ExpectReadBack(const std::string& strMem, const std::vector<ReadCase>& cases) {
    // One reader serves all the cases, so a word must also read correctly after others in
    // different fonts or languages.
    CScreenReader reader(strMem);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size) + " " + c.word);
        int x = 0, y = 0;
        QImage image = DrawWord(c.family, c.size, c.word, x, y);
        CImageScreenDC dc;
        dc.SetImage(image);
        const std::string strRead = ResolveLookAlikes(reader.ReadWordAt(dc, x, y), c.lang);
        // The expected word goes through the same transliteration as the taught letters, so
        // "Straße" is expected as "Strasse". Both sides are turned back into UTF-8, which keeps a
        // failure message legible.
        EXPECT_EQ(Cp1251ToUtf8(strRead), Cp1251ToUtf8(Utf8ToCp1251Transliterated(c.word)));
    }
}

TEST_F(TeachToolTest, AMemoryOfOneFontReadsWordsOfTheFourLanguagesInIt) {
    const std::string strMem = m_dir / "dv12.mem";
    ASSERT_EQ(Teach({"--quiet", "--font", "DejaVu Sans", "--size", "12", "--out", strMem}), 0);
    ExpectReadBack(strMem, {
                               {"DejaVu Sans", 12, "house", "EN"},
                               {"DejaVu Sans", 12, "Mustard", "EN"},
                               {"DejaVu Sans", 12, "молоко", "RU"},
                               {"DejaVu Sans", 12, "Жизнь", "RU"},
                               {"DejaVu Sans", 12, "Mädchen", "GR"},
                               {"DejaVu Sans", 12, "Straße", "GR"},
                               {"DejaVu Sans", 12, "école", "FR"},
                               {"DejaVu Sans", 12, "garçon", "FR"},
                           });
}

// The built memory: taught by the build from the shipped fonts.
TEST(BaseMemTest, LoadsSavesBackUnchangedAndReadsTaughtFonts) {
    // This test has no fixture to set up the application, and DrawWord needs it for its fonts.
    EnsureApplication();
    const std::string strBase = HOVERLEX_BINARY_DIR "/data/base.mem";
    const std::string strBytes = ReadBytes(strBase);
    ASSERT_FALSE(strBytes.empty()) << "base.mem is built by the build's basemem target";

    CTempFolder dir;
    {
        CSymbolMemory memory(strBase);
        ASSERT_EQ(memory.SaveMemory(dir / "copy.mem"), 1);
    }
    EXPECT_EQ(ReadBytes(dir / "copy.mem"), strBytes);

    // Reads with the saved copy, not the built file, so the copy is shown to work as a memory too.
    ExpectReadBack(dir / "copy.mem", {
                                         {"Liberation Mono", 11, "table", "EN"},
                                         {"Liberation Mono", 11, "окно", "RU"},
                                         {"Liberation Mono", 11, "Brot", "GR"},
                                         {"Liberation Mono", 11, "merci", "FR"},
                                     });
}

}  // namespace
