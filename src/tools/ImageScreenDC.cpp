#include "tools/ImageScreenDC.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

#include "platform/FileOps.h"
#include "platform/PixelCopy.h"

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
    if (cx <= 0 || cy <= 0) return;
    // The part of the rectangle on the image is copied in one pass; the
    // rest is unreadable, as a point off the screen is.
    const long long nLeft = std::clamp<long long>(x, 0, m_nWidth);
    const long long nRight = std::clamp<long long>(static_cast<long long>(x) + cx, 0, m_nWidth);
    const long long nTop = std::clamp<long long>(y, 0, m_nHeight);
    const long long nBottom = std::clamp<long long>(static_cast<long long>(y) + cy, 0, m_nHeight);
    const bool bAny = nLeft < nRight && nTop < nBottom;
    for (int c = 0; c < cx; ++c) {
        COLORREF* pColumn = pOut + static_cast<std::size_t>(c) * nStride;
        const long long i = static_cast<long long>(x) + c;
        if (!bAny || i < nLeft || i >= nRight) {
            std::fill(pColumn, pColumn + cy, CLR_INVALID);
            continue;
        }
        std::fill(pColumn, pColumn + (nTop - y), CLR_INVALID);
        std::fill(pColumn + (nBottom - y), pColumn + cy, CLR_INVALID);
    }
    if (!bAny) return;
    CopyRowsToColumns(&m_pixels[static_cast<std::size_t>(nTop) * m_nWidth + static_cast<std::size_t>(nLeft)],
                      static_cast<std::size_t>(m_nWidth), static_cast<int>(nRight - nLeft),
                      static_cast<int>(nBottom - nTop),
                      pOut + static_cast<std::size_t>(nLeft - x) * nStride + static_cast<std::size_t>(nTop - y),
                      static_cast<std::size_t>(nStride));
}
