#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Pointer.h"
#include "platform/Screen.h"
#include "platform/ScreenMetrics.h"

struct _XDisplay;

// The X server as the reader and the watch loop see it: the root window's
// pixels, the pointer and the primary screen's size, all in device pixels.
// Holds a connection of its own, apart from the toolkit's.
class CX11Display : public IScreen, public IPointer, public IScreenMetrics {
public:
    // Opens the display named (empty: $DISPLAY). IsOpen() tells whether it
    // could.
    explicit CX11Display(const std::string& strDisplay = {});
    ~CX11Display() override;
    CX11Display(const CX11Display&) = delete;
    CX11Display& operator=(const CX11Display&) = delete;

    bool IsOpen() const { return m_pDisplay != nullptr; }

    std::unique_ptr<IScreenDC> GetDC() override;
    POINT GetCursorPos() const override;
    int GetScreenWidth() const override;
    int GetScreenHeight() const override;

    // The root window's size (all monitors together).
    int RootWidth() const { return m_nRootWidth; }
    int RootHeight() const { return m_nRootHeight; }

    // Copies the rectangle of the root window, clipped to it, in one request:
    // cx * cy values row by row, CLR_INVALID for the points off the screen.
    std::vector<COLORREF> CaptureRect(int x, int y, int cx, int cy) const;

private:
    _XDisplay* m_pDisplay = nullptr;
    unsigned long m_root = 0;
    int m_nRootWidth = 0;
    int m_nRootHeight = 0;
    RECT m_rcPrimary{};
};
