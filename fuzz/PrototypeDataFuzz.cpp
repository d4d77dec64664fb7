// Prototypes files of any contents: loading refuses what is not whole and
// consistent without failing unsafely, and what it accepts draws at any size
// and rendering, as it stands or drawn otherwise, and saves back to the same
// bytes. The input is taken as it
// is and, sealed with its right hash, as a file whose counts and sizes only
// the loader's checks can refuse.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/PrototypeData.h"
#include "reader/PrototypeRasteriser.h"

namespace {

void Check(const std::string& bytes) {
    CPrototypeData data;
    std::string strError;
    if (!data.Parse(bytes, strError)) {
        if (strError.empty() || !data.Empty()) std::abort();
        return;
    }
    if (data.Serialise() != bytes) std::abort();
    CPrototypeRasteriser ras(data);
    const std::vector<FontFace> faces = ras.ListFaces();
    const std::u32string chars = data.Chars().substr(0, 8);
    const GlyphRendering kRenderings[] = {{EGlyphSmoothing::Mono, EGlyphHinting::Full},
                                          {EGlyphSmoothing::Grey, EGlyphHinting::None},
                                          {EGlyphSmoothing::SubpixelBgr, EGlyphHinting::Slight}};
    // Each face as it stands and drawn narrower and bolder, wider and lighter.
    const CPrototypeRasteriser::Variant kVariants[] = {{1, 0}, {0.92, 1}, {1.08, -1}};
    for (std::size_t f = 0; f < faces.size() && f < 2; ++f) {
        for (std::size_t k = 0; k < 3; ++k) {
            const GlyphRendering& r = kRenderings[k];
            const FontFace face = CPrototypeRasteriser::WithVariant(faces[f], kVariants[k]);
            std::vector<RasterGlyph> glyphs;
            if (!ras.RenderGlyphPhases(face, 13, r, {0, 40}, chars, glyphs)) std::abort();
            for (const RasterGlyph& g : glyphs)
                if (g.bPresent && g.coverage.size() != static_cast<std::size_t>(g.nWidth) * g.nHeight * 3) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    Check(bytes);
    const std::uint64_t nHash = CPrototypeData::Hash(bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((nHash >> (8 * i)) & 0xFF));
    Check(bytes);
    return 0;
}
