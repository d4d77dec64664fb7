#pragma once

#include <string>
#include <vector>

#include "reader/ScreenReader.h"
#include "tools/RenderText.h"

// What the reader cut from a drawn line, told apart by the characters that
// were drawn: each symbol image is found again in the strip it was cut from
// and given the characters whose ink it holds. Teaching and the accuracy
// measurement both rest on it.

struct CutGlyph {
    std::vector<COLORREF> pixels;  // kGlyphCells, as the reader handed them on
    int nWidth = 0;
    int nHeight = 0;
    std::string strText;  // what recognition gave
    int nColumn = -1;     // strip column of image column 0; -1 when not found
    int nLineTop = 0;     // strip row of image row 0
    std::vector<int> chars;  // the characters of the line whose ink is mostly here
    std::string strTruth;    // their texts joined (code page 1251)
    // Every character here is here whole: none of its ink lies outside the
    // word region or in another image, and at most a little of it was
    // painted over by the underline removal.
    bool bWhole = false;

    GlyphImage Image() const { return GlyphImage{pixels.data(), nWidth, nHeight}; }
};

// Records every symbol image of a read, in order.
class CGlyphRecorder : public CScreenReader::IGlyphObserver {
public:
    void OnGlyph(const CScreenReader& reader, const GlyphImage& glyph, const std::string& strText) override;
    std::vector<CutGlyph> m_glyphs;
};

// Finds each recorded image in the strip the reader left (after its
// underline removal) and sets nColumn; false when one is not found.
bool LocateGlyphs(const CScreenReader& reader, std::vector<CutGlyph>& glyphs);

// Gives each located glyph the characters of the line that have most of
// their ink in it. (nStripLeft, nStripTop) is the strip's top-left point in
// the image: the read point less (200, 15). charGlyph, when given, receives
// the glyph index of every character of the line (-1: in none). The word
// region is the reader's, in strip columns and rows.
void AttributeGlyphs(const CRenderedLine& line, const CScreenReader& reader, int nStripLeft, int nStripTop,
                     std::vector<CutGlyph>& glyphs, std::vector<int>* pCharGlyph = nullptr);

// The image points (x, y) of the ink of an image laid like the glyph: cells
// that are neither the background (the top-left cell) nor unreadable.
std::vector<std::pair<int, int>> GlyphInkPoints(const CutGlyph& glyph, const COLORREF* pPixels, int nStripLeft,
                                                int nStripTop);

// Words of a word list: UTF-8, or code page 1251 when the file is not valid
// UTF-8; the text before a tab (a dictionary index line) split at white
// space; only words of letters (with inner ' and -) that the memory can
// spell, each once. At most nMax words (0: all). False with a message when
// the file cannot be read.
bool ReadWordList(const std::string& strPath, size_t nMax, bool bTeachingHalf, std::vector<std::string>& words,
                  std::string& strError);

// Splits words into two halves that do not meet: the words the memory is
// taught from, and the words its reading is measured on.
bool IsTeachingWord(const std::string& strUtf8);

// The screen fonts "hoverlex teach" learns when no font is named, and that
// the glyph measurement reads by default: the sans, serif and monospace faces
// of DejaVu and Liberation, as their packages name them. The shipped
// base.mem is taught from two of them, the monospace ones (its build rule
// names them). Then the pixel sizes of screen text.
const std::vector<std::string>& DefaultTeachingFonts();
inline constexpr int kSmallestTextSize = 11;
inline constexpr int kLargestTextSize = 16;
