#pragma once

#include <QRect>

// Dialog units of an 8-point dialog font in pixels: a quarter of the
// average character width (6 px) across, an eighth of its height (13 px) down.
inline QRect DialogRect(int x, int y, int cx, int cy) {
    return QRect(x * 6 / 4, y * 13 / 8, cx * 6 / 4, cy * 13 / 8);
}
