/*
 * Reads the screen, the pointer and the primary monitor's size over one X connection, opened in
 * the constructor and closed in the destructor. Pixels come from CX11Display::CaptureRect, which
 * fetches the visible part of a rectangle and turns it into COLORREF values by the image's channel
 * masks. The context that GetDC returns keeps the last rectangle captured and answers from it, so
 * a caller captures an area first and then reads its points without asking the server for each.
 */
#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/PixelCopy.h"

namespace {

// The shift that brings a channel mask's lowest bit to bit 0, and its width.
void MaskShape(unsigned long mask, int& shift, int& bits) {
    // Mask 0xF800 gives shift 11 and 5 bits. A zero mask returns early, as the first loop would
    // never find a set bit.
    shift = 0;
    bits = 0;
    if (mask == 0) return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

// Brings a channel to 0..255. Wider ones drop their low bits (10 bits: 1023 >> 2 = 255); narrower
// ones are stretched so that full stays full (5 bits: 31 gives 255, 16 gives 131).
unsigned Channel(unsigned long pixel, int shift, int bits) {
    if (bits == 0) return 0;
    unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
    return bits >= 8 ? static_cast<unsigned>(v >> (bits - 8)) : static_cast<unsigned>((v * 255) / ((1ul << bits) - 1));
}

// A context of the whole screen: the last captured rectangle is kept, points
// outside it are read one by one.
class CX11ScreenDC : public IScreenDC {
public:
    // Keeps only a reference: the display must outlive the context.
    explicit CX11ScreenDC(const CX11Display& display) : m_display(display) {}

    void CaptureRect(int x, int y, int cx, int cy) override {
        // Right and bottom are exclusive. A negative size becomes an empty rectangle, matching the
        // empty vector that the display returns for it, so m_pixels holds a value for each point
        // inside m_rc.
        m_rc = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
        m_pixels = m_display.CaptureRect(x, y, cx, cy);
    }

    void GetPixels(int x, int y, int cx, int cy, COLORREF* pOut, int nStride) const override {
        // A block that sticks out of the kept rectangle by even one column goes to the base class
        // as a whole.
        if (x < m_rc.left || y < m_rc.top || x + cx > m_rc.right || y + cy > m_rc.bottom) {
            IScreenDC::GetPixels(x, y, cx, cy, pOut, nStride);
            return;
        }
        // Must come before the indexing below: m_pixels may be empty here.
        if (cx <= 0 || cy <= 0) return;
        const int nWidth = m_rc.right - m_rc.left;
        const COLORREF* pFirst = &m_pixels[static_cast<size_t>(y - m_rc.top) * nWidth + (x - m_rc.left)];
        CopyRowsToColumns(pFirst, static_cast<size_t>(nWidth), cx, cy, pOut, static_cast<size_t>(nStride));
    }

    // Points inside show the screen as it was at the last capture; a point outside is fetched from
    // the server now and is not kept.
    COLORREF GetPixel(int x, int y) const override {
        if (x >= m_rc.left && x < m_rc.right && y >= m_rc.top && y < m_rc.bottom)
            return m_pixels[static_cast<size_t>(y - m_rc.top) * (m_rc.right - m_rc.left) + (x - m_rc.left)];
        std::vector<COLORREF> one = m_display.CaptureRect(x, y, 1, 1);
        return one.empty() ? CLR_INVALID : one[0];
    }

private:
    const CX11Display& m_display;
    RECT m_rc{};
    std::vector<COLORREF> m_pixels;
};

}  // namespace

CX11Display::CX11Display(const std::string& strDisplay) {
    m_pDisplay = XOpenDisplay(strDisplay.empty() ? nullptr : strDisplay.c_str());
    // The sizes stay 0 and m_pDisplay null, which the methods below check before they use the
    // connection.
    if (!m_pDisplay) return;
    int screen = DefaultScreen(m_pDisplay);
    m_root = RootWindow(m_pDisplay, screen);
    m_nRootWidth = DisplayWidth(m_pDisplay, screen);
    m_nRootHeight = DisplayHeight(m_pDisplay, screen);
    // The whole root window stands in for the primary monitor where RandR is missing or yields no
    // usable one.
    m_rcPrimary = RECT{0, 0, m_nRootWidth, m_nRootHeight};

    // With several monitors the primary one gives the screen's size, as the
    // popup's placement expects one screen.
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(m_pDisplay, &eventBase, &errorBase)) {
        if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(m_pDisplay, m_root)) {
            RROutput primary = XRRGetOutputPrimary(m_pDisplay, m_root);
            for (int i = 0; i < res->noutput; ++i) {
                if (primary != None && res->outputs[i] != primary) continue;
                XRROutputInfo* out = XRRGetOutputInfo(m_pDisplay, res, res->outputs[i]);
                // An output without a CRTC shows no picture and has no place or size to take.
                if (out && out->crtc) {
                    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(m_pDisplay, res, out->crtc)) {
                        if (crtc->width > 0 && crtc->height > 0)
                            m_rcPrimary = RECT{crtc->x, crtc->y, crtc->x + static_cast<int>(crtc->width),
                                               crtc->y + static_cast<int>(crtc->height)};
                        XRRFreeCrtcInfo(crtc);
                    }
                }
                if (out) XRRFreeOutputInfo(out);
                if (primary != None || m_rcPrimary.right > 0) break;
            }
            XRRFreeScreenResources(res);
        }
    }
}

CX11Display::~CX11Display() {
    if (m_pDisplay) XCloseDisplay(m_pDisplay);
}

std::unique_ptr<IScreenDC> CX11Display::GetDC() {
    return std::make_unique<CX11ScreenDC>(*this);
}

POINT CX11Display::GetCursorPos() const {
    if (!m_pDisplay) return {};
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(m_pDisplay, m_root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    return POINT{rootX, rootY};
}

// The width alone, without the monitor's offset: one spanning 1920 to 3840 gives 1920.
int CX11Display::GetScreenWidth() const {
    return m_rcPrimary.right - m_rcPrimary.left;
}

int CX11Display::GetScreenHeight() const {
    return m_rcPrimary.bottom - m_rcPrimary.top;
}

std::vector<COLORREF> CX11Display::CaptureRect(int x, int y, int cx, int cy) const {
    if (cx <= 0 || cy <= 0) return {};
    // Starts out as unreadable throughout, so each early return below still gives the full cx * cy
    // values.
    std::vector<COLORREF> out(static_cast<size_t>(cx) * cy, CLR_INVALID);
    if (!m_pDisplay) return out;
    // An off-screen request fails as a whole, so ask only for the part on the
    // screen and leave the rest unreadable.
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + cx, m_nRootWidth), bottom = std::min(y + cy, m_nRootHeight);
    if (left >= right || top >= bottom) return out;
    XImage* image = XGetImage(m_pDisplay, m_root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return out;
    int rs, rb, gs, gb, bs, bb;
    MaskShape(image->red_mask, rs, rb);
    MaskShape(image->green_mask, gs, gb);
    MaskShape(image->blue_mask, bs, bb);
    // In this layout the bytes of a pixel lie in memory as blue, green, red and one unused, which
    // BgrxRowToColours reads straight from the row.
    const bool bFast = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && rs == 16 && rb == 8 &&
                       gs == 8 && gb == 8 && bs == 0 && bb == 8;
    for (int j = top; j < bottom; ++j) {
        // Rows of the result count from y and those of the image from top, which differ when the
        // rectangle starts above the screen; columns differ likewise by left - x.
        COLORREF* row = &out[static_cast<size_t>(j - y) * cx];
        const auto* line =
            reinterpret_cast<const unsigned char*>(image->data + static_cast<size_t>(j - top) * image->bytes_per_line);
        // The usual layout a row at a time; any other pixel by pixel.
        if (bFast) {
            BgrxRowToColours(line, right - left, row + (left - x));
            continue;
        }
        for (int i = left; i < right; ++i) {
            unsigned long pixel = XGetPixel(image, i - left, j - top);
            row[i - x] = RGB(Channel(pixel, rs, rb), Channel(pixel, gs, gb), Channel(pixel, bs, bb));
        }
    }
    XDestroyImage(image);
    return out;
}
