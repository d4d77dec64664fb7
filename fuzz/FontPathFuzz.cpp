// The font path over strips of any pixels: coverage, line, word and the cut
// into glyphs never read outside their images, and every read ends with a
// word, the empty text or "?". Glyphs come from a small rasteriser of its
// own whose shapes the input also chooses, so that matches do happen.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/FontReader.h"

namespace {

class CFuzzScreenDC : public IScreenDC {
public:
    CFuzzScreenDC(const uint8_t* pData, size_t nSize) : m_pixels(kFontStripColumns * kFontStripRows) {
        const COLORREF back = nSize > 0 ? RGB(pData[0], pData[0] ^ 0x55, 255 - pData[0]) : RGB(255, 255, 255);
        const COLORREF ink = nSize > 1 ? RGB(255 - pData[1], pData[1], pData[1] >> 1) : RGB(0, 0, 0);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const uint8_t b = nSize > 2 ? pData[2 + i % (nSize - 2)] : 0;
            // Mostly background, then ink, blends of the two, and a few
            // points off the screen.
            if (b < 0x80) {
                m_pixels[i] = back;
            } else if (b < 0xC0) {
                m_pixels[i] = ink;
            } else if (b < 0xFC) {
                const unsigned a = (b - 0xC0) * 4;
                auto mix = [a](unsigned f, unsigned k) { return (f * a + k * (255 - a)) / 255; };
                m_pixels[i] = RGB(mix(GetRValue(ink), GetRValue(back)), mix(GetGValue(ink), GetGValue(back)),
                                  mix(GetBValue(ink), GetBValue(back)));
            } else {
                m_pixels[i] = CLR_INVALID;
            }
        }
    }
    void CaptureRect(int, int, int, int) override {}
    COLORREF GetPixel(int x, int y) const override {
        if (x < 0 || y < 0 || x >= kFontStripColumns || y >= kFontStripRows) return CLR_INVALID;
        return m_pixels[static_cast<size_t>(x) * kFontStripRows + y];
    }

private:
    std::vector<COLORREF> m_pixels;  // column-major
};

// A face of block glyphs whose sizes come from the input.
class CFuzzRasteriser : public IGlyphRasteriser {
public:
    CFuzzRasteriser(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    std::vector<FontFace> ListFaces() override { return {FontFace{"fuzz", 0, "Fuzz", "Regular"}}; }
    bool GetFaceMetrics(const FontFace&, FaceMetrics& m) override {
        m = FaceMetrics{0.5, 0.7, 0.8, 0.2};
        return true;
    }
    bool RenderGlyphs(const FontFace&, double dSize, GlyphRendering, int nPhase, const std::u32string& chars,
                      std::vector<RasterGlyph>& out) override {
        out.assign(chars.size(), RasterGlyph{});
        for (size_t i = 0; i < chars.size() && i < 24; ++i) {
            const uint8_t b = m_nSize ? m_pData[(i * 7 + static_cast<size_t>(nPhase)) % m_nSize] : 0;
            RasterGlyph& g = out[i];
            g.bPresent = true;
            g.nWidth = 1 + b % 9;
            g.nHeight = 1 + static_cast<int>(dSize) % 40 + b % 5;
            g.nTop = g.nHeight - b % 3;
            g.nLeft = b % 2;
            g.nAdvance64 = (g.nWidth + 1) * 64;
            g.coverage.resize(static_cast<size_t>(g.nWidth) * g.nHeight * 3);
            for (size_t k = 0; k < g.coverage.size(); ++k) g.coverage[k] = static_cast<uint8_t>((b * (k + 1)) & 0xFF);
        }
        return true;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CFuzzScreenDC dc(pData, nSize);
    CFuzzRasteriser rasteriser(pData, nSize);
    CFontReader reader(rasteriser);
    reader.SetExplain(nSize % 2 == 0);
    const std::string strWord = reader.ReadWordAt(dc, kFontStripCursorColumn, kFontStripCursorRow);
    // The text of glyphs of a word, never more than the strip could hold.
    if (strWord.size() > static_cast<size_t>(kFontStripColumns) * 4) std::abort();
    return 0;
}
