#include "ui/QtResources.h"

// The pictures are XPM, which is C: compiled in, nothing to find at run time.
#include "../../res/bmp131.xpm"
#include "../../res/bmp149.xpm"
#include "../../res/bmp154.xpm"
#include "../../res/icon128_16.xpm"
#include "../../res/icon128_32.xpm"
#include "../../res/icon129_16.xpm"
#include "../../res/icon129_32.xpm"

QIcon LoadIcon(int nResource) {
    QIcon icon;
    if (nResource == 128) {
        icon.addPixmap(QPixmap(icon128_32));
        icon.addPixmap(QPixmap(icon128_16));
    } else if (nResource == 129) {
        icon.addPixmap(QPixmap(icon129_32));
        icon.addPixmap(QPixmap(icon129_16));
    }
    return icon;
}

QPixmap LoadBitmap(int nResource) {
    switch (nResource) {
    case 131: return QPixmap(bmp131);
    case 149: return QPixmap(bmp149);
    case 154: return QPixmap(bmp154);
    default: return QPixmap();
    }
}
