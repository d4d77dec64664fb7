// Which way of turning outlines into pixels explains each client's text
// best: every word of a finished run of the reading-accuracy suite drawn in
// an installed face is set again from its true face and size in each of a
// list of renderings, glyph by glyph (each glyph placed where it fits best
// near the pen, so that kerning does not count), and the pixels that differ
// from the client's are summed.
//
//   rendering_fit RUN_DIR [--jobs N] [--rows SUBSTRING] [--by-face] [--by-ink] [--top N] [--show N]
//
// The figure of a rendering is the coverage it gets wrong per unit of the
// word's ink (0 where it draws exactly what the client drew), and how often
// it is the best of the list; the N best of the list are shown per row
// (client, smoothing, hinting; --by-face: also face and size; --by-ink:
// also whether the ink is darker or lighter than its ground). --show N
// draws each word as the client drew it beside rendering N of the list, in
// two colours, to look at. Faces that are not installed are taken from the
// files the page or the program loaded.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Cp1251.h"
#include "reader/FontReader.h"
#include "reader/InkCoverage.h"
#include "reader/TextLine.h"
#include "tools/ImageScreenDC.h"

#include "RunFolder.h"

namespace {

// One way to draw: how the outline is hinted, how it becomes pixels, and
// where the pen may stand.
struct Way {
    // Printed as the label of the rendering; nothing is read back from it, so it has to be kept in
    // step with the fields by hand.
    std::string strName;
    FT_Int32 nLoad;       // load flags (hinting)
    FT_Render_Mode mode;  // FreeType's renderer
    // Negative values leave the coverage alone and change how the one-bit renderer treats
    // drop-outs: -1 ignores them, -2 asks for smart drop-out control with stubs included.
    int nCut;             // grey coverage at or above this is ink (0: as rendered)
    // If set, eight positions an eighth of a pixel apart are tried, and the pen moves on by the
    // unrounded linear advance instead of the hinted one.
    bool bPhased;         // pen between whole pixels
    FT_LcdFilter filter;
    // A power below 1 lifts the mid-tones: with 1 / 1.45 a coverage of 128 becomes 159, while 0
    // and 255 stay as they are.
    double dGamma;         // coverage raised to this power (1: as rendered)
    bool bDarken = false;  // CFF stems darkened at small sizes
    // A tone of the ink's own (0: none): coverage raised by a contrast step
    // and blended as if the screen's gamma were this, by the luminance of
    // the text's colour, as a client that corrects its text for the colours
    // it is drawn in does.
    double dToneGamma = 0;
    // Has an effect only when dToneGamma is above 0, since Render builds no tone table otherwise.
    double dToneContrast = 0;
    // Five weights of an LCD filter of the client's own (null: the filter
    // above).
    const unsigned char* pLcdWeights = nullptr;
};

// A heavier, Gaussian-like LCD filter than FreeType's default.
unsigned char kHeavyWeights[5] = {0x1A, 0x43, 0x56, 0x43, 0x1A};

// The values follow the order of the fields in Way, and fields left out keep their defaults; a
// ninth value, where there is one, is bDarken. The position in this list is the number --show
// takes, and the earlier entry wins a tie, so new entries put in the middle shift the numbers of
// those behind them.
const Way kFixedWays[] = {
    {"mono-hint mono whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"mono-hint mono phased", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"light mono phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_MONO, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"light mono whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_MONO, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"none mono phased", FT_LOAD_NO_HINTING, FT_RENDER_MODE_MONO, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"none mono whole", FT_LOAD_NO_HINTING, FT_RENDER_MODE_MONO, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"normal grey>=128 whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 128, false,
     FT_LCD_FILTER_DEFAULT, 1},
    {"mono-hint grey>=128 whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_NORMAL, 128, false,
     FT_LCD_FILTER_DEFAULT, 1},
    {"light grey>=128 phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 128, true, FT_LCD_FILTER_DEFAULT,
     1},
    {"light grey>=128 whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 128, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"none grey>=128 phased", FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, 128, true, FT_LCD_FILTER_DEFAULT, 1},
    {"none grey>=128 whole", FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, 128, false, FT_LCD_FILTER_DEFAULT, 1},
    {"light grey>=96 whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 96, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"light grey>=160 whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 160, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"normal grey whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"light grey phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"light grey whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"none grey phased", FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"light grey whole g1.45", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 0, false, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"normal grey whole g1.45", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 0, false, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"lcd-hint lcd whole", FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"normal lcd whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"light lcd whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"light lcd phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"none lcd phased", FT_LOAD_NO_HINTING, FT_RENDER_MODE_LCD, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"light lcd-light whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_LIGHT, 1},
    {"normal lcd-light whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_LIGHT, 1},
    {"lcd-hint lcd-light whole", FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_LIGHT, 1},
    {"light lcd-legacy whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_LEGACY, 1},
    {"light lcd whole g1.45", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"normal lcd whole g1.45", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"lcd-hint lcd whole g1.45", FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"normal mono phased", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_MONO, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"normal mono whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_MONO, 0, false, FT_LCD_FILTER_DEFAULT, 1},
    {"mono-hint grey>=128 phased", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_NORMAL, 128, true,
     FT_LCD_FILTER_DEFAULT, 1},
    {"mono-hint grey>=64 whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_NORMAL, 64, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"mono-hint grey>=96 whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_NORMAL, 96, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"mono-hint grey>=160 whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_NORMAL, 160, false,
     FT_LCD_FILTER_DEFAULT, 1},
    {"normal grey>=96 whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 96, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"normal grey>=64 whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 64, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"light grey>=64 whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 64, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"auto mono-hint mono whole", FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_MONO, 0, false,
     FT_LCD_FILTER_DEFAULT, 1},
    {"auto mono-hint mono phased", FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_MONO, 0, true,
     FT_LCD_FILTER_DEFAULT, 1},
    {"auto normal mono whole", FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_MONO, 0, false,
     FT_LCD_FILTER_DEFAULT, 1},
    {"auto light mono whole", FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT, FT_RENDER_MODE_MONO, 0, false,
     FT_LCD_FILTER_DEFAULT, 1},
    {"normal grey phased", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 0, true, FT_LCD_FILTER_DEFAULT, 1},
    {"normal grey phased g1.45", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 0, true, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"lcd-hint lcd phased g1.45", FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD, 0, true, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"normal lcd phased g1.45", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_LCD, 0, true, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"light lcd phased g1.45", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, 0, true, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"none lcd phased g1.45", FT_LOAD_NO_HINTING, FT_RENDER_MODE_LCD, 0, true, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"light grey phased g1.45", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 0, true, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"none grey phased g1.45", FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, 0, true, FT_LCD_FILTER_DEFAULT,
     1 / 1.45},
    {"mono-hint mono-nodrop phased", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, -1, true,
     FT_LCD_FILTER_DEFAULT, 1},
    {"mono-hint mono-nodrop whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, -1, false,
     FT_LCD_FILTER_DEFAULT, 1},
    {"light mono-nodrop whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_MONO, -1, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"light mono-nodrop phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_MONO, -1, true, FT_LCD_FILTER_DEFAULT,
     1},
    {"none mono-nodrop phased", FT_LOAD_NO_HINTING, FT_RENDER_MODE_MONO, -1, true, FT_LCD_FILTER_DEFAULT, 1},
    {"none mono-nodrop whole", FT_LOAD_NO_HINTING, FT_RENDER_MODE_MONO, -1, false, FT_LCD_FILTER_DEFAULT, 1},
    {"mono-hint mono-smart phased", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, -2, true, FT_LCD_FILTER_DEFAULT,
     1},
    {"mono-hint mono-smart whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, -2, false, FT_LCD_FILTER_DEFAULT,
     1},
    {"cff-dark mono-hint mono whole", FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO, 0, false,
     FT_LCD_FILTER_DEFAULT, 1, true},
    {"cff-dark light grey phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 0, true,
     FT_LCD_FILTER_DEFAULT, 1, true},
    {"cff-dark normal grey whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, 0, false,
     FT_LCD_FILTER_DEFAULT, 1, true},
    {"cff-dark light grey whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, 0, false,
     FT_LCD_FILTER_DEFAULT, 1, true},
    {"cff-dark lcd-hint lcd whole", FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD, 0, false, FT_LCD_FILTER_DEFAULT,
     1, true},
    {"cff-dark light lcd phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, 0, true, FT_LCD_FILTER_DEFAULT, 1,
     true},
};

// A coverage table for one source (text) level 0-255 against the opposite
// level as the destination: the contrast step lifts the mid-tones of dark
// text, the blend in the gamma's light space turns the result back into the
// coverage a plain blend in the screen's values would need.
void ToneTable(int nSrc, double dGamma, double dContrast, int aTable[256]) {
    // The real background is not consulted: black text is taken to stand on white, white text on
    // black.
    const double src = nSrc / 255.0, dst = 1.0 - src;
    const double linSrc = std::pow(src, dGamma), linDst = std::pow(dst, dGamma);
    // The contrast step weakens as the text gets lighter: in full for black text, where linDst is
    // 1, and not at all for white, where it is 0.
    const double dAdjusted = dContrast * linDst;
    for (int i = 0; i < 256; ++i) {
        const double raw = i / 255.0;
        // Leaves 0 and 1 in place and lifts what lies between. For black text with contrast 0.5, a
        // coverage of 0.5 becomes 0.5 + 0.5 * 0.5 * 0.5 = 0.625.
        const double a = raw + (1.0 - raw) * dAdjusted * raw;
        double result = a;
        // The way back divides by src - dst, so where the two levels nearly meet the adjusted
        // coverage is used as it is.
        if (std::fabs(src - dst) >= 1.0 / 256.0) {
            // Blend in linear light, return to screen values, then solve for the coverage that a
            // plain blend would need. For black text at gamma 1.45 a coverage of 0.5 comes out
            // near 0.38. At gamma 1 the step changes nothing.
            const double linOut = linSrc * a + (1.0 - a) * linDst;
            result = (std::pow(linOut, 1.0 / dGamma) - dst) / (src - dst);
        }
        aTable[i] = std::clamp(static_cast<int>(std::lround(255.0 * result)), 0, 255);
    }
}

// A level reduced to the few the client keeps tables for (eight).
int Canonical(int v) {
    // The top three bits are kept and repeated downwards to fill eight, so that 0 stays 0 and 255
    // stays 255. A level of 200 gives 6, and 192 + 24 + 3 = 219.
    const int q = v >> 5;
    return (q << 5) | (q << 2) | (q >> 1);
}

// The tone of a text colour: for grey masks one table by the colour's
// luminance, for sub-pixel masks one per channel by its own level.
struct Tone {
    // Indexed by channel first (red, green, blue), then by the coverage the renderer gave.
    int aTable[3][256];
};
// Needs a dToneGamma above 0, because the luminance is brought back with the power 1 / g. Render
// calls it only in that case.
Tone ToneFor(COLORREF ink, const Way& w, bool bLcd) {
    Tone t{};
    const double g = w.dToneGamma;
    const int aLevel[3] = {static_cast<int>(GetRValue(ink)), static_cast<int>(GetGValue(ink)),
                           static_cast<int>(GetBValue(ink))};
    if (bLcd) {
        for (int i = 0; i < 3; ++i) ToneTable(Canonical(aLevel[i]), g, w.dToneContrast, t.aTable[i]);
    } else {
        // The channels are weighed in linear light and the sum is brought back to a screen level.
        // The weights add up to 1, so a grey colour keeps its own level.
        const double lin = 0.2126 * std::pow(aLevel[0] / 255.0, g) + 0.7152 * std::pow(aLevel[1] / 255.0, g) +
                           0.0722 * std::pow(aLevel[2] / 255.0, g);
        const int nLum = std::clamp(static_cast<int>(std::lround(255.0 * std::pow(lin, 1.0 / g))), 0, 255);
        ToneTable(Canonical(nLum), g, w.dToneContrast, t.aTable[0]);
        // The one table is repeated for all channels, so that Render can index by channel without
        // asking which kind of mask it has.
        std::copy(t.aTable[0], t.aTable[0] + 256, t.aTable[1]);
        std::copy(t.aTable[0], t.aTable[0] + 256, t.aTable[2]);
    }
    return t;
}

// The fixed ways, and the smoothed ones again in each of a few tones.
std::vector<Way> MakeWays() {
    // The fixed ways come first and keep their indices; the toned ones and then the heavy-filter
    // ones are appended, so longer lists of tones leave the numbers of the fixed ways alone.
    std::vector<Way> ways(std::begin(kFixedWays), std::end(kFixedWays));
    struct Base {
        const char* pName;
        FT_Int32 nLoad;
        FT_Render_Mode mode;
        bool bPhased;
    };
    const Base kToned[] = {
        {"light grey phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, true},
        {"light grey whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_NORMAL, false},
        {"normal grey whole", FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL, false},
        {"none grey phased", FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL, true},
        {"light lcd phased", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, true},
        {"light lcd whole", FT_LOAD_TARGET_LIGHT, FT_RENDER_MODE_LCD, false},
        {"lcd-hint lcd whole", FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD, false},
        {"lcd-hint lcd phased", FT_LOAD_TARGET_LCD, FT_RENDER_MODE_LCD, true},
        {"none lcd phased", FT_LOAD_NO_HINTING, FT_RENDER_MODE_LCD, true},
    };
    // Seven gammas by three contrasts, less the pair that changes nothing, make 20 toned ways for
    // each base.
    for (const Base& b : kToned)
        for (double g : {1.0, 1.1, 1.2, 1.3, 1.45, 1.6, 1.8})
            for (double c : {0.0, 0.2, 0.5}) {
                if (g == 1.0 && c == 0.0) continue;  // the plain way
                char sz[96];
                std::snprintf(sz, sizeof sz, "%s tone g%.2f c%.1f", b.pName, g, c);
                // Cut and power are left neutral, so the tone is the only thing done to the
                // coverage after rendering.
                Way w{sz, b.nLoad, b.mode, 0, b.bPhased, FT_LCD_FILTER_DEFAULT, 1};
                w.dToneGamma = g;
                w.dToneContrast = c;
                ways.push_back(w);
            }
    // Sub-pixel text through the heavier filter, plain and in a few tones.
    for (const Base& b : kToned) {
        if (b.mode != FT_RENDER_MODE_LCD) continue;
        // The first pair has gamma 0, which switches the tone off and leaves the heavier filter
        // alone at work, although the name still says "tone g0.00 c0.0".
        for (auto [g, c] : {std::pair{0.0, 0.0}, {1.2, 0.2}, {1.3, 0.5}, {1.45, 0.5}, {1.45, 0.0}}) {
            char sz[96];
            std::snprintf(sz, sizeof sz, "%s heavy-filter tone g%.2f c%.1f", b.pName, g, c);
            Way w{sz, b.nLoad, b.mode, 0, b.bPhased, FT_LCD_FILTER_DEFAULT, 1};
            w.dToneGamma = g;
            w.dToneContrast = c;
            // Only the pointer is stored, so the weights have to live as long as the list does;
            // they are a namespace-scope array.
            w.pLcdWeights = kHeavyWeights;
            ways.push_back(w);
        }
    }
    return ways;
}
// Built at start-up from kFixedWays and kHeavyWeights, so it has to stay below them in the file,
// and kWayCount below it. Afterwards it is only read, which lets the workers share it without a
// lock.
const std::vector<Way> kWays = MakeWays();
const int kWayCount = static_cast<int>(kWays.size());

// One character drawn in one way at one phase. If bOk is false the other fields mean nothing and
// callers skip the character. A glyph without pixels can still be bOk, and then moves the pen on
// by its advance.
struct Glyph {
    bool bOk = false;
    // nLeft is counted from the pen to the first column, nTop from the baseline up to the top row,
    // as FreeType gives them.
    int nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
    // In 1/64 pixel, like the pen positions in main.
    int nAdvance64 = 0;
    std::vector<int> cov;  // nWidth x nHeight x 3, row-major
};

// Fontconfig answers with the nearest font it has even when the family is absent, so the match
// counts only if its first family name equals the one asked for, letter case included. Otherwise
// the result is empty and the caller drops the sample.
std::string FaceFile(const std::string& strFamily) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(strFamily.c_str()));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    FcPattern* m = FcFontMatch(nullptr, p, &r);
    std::string out;
    FcChar8* f = nullptr;
    FcChar8* fam = nullptr;
    if (m && FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch &&
        FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
        strFamily == reinterpret_cast<char*>(fam))
        out = reinterpret_cast<char*>(f);
    // The file and family strings belong to the matched pattern, so it may be released only now
    // that the path has been copied into out.
    if (m) FcPatternDestroy(m);
    FcPatternDestroy(p);
    return out;
}

// Loads the outline with the way's hinting, shifts it by the phase, renders it and spreads the
// result to three channels per pixel. The steps on the outline have to stand between loading,
// which fills it anew, and rendering, which turns it into a bitmap. The face must already be set
// to its size.
Glyph Render(FT_Library lib, FT_Face ft, char32_t ch, const Way& w, int nPhase, COLORREF ink) {
    Glyph g;
    const FT_UInt idx = FT_Get_Char_Index(ft, ch);
    // This is a setting of the library's CFF driver and outlasts the call, so it is set each time,
    // for ways without darkening too. It has to come before the load, where the CFF outlines are
    // produced.
    FT_Bool bNoDarkening = !w.bDarken;
    FT_Property_Set(lib, "cff", "no-stem-darkening", &bNoDarkening);
    // Index 0 means the face lacks the character; drawing its placeholder box would spoil the
    // figure. Embedded bitmaps are refused because hinting, phase and drop-out flags work on
    // outlines.
    if (!idx || FT_Load_Glyph(ft, idx, w.nLoad | FT_LOAD_NO_BITMAP) != 0) return g;
    if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return g;
    // The linear advance is in 1/65536 pixel, and the shift by 10 brings it to 1/64: 8.5 pixels
    // are 557056, which becomes 544. The other advance is in 1/64 already and includes what
    // hinting did to it.
    g.nAdvance64 = (w.nLoad & FT_LOAD_NO_HINTING) || w.bPhased
                       ? static_cast<int>(ft->glyph->linearHoriAdvance >> 10)
                       : static_cast<int>(ft->glyph->advance.x);
    // The phase is in 1/64 pixel, the unit of the loaded outline, so a phase of 24 moves the glyph
    // 3/8 of a pixel to the right.
    if (nPhase) FT_Outline_Translate(&ft->glyph->outline, nPhase, 0);
    if (w.nCut == -1) ft->glyph->outline.flags |= FT_OUTLINE_IGNORE_DROPOUTS;
    if (w.nCut == -2)
        ft->glyph->outline.flags = (ft->glyph->outline.flags & ~FT_OUTLINE_IGNORE_DROPOUTS) |
                                   FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
    // The filter is also kept by the library from call to call, so one of the two is set every
    // time; otherwise a way would inherit the filter of the way before it.
    if (w.pLcdWeights)
        FT_Library_SetLcdFilterWeights(lib, const_cast<unsigned char*>(w.pLcdWeights));
    else
        FT_Library_SetLcdFilter(lib, w.filter);
    if (FT_Render_Glyph(ft->glyph, w.mode) != 0) return g;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    const bool bLcd = bm.pixel_mode == FT_PIXEL_MODE_LCD;
    g.bOk = true;
    g.nLeft = ft->glyph->bitmap_left;
    g.nTop = ft->glyph->bitmap_top;
    g.nHeight = static_cast<int>(bm.rows);
    // A sub-pixel bitmap counts its width in thirds of a pixel, one byte each.
    g.nWidth = bLcd ? static_cast<int>(bm.width / 3) : static_cast<int>(bm.width);
    g.cov.assign(static_cast<std::size_t>(g.nWidth) * g.nHeight * 3, 0);
    // The empty Tone stands in when there is no tone gamma. It is all zeros and is not looked up
    // in that case.
    const Tone tone = w.dToneGamma > 0 ? ToneFor(ink, w, bLcd) : Tone{};
    for (int r = 0; r < g.nHeight; ++r) {
        // Rows are stepped by the pitch, as they may be padded beyond their width.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        for (int c = 0; c < g.nWidth; ++c)
            for (int i = 0; i < 3; ++i) {
                // One-bit rows hold eight pixels to a byte, the leftmost in the highest bit:
                // column 10 is byte 1 under the mask 0x20. Grey coverage is repeated for all three
                // channels, so every kind of mask can be compared in the same way.
                int v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0)
                        : bLcd                              ? row[3 * c + i]
                                                            : row[c];
                // The order of the three steps is fixed: cut, then power, then tone. The cut
                // leaves only 0 and 255, which the power does not change.
                if (w.nCut > 0) v = v >= w.nCut ? 255 : 0;
                if (w.dGamma != 1 && v)
                    v = static_cast<int>(std::lround(255 * std::pow(v / 255.0, w.dGamma)));
                if (w.dToneGamma > 0) v = tone.aTable[i][v];
                g.cov[(static_cast<std::size_t>(r) * g.nWidth + c) * 3 + i] = v;
            }
    }
    return g;
}

// Sums the differences over the glyph's own box only; client ink outside the box is not counted.
// nMass is set to the rendering's own coverage, which does not depend on where the glyph is
// placed, and later serves as the divisor.
long Diff(const Glyph& g, const CInkCoverage& cov, int nPenX, int nBaseline, long& nMass) {
    long d = 0;
    nMass = 0;
    for (int y = 0; y < g.nHeight; ++y)
        for (int x = 0; x < g.nWidth; ++x) {
            // With the pen at column 30, nLeft 1, the baseline at 20 and nTop 9, the first pixel
            // of the box is compared with column 31, row 11. Places outside the strip count as
            // blank.
            const int c = nPenX + g.nLeft + x, r = nBaseline - g.nTop + y;
            const bool bIn = c >= 0 && r >= 0 && c < cov.Columns() && r < cov.Rows();
            for (int i = 0; i < 3; ++i) {
                const int v = g.cov[(static_cast<std::size_t>(y) * g.nWidth + x) * 3 + i];
                nMass += v;
                d += std::abs(v - (bIn ? cov.At(c, r)[i] : 0));
            }
        }
    return d;
}

// dSize is in pixels with the scale already applied, and strFile is the font file to open.
// nBoxLeft is the image column where the word's ink starts, or 0 if the sample line does not give
// it.
struct Sample {
    std::string strRow, strImage, strTruth, strFile;
    int x = 0, y = 0;
    double dSize = 0;
    int nBoxLeft = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rendering_fit RUN_DIR [--jobs N] [--rows SUBSTRING]\n");
        return 2;
    }
    const std::string strRun = argv[1];
    int nJobs = 4, nTop = 8, nShow = -1;
    bool bByFace = false, bByInk = false;
    std::string strRows;
    // An option that takes a value consumes the next argument by ++i. If that argument is missing,
    // the option falls through to the unknown-option error.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool bValue = i + 1 < argc;
        if (a == "--by-face") {
            bByFace = true;
        } else if (a == "--by-ink") {
            bByInk = true;
        } else if (a == "--jobs" && bValue) {
            nJobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--rows" && bValue) {
            strRows = argv[++i];
        } else if (a == "--top" && bValue) {
            nTop = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--show" && bValue) {
            nShow = std::atoi(argv[++i]);
            // The number indexes kWays directly, so the range is checked here, before any work
            // starts.
            if (nShow < 0 || nShow >= kWayCount) {
                std::fprintf(stderr, "rendering_fit: --show takes 0 to %d\n", kWayCount - 1);
                return 2;
            }
        } else {
            std::fprintf(stderr, "rendering_fit: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    FcInit();
    const std::map<std::string, std::vector<std::string>> plan = LoadPlan(strRun);
    std::map<std::string, std::string> files;
    std::vector<Sample> samples;
    std::ifstream samplesIn(strRun + "/samples.tsv");
    for (std::string s; std::getline(samplesIn, s);) {
        std::vector<std::string> f = Split(s);
        if (f.size() < 7) continue;
        auto it = plan.find(f[0]);
        if (it == plan.end()) continue;
        const std::vector<std::string>& p = it->second;
        // Faces that are not installed are taken from their files.
        const bool bInstalled = p[9] == "installed";
        // A face that is neither installed nor named by a file cannot be drawn.
        if (!bInstalled && p[11].empty()) continue;
        std::string strRow = p[1] + " " + p[2] + " " + p[3] + (bInstalled ? "" : " (not installed)");
        if (bByFace) strRow += " " + p[10] + " " + p[12];
        // The filter sees the label with face and size if --by-face is given, but not the ink,
        // which is added only after the word has been measured.
        if (!strRows.empty() && strRow.find(strRows) == std::string::npos) continue;
        // Each family is looked up once, and an empty answer is remembered too. This runs before
        // the workers start, so Fontconfig is used by one thread only.
        if (!files.count(p[10])) files[p[10]] = bInstalled ? FaceFile(p[10]) : p[11];
        if (files[p[10]].empty()) continue;
        // The size is multiplied by the scale, which counts as at least 1: size 13 at scale 1.5
        // gives 19.5, and an empty scale leaves 13.
        samples.push_back(Sample{strRow, f[2], f[6], files[p[10]], std::atoi(f[3].c_str()),
                                 std::atoi(f[4].c_str()),
                                 std::atof(p[12].c_str()) * std::max(1.0, std::atof(p[13].c_str())),
                                 f.size() > 8 ? std::atoi(f[8].c_str()) : 0});
    }
    // Both vectors run parallel to kWays.
    struct Tally {
        std::vector<double> aSum = std::vector<double>(kWayCount);
        std::vector<long> aWins = std::vector<long>(kWayCount);
        long nWords = 0;
    };
    std::map<std::string, Tally> tallies;
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    // Each worker opens its own library, faces and images. FreeType objects must not be used by
    // several threads at once, and Render keeps changing the library's filter and darkening.
    auto work = [&] {
        FT_Library lib;
        FT_Init_FreeType(&lib);
        std::map<std::string, FT_Face> faces;
        std::map<std::string, std::unique_ptr<CImageScreenDC>> images;
        for (std::size_t n; (n = next++) < samples.size();) {
            const Sample& s = samples[n];
            std::unique_ptr<CImageScreenDC>& pDc = images[s.strImage];
            if (!pDc) {
                pDc = std::make_unique<CImageScreenDC>();
                std::string strError;
                if (!pDc->Load(s.strImage, strError)) continue;
            }
            FT_Face& ft = faces[s.strFile];
            if (!ft && FT_New_Face(lib, s.strFile.c_str(), 0, &ft) != 0) continue;
            // At 72 dots per inch a point is a pixel, so 19.5 pixels are passed as 1248
            // sixty-fourths. The 0 makes the width equal to the height. It is set for every
            // sample, because a face is reused at different sizes.
            FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(s.dSize * 64)), 72, 72);
            // The strip is laid so that the sample's point falls on its cursor cell. From here on,
            // columns and rows are those of the strip, and nLeft has to be taken off any image
            // column.
            const int nLeft = s.x - kFontStripCursorColumn, nTop = s.y - kFontStripCursorRow;
            std::vector<COLORREF> strip(static_cast<std::size_t>(kFontStripColumns) * kFontStripRows);
            pDc->CaptureRect(nLeft, nTop, kFontStripColumns, kFontStripRows);
            pDc->GetPixels(nLeft, nTop, kFontStripColumns, kFontStripRows, strip.data(), kFontStripRows);
            CInkCoverage cov;
            // A word whose coverage cannot be measured, or whose line is not found below, is left
            // out of the counts altogether.
            if (!cov.Measure(strip.data(), kFontStripColumns, kFontStripRows, kFontStripCursorColumn,
                             kFontStripCursorRow))
                continue;
            cov.RemoveRules();
            LineMetrics line;
            if (!CTextLine::Find(cov, kFontStripCursorColumn, kFontStripCursorRow, line)) continue;
            const std::u32string chars = Utf8ToCodePoints(s.strTruth);
            std::vector<double> aFit(kWayCount);
            for (int w = 0; w < kWayCount; ++w) {
                const Way& way = kWays[w];
                // Eight phases lie 8/64 of a pixel apart; a whole-pixel way needs only phase 0.
                const int nPhases = way.bPhased ? 8 : 1;
                // Each character is drawn in all phases beforehand, since the three baselines
                // below and the pen search use the same glyphs again.
                std::vector<std::vector<Glyph>> rendered(chars.size());
                for (std::size_t i = 0; i < chars.size(); ++i)
                    for (int p = 0; p < nPhases; ++p)
                        rendered[i].push_back(Render(lib, ft, chars[i], way, p * 8, cov.Ink()));
                // Stays at 1e9 if the way draws none of the word's characters.
                double dBest = 1e9;
                // The found baseline may be a row off, so its neighbours are tried too. One shift
                // holds for the whole word; a glyph cannot choose its own.
                for (int dy = -1; dy <= 1; ++dy) {
                    long nDiff = 0, nMassAll = 0;
                    // The pen in 1/64 pixel; the first glyph searched around the word's first ink.
                    int nPen64 = INT_MIN;
                    for (std::size_t i = 0; i < chars.size(); ++i) {
                        // The pen is not moved for a character that could not be drawn, so the
                        // next one is searched from the same place.
                        if (!rendered[i][0].bOk) continue;
                        long nGlyphBest = LONG_MAX, nGlyphMass = 0;
                        int nBestPen = 0;
                        // The first glyph is sought within 3 pixels of the word's left edge, the
                        // others within 96/64 = 1.5 pixels of where the pen should stand.
                        const int nFrom = nPen64 == INT_MIN ? (s.nBoxLeft - nLeft - 3) * 64 : nPen64 - 96;
                        const int nTo = nPen64 == INT_MIN ? (s.nBoxLeft - nLeft + 3) * 64 : nPen64 + 96;
                        // The start is rounded down to a whole pixel. Since % keeps the sign in
                        // C++, 64 is added and the remainder taken again: for -70 that gives 58,
                        // and the search starts at -128.
                        for (int pen = nFrom - (((nFrom % 64) + 64) % 64); pen <= nTo; pen += 64 / nPhases) {
                            // Splits the pen into phase and whole pixel: with eight phases, pen 88
                            // has a remainder of 24, which is phase 3, the one rendered with a
                            // shift of 24, at pixel 1.
                            const int p = (((pen % 64) + 64) % 64) * nPhases / 64;
                            const int whole = (pen - (((pen % 64) + 64) % 64)) / 64;
                            long nMass = 0;
                            const long d = Diff(rendered[i][p], cov, whole, line.nBaseline + dy, nMass);
                            // On a tie the leftmost position stays.
                            if (d < nGlyphBest) {
                                nGlyphBest = d;
                                nGlyphMass = nMass;
                                nBestPen = pen;
                            }
                        }
                        nDiff += nGlyphBest;
                        nMassAll += nGlyphMass;
                        // The next pen starts from where this glyph fitted best, so a small error
                        // in one advance does not add up along the word.
                        nPen64 = nBestPen + rendered[i][0].nAdvance64;
                    }
                    // The division is skipped if nothing was inked, as with characters that all
                    // have empty bitmaps.
                    if (nMassAll > 0) dBest = std::min(dBest, static_cast<double>(nDiff) / nMassAll);
                }
                aFit[w] = dBest;
            }
            if (nShow >= 0) {
                // The client's pixels and the rendering's, composed at the best placements.
                const Way& way = kWays[nShow];
                const int nPh = way.bPhased ? 8 : 1;
                // A canvas with a spare row above and below the line. Its width is the smaller of
                // the line's width and 12 columns per character, each with a margin, so that one
                // word on a long line does not print the whole line.
                std::vector<std::string> mine(line.nBottom - line.nTop + 3,
                                              std::string(std::min(line.nRight - line.nLeft + 5,
                                                                   12 * static_cast<int>(chars.size()) + 8),
                                                          '.'));
                int nPen64 = INT_MIN;
                for (std::size_t i = 0; i < chars.size(); ++i) {
                    std::vector<Glyph> r;
                    for (int p = 0; p < nPh; ++p) r.push_back(Render(lib, ft, chars[i], way, p * 8, cov.Ink()));
                    if (!r[0].bOk) continue;
                    long nBestD = LONG_MAX, m = 0;
                    int nBestPen = 0;
                    // The same pen search as in the fit above, so a change there belongs here too;
                    // here only the found baseline is used, without its neighbours.
                    const int nFrom = nPen64 == INT_MIN ? (s.nBoxLeft - nLeft - 3) * 64 : nPen64 - 96;
                    const int nTo = nPen64 == INT_MIN ? (s.nBoxLeft - nLeft + 3) * 64 : nPen64 + 96;
                    for (int pen = nFrom - (((nFrom % 64) + 64) % 64); pen <= nTo; pen += 64 / nPh) {
                        const int p = (((pen % 64) + 64) % 64) * nPh / 64;
                        const int whole = (pen - (((pen % 64) + 64) % 64)) / 64;
                        const long d = Diff(r[p], cov, whole, line.nBaseline, m);
                        if (d < nBestD) {
                            nBestD = d;
                            nBestPen = pen;
                        }
                    }
                    const int p = (((nBestPen % 64) + 64) % 64) * nPh / 64;
                    const int whole = (nBestPen - (((nBestPen % 64) + 64) % 64)) / 64;
                    const Glyph& g = r[p];
                    for (int y = 0; y < g.nHeight; ++y)
                        for (int x = 0; x < g.nWidth; ++x) {
                            // The word's left edge goes to canvas column 2 and the line's top to
                            // row 1. Whatever falls outside the canvas is dropped.
                            const int c = whole + g.nLeft + x - (s.nBoxLeft - nLeft) + 2,
                                      rr = line.nBaseline - g.nTop + y - line.nTop + 1;
                            if (rr >= 0 && rr < static_cast<int>(mine.size()) && c >= 0 &&
                                c < static_cast<int>(mine[0].size()) &&
                                g.cov[(static_cast<std::size_t>(y) * g.nWidth + x) * 3 + 1] >= 128)
                                mine[rr][c] = '#';
                        }
                    nPen64 = nBestPen + r[0].nAdvance64;
                }
                // The lock keeps the pictures of different workers from mixing; it is released at
                // the end of this block and taken anew for the tallies.
                std::lock_guard<std::mutex> guard(lock);
                std::printf("%s %s %s\n", s.strRow.c_str(), s.strTruth.c_str(), s.strImage.c_str());
                for (int rr = 0; rr < static_cast<int>(mine.size()); ++rr) {
                    std::string seen;
                    // The canvas mapping in reverse, column 2 being the word's left edge again, so
                    // that the two pictures line up. The client's side is judged by the mean of
                    // the channels, the rendering's by the middle one.
                    for (int c = 0; c < static_cast<int>(mine[0].size()); ++c)
                        seen += cov.Mean(c + (s.nBoxLeft - nLeft) - 2, rr + line.nTop - 1) >= 128 ? '#' : '.';
                    std::printf("  %s   %s\n", seen.c_str(), mine[rr].c_str());
                }
            }
            int nWin = 0;
            // The earliest way of the list wins a tie, so each word adds exactly one win.
            for (int w = 1; w < kWayCount; ++w)
                if (aFit[w] < aFit[nWin]) nWin = w;
            // No way could draw the word, so it counts neither as a word nor as a win.
            if (aFit[nWin] >= 1e9) continue;
            std::lock_guard<std::mutex> guard(lock);
            auto lum = [](COLORREF c) { return 30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c); };
            // Ink and ground are the colours measured in the image, not those of the plan; equal
            // luminance counts as light ink.
            Tally& t = tallies[bByInk ? s.strRow + (lum(cov.Ink()) < lum(cov.Background()) ? " dark ink" : " light ink")
                                      : s.strRow];
            // A way that could not draw the word holds 1e9, which would swamp the mean; the cap
            // makes it count as 2 instead.
            for (int w = 0; w < kWayCount; ++w) t.aSum[w] += std::min(aFit[w], 2.0);
            ++t.aWins[nWin];
            ++t.nWords;
        }
        // The faces belong to the library and are closed before it. A file that could not be
        // opened may have left a null entry.
        for (auto& [k, f] : faces)
            if (f) FT_Done_Face(f);
        FT_Done_FreeType(lib);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < nJobs; ++i) threads.emplace_back(work);
    // After the joins no worker is left, so the tallies are read below without the lock.
    for (std::thread& t : threads) t.join();
    std::printf("Coverage wrong per unit of ink (mean over words) and words where the rendering fits best\n");
    for (const auto& [strRow, t] : tallies) {
        std::printf("\n%s (%ld words)\n", strRow.c_str(), t.nWords);
        std::vector<int> order(kWayCount);
        for (int w = 0; w < kWayCount; ++w) order[w] = w;
        // Sorting by the sum gives the same order as the mean, because all ways of a row share one
        // word count.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return t.aSum[a] < t.aSum[b]; });
        for (int k = 0; k < nTop && k < kWayCount; ++k) {
            const int w = order[k];
            // The word count is at least 1, as a row comes into being only when a word is added to
            // it.
            std::printf("  %-40s %6.3f %5ld\n", kWays[w].strName.c_str(), t.aSum[w] / t.nWords, t.aWins[w]);
        }
    }
    return 0;
}
