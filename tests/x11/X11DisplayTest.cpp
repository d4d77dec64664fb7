// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/X11Display.h"
#include "support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Neighbouring pixels differ, so a capture shifted by one column or row is noticed. The masks wrap
// each channel into 0 to 255: at (100, 200) red is 700 & 0xFF = 188, green 2600 & 0xFF = 40 and
// blue 300 & 0xFF = 44.
COLORREF Pattern(int x, int y) {
    return RGB((x * 7) & 0xFF, (y * 13) & 0xFF, (x + y) & 0xFF);
}

// Covers the whole screen with a window of its own and puts the pattern
// into it, so that the root window's pixels are known to the last one.
class CPatternWindow {
public:
    CPatternWindow(const std::string& strDisplay, int cx, int cy) {
        m_dpy = XOpenDisplay(strDisplay.c_str());
        if (!m_dpy) return;
        int screen = DefaultScreen(m_dpy);
        XSetWindowAttributes attrs{};
        // Keeps a window manager from moving, resizing or decorating the window, so window and
        // screen coordinates stay the same.
        attrs.override_redirect = True;
        attrs.event_mask = ExposureMask;
        Window win = XCreateWindow(m_dpy, RootWindow(m_dpy, screen), 0, 0, cx, cy, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWEventMask, &attrs);
        XMapWindow(m_dpy, win);
        XEvent ev;
        // Mapping is asynchronous, and anything drawn before the window is visible would be lost,
        // so wait for the first Expose.
        do XNextEvent(m_dpy, &ev);
        while (ev.type != Expose);
        // The buffer must come from malloc, because XDestroyImage releases it together with the
        // image. It holds four bytes per pixel.
        auto* data = static_cast<char*>(std::malloc(static_cast<size_t>(cx) * cy * 4));
        XImage* image = XCreateImage(m_dpy, DefaultVisual(m_dpy, screen), DefaultDepth(m_dpy, screen), ZPixmap, 0,
                                     data, cx, cy, 32, 0);
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                COLORREF c = Pattern(x, y);
                // COLORREF keeps red in the lowest byte, while the pixel written here has it in
                // the third, so the channels are reassembled: RGB(188, 40, 44) becomes 0xBC282C.
                XPutPixel(image, x, y, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
            }
        XPutImage(m_dpy, win, DefaultGC(m_dpy, screen), image, 0, 0, 0, 0, cx, cy);
        XDestroyImage(image);
        // Waits until the server has handled the drawing, since the capture uses another
        // connection and could otherwise read the screen too early.
        XSync(m_dpy, False);
    }
    // Closing the connection also destroys the window, so the object has to outlive all reads of
    // its pixels.
    ~CPatternWindow() {
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    bool IsOpen() const { return m_dpy != nullptr; }

private:
    Display* m_dpy = nullptr;
};

}  // namespace

TEST(X11Display, CapturesExactPixelsAndNothingOffTheScreen) {
    CVirtualDisplay xvfb({640, 480, false});
    ASSERT_TRUE(xvfb.IsReady()) << xvfb.Error();
    CPatternWindow pattern(xvfb.Name(), 640, 480);
    ASSERT_TRUE(pattern.IsOpen());
    CX11Display display(xvfb.Name());
    ASSERT_TRUE(display.IsOpen());
    EXPECT_EQ(display.GetScreenWidth(), 640);
    EXPECT_EQ(display.GetScreenHeight(), 480);

    struct Case {
        const char* name;
        int x, y, cx, cy;
    };
    // The rectangles cross the edges on purpose. "off the left edge" spans x from -150 to 249, so
    // its first 150 columns must be CLR_INVALID and the rest must match the pattern.
    const Case kCases[] = {
        {"inside", 100, 200, 400, 30},
        {"off the left edge", -150, 50, 400, 30},
        {"off the top edge", 300, -12, 400, 30},
        {"off the right edge", 500, 100, 400, 30},
        {"off the bottom edge", 10, 465, 400, 30},
        {"off the bottom-right corner", 620, 470, 400, 30},
        {"wholly off the screen", 700, 600, 40, 30},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IScreenDC> dc = display.GetDC();
        dc->CaptureRect(c.x, c.y, c.cx, c.cy);
        int nWrong = 0;
        for (int i = c.x; i < c.x + c.cx; ++i)
            for (int j = c.y; j < c.y + c.cy; ++j) {
                bool bOn = i >= 0 && j >= 0 && i < 640 && j < 480;
                COLORREF want = bOn ? Pattern(i, j) : CLR_INVALID;
                // The counter rises only on a mismatch, so all wrong pixels are counted but just
                // the first three are printed.
                if (dc->GetPixel(i, j) != want && nWrong++ < 3)
                    ADD_FAILURE() << "at " << i << "," << j << ": " << std::hex << dc->GetPixel(i, j) << " not "
                                  << want;
            }
        EXPECT_EQ(nWrong, 0);
        // The whole rectangle in one call, column by column, as the reader
        // takes its strip.
        std::vector<COLORREF> columns(static_cast<size_t>(c.cx) * c.cy);
        // The last argument is the distance between columns in the buffer, here the full height.
        // With a height of 30, column 2, row 5 is at index 2 * 30 + 5 = 65.
        dc->GetPixels(c.x, c.y, c.cx, c.cy, columns.data(), c.cy);
        int nColumnWrong = 0;
        for (int i = 0; i < c.cx; ++i)
            for (int j = 0; j < c.cy; ++j)
                if (columns[static_cast<size_t>(i) * c.cy + j] != dc->GetPixel(c.x + i, c.y + j)) ++nColumnWrong;
        EXPECT_EQ(nColumnWrong, 0);
    }
    // Outside the captured strip a point is read on its own.
    std::unique_ptr<IScreenDC> dc = display.GetDC();
    // The strip is kept tiny so that (333, 444) lies on the screen but outside it.
    dc->CaptureRect(0, 0, 10, 10);
    EXPECT_EQ(dc->GetPixel(333, 444), Pattern(333, 444));
    EXPECT_EQ(dc->GetPixel(-1, 5), CLR_INVALID);
    EXPECT_EQ(dc->GetPixel(640, 5), CLR_INVALID);
}

TEST(X11Display, ReadsThePointerInDevicePixels) {
    CVirtualDisplay xvfb({800, 600, false});
    ASSERT_TRUE(xvfb.IsReady()) << xvfb.Error();
    CX11Display display(xvfb.Name());
    ASSERT_TRUE(display.IsOpen());
    ASSERT_EQ(xvfb.XDoTool({"mousemove", "123", "456"}), 0);
    // The pointer is moved by another client, so the new position is polled for up to ten seconds
    // instead of being read once.
    EXPECT_TRUE(PollUntil([&] { return display.GetCursorPos() == POINT{123, 456}; }, std::chrono::seconds(10)));
    // A display that can't be opened must be reported through IsOpen, without ending the process.
    EXPECT_FALSE(CX11Display(":999999").IsOpen());
}
