#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures by resource number: icons 128 and 129, bitmaps
// 131, 149 and 154. An unknown number gives a null picture.
QIcon LoadIcon(int nResource);
QPixmap LoadBitmap(int nResource);
