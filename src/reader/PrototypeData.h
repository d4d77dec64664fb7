#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GlyphRasteriser.h"

// The prototypes of faces that are not installed: many faces' glyphs, each
// drawn once, large, smoothed and without hinting (the master), from which
// the reader draws them again at any size, pen phase and rendering. The file
// "prototypes.dat" holds them; it is taught at build time from Debian's font
// packages by "hoverlex prototypes".
struct PrototypeGlyph {
    bool bPresent = false;
    int nLeft = 0;       // columns from the pen to the first column, at the master size
    int nTop = 0;        // rows above the baseline of the first row
    int nWidth = 0;
    int nHeight = 0;
    int nAdvance64 = 0;  // unhinted pen advance at the master size, 1/64 pixel
    // Coverage 0-15, two pixels a byte (the first in the low half), row-major.
    std::vector<std::uint8_t> packed;
    int At(int c, int r) const {
        const std::size_t i = static_cast<std::size_t>(r) * nWidth + c;
        return (packed[i / 2] >> (i % 2 ? 4 : 0)) & 15;
    }
};

struct PrototypeFace {
    std::string strFamily;
    std::string strStyle;
    FaceMetrics metrics;                 // per pixel of size; dOnlySize is 0
    std::vector<PrototypeGlyph> glyphs;  // one per character of the file, in its order
};

class CPrototypeData {
public:
    // The file's magic and version; a file of another version is refused.
    static constexpr std::string_view kMagic = "HovLexPrototypes";
    static constexpr std::uint32_t kVersion = 1;
    // Bounds every count and size of a file is checked against.
    static constexpr int kMaxMasterPixels = 256;
    static constexpr std::uint32_t kMaxChars = 1024;
    static constexpr std::uint32_t kMaxFaces = 4096;
    static constexpr std::size_t kMaxName = 255;
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    // Reads a file's bytes; false (with strError saying what is wrong and
    // where) for anything but a whole, consistent file, which leaves this
    // object empty.
    bool Parse(std::string_view bytes, std::string& strError);
    // The bytes of the file.
    std::string Serialise() const;
    // The hash a file ends with, of every byte before it.
    static std::uint64_t Hash(std::string_view bytes);

    int MasterPixels() const { return m_nMasterPixels; }
    const std::u32string& Chars() const { return m_chars; }
    const std::vector<PrototypeFace>& Faces() const { return m_faces; }
    bool Empty() const { return m_faces.empty(); }

    // For the tool that builds the file.
    void Reset(int nMasterPixels, std::u32string chars);
    // Adds a face from its master rendering (coverage 0-255 in the first
    // channel of each glyph, which is one per character); false when the
    // glyphs do not fit the file's bounds.
    bool AddFace(const std::string& strFamily, const std::string& strStyle, const FaceMetrics& metrics,
                 const std::vector<RasterGlyph>& glyphs);
    // Draws the face's master (smoothed, unhinted, at the master size) with
    // the rasteriser and adds it; false, with strError, when the face cannot
    // be drawn, lacks Latin letters or does not fit the file's bounds.
    bool TeachFace(IGlyphRasteriser& rasteriser, const FontFace& face, std::string& strError);

private:
    int m_nMasterPixels = 0;
    std::u32string m_chars;
    std::vector<PrototypeFace> m_faces;
};
