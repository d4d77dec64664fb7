#pragma once

#include <QPoint>
#include <QString>
#include <string>

#include "platform/Cp1251.h"

// The one crossing between the system's 8-bit text (code page 1251) and Qt,
// for the views of both programs.
inline QString ToQString(const std::string& str1251) { return QString::fromStdString(Cp1251ToUtf8(str1251)); }
inline std::string FromQString(const QString& str) { return Utf8ToCp1251(str.toStdString()); }

// Paths keep the file system's bytes and never pass through the 1251 table.
QString PathToQString(const std::string& strPath);
std::string PathFromQString(const QString& strPath);

// The system works in device pixels, Qt in its own (scaled) coordinates.
double DevicePixelRatio();
QPoint DeviceToLogical(int x, int y);
int DeviceToLogical(int n);
int LogicalToDevice(int n);
