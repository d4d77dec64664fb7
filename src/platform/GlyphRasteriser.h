#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IGlyphCache;

// How a desktop turns a glyph outline into pixels.
enum class EGlyphSmoothing : std::uint8_t { Mono, Grey, SubpixelRgb, SubpixelBgr };
// Full hinting puts every glyph on a whole pixel; FullFractional hints the
// outline as fully, for the smoothing's target, and then places it where
// the pen falls between whole pixels, as a client that positions its text
// at fractions of a pixel draws it (two-colour text in a web browser).
// FullFractionalCut is the same outline and pen, hinted for two colours but
// drawn smoothed and cut at half coverage: a pixel is ink where the outline
// covers at least half of it, not where it covers the pixel's centre (a web
// browser's two-colour text in some faces and sizes). Its glyphs are two
// colours whatever the smoothing asked for.
enum class EGlyphHinting : std::uint8_t { None, Slight, Full, FullFractional, FullFractionalCut };
// The last hinting there is, for readers of stored renderings.
constexpr EGlyphHinting kLastGlyphHinting = EGlyphHinting::FullFractionalCut;

// How a client finishes the coverage it rendered: as FreeType renders and
// filters it (Linear), or as a web browser blends its text by the text's
// colour. Light text on a darker ground gets its mid-tones lifted (coverage
// raised to 1/1.2); dark text keeps them. Both put sub-pixel text through a
// heavier five-tap filter than FreeType's default, so that DarkInk differs
// from Linear in sub-pixel text only. Two-colour glyphs stay as they are.
enum class EGlyphTone : std::uint8_t { Linear, LightInk, DarkInk };
// The last tone there is, for readers of stored renderings.
constexpr EGlyphTone kLastGlyphTone = EGlyphTone::DarkInk;

struct GlyphRendering {
    EGlyphSmoothing smoothing = EGlyphSmoothing::Grey;
    EGlyphHinting hinting = EGlyphHinting::Slight;
    // The stems of CFF outlines drawn darker (wider) at small sizes, as
    // FreeType draws them for a program that asks it to (a widget toolkit
    // does, for all its text). Only faces it changes have it: DarkensStems.
    bool bDarkStems = false;
    EGlyphTone tone = EGlyphTone::Linear;
    friend bool operator==(const GlyphRendering&, const GlyphRendering&) = default;
};

// Whether the rendering puts glyphs on whole pixels only (the pen's phase
// changes nothing).
inline bool OnWholePixels(const GlyphRendering& rendering) {
    return rendering.hinting == EGlyphHinting::Full;
}

// One installed face: its file (file-system bytes), the face's index in it
// and its names for people.
struct FontFace {
    std::string strFile;
    int nIndex = 0;
    std::string strFamily;
    std::string strStyle;
    // A bitmap face's one pixel size (X core fonts); 0 for outline faces,
    // which draw at any size.
    int nBitmapPixels = 0;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// A face's proportions, in pixels per pixel of size (em).
struct FaceMetrics {
    double dXHeight = 0;
    double dCapHeight = 0;
    double dAscent = 0;
    double dDescent = 0;
    // The one pixel size a bitmap face draws at; 0 when it scales.
    double dOnlySize = 0;
};

// One rendered glyph: coverage 0-255 in three channels (red, green, blue;
// the same value three times unless the rendering is sub-pixel), row-major,
// nWidth x nHeight pixels. Its top-left pixel lies nLeft columns right of the
// pen's whole-pixel position and nTop rows above the baseline.
struct RasterGlyph {
    bool bPresent = false;  // the face has the character
    int nLeft = 0;
    int nTop = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nAdvance64 = 0;  // pen advance in 1/64 pixel
    std::vector<std::uint8_t> coverage;
};

// The fonts of this machine, drawn as the desktop draws them.
class IGlyphRasteriser {
public:
    virtual ~IGlyphRasteriser() = default;

    // The desktop's configured faces first (sans-serif, serif, monospace),
    // then the X core bitmap faces (regular, Unicode), then every other face
    // that has the Latin letters, closest to sans-serif first; regular faces
    // before the others.
    virtual std::vector<FontFace> ListFaces() = 0;
    // How many of the listed faces, from the first, are the desktop's
    // configured ones.
    virtual std::size_t ConfiguredFaces() { return 0; }
    // Where what is rendered from these fonts is kept between runs; null
    // when nothing is kept.
    virtual IGlyphCache* Cache() { return nullptr; }

    // Another rasteriser of the same faces, drawing exactly as this one
    // draws, for another thread to use alone while this one is in use (an
    // open FreeType face may be used by one thread at a time); null where
    // the rasteriser cannot be copied so. It keeps no cache.
    virtual std::unique_ptr<IGlyphRasteriser> NewForThread() { return nullptr; }

    // Whether darkened stems draw the face otherwise (CFF outlines); a
    // rendering with them is refused for the other faces.
    virtual bool DarkensStems(const FontFace&) { return false; }

    // False when the face cannot be opened.
    virtual bool GetFaceMetrics(const FontFace& face, FaceMetrics& metrics) = 0;

    // The characters rendered at the pixel size, with the pen at nPhase64 /
    // 64 of a pixel right of a whole pixel (ignored where the rendering puts
    // glyphs on whole pixels: OnWholePixels). Results in the order of the
    // characters; false when the face cannot be opened.
    virtual bool RenderGlyphs(const FontFace& face, double dPixelSize, GlyphRendering rendering, int nPhase64,
                              const std::u32string& chars, std::vector<RasterGlyph>& glyphs) = 0;

    // The same at several phases at once: glyphs[p * chars.size() + i] is
    // character i at phase p. A rasteriser that loads a glyph once for all
    // its phases does it faster.
    virtual bool RenderGlyphPhases(const FontFace& face, double dPixelSize, GlyphRendering rendering,
                                   const std::vector<int>& phases, const std::u32string& chars,
                                   std::vector<RasterGlyph>& glyphs) {
        glyphs.clear();
        for (int nPhase : phases) {
            std::vector<RasterGlyph> one;
            if (!RenderGlyphs(face, dPixelSize, rendering, nPhase, chars, one)) return false;
            glyphs.insert(glyphs.end(), one.begin(), one.end());
        }
        return true;
    }
};
