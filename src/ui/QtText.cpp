/*
 * Converts paths through Qt's file name encoding and scales coordinates by the primary screen's
 * pixel ratio, taken as 1.0 without a screen.
 */
#include "ui/QtText.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

QString PathToQString(const std::string& strPath) {
    return QFile::decodeName(QByteArray(strPath.data(), static_cast<qsizetype>(strPath.size())));
}

std::string PathFromQString(const QString& strPath) {
    const QByteArray bytes = QFile::encodeName(strPath);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

double DevicePixelRatio() {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->devicePixelRatio() : 1.0;
}

QPoint DeviceToLogical(int x, int y) { return QPoint(DeviceToLogical(x), DeviceToLogical(y)); }

// Rounding means the two directions are not exact inverses: at a ratio of 1.5, 4 becomes 3 (2.67),
// and 3 goes back to 5 (4.5).
int DeviceToLogical(int n) { return static_cast<int>(std::lround(n / DevicePixelRatio())); }

int LogicalToDevice(int n) { return static_cast<int>(std::lround(n * DevicePixelRatio())); }
