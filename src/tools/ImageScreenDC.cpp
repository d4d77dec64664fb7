#include "tools/ImageScreenDC.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

bool CImageScreenDC::Load(const std::string& strPath, std::string& strError) {
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(strPath)));
    QImage image = reader.read();
    if (image.isNull()) {
        strError = reader.errorString().toStdString();
        return false;
    }
    // Transparent pixels take their colour values as they are: a screen has
    // no transparency, and a screenshot has none to speak of.
    image = image.convertToFormat(QImage::Format_RGB32);
    m_nWidth = image.width();
    m_nHeight = image.height();
    m_pixels.resize(static_cast<size_t>(m_nWidth) * m_nHeight);
    for (int y = 0; y < m_nHeight; ++y) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < m_nWidth; ++x) {
            m_pixels[static_cast<size_t>(y) * m_nWidth + x] = RGB(qRed(pLine[x]), qGreen(pLine[x]), qBlue(pLine[x]));
        }
    }
    return true;
}

void CImageScreenDC::CaptureRect(int, int, int, int) {
    // The whole image is in memory already.
}

COLORREF CImageScreenDC::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CLR_INVALID;
    return m_pixels[static_cast<size_t>(y) * m_nWidth + x];
}
