#pragma once

#include <memory>

#include "platform/Types.h"

// The screen's device context: what the reader reads pixels from.
class IScreenDC {
public:
    virtual ~IScreenDC() = default;

    // Takes a copy of the rectangle in one request to the display server, so
    // that the GetPixel calls inside it that follow cost no round trip. Points
    // of the rectangle off the screen read as CLR_INVALID.
    virtual void CaptureRect(int x, int y, int cx, int cy) = 0;

    // The pixel's colour 0x00BBGGRR, or CLR_INVALID for a point off the
    // screen. Inside the last captured rectangle it is served from the copy.
    virtual COLORREF GetPixel(int x, int y) const = 0;

    // The pixels of a rectangle as GetPixel gives them, column by column
    // (nStride values from one column to the next). A context that holds its
    // copy in memory serves them in one pass rather than a call per point.
    virtual void GetPixels(int x, int y, int cx, int cy, COLORREF* pOut, int nStride) const {
        for (int c = 0; c < cx; ++c)
            for (int r = 0; r < cy; ++r) pOut[c * nStride + r] = GetPixel(x + c, y + r);
    }
};

// The whole visible screen, as the main window takes and renews its context.
class IScreen {
public:
    virtual ~IScreen() = default;

    // A context for the whole visible screen (GetDC with no window). The
    // caller releases it by destroying it.
    virtual std::unique_ptr<IScreenDC> GetDC() = 0;
};
