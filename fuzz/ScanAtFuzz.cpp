// Reads over strips of any pixels: no step reads outside the strip or the
// symbol image, in reading and in training mode.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "reader/ScreenReader.h"

namespace {

// A screen that is exactly the strip, filled from the input: most bytes pick
// one of a few colours (so that words, gaps and lines arise), the rest give
// grey values of their own.
class CFuzzScreenDC : public IScreenDC {
public:
    CFuzzScreenDC(const uint8_t* pData, size_t nSize) {
        for (int i = 0; i < kStrobeColumns * kStrobeRows; ++i) {
            uint8_t b = nSize ? pData[static_cast<size_t>(i) % nSize] : 0;
            static const COLORREF kPalette[5] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0x80, 0x80, 0x80), CLR_INVALID,
                                                 RGB(0xFE, 0xFE, 0xFE)};
            m_pixels[i] = b < 0xF0 ? kPalette[b % 5] : RGB(b, b, b - 0x10);
        }
    }
    void CaptureRect(int, int, int, int) override {}
    COLORREF GetPixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= kStrobeColumns || y >= kStrobeRows) return CLR_INVALID;
        return m_pixels[y * kStrobeColumns + x];
    }

private:
    COLORREF m_pixels[kStrobeColumns * kStrobeRows];
};

class CAnswerAsker : public ISymbolAsker {
public:
    bool AskSymbol(const COLORREF* pPixels, int nWidth, int nHeight, std::string& strSymbol) override {
        if (nWidth < 1 || nWidth > kGlyphColumns || nHeight < 1 || nHeight > kGlyphRows) std::abort();
        // The whole image is there to be shown.
        COLORREF sum = 0;
        for (int c = 0; c < nWidth; ++c)
            for (int r = 0; r < nHeight; ++r) sum += pPixels[c * kGlyphStride + r];
        strSymbol = std::string(1, static_cast<char>('a' + sum % 3));
        return sum % 7 != 0;
    }
};

// One reader stays in reading mode, one in training mode, so that no input
// writes the memory file (which leaving training would do). Neither is ever
// destroyed.
CScreenReader& Reader(bool bTraining) {
    static const std::string s_strFolder = [] {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "scanfuzz-XXXXXX").string();
        if (::mkdtemp(strTemplate.data()) == nullptr) std::abort();
        return strTemplate;
    }();
    static CAnswerAsker s_asker;
    static CScreenReader* s_pReading = new CScreenReader(s_strFolder + "/reading.mem");
    static CScreenReader* s_pTraining = [] {
        auto* pReader = new CScreenReader(s_strFolder + "/training.mem");
        pReader->Memory().SetSymbolAsker(&s_asker);
        pReader->SetMode(1);
        return pReader;
    }();
    return bTraining ? *s_pTraining : *s_pReading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0) return 0;
    static CFuzzScreenDC* s_pDC = nullptr;
    delete s_pDC;
    s_pDC = new CFuzzScreenDC(pData + 1, nSize - 1);
    // The first byte chooses training (the memory grows) or reading.
    CScreenReader& reader = Reader((pData[0] & 1) != 0);
    const std::string strWord = reader.ReadWordAt(*s_pDC, kStrobeCursorColumn, kStrobeCursorRow);
    if (reader.GetWordLeft() < 0 || reader.GetWordWidth() < 0 ||
        reader.GetWordLeft() + reader.GetWordWidth() > kStrobeColumns || reader.GetLineTop() < 0 ||
        reader.GetLineTop() + reader.GetLineHeight() > kStrobeRows)
        std::abort();
    (void)strWord;
    return 0;
}
