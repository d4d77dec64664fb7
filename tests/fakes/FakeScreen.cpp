/*
 * Holds one pixel buffer that tests draw on and callers read through screen contexts, counting
 * captures and pixel reads on the way. Drawing outside the image is dropped, while reading there
 * gives CLR_INVALID.
 */
#include "fakes/FakeScreen.h"

CFakeScreenDC::CFakeScreenDC(int nWidth, int nHeight, COLORREF background)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_pixels(static_cast<size_t>(nWidth) * nHeight, background) {}

void CFakeScreenDC::SetPixelAt(int x, int y, COLORREF c) {
    // Clipping here lets Fill and DrawPicture run past the edges without checks of their own.
    if (x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight) m_pixels[static_cast<size_t>(y) * m_nWidth + x] = c;
}

void CFakeScreenDC::Fill(int x, int y, int cx, int cy, COLORREF c) {
    for (int j = y; j < y + cy; ++j)
        for (int i = x; i < x + cx; ++i) SetPixelAt(i, j, c);
}

void CFakeScreenDC::DrawPicture(int x, int y, const std::vector<std::string>& rows, COLORREF ink) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#') SetPixelAt(x + static_cast<int>(i), y + static_cast<int>(j), ink);
}

// Copies no pixels, so later reads still see the current buffer. Right and bottom are exclusive: x
// 10 with cx 5 gives right 15.
void CFakeScreenDC::CaptureRect(int x, int y, int cx, int cy) {
    ++m_nCaptures;
    m_rcLastCapture = RECT{x, y, x + cx, y + cy};
}

COLORREF CFakeScreenDC::GetPixel(int x, int y) const {
    ++m_nPixelReads;
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CLR_INVALID;
    return m_pixels[static_cast<size_t>(y) * m_nWidth + x];
}

void CFakeScreenDC::GetPixels(int x, int y, int cx, int cy, COLORREF* pOut, int nStride) const {
    // Counts the whole block, off-screen pixels included: 3 by 4 adds 12.
    m_nPixelReads += static_cast<long>(cx) * cy;
    // Column by column, so that the copy is written in order.
    for (int c = 0; c < cx; ++c) {
        const int i = x + c;
        for (int r = 0; r < cy; ++r) {
            const int j = y + r;
            // The output is column-major, so nStride must be at least cy or columns overlap. With
            // nStride 8, column 2, row 3 lands at index 19.
            pOut[c * nStride + r] = (i < 0 || j < 0 || i >= m_nWidth || j >= m_nHeight)
                                        ? CLR_INVALID
                                        : m_pixels[static_cast<size_t>(j) * m_nWidth + i];
        }
    }
}

namespace {

// A context handed out by the fake screen: forwards to the shared screen.
class CSharedDC : public IScreenDC {
public:
    explicit CSharedDC(std::shared_ptr<CFakeScreenDC> dc) : m_dc(std::move(dc)) {}
    void CaptureRect(int x, int y, int cx, int cy) override { m_dc->CaptureRect(x, y, cx, cy); }
    COLORREF GetPixel(int x, int y) const override { return m_dc->GetPixel(x, y); }
    void GetPixels(int x, int y, int cx, int cy, COLORREF* pOut, int nStride) const override {
        m_dc->GetPixels(x, y, cx, cy, pOut, nStride);
    }

private:
    // Shared ownership keeps the pixels and counters alive while a context exists, even if the
    // CFakeScreen is gone.
    std::shared_ptr<CFakeScreenDC> m_dc;
};

}  // namespace

std::unique_ptr<IScreenDC> CFakeScreen::GetDC() {
    ++m_nGetDC;
    return std::make_unique<CSharedDC>(m_dc);
}
