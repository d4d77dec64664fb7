#pragma once

#include "platform/Types.h"

// The distinct colours of an area, met one point at a time: the first
// colour, the second, and whether a third came. Unreadable points belong to
// neither. The reader grows a word's rectangle with it (each step adds only
// the new column or row); recognition takes a glyph's background and ink
// from it (background the first colour met in reading order, ink the
// second).
struct CColourPair {
    COLORREF clrFirst = 0;
    COLORREF clrSecond = 0;
    int nColours = 0;
    bool bThird = false;

    void Add(COLORREF v) {
        if (v == CLR_INVALID || bThird) return;
        if (nColours == 0) {
            clrFirst = v;
            nColours = 1;
        } else if (v != clrFirst) {
            if (nColours == 1) {
                clrSecond = v;
                nColours = 2;
            } else if (v != clrSecond) {
                bThird = true;
            }
        }
    }
    bool IsTwoColour() const { return nColours == 2 && !bThird; }
};
