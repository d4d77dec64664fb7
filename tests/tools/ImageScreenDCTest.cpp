// The image that stands in for the screen: a rectangle taken at once, column
// by column, holds what the points one by one hold, on the image and off it.

#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <vector>

#include "tools/ImageScreenDC.h"

namespace {

constexpr int kWidth = 70, kHeight = 45;

COLORREF Pattern(int x, int y) { return RGB(x * 3, y * 5, (x ^ y) * 7); }

TEST(ImageScreenDC, ARectangleHoldsThePointsOnTheImageAndNothingOffIt) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = Pattern(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    CImageScreenDC dc;
    dc.SetImage(image);
    struct Case {
        const char* name;
        int x, y, cx, cy;
    };
    // Sizes that are not whole tiles of the copy, and rectangles past every
    // edge.
    const Case kCases[] = {
        {"inside", 5, 7, 37, 23},
        {"the whole image", 0, 0, kWidth, kHeight},
        {"one pixel", 69, 44, 1, 1},
        {"off the left and top", -9, -4, 30, 20},
        {"off the right and bottom", 50, 30, 40, 33},
        {"larger than the image on every side", -20, -17, kWidth + 41, kHeight + 35},
        {"wholly off", kWidth, 3, 12, 9},
        {"at the end of the coordinates", INT_MAX - 16, INT_MAX - 8, 16, 8},
        {"at their start", INT_MIN, INT_MIN, 16, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Two spare values after each column: the copy keeps to its rows.
        const int nStride = c.cy + 2;
        constexpr COLORREF kSpare = 0x00ABCDEF;
        std::vector<COLORREF> columns(static_cast<size_t>(c.cx) * nStride, kSpare);
        dc.GetPixels(c.x, c.y, c.cx, c.cy, columns.data(), nStride);
        int nWrong = 0;
        for (int i = 0; i < c.cx; ++i) {
            for (int j = 0; j < c.cy; ++j) {
                const long long x = static_cast<long long>(c.x) + i, y = static_cast<long long>(c.y) + j;
                const bool bOn = x >= 0 && y >= 0 && x < kWidth && y < kHeight;
                const COLORREF want = bOn ? Pattern(static_cast<int>(x), static_cast<int>(y)) : CLR_INVALID;
                const COLORREF got = columns[static_cast<size_t>(i) * nStride + j];
                if (got != want && nWrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " not " << want;
                if (bOn) {
                    EXPECT_EQ(dc.GetPixel(static_cast<int>(x), static_cast<int>(y)), want);
                }
            }
            for (int j = c.cy; j < nStride; ++j) EXPECT_EQ(columns[static_cast<size_t>(i) * nStride + j], kSpare);
        }
        EXPECT_EQ(nWrong, 0);
    }
}

}  // namespace
