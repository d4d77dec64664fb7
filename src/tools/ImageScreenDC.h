#pragma once

#include <string>
#include <vector>

#include "platform/Screen.h"

class QImage;

// A screenshot file standing in for the screen: the reader cuts its strip
// from the image, and every point outside the image is unreadable, as a
// point off the screen is.
class CImageScreenDC : public IScreenDC {
public:
    // Reads a PNG or PPM (any format the image library knows); false with a
    // message when the file cannot be read as an image. The path is
    // file-system bytes.
    bool Load(const std::string& strPath, std::string& strError);
    // Takes an image drawn in memory (rendered text) as the screen.
    void SetImage(const QImage& image);

    void CaptureRect(int x, int y, int cx, int cy) override;
    COLORREF GetPixel(int x, int y) const override;
    void GetPixels(int x, int y, int cx, int cy, COLORREF* pOut, int nStride) const override;

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<COLORREF> m_pixels;  // row-major, 0x00BBGGRR
};
