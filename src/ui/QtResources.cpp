/*
 * Turns resource numbers into Qt pictures built from the compiled-in XPM data; QPixmap needs the
 * QGuiApplication to exist before either function is called.
 */
#include "ui/QtResources.h"

#include "app/HovLexView.h"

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
    if (nResource == IDR_MAINFRAME) {
        // Both sizes go into one icon, so Qt can pick the 32 or the 16 pixel picture to suit the
        // place where it is drawn.
        icon.addPixmap(QPixmap(icon128_32));
        icon.addPixmap(QPixmap(icon128_16));
    } else if (nResource == IDI_STOPPED) {
        icon.addPixmap(QPixmap(icon129_32));
        icon.addPixmap(QPixmap(icon129_16));
    }
    return icon;
}

QPixmap LoadBitmap(int nResource) {
    switch (nResource) {
        case IDB_ABOUT:
            return QPixmap(bmp131);
        case IDB_MAKER:
            return QPixmap(bmp149);
        case IDB_SPLASH:
            return QPixmap(bmp154);
        default:
            return QPixmap();
    }
}
