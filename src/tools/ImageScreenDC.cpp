#include "tools/ImageScreenDC.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "platform/FileOps.h"

bool CImageScreenDC::Load(const std::string& strPath, std::string& strError) {
    // Read without blocking and only from a regular file: a FIFO named by
    // mistake would otherwise wait for a writer for ever.
    std::string strBytes;
    if (!ReadWholeFile(strPath, strBytes, strError)) return false;
    QByteArray bytes = QByteArray::fromStdString(strBytes);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) {
        strError = reader.errorString().toStdString();
        return false;
    }
    SetImage(image);
    return true;
}

void CImageScreenDC::SetImage(const QImage& source) {
    // Transparent pixels take their colour values as they are: a screen has
    // no transparency, and a screenshot has none to speak of.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    m_nWidth = image.width();
    m_nHeight = image.height();
    m_pixels.resize(static_cast<size_t>(m_nWidth) * m_nHeight);
    for (int y = 0; y < m_nHeight; ++y) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < m_nWidth; ++x) {
            m_pixels[static_cast<size_t>(y) * m_nWidth + x] = RGB(qRed(pLine[x]), qGreen(pLine[x]), qBlue(pLine[x]));
        }
    }
}

void CImageScreenDC::CaptureRect(int, int, int, int) {
    // The whole image is in memory already.
}

COLORREF CImageScreenDC::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CLR_INVALID;
    return m_pixels[static_cast<size_t>(y) * m_nWidth + x];
}

void CImageScreenDC::GetPixels(int x, int y, int cx, int cy, COLORREF* pOut, int nStride) const {
    // Column by column, so that the copy is written in order.
    for (int c = 0; c < cx; ++c) {
        const int i = x + c;
        const bool bColumnIn = i >= 0 && i < m_nWidth;
        for (int r = 0; r < cy; ++r) {
            const int j = y + r;
            pOut[c * nStride + r] =
                bColumnIn && j >= 0 && j < m_nHeight ? m_pixels[static_cast<size_t>(j) * m_nWidth + i] : CLR_INVALID;
        }
    }
}
