// "hoverlex read" run as a process on screenshots rendered here: a memory is
// taught from the rendered text through the real reader (the tool's training
// mode), then the tool reads the saved image back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFont>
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

    int Read(const std::vector<std::string>& args, std::string* pOut) {
        std::vector<std::string> argv = {HOVERLEX_TOOL, "read"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, {}, pOut);
    }
};

TEST_F(ReadToolTest, ReadsBackTheWordsAMemoryWasTaughtWith) {
    // No letter of one word looks like a letter of another: the Latin e and
    // the Cyrillic one, say, share every key, and whichever was taught first
    // would be read for both.
    std::vector<RenderedWord> words = {{"Hoverlex"}, {"Жизнь"}, {"Mustard"}};
    QImage image = Render(words);
    const std::string strPng = m_dir / "shot.png";
    const std::string strPpm = m_dir / "shot.ppm";
    ASSERT_TRUE(image.save(QString::fromStdString(strPng), "PNG"));
    ASSERT_TRUE(image.save(QString::fromStdString(strPpm), "PPM"));

    // Teaching: the tool reads each word in training mode and learns the
    // n-th symbol image as the n-th letter; the explanation shows one image
    // per letter.
    const std::string strMem = m_dir / "taught.mem";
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
    ASSERT_TRUE(child.Start({HOVERLEX_TOOL, "read", "shot.png", std::to_string(words[1].x), std::to_string(words[1].y)},
                            {}, m_dir.Path(), m_dir / "out.txt"));
    EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(ReadFileBytes(m_dir / "out.txt"), words[1].strUtf8 + "\n");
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
        {"unknown language", {"--mem", strMem, "--lang", "en", strPng, "1", "2"}, "unknown language code 'en'"},
        {"missing image", {"--mem", strMem, m_dir / "none.png", "1", "2"}, "cannot read the image"},
        {"not an image", {"--mem", strMem, strText, "1", "2"}, "cannot read the image"},
        {"point outside the image", {"--mem", strMem, strPng, "50", "2"}, "outside the 50 x 40 image"},
        {"negative point", {"--mem", strMem, strPng, "-1", "2"}, "outside"},
        {"missing memory", {"--mem", strMissingMem, strPng, "1", "2"}, "cannot read the memory file"},
        {"memory is a folder", {"--mem", m_dir.Path(), strPng, "1", "2"}, "cannot read the memory file"},
        {"learning into a missing folder", {"--mem", m_dir / "no/such.mem", "--learn", "a", strPng, "1", "2"},
         "cannot write the memory file"},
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

    std::string strOut;
    EXPECT_EQ(Read({"--help"}, &strOut), 0);
    EXPECT_NE(strOut.find("read [--mem FILE] [--lang XX] [--explain] [--learn TEXT] IMAGE X Y"), std::string::npos);
}

}  // namespace
