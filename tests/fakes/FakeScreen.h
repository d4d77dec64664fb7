#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Pointer.h"
#include "platform/Screen.h"
#include "platform/ScreenMetrics.h"

// A screen of canned pixels: a width x height image, everything else off
// the screen. Counts the requests as the display server would see them.
class CFakeScreenDC : public IScreenDC {
public:
    CFakeScreenDC(int nWidth, int nHeight, COLORREF background = RGB(255, 255, 255));

    // Draws a picture: one string per row, '#' for ink and ' ' or '.' for
    // background, with its top-left corner at (x, y).
    void DrawPicture(int x, int y, const std::vector<std::string>& rows, COLORREF ink = RGB(0, 0, 0));
    void SetPixelAt(int x, int y, COLORREF c);
    void Fill(int x, int y, int cx, int cy, COLORREF c);

    void CaptureRect(int x, int y, int cx, int cy) override;
    COLORREF GetPixel(int x, int y) const override;
    void GetPixels(int x, int y, int cx, int cy, COLORREF* pOut, int nStride) const override;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // What the callers asked for.
    int m_nCaptures = 0;
    RECT m_rcLastCapture{};
    mutable long m_nPixelReads = 0;

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<COLORREF> m_pixels;  // row-major
};

// An IScreen whose contexts all read one canned screen (shared, so that a
// test can draw on it while the program holds a context).
class CFakeScreen : public IScreen {
public:
    explicit CFakeScreen(std::shared_ptr<CFakeScreenDC> dc) : m_dc(std::move(dc)) {}
    std::unique_ptr<IScreenDC> GetDC() override;

    int m_nGetDC = 0;

private:
    std::shared_ptr<CFakeScreenDC> m_dc;
};

class CFakePointer : public IPointer {
public:
    POINT GetCursorPos() const override {
        ++m_nQueries;
        return m_pt;
    }
    POINT m_pt{};
    mutable int m_nQueries = 0;
};

class CFakeScreenMetrics : public IScreenMetrics {
public:
    CFakeScreenMetrics(int cx = 1024, int cy = 768) : m_cx(cx), m_cy(cy) {}
    int GetScreenWidth() const override { return m_cx; }
    int GetScreenHeight() const override { return m_cy; }
    int m_cx;
    int m_cy;
};
