#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/GlyphRasteriser.h"
#include "reader/PrototypeData.h"

// Draws the prototype faces as a rasteriser draws installed ones: each
// glyph's master is scaled to the pixel size by the area it covers (what
// smoothing without hinting draws), with the heights put on whole pixels
// where the rendering hints (as light hinting does), thresholded where the
// rendering does not smooth, and at three columns a pixel with the usual
// sub-pixel filter where it smooths by sub-pixels. A face is named by its
// index in the data (FontFace::nIndex) and the file "prototype:" with its
// family and style.
class CPrototypeRasteriser : public IGlyphRasteriser {
public:
    explicit CPrototypeRasteriser(const CPrototypeData& data);

    std::vector<FontFace> ListFaces() override;
    bool GetFaceMetrics(const FontFace& face, FaceMetrics& metrics) override;
    bool RenderGlyphs(const FontFace& face, double dPixelSize, GlyphRendering rendering, int nPhase64,
                      const std::u32string& chars, std::vector<RasterGlyph>& glyphs) override;
    // Each glyph's rows are scaled once for all the phases.
    bool RenderGlyphPhases(const FontFace& face, double dPixelSize, GlyphRendering rendering,
                           const std::vector<int>& phases, const std::u32string& chars,
                           std::vector<RasterGlyph>& glyphs) override;

    // Another rasteriser of the same data (which it shares, read only), for
    // another thread.
    std::unique_ptr<IGlyphRasteriser> NewForThread() override;

    static constexpr const char* kFilePrefix = "prototype:";

    // A face drawn a little otherwise than its master, to come closer to a
    // face that is not among the prototypes: its columns scaled by dWidth,
    // and its strokes thickened (nWeight > 0) or thinned (< 0) by that many
    // master pixels on their right.
    struct Variant {
        double dWidth = 1;
        int nWeight = 0;
        friend bool operator==(const Variant&, const Variant&) = default;
    };
    // The face as a variant (the plain variant is the face itself); the
    // variant lives in the face's file name, so a glyph set of a variant
    // never passes for the plain face's.
    static FontFace WithVariant(const FontFace& face, Variant variant);
    static Variant VariantOf(const FontFace& face);

private:
    const PrototypeFace* Face(const FontFace& face) const;
    // The heights a hinted rendering puts on whole pixels, measured on the
    // face's masters (in master pixels above the baseline): the flat tops
    // of the small letters and capitals, the round ones' overshoots over
    // them and under the baseline, the ascenders, and the stroke along them.
    struct Zones {
        bool bKnown = false;
        double dX = 0, dCap = 0, dAscender = 0;
        double dOverX = 0, dOverCap = 0, dUnder = 0;
        double dStroke = 0;
    };
    const Zones& ZonesOf(std::size_t nFace);
    // Where a hinted rendering of the glyph at scale s (target pixels per
    // master pixel) puts master heights: pairs of a master height and its
    // target height, increasing, between and beyond which heights scale
    // evenly; empty where nothing moves.
    std::vector<std::pair<double, double>> HeightKnots(const Zones& zones, const PrototypeGlyph& g, double s);

    const CPrototypeData& m_data;
    std::map<char32_t, std::size_t> m_index;  // where each character's glyph is
    // Work space of a rendering, kept to spare allocations.
    std::vector<float> m_down, m_grey;
    std::vector<std::uint8_t> m_master;
    std::vector<Zones> m_zones;
};
