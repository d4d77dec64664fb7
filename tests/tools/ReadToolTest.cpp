// "hoverlex read" run as a process on screenshots rendered here: a memory is
// taught from the rendered text through the real reader (the tool's training
// mode), then the tool reads the saved image back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "support/ChildProcess.h"
#include "support/GuiApplication.h"

namespace {

// One line of text, two-coloured (no anti-aliasing), black on white.
struct RenderedWord {
    std::string strUtf8;
    int x = 0, y = 0;  // a pixel of the word to point at
};

class ReadToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    CTempFolder m_dir;

    // Draws the words one under the other, 40 rows apart, and finds a pixel
    // of ink in the middle of each.
    QImage Render(std::vector<RenderedWord>& words) {
        QImage image(360, 40 * static_cast<int>(words.size()) + 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font("DejaVu Sans");
        font.setPixelSize(13);
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (size_t i = 0; i < words.size(); ++i) {
            painter.drawText(30, 30 + 40 * static_cast<int>(i), QString::fromStdString(words[i].strUtf8));
        }
        painter.end();
        for (size_t i = 0; i < words.size(); ++i) {
            int nTop = 40 * static_cast<int>(i) + 10, nBottom = nTop + 30;
            int y0 = -1, y1 = -1, x0 = -1, x1 = -1;
            for (int y = nTop; y < nBottom; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 128) {
                        if (y0 < 0) y0 = y;
                        y1 = y;
                        if (x0 < 0 || x < x0) x0 = x;
                        if (x > x1) x1 = x;
                    }
                }
            }
            EXPECT_GE(y0, 0) << "nothing rendered";
            int y = (y0 + y1) / 2 + 1, xMid = (x0 + x1) / 2;
            for (int d = 0; d < 40; ++d) {
                if (qGray(image.pixel(xMid + d, y)) < 128) {
                    words[i].x = xMid + d;
                    break;
                }
            }
            words[i].y = y;
        }
        return image;
    }

    // Renders the words into shot.png and shot.ppm and teaches strMem from
    // them: the tool reads each word in training mode and learns the n-th
    // symbol image as the n-th letter; the explanation shows one image per
    // letter. No letter of one word may look like a letter of another: the
    // Latin e and the Cyrillic one, say, share every key, and whichever was
    // taught first would be read for both.
    void RenderAndTeach(std::vector<RenderedWord>& words, const std::string& strMem) {
        QImage image = Render(words);
        const std::string strPng = m_dir / "shot.png";
        ASSERT_TRUE(image.save(QString::fromStdString(strPng), "PNG"));
        ASSERT_TRUE(image.save(QString::fromStdString(m_dir / "shot.ppm"), "PPM"));
        for (const RenderedWord& w : words) {
            SCOPED_TRACE(w.strUtf8);
            std::string strOut;
            EXPECT_EQ(Read({"--mem", strMem, "--learn", w.strUtf8, "--explain", strPng, std::to_string(w.x),
                            std::to_string(w.y)},
                           &strOut),
                      0);
            EXPECT_EQ(strOut.substr(strOut.rfind('\n', strOut.size() - 2) + 1), w.strUtf8 + "\n") << strOut;
            const size_t nLetters = Utf8ToCodePoints(w.strUtf8).size();
            EXPECT_NE(strOut.find("glyph " + std::to_string(nLetters) + ": "), std::string::npos) << strOut;
            EXPECT_EQ(strOut.find("glyph " + std::to_string(nLetters + 1) + ": "), std::string::npos) << strOut;
        }
        // Every letter is known at all twelve keys now.
        ASSERT_FALSE(ReadFileBytes(strMem).empty());
    }

    // The tool reading with the symbols memory alone, unless strEngine
    // says otherwise.
    int Read(const std::vector<std::string>& args, std::string* pOut, const std::string& strEngine = "memory") {
        std::vector<std::string> argv = {HOVERLEX_TOOL, "read", "--engine", strEngine};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, {}, pOut);
    }
};

TEST_F(ReadToolTest, ReadsBackTheWordsAMemoryWasTaughtWith) {
    std::vector<RenderedWord> words = {{"Hoverlex"}, {"Жизнь"}, {"Mustard"}};
    const std::string strMem = m_dir / "taught.mem";
    ASSERT_NO_FATAL_FAILURE(RenderAndTeach(words, strMem));
    const std::string strPng = m_dir / "shot.png";
    const std::string strPpm = m_dir / "shot.ppm";

    for (const RenderedWord& w : words) {
        SCOPED_TRACE(w.strUtf8);
        for (const std::string& strImage : {strPng, strPpm}) {
            std::string strOut;
            EXPECT_EQ(Read({"--mem", strMem, strImage, std::to_string(w.x), std::to_string(w.y)}, &strOut), 0);
            EXPECT_EQ(strOut, w.strUtf8 + "\n");
        }
    }

    // The explanation: the region, each image with its keys and votes, then
    // the word.
    std::string strOut;
    EXPECT_EQ(Read({"--explain", "--mem=" + strMem, strPng, std::to_string(words[0].x), std::to_string(words[0].y)},
                   &strOut),
              0);
    EXPECT_EQ(strOut.rfind("region: strip columns ", 0), 0u) << strOut;
    EXPECT_NE(strOut.find("glyph 8: "), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("  keys: P1="), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("  votes: \"H\" 12"), std::string::npos) << strOut;
    EXPECT_EQ(strOut.substr(strOut.size() - 9), "Hoverlex\n");

    // With a source language the look-alike letters are taken in its
    // script: the word taught in Latin letters reads with Cyrillic о, е, х
    // (and Н) for Russian, as the translator will look it up.
    for (const auto& [strLang, strWant] : std::vector<std::pair<std::string, std::string>>{
             {"EN", "Hoverlex"}, {"RU", "\u041D\u043Ev\u0435rl\u0435\u0445"}}) {
        SCOPED_TRACE(strLang);
        EXPECT_EQ(Read({"--mem", strMem, "--lang", strLang, strPng, std::to_string(words[0].x),
                        std::to_string(words[0].y)},
                       &strOut),
                  0);
        EXPECT_EQ(strOut, strWant + "\n");
    }

    // Without --mem the memory is base.mem in the current directory.
    ASSERT_TRUE(WriteFileBytes(m_dir / "base.mem", ReadFileBytes(strMem)));
    CChildProcess child;
    ASSERT_TRUE(child.Start({HOVERLEX_TOOL, "read", "--engine", "memory", "shot.png", std::to_string(words[1].x),
                             std::to_string(words[1].y)},
                            {}, m_dir.Path(), m_dir / "out.txt"));
    EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(ReadFileBytes(m_dir / "out.txt"), words[1].strUtf8 + "\n");
}

TEST_F(ReadToolTest, BatchAnswersEveryLineAsASingleReadWould) {
    std::vector<RenderedWord> words = {{"Hoverlex"}, {"Жизнь"}};
    const std::string strMem = m_dir / "taught.mem";
    ASSERT_NO_FATAL_FAILURE(RenderAndTeach(words, strMem));
    const std::string strPng = m_dir / "shot.png";
    const std::string strPpm = m_dir / "shot.ppm";
    const std::string strText = m_dir / "text.png";
    ASSERT_TRUE(WriteFileBytes(strText, "not an image"));
    auto at = [](const RenderedWord& w) { return std::to_string(w.x) + "\t" + std::to_string(w.y); };

    struct Line {
        std::string strIn;
        std::string strWord;
        int nStatus;
    };
    const std::vector<Line> kLines = {
        {strPng + "\t" + at(words[0]), "Hoverlex", 0},
        {strPpm + "\t" + at(words[1]), "Жизнь", 0},
        {strPng + "\t" + at(words[0]), "Hoverlex", 0},  // the same image and reader again
        {strPng + "\t" + at(words[0]) + "\tRU", "\u041D\u043Ev\u0435rl\u0435\u0445", 0},
        {strPng + "\t" + at(words[0]) + "\r", "Hoverlex", 0},
        {strPng + "\t5\t5", "", 1},               // blank: a region without symbols
        {strPng + "\t-3\t5", "?", 1},  // off the image, as off the screen's edge
        {strPng + "\t2147483647\t-2147483648", "?", 1},
        {strPng + "\tx\t5", "", 2},
        {strPng + "\t1\t2\ten", "", 2},
        {strPng + "\t1", "", 2},
        {"", "", 2},
        {m_dir / "none.png" + "\t1\t2", "", 2},
        {strText + "\t1\t2", "", 2},
        {strText + "\t1\t2", "", 2},  // a failed image is not tried again, and said again
        {strPpm + "\t" + at(words[1]), "Жизнь", 0},
    };
    std::string strList;
    for (const Line& l : kLines) strList += l.strIn + "\n";
    const std::string strListFile = m_dir / "list.txt";
    ASSERT_TRUE(WriteFileBytes(strListFile, strList));

    std::string strOut;
    ASSERT_EQ(Read({"--mem", strMem, "--batch", strListFile}, &strOut), 0);
    std::vector<std::string> out;
    for (size_t nStart = 0; nStart < strOut.size();) {
        size_t nEnd = strOut.find('\n', nStart);
        ASSERT_NE(nEnd, std::string::npos) << "every answer ends its line";
        out.push_back(strOut.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    ASSERT_EQ(out.size(), kLines.size()) << strOut;
    for (size_t i = 0; i < kLines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + kLines[i].strIn);
        const size_t nTab1 = out[i].find('\t'), nTab2 = out[i].find('\t', nTab1 + 1);
        ASSERT_NE(nTab2, std::string::npos) << out[i];
        // Nothing read off the image may be "?" (no region) or the empty
        // word (a region of no symbol).
        if (kLines[i].strWord == "?") {
            EXPECT_TRUE(nTab1 == 0 || out[i].substr(0, nTab1) == "?") << out[i];
        } else {
            EXPECT_EQ(out[i].substr(0, nTab1), kLines[i].strWord);
        }
        EXPECT_EQ(out[i].substr(nTab1 + 1, nTab2 - nTab1 - 1), std::to_string(kLines[i].nStatus));
        const std::string strTime = out[i].substr(nTab2 + 1);
        char* pEnd = nullptr;
        const double dMicros = std::strtod(strTime.c_str(), &pEnd);
        EXPECT_TRUE(!strTime.empty() && *pEnd == '\0' && dMicros >= 0) << strTime;
        if (kLines[i].nStatus == 0) {
            EXPECT_GT(dMicros, 0) << "a read takes time";
        }
    }

    // The list from the standard input, and the language for every line.
    ASSERT_TRUE(WriteFileBytes(m_dir / "one.txt", strPng + "\t" + at(words[0]) + "\n"));
    EXPECT_EQ(RunProgram({"/bin/sh", "-c", "exec \"$0\" read --engine memory --mem \"$1\" --lang RU --batch - < \"$2\"",
                          HOVERLEX_TOOL, strMem, m_dir / "one.txt"},
                         {}, &strOut),
              0);
    EXPECT_EQ(strOut.rfind("\u041D\u043Ev\u0435rl\u0435\u0445\t0\t", 0), 0u) << strOut;

    // What stops the whole batch.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--mem", strMem, "--batch", m_dir / "no-list.txt"},
             {"--mem", m_dir / "no.mem", "--batch", strListFile},
             {"--mem", strMem, "--learn", "a", "--batch", strListFile},
             {"--mem", strMem, "--batch", strListFile, strPng, "1", "2"},
             {"--mem", strMem, "--fresh", strPng, "1", "2"},
             {"--batch"}}) {
        EXPECT_EQ(Read(args, &strOut), 2) << args.back();
        EXPECT_EQ(strOut, "");
    }
}

TEST_F(ReadToolTest, NothingReadableExitsWithOne) {
    QImage image(420, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Three colours around the point: no region.
    const QRgb kColours[3] = {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)};
    for (int y = 10; y < 30; ++y)
        for (int x = 190; x < 230; ++x) image.setPixel(x, y, kColours[(x + y) % 3]);
    const std::string strPng = m_dir / "noise.png";
    ASSERT_TRUE(image.save(QString::fromStdString(strPng), "PNG"));
    const std::string strMem = m_dir / "empty.mem";
    ASSERT_TRUE(WriteFileBytes(strMem, ""));

    std::string strOut;
    EXPECT_EQ(Read({"--mem", strMem, strPng, "210", "20"}, &strOut), 1);
    EXPECT_EQ(strOut, "?\n");
    // A blank area is a region without symbols: the empty word.
    EXPECT_EQ(Read({"--mem", strMem, strPng, "60", "20"}, &strOut), 1);
    EXPECT_EQ(strOut, "\n");
    // A point off the image reads as a point at the screen's edge: the
    // strip's pixels beyond it are unreadable, and the point itself is.
    for (const auto& [x, y] : std::vector<std::pair<std::string, std::string>>{
             {"-1", "20"}, {"420", "20"}, {"60", "40"}, {"2147483647", "-2147483648"}}) {
        EXPECT_EQ(Read({"--mem", strMem, strPng, x, y}, &strOut), 1) << x << " " << y;
        EXPECT_TRUE(strOut == "?\n" || strOut == "\n") << x << " " << y << ": " << strOut;
    }
    // A word no symbol of which the memory knows: nothing was read.
    std::vector<RenderedWord> words = {{"house"}};
    const QImage word = Render(words);
    ASSERT_TRUE(word.save(QString::fromStdString(m_dir / "word.png"), "PNG"));
    EXPECT_EQ(Read({"--mem", strMem, m_dir / "word.png", std::to_string(words[0].x), std::to_string(words[0].y)},
                   &strOut),
              1);
    EXPECT_EQ(strOut.find_first_not_of('?'), strOut.size() - 1) << strOut;
    // Reading never writes the memory.
    EXPECT_EQ(ReadFileBytes(strMem), "");
}

TEST_F(ReadToolTest, BadArgumentsAndUnreadableInputExitWithTwo) {
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::string strPng = m_dir / "small.png";
    ASSERT_TRUE(image.save(QString::fromStdString(strPng), "PNG"));
    const std::string strMem = m_dir / "m.mem";
    ASSERT_TRUE(WriteFileBytes(strMem, ""));
    const std::string strText = m_dir / "text.png";
    ASSERT_TRUE(WriteFileBytes(strText, "not an image"));
    const std::string strMissingMem = m_dir / "missing.mem";
    const std::string strDictionary = m_dir / "en.dic";
    ASSERT_TRUE(WriteFileBytes(strDictionary, "house\nword\n"));
    const std::string strFifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;  // part of what is said on the error stream
    };
    const std::vector<Case> kCases = {
        {"no arguments", {}, "usage"},
        {"too few", {strPng, "1"}, "usage"},
        {"X not a number", {"--mem", strMem, strPng, "1x", "2"}, "whole numbers"},
        {"unknown option", {"--fast", strPng, "1", "2"}, "unknown option"},
        {"--mem without a file", {"--mem"}, "needs a file"},
        {"unknown engine", {"--engine", "ocr", strPng, "1", "2"}, "unknown engine 'ocr'"},
        {"missing memory named for the font engine", {"--engine", "font", "--mem", strMissingMem, strPng, "1", "2"},
         "cannot read the memory file"},
        {"unknown language", {"--mem", strMem, "--lang", "en", strPng, "1", "2"}, "unknown language code 'en'"},
        {"missing image", {"--mem", strMem, m_dir / "none.png", "1", "2"}, "cannot read the image"},
        {"not an image", {"--mem", strMem, strText, "1", "2"}, "cannot read the image"},
        {"missing memory", {"--mem", strMissingMem, strPng, "1", "2"}, "cannot read the memory file"},
        {"memory is a folder", {"--mem", m_dir.Path(), strPng, "1", "2"}, "cannot read the memory file"},
        {"learning into a missing folder", {"--mem", m_dir / "no/such.mem", "--learn", "a", strPng, "1", "2"},
         "cannot write the memory file"},
        {"learning into a dictionary", {"--mem", strDictionary, "--learn", "a", strPng, "1", "2"},
         "not a symbols memory file"},
        {"a FIFO as the memory, without waiting for a writer", {"--mem", strFifo, strPng, "1", "2"},
         "not a regular file"},
        {"a FIFO as the image", {"--mem", strMem, strFifo, "1", "2"}, "not a regular file"},
        {"learning a text outside code page 1251", {"--mem", strMem, "--learn", "\u4e00", strPng, "1", "2"},
         "code page 1251"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {HOVERLEX_TOOL, "read"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CChildProcess child;
        const std::string strErr = m_dir / "stderr.txt";
        ASSERT_TRUE(child.Start(argv, {}, {}, m_dir / "stdout.txt", strErr));
        EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 2);
        EXPECT_NE(ReadFileBytes(strErr).find(c.message), std::string::npos) << ReadFileBytes(strErr);
    }
    struct stat st {};
    EXPECT_NE(::stat(strMissingMem.c_str(), &st), 0) << "a missing memory is not created";
    EXPECT_EQ(ReadFileBytes(strDictionary), "house\nword\n");

    std::string strOut;
    EXPECT_EQ(Read({"--help"}, &strOut), 0);
    EXPECT_NE(strOut.find("read [--engine font|memory] [--mem FILE] [--lang XX] [--dir DIR] [--explain] [--learn TEXT] IMAGE X Y"),
              std::string::npos);
}

// The default engine reads smoothed text in an installed font, light on dark,
// with no memory at all, and explains the line and the font it found.
TEST_F(ReadToolTest, TheFontEngineReadsSmoothedTextWithoutAMemory) {
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(QColor(40, 44, 52));
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setPen(QColor(220, 220, 210));
    painter.drawText(20, 35, QString::fromUtf8("open the window"));
    painter.end();
    ASSERT_TRUE(image.save(QString::fromStdString(m_dir / "dark.png"), "PNG"));
    const int x = 20 + QFontMetrics(font).horizontalAdvance("open the ") + 10;

    CChildProcess child;
    ASSERT_TRUE(child.Start({HOVERLEX_TOOL, "read", "--explain", "dark.png", std::to_string(x), "30"}, {},
                            m_dir.Path(), m_dir / "out.txt"));
    EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0);
    const std::string strOut = ReadFileBytes(m_dir / "out.txt");
    EXPECT_EQ(strOut.substr(strOut.rfind('\n', strOut.size() - 2) + 1), "window\n") << strOut;
    EXPECT_NE(strOut.find("smoothing grey-scale"), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("font: DejaVu Sans Book, 14.00 px"), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("glyph 6: "), std::string::npos) << strOut;
    EXPECT_EQ(strOut.find("glyph 7: "), std::string::npos) << strOut;
    struct stat st {};
    EXPECT_NE(::stat((m_dir / "base.mem").c_str(), &st), 0) << "no memory is created";

    // A batch read by a fresh reader per line answers as single reads do.
    ASSERT_TRUE(WriteFileBytes(m_dir / "fresh.txt", "dark.png\t" + std::to_string(x) + "\t30\ndark.png\t380\t5\n" +
                                                        "dark.png\t" + std::to_string(x) + "\t30\n"));
    std::string strFresh;
    ASSERT_EQ(RunProgram({"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" read --fresh --batch fresh.txt", HOVERLEX_TOOL,
                          m_dir.Path()},
                         {}, &strFresh),
              0);
    EXPECT_EQ(strFresh.rfind("window\t0\t", 0), 0u) << strFresh;
    EXPECT_NE(strFresh.find("\n\t1\t"), std::string::npos) << strFresh;
    EXPECT_NE(strFresh.find("\nwindow\t0\t", 12), std::string::npos) << strFresh;

    // Far from the text there is nothing to read.
    std::string strEmpty;
    EXPECT_EQ(Read({m_dir / "dark.png", "380", "5"}, &strEmpty, "font"), 1);
    EXPECT_EQ(strEmpty, "\n");
}

TEST_F(ReadToolTest, TheLanguagesDictionaryJudgesLookAlikeReadings) {
    // l and I differ by a pixel or two in a sans-serif face; which word it
    // is, the dictionary of --lang in --dir says.
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("Liberation Sans");
    // At 10 px the two stand equally tall, so the pixels alone leave them open.
    font.setPixelSize(10);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 25, QString::fromUtf8("lamp"));
    painter.end();
    ASSERT_TRUE(image.save(QString::fromStdString(m_dir / "lamp.png"), "PNG"));
    const std::string x = std::to_string(20 + QFontMetrics(font).horizontalAdvance("la"));

    struct Case {
        const char* name;
        const char* known;  // the English dictionary's one word
        const char* want;
    };
    const Case kCases[] = {
        {"the word the dictionary knows", "lamp", "lamp\n"},
        {"the capital, where the dictionary knows it so", "Iamp", "Iamp\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string strDir = m_dir / (std::string("dic-") + c.known);
        ASSERT_EQ(::mkdir(strDir.c_str(), 0700), 0);
        ASSERT_TRUE(WriteFileBytes(strDir + "/en.dic", std::string(c.known) + "\r\n"));
        ASSERT_TRUE(WriteFileBytes(strDir + "/ru.dic", "\xEB\xE0\xEC\xEF\xE0\r\n"));
        CChildProcess child;
        ASSERT_TRUE(child.Start({HOVERLEX_TOOL, "read", "--lang", "EN", "--dir", strDir, "lamp.png", x, "21"},
                                {}, m_dir.Path(), m_dir / "out.txt"));
        EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0);
        EXPECT_EQ(ReadFileBytes(m_dir / "out.txt"), c.want);
    }

    // A folder given without the dictionaries is an error; without --dir,
    // dictionaries missing from the current directory only leave the
    // judge out.
    CChildProcess missing;
    ASSERT_TRUE(missing.Start({HOVERLEX_TOOL, "read", "--lang", "EN", "--dir", m_dir / "none", "lamp.png", x, "21"},
                              {}, m_dir.Path(), m_dir / "out.txt", m_dir / "err.txt"));
    EXPECT_EQ(missing.Wait(std::chrono::seconds(60)), 2);
    EXPECT_NE(ReadFileBytes(m_dir / "err.txt").find("no dictionaries of EN in"), std::string::npos)
        << ReadFileBytes(m_dir / "err.txt");
    CChildProcess none;
    ASSERT_TRUE(none.Start({HOVERLEX_TOOL, "read", "--lang", "EN", "lamp.png", x, "21"}, {}, m_dir.Path(),
                           m_dir / "out.txt", m_dir / "err.txt"));
    EXPECT_EQ(none.Wait(std::chrono::seconds(60)), 0);
    EXPECT_NE(ReadFileBytes(m_dir / "err.txt").find("look-alike readings are not judged"), std::string::npos);
}

}  // namespace
