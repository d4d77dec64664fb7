#pragma once

#include <string>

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

// Turns a point of the screen into the word drawn there: captures the strip
// around it, reduces its colours, finds the word's rectangle, cuts it into
// symbol images and has each recognised by the symbols memory it derives
// from. The main window uses it as its IWordReader.
class CScreenReader : public CSymbolMemory, public IWordReader {
public:
    explicit CScreenReader(std::string strMemFile);
    ~CScreenReader() override;

    // The word at screen point (x, y): "?" when no word region is found, the
    // empty text when the region holds no symbol that gives text.
    std::string ReadWordAt(IScreenDC& dc, int x, int y) override;
    // The memory's mode and file, as the main window switches them.
    int GetMode() const override { return CSymbolMemory::GetMode(); }
    int SetMode(int nMode) override { return CSymbolMemory::SetMode(nMode); }
    int ChangeMemoryFile(const std::string& strPath) override {
        return CSymbolMemory::ChangeMemoryFile(strPath);
    }
    const std::string& GetMemoryFile() const override { return CSymbolMemory::GetMemoryFile(); }
    int FlushMemory(bool bFinal) override { return CSymbolMemory::FlushMemory(bFinal); }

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
    void Recognise(int nWidth);
    // The phases of FindLineRows.
    int GrowLineUp(CColourPair& pair, bool& bDotCheck);
    void TakeDotRow();
    int GrowLineDown();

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
