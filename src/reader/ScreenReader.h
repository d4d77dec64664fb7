#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/Types.h"
#include "reader/WordReader.h"
#include "recognition/ColourPair.h"
#include "recognition/GlyphImage.h"
#include "recognition/SymbolMemory.h"

// The strip of screen pixels around the cursor that a read works on: 400
// columns by 30 rows, column-major with a column stride of 30. The cursor's
// own pixel is column 200, row 15.
inline constexpr int kStrobeColumns = 400;
inline constexpr int kStrobeRows = 30;
inline constexpr int kStrobeCells = kStrobeColumns * kStrobeRows;
inline constexpr int kStrobeCursorColumn = 200;
inline constexpr int kStrobeCursorRow = 15;

// One symbol image of an explained read: the image as it was cut, the text
// recognition gave it, and the measures and votes of the whole image (a
// glyph of two pieces was recognised piece by piece as well).
struct ExplainedGlyph {
    std::vector<COLORREF> pixels;  // kGlyphCells, column stride kGlyphStride
    int nWidth = 0;
    int nHeight = 0;
    std::string strText;
    // 1 measured, 0 not (no ink, or ink on its border), -1 more than two
    // colours; the keys, pieces and votes hold only for a measured image.
    int nMeasured = 0;
    std::array<std::int32_t, kTableCount> aKeys{};
    int nPieces = 0;
    CSymbolMemory::VoteMap votes;

    GlyphImage Image() const { return GlyphImage{pixels.data(), nWidth, nHeight}; }
};

// What one read found, for a tool that explains or measures it: whether a
// word region was found, the region in strip columns and rows, the word gap
// it was found with, the result, and every symbol image in order.
struct ReadExplanation {
    bool bRegion = false;
    int nWordLeft = 0;
    int nLineTop = 0;
    int nWordWidth = 0;
    int nLineHeight = 0;
    int nGap = 0;
    std::string strResult;
    std::vector<ExplainedGlyph> glyphs;
};

// Turns a point of the screen into the word drawn there: captures the strip
// around it, reduces its colours, finds the word's rectangle, cuts it into
// symbol images and has each recognised by its symbols memory. The main
// window uses it as its IWordReader.
class CScreenReader : public IWordReader {
public:
    explicit CScreenReader(std::string strMemFile);
    ~CScreenReader() override;

    CScreenReader(const CScreenReader&) = delete;
    CScreenReader& operator=(const CScreenReader&) = delete;

    // The word at screen point (x, y): "?" when no word region is found, the
    // empty text when the region holds no symbol that gives text.
    std::string ReadWordAt(IScreenDC& dc, int x, int y) override;
    // The memory's mode and file, as the main window switches them.
    int GetMode() const override { return m_memory.GetMode(); }
    int SetMode(int nMode) override { return m_memory.SetMode(nMode); }
    int ChangeMemoryFile(const std::string& strPath) override { return m_memory.ChangeMemoryFile(strPath); }
    const std::string& GetMemoryFile() const override { return m_memory.GetMemoryFile(); }
    int FlushMemory(bool bFinal) override { return m_memory.FlushMemory(bFinal); }

    // The symbols memory that recognises the symbol images.
    CSymbolMemory& Memory() { return m_memory; }
    const CSymbolMemory& Memory() const { return m_memory; }

    // Every read from now on fills the explanation (nullptr: none, the
    // default; explaining costs a second measuring of every image). Not
    // owned.
    void SetExplanation(ReadExplanation* pExplanation) { m_pExplanation = pExplanation; }

    // The whole read: 1 with m_strResult set, 0 when no region was found.
    int ScanAt(IScreenDC& dc, int x, int y);

    // The steps of a read, in pipeline order.
    int ResetScan();
    int CaptureStrobe(IScreenDC& dc, int nLeft, int nTop);
    int QuantizeStrobe();
    int FindWordRegion();
    int ExtendLeft();
    int ExtendRight();
    int FindLineRows();
    int RemoveUnderline();
    int SplitSymbols();
    void CopyColumns(COLORREF* pDest, int nColumn, int nRow, int nColumns, int nRows, int nDestColumn,
                     int nDestRow) const;

    // The strip as a read left it, and the region found in it.
    const COLORREF* Strobe() const { return m_strobe; }
    COLORREF* Strobe() { return m_strobe; }
    COLORREF StrobeAt(int c, int r) const { return m_strobe[c * kStrobeRows + r]; }
    int GetWordLeft() const { return m_nWordLeft; }
    int GetLineTop() const { return m_nLineTop; }
    int GetWordWidth() const { return m_nWordWidth; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetGap() const { return m_nGap; }
    const std::string& GetResult() const { return m_strResult; }

    // Told of every symbol image cut from the word, with the text recognition
    // gave it (for a tool that explains a read). Not owned.
    class IGlyphObserver {
    public:
        virtual ~IGlyphObserver() = default;
        virtual void OnGlyph(const CScreenReader& reader, const GlyphImage& glyph, const std::string& strText) = 0;
    };
    void SetGlyphObserver(IGlyphObserver* pObserver) { m_pObserver = pObserver; }

    // Reduces one captured colour to the reader's few colours: eight grey
    // levels below brightness 760, the captured value from there on.
    static COLORREF QuantizeColour(COLORREF clr);

private:
    // The pixel at strip column c, row r; false for a point outside the
    // strip, which matches no colour.
    bool Pixel(int c, int r, COLORREF& clr) const;
    COLORREF PixelOr(int c, int r) const;
    bool IsColumnUniform(int c, COLORREF clr, int nTop, int nBottom) const;
    bool IsRowUniform(int r, COLORREF clr, int nLeft, int nRight) const;
    // The read without the explanation.
    int Scan(IScreenDC& dc, int x, int y);
    void Recognise(int nWidth);
    // Adds the symbol image just recognised to the explanation.
    void Explain(const GlyphImage& glyph, const std::string& strText);
    // The phases of FindLineRows.
    int GrowLineUp(CColourPair& pair, bool& bDotCheck);
    void TakeDotRow();
    int GrowLineDown();

    CSymbolMemory m_memory;
    ReadExplanation* m_pExplanation = nullptr;
    COLORREF m_strobe[kStrobeCells] = {};
    COLORREF m_glyph[kGlyphCells] = {};
    int m_nWordLeft = 0;
    int m_nLineTop = 0;
    int m_nWordWidth = 0;
    int m_nLineHeight = 0;
    int m_nGap = 0;
    std::string m_strResult;
    IGlyphObserver* m_pObserver = nullptr;
};
