#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/GlyphRasteriser.h"

// Glyphs rendered by FreeType from the faces fontconfig knows, in the
// renderings desktops use. Keeps a few faces open.
class CFreeTypeRasteriser : public IGlyphRasteriser {
public:
    CFreeTypeRasteriser();
    ~CFreeTypeRasteriser() override;
    CFreeTypeRasteriser(const CFreeTypeRasteriser&) = delete;
    CFreeTypeRasteriser& operator=(const CFreeTypeRasteriser&) = delete;

    // Whether FreeType could be started.
    bool IsOpen() const;

    std::vector<FontFace> ListFaces() override;
    std::size_t ConfiguredFaces() override;
    // The cache of what is rendered (not owned; may be null).
    void SetCache(IGlyphCache* pCache) { m_pCache = pCache; }
    IGlyphCache* Cache() override { return m_pCache; }
    std::unique_ptr<IGlyphRasteriser> NewForThread() override;
    bool DarkensStems(const FontFace& face) override;
    bool GetFaceMetrics(const FontFace& face, FaceMetrics& metrics) override;
    bool RenderGlyphs(const FontFace& face, double dPixelSize, GlyphRendering rendering, int nPhase64,
                      const std::u32string& chars, std::vector<RasterGlyph>& glyphs) override;
    bool RenderGlyphPhases(const FontFace& face, double dPixelSize, GlyphRendering rendering,
                           const std::vector<int>& phases, const std::u32string& chars,
                           std::vector<RasterGlyph>& glyphs) override;

private:
    struct OpenFace;
    OpenFace* Open(const FontFace& face);

    struct Library;
    std::unique_ptr<Library> m_pLibrary;
    std::list<std::unique_ptr<OpenFace>> m_openFaces;  // most recently used first
    std::vector<FontFace> m_faces;                     // listed once
    bool m_bListed = false;
    std::size_t m_nConfigured = 0;
    // Whether a face's outlines are CFF (their stems can be darkened), by
    // file and index: known from fontconfig for the listed faces, from the
    // face itself for the others.
    std::map<std::pair<std::string, int>, bool> m_cff;
    IGlyphCache* m_pCache = nullptr;
    bool m_bForThread = false;  // made by NewForThread
};
