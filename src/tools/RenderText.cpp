/*
 * Lays out words with Qt, paints them in black on white, then repaints each character alone to
 * find which pixels of the line are its ink. Those pixels give each word its first and last ink
 * column, from which a point inside the word is chosen. The point relies on the character, column,
 * baseline and x-height data that rendering stores, so rendering has to come first.
 */
#include "tools/RenderText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "dictionary/Transliteration.h"

namespace {

constexpr QRgb kInk = 0xFF000000u;
constexpr QRgb kPaper = 0xFFFFFFFFu;

// The whole line and the single-character masks are both painted with this setup, so their pixels
// can be compared one to one.
void SetUpPainter(QPainter& painter, const QFont& font) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0));
}

}  // namespace

bool MakeScreenFont(const std::string& strFamily, int nPixelSize, QFont& font, std::string& strError) {
    font = QFont(QString::fromStdString(strFamily));
    font.setPixelSize(nPixelSize);
    // Without font merging, a character that the family lacks is not borrowed from another font.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    // QFont keeps the name it was asked for; QFontInfo tells which family was really matched. Case
    // is ignored, so "dejavu sans" passes for "DejaVu Sans".
    const QString strGot = QFontInfo(font).family();
    if (strGot.compare(QString::fromStdString(strFamily), Qt::CaseInsensitive) != 0) {
        strError = "the font '" + strFamily + "' is not installed (the nearest is '" + strGot.toStdString() + "')";
        return false;
    }
    return true;
}

bool CRenderedLine::Render(const QFont& font, const std::vector<std::string>& words, int nLeft, int nBaseline,
                           int nWidth, int nHeight, std::string& strError) {
    m_chars.clear();
    // A word that draws no ink keeps -1 here, and PointInWord refuses it.
    m_wordLeft.assign(words.size(), -1);
    m_wordRight.assign(words.size(), -1);
    m_nBaseline = nBaseline;
    m_nXHeight = QFontMetrics(font).xHeight();

    QString strLine;
    std::vector<int> charWord;  // by UTF-16 position
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            strLine += QLatin1Char(' ');
            charWord.push_back(-1);
        }
        QString strWord = QString::fromStdString(words[i]);
        strLine += strWord;
        // Keeps charWord in step with strLine: the words "ab" and "c" give 0, 0, -1, 1.
        charWord.insert(charWord.end(), static_cast<size_t>(strWord.size()), static_cast<int>(i));
    }

    QTextLayout layout(strLine, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Only one line is created, so it must be wide enough that nothing wraps out of it.
    line.setLineWidth(100000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    // The layout is placed by its top: with the baseline at 24 and an ascent of 11 it starts at
    // row 13.
    const QPointF origin(nLeft, nBaseline - line.ascent());

    // Rounds the text width up: a margin of 12 and a width of 30.2 give 12 + 31 + 12 = 55.
    if (nWidth <= 0) nWidth = nLeft + static_cast<int>(line.naturalTextWidth() + 0.999) + nLeft;
    m_image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    m_image.fill(kPaper);
    {
        QPainter painter(&m_image);
        SetUpPainter(painter, font);
        layout.draw(&painter, origin);
    }
    for (int y = 0; y < nHeight; ++y) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        for (int x = 0; x < nWidth; ++x) {
            if (pLine[x] != kInk && pLine[x] != kPaper) {
                strError = "the font '" + QFontInfo(font).family().toStdString() +
                           "' was drawn with more than two colours (anti-aliased)";
                return false;
            }
        }
    }

    // Each character's own ink: its glyphs drawn alone at their places. A
    // ligature's glyph belongs to every character it stands for.
    QImage mask(nWidth, nHeight, QImage::Format_RGB32);
    for (int i = 0; i < strLine.size(); ++i) {
        if (charWord[static_cast<size_t>(i)] < 0) continue;
        RenderedChar ch;
        ch.strUtf8 = QString(strLine[i]).toStdString();
        ch.str1251 = Utf8ToCp1251Transliterated(ch.strUtf8);
        ch.nWord = charWord[static_cast<size_t>(i)];
        // The mask is shared by all characters, so the previous one's ink has to be wiped.
        mask.fill(kPaper);
        {
            QPainter painter(&mask);
            SetUpPainter(painter, font);
            // The same origin as for the full line puts the glyph on the same pixels.
            for (const QGlyphRun& run : layout.glyphRuns(i, 1)) painter.drawGlyphRun(origin, run);
        }
        // Starts beyond the last column while nRight starts at -1, so a character without ink ends
        // with nRight below nLeft.
        ch.nLeft = nWidth;
        for (int y = 0; y < nHeight; ++y) {
            const QRgb* pMask = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            const QRgb* pLine = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
            for (int x = 0; x < nWidth; ++x) {
                if (pMask[x] != kPaper && pLine[x] == kInk) {
                    ch.ink.emplace_back(x, y);
                    ch.nLeft = std::min(ch.nLeft, x);
                    ch.nRight = std::max(ch.nRight, x);
                }
            }
        }
        if (ch.nRight >= ch.nLeft) {
            int& l = m_wordLeft[static_cast<size_t>(ch.nWord)];
            int& r = m_wordRight[static_cast<size_t>(ch.nWord)];
            // The left bound needs a test for -1, which min would keep; for the right bound -1 is
            // already below any column.
            l = l < 0 ? ch.nLeft : std::min(l, ch.nLeft);
            r = std::max(r, ch.nRight);
        } else {
            ch.nLeft = 0;
            ch.nRight = -1;
        }
        m_chars.push_back(std::move(ch));
    }
    return true;
}

bool CRenderedLine::PointInWord(int i, int& x, int& y) const {
    if (i < 0 || i >= WordCount() || m_wordLeft[i] < 0) return false;
    const int nMiddle = (m_wordLeft[i] + m_wordRight[i]) / 2;
    // The row of the cursor: the middle of the x-height, where every letter
    // but the smallest punctuation has ink.
    y = m_nBaseline - std::max(1, m_nXHeight / 2);
    // The ink column nearest the middle, so that the reader's start area
    // holds ink.
    int nBest = -1;
    for (const RenderedChar& ch : m_chars) {
        if (ch.nWord != i) continue;
        for (const auto& [px, py] : ch.ink) {
            // With the baseline at 24 and an x-height of 8, y is 20 and ink in rows 13 to 22
            // counts.
            if (py < y - 7 || py > y + 2) continue;
            if (nBest < 0 || std::abs(px - nMiddle) < std::abs(nBest - nMiddle)) nBest = px;
        }
    }
    // Without ink in those rows the plain middle is used and the call still succeeds, so x may
    // then miss the ink.
    x = nBest >= 0 ? nBest : nMiddle;
    return true;
}
