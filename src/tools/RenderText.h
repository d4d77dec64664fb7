#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <string>
#include <vector>


// Screen text made here: a line drawn black on white in two colours, with no
// anti-aliasing and full hinting, as a desktop draws small text when
// smoothing is off. Each character also keeps the pixels that are its own
// ink, so that a symbol image cut from the line can be told what it holds.

// The font as the screen would use it; false with a message when the family
// is not installed (Qt would quietly draw another one instead).
bool MakeScreenFont(const std::string& strFamily, int nPixelSize, QFont& font, std::string& strError);

// One character of a drawn line.
struct RenderedChar {
    std::string strUtf8;                 // the character as written
    std::string str1251;                 // its text for the memory: code page 1251, transliterated
    std::vector<std::pair<int, int>> ink;  // its own ink pixels (x, y) in the image
    int nLeft = 0, nRight = -1;          // the columns of that ink (nRight < nLeft: none)
    int nWord = 0;                       // which word of the line it belongs to
};

// A line of words drawn into an image with a white margin around it.
class CRenderedLine {
public:
    // Draws the words (UTF-8) one space apart, the baseline at row nBaseline,
    // the first word starting at column nLeft, in an image nWidth x nHeight
    // (0: as wide as the text needs, plus nLeft on the right). False with a
    // message when the font did not draw in exactly two colours.
    bool Render(const QFont& font, const std::vector<std::string>& words, int nLeft, int nBaseline, int nWidth,
                int nHeight, std::string& strError);

    const QImage& Image() const { return m_image; }
    const std::vector<RenderedChar>& Chars() const { return m_chars; }
    int Baseline() const { return m_nBaseline; }
    int XHeight() const { return m_nXHeight; }
    // The ink columns of word i (first and last column), -1 when it has none.
    int WordLeft(int i) const { return m_wordLeft[i]; }
    int WordRight(int i) const { return m_wordRight[i]; }
    int WordCount() const { return static_cast<int>(m_wordLeft.size()); }
    // A pixel to point at inside word i: on the middle of its x-height, at
    // the ink column nearest to the middle of the word's ink.
    bool PointInWord(int i, int& x, int& y) const;

private:
    QImage m_image;
    std::vector<RenderedChar> m_chars;
    std::vector<int> m_wordLeft, m_wordRight;
    int m_nBaseline = 0;
    int m_nXHeight = 0;
};
