#include "platform/freetype/FreeTypeRasteriser.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_DRIVER_H
#include FT_FONT_FORMATS_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace {

// Faces kept open at once: the desktop's few plus the ones being tried.
constexpr std::size_t kOpenFaces = 12;

std::string PatternString(FcPattern* pPattern, const char* pObject) {
    FcChar8* p = nullptr;
    if (FcPatternGetString(pPattern, pObject, 0, &p) != FcResultMatch || !p) return {};
    return reinterpret_cast<const char*>(p);
}

bool FaceFromPattern(FcPattern* pPattern, FontFace& face) {
    face.strFile = PatternString(pPattern, FC_FILE);
    if (face.strFile.empty()) return false;
    int nIndex = 0;
    if (FcPatternGetInteger(pPattern, FC_INDEX, 0, &nIndex) != FcResultMatch) nIndex = 0;
    face.nIndex = nIndex;
    face.strFamily = PatternString(pPattern, FC_FAMILY);
    face.strStyle = PatternString(pPattern, FC_STYLE);
    return true;
}

// Whether the face draws the Latin letters and is an outline face.
bool IsLatinOutline(FcPattern* pPattern) {
    FcBool bScalable = FcFalse;
    if (FcPatternGetBool(pPattern, FC_SCALABLE, 0, &bScalable) == FcResultMatch && !bScalable) return false;
    FcCharSet* pSet = nullptr;
    if (FcPatternGetCharSet(pPattern, FC_CHARSET, 0, &pSet) != FcResultMatch || !pSet) return false;
    for (FcChar32 ch : {FcChar32('a'), FcChar32('z'), FcChar32('A'), FcChar32('Z'), FcChar32('e')}) {
        if (!FcCharSetHasChar(pSet, ch)) return false;
    }
    return true;
}

bool IsRegular(FcPattern* pPattern) {
    int nWeight = FC_WEIGHT_REGULAR, nSlant = FC_SLANT_ROMAN, nWidth = FC_WIDTH_NORMAL;
    FcPatternGetInteger(pPattern, FC_WEIGHT, 0, &nWeight);
    FcPatternGetInteger(pPattern, FC_SLANT, 0, &nSlant);
    FcPatternGetInteger(pPattern, FC_WIDTH, 0, &nWidth);
    return nWeight >= FC_WEIGHT_BOOK && nWeight <= FC_WEIGHT_MEDIUM && nSlant == FC_SLANT_ROMAN &&
           nWidth == FC_WIDTH_NORMAL;
}

FcPattern* MatchPattern(const char* pName) {
    FcPattern* pPattern = FcNameParse(reinterpret_cast<const FcChar8*>(pName));
    if (!pPattern) return nullptr;
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    return pPattern;
}

// The folders of the X core bitmap fonts. Their faces are listed from each
// folder's fonts.dir (file name and X font name per line), without opening
// a file: the desktop's font configuration commonly hides bitmap faces.
constexpr const char* kCoreFontDirs[] = {"/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi",
                                         "/usr/share/fonts/X11/100dpi"};
// Pixel sizes of bitmap faces worth reading.
constexpr int kMinBitmapPixels = 8;
constexpr int kMaxBitmapPixels = 48;

// The fields of an X font name (-foundry-family-weight-slant-setwidth-
// addstyle-pixels-points-resx-resy-spacing-width-registry-encoding).
std::vector<std::string> FontNameFields(const std::string& strName) {
    std::vector<std::string> fields;
    if (strName.empty() || strName[0] != '-') return fields;
    std::string field;
    for (std::size_t i = 1; i <= strName.size(); ++i) {
        if (i == strName.size() || strName[i] == '-') {
            fields.push_back(field);
            field.clear();
        } else {
            field += strName[i];
        }
    }
    return fields;
}

// The regular Unicode bitmap faces of one fonts.dir.
void AddCoreFaces(const std::string& strDir, std::vector<FontFace>& faces, std::set<std::pair<std::string, int>>& seen) {
    std::ifstream in(strDir + "/fonts.dir");
    std::string strLine;
    if (!std::getline(in, strLine)) return;  // the count of entries
    while (std::getline(in, strLine)) {
        std::istringstream fields(strLine);
        std::string strFile, strName;
        if (!(fields >> strFile) || !std::getline(fields >> std::ws, strName)) continue;
        if (strFile.find('/') != std::string::npos) continue;
        for (char& c : strName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::vector<std::string> f = FontNameFields(strName);
        if (f.size() != 14 || f[2] != "medium" || f[3] != "r" || f[4] != "normal" || !f[5].empty() ||
            f[12] != "iso10646" || f[13] != "1")
            continue;
        const int nPixels = std::atoi(f[6].c_str());
        if (nPixels < kMinBitmapPixels || nPixels > kMaxBitmapPixels) continue;
        FontFace face;
        face.strFile = strDir + "/" + strFile;
        face.strFamily = f[1].empty() ? f[1] : std::string(1, static_cast<char>(std::toupper(f[1][0]))) + f[1].substr(1);
        face.strStyle = "Regular " + std::to_string(nPixels) + " px";
        face.nBitmapPixels = nPixels;
        if (seen.insert({face.strFile, 0}).second) faces.push_back(std::move(face));
    }
}

}  // namespace

namespace {
bool BitmapMetrics(FT_Face ft, int nPixels, FaceMetrics& metrics);
bool RenderBitmapGlyphs(FT_Face ft, int nPixels, double dPixelSize, std::size_t nPhases, const std::u32string& chars,
                        std::vector<RasterGlyph>& glyphs);
}  // namespace

struct CFreeTypeRasteriser::Library {
    FT_Library lib = nullptr;
    // Whether the CFF driver darkens stems now (a setting of the library's).
    bool bDarkStems = false;
    // Whether sub-pixel text goes through the browser's filter now.
    bool bBrowserFilter = false;
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

struct CFreeTypeRasteriser::OpenFace {
    FontFace key;
    FT_Face face = nullptr;
    ~OpenFace() {
        if (face) FT_Done_Face(face);
    }
};

CFreeTypeRasteriser::CFreeTypeRasteriser() : m_pLibrary(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&m_pLibrary->lib) != 0) {
        m_pLibrary->lib = nullptr;
        return;
    }
    // The filter desktops apply to sub-pixel text, so that the colour
    // fringes look as they do on the screen.
    FT_Library_SetLcdFilter(m_pLibrary->lib, FT_LCD_FILTER_DEFAULT);
    // Stems as the CFF driver draws them by default, whatever the
    // environment's FreeType properties say: a rendering asks for darkened
    // ones.
    FT_Bool bNoDarkening = 1;
    FT_Property_Set(m_pLibrary->lib, "cff", "no-stem-darkening", &bNoDarkening);
}

CFreeTypeRasteriser::~CFreeTypeRasteriser() {
    m_openFaces.clear();
    // A copy ends with the search whose thread it served: what that thread
    // freed goes back to the system instead of staying with the thread's
    // allocator while the program waits.
    if (m_bForThread) {
        m_pLibrary.reset();
        malloc_trim(0);
    }
}

bool CFreeTypeRasteriser::IsOpen() const {
    return m_pLibrary->lib != nullptr;
}

std::vector<FontFace> CFreeTypeRasteriser::ListFaces() {
    if (m_bListed) return m_faces;
    m_bListed = true;
    if (!FcInit()) return m_faces;
    std::set<std::pair<std::string, int>> seen;
    auto add = [&](FcPattern* pFont) {
        FontFace face;
        if (!FaceFromPattern(pFont, face)) return;
        if (!seen.insert({face.strFile, face.nIndex}).second) return;
        m_cff[{face.strFile, face.nIndex}] = PatternString(pFont, FC_FONTFORMAT) == "CFF";
        m_faces.push_back(std::move(face));
    };
    for (const char* pName : {"sans-serif", "serif", "monospace"}) {
        FcPattern* pPattern = MatchPattern(pName);
        if (!pPattern) continue;
        FcResult result = FcResultNoMatch;
        FcPattern* pFont = FcFontMatch(nullptr, pPattern, &result);
        if (pFont) {
            if (IsLatinOutline(pFont)) add(pFont);
            FcPatternDestroy(pFont);
        }
        FcPatternDestroy(pPattern);
    }
    m_nConfigured = m_faces.size();
    // The X core bitmap faces: few, cheap to pass over (one size each), and
    // what older programs draw with.
    for (const char* pDir : kCoreFontDirs) AddCoreFaces(pDir, m_faces, seen);
    // Then the rest, closest to sans-serif first, regular faces ahead of
    // bold, italic and condensed ones.
    FcPattern* pPattern = MatchPattern("sans-serif");
    if (pPattern) {
        FcResult result = FcResultNoMatch;
        FcFontSet* pSet = FcFontSort(nullptr, pPattern, FcFalse, nullptr, &result);
        if (pSet) {
            std::vector<FcPattern*> later;
            for (int i = 0; i < pSet->nfont; ++i) {
                FcPattern* pFont = pSet->fonts[i];
                if (!IsLatinOutline(pFont)) continue;
                if (IsRegular(pFont))
                    add(pFont);
                else
                    later.push_back(pFont);
            }
            for (FcPattern* pFont : later) add(pFont);
            FcFontSetDestroy(pSet);
        }
        FcPatternDestroy(pPattern);
    }
    return m_faces;
}

std::size_t CFreeTypeRasteriser::ConfiguredFaces() {
    ListFaces();
    return m_nConfigured;
}

CFreeTypeRasteriser::OpenFace* CFreeTypeRasteriser::Open(const FontFace& face) {
    if (!m_pLibrary->lib) return nullptr;
    for (auto it = m_openFaces.begin(); it != m_openFaces.end(); ++it) {
        if ((*it)->key.strFile == face.strFile && (*it)->key.nIndex == face.nIndex) {
            if (it != m_openFaces.begin()) m_openFaces.splice(m_openFaces.begin(), m_openFaces, it);
            return m_openFaces.front().get();
        }
    }
    auto pOpen = std::make_unique<OpenFace>();
    pOpen->key = face;
    if (FT_New_Face(m_pLibrary->lib, face.strFile.c_str(), face.nIndex, &pOpen->face) != 0) {
        pOpen->face = nullptr;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(pOpen->face) && (face.nBitmapPixels <= 0 || pOpen->face->num_fixed_sizes <= 0))
        return nullptr;
    m_openFaces.push_front(std::move(pOpen));
    while (m_openFaces.size() > kOpenFaces) m_openFaces.pop_back();
    return m_openFaces.front().get();
}

std::unique_ptr<IGlyphRasteriser> CFreeTypeRasteriser::NewForThread() {
    if (!IsOpen()) return nullptr;
    // A library and faces of its own; what fontconfig said of the listed
    // faces' outlines goes with it, so that it refuses and draws darkened
    // stems for the same faces.
    auto pCopy = std::make_unique<CFreeTypeRasteriser>();
    if (!pCopy->IsOpen()) return nullptr;
    pCopy->m_cff = m_cff;
    pCopy->m_bForThread = true;
    return pCopy;
}

bool CFreeTypeRasteriser::DarkensStems(const FontFace& face) {
    if (face.nBitmapPixels > 0) return false;
    const auto key = std::make_pair(face.strFile, face.nIndex);
    if (const auto it = m_cff.find(key); it != m_cff.end()) return it->second;
    OpenFace* pOpen = Open(face);
    if (!pOpen) return false;  // not remembered: the file may appear
    const char* pFormat = FT_IS_SCALABLE(pOpen->face) ? FT_Get_Font_Format(pOpen->face) : nullptr;
    return m_cff[key] = pFormat && std::strcmp(pFormat, "CFF") == 0;
}

bool CFreeTypeRasteriser::GetFaceMetrics(const FontFace& face, FaceMetrics& metrics) {
    OpenFace* pOpen = Open(face);
    if (!pOpen) return false;
    FT_Face ft = pOpen->face;
    if (!FT_IS_SCALABLE(ft)) return BitmapMetrics(ft, face.nBitmapPixels, metrics);
    const double dEm = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    metrics.dAscent = ft->ascender / dEm;
    metrics.dDescent = -ft->descender / dEm;
    metrics.dXHeight = metrics.dCapHeight = 0;
    if (auto* pOs2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); pOs2 && pOs2->version >= 2) {
        metrics.dXHeight = pOs2->sxHeight / dEm;
        metrics.dCapHeight = pOs2->sCapHeight / dEm;
    }
    // Faces without the table's heights: measured on x and H, unhinted.
    auto measure = [&](char32_t ch) {
        if (FT_Set_Char_Size(ft, 0, 64 * 100, 72, 72) != 0) return 0.0;
        if (FT_Load_Char(ft, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0.0;
        return ft->glyph->metrics.horiBearingY / 64.0 / 100.0;
    };
    if (metrics.dXHeight <= 0) metrics.dXHeight = measure('x');
    if (metrics.dCapHeight <= 0) metrics.dCapHeight = measure('H');
    return metrics.dXHeight > 0 && metrics.dCapHeight > 0;
}

bool CFreeTypeRasteriser::RenderGlyphs(const FontFace& face, double dPixelSize, GlyphRendering rendering,
                                       int nPhase64, const std::u32string& chars,
                                       std::vector<RasterGlyph>& glyphs) {
    return RenderGlyphPhases(face, dPixelSize, rendering, std::vector<int>{nPhase64}, chars, glyphs);
}

namespace {

// Copies a rendered bitmap into the glyph's three-channel coverage.
void TakeBitmap(const FT_Bitmap& bm, int nLeft, int nTop, bool bLcd, bool bBgr, RasterGlyph& g) {
    g.bPresent = true;
    g.nLeft = nLeft;
    g.nTop = nTop;
    g.nHeight = static_cast<int>(bm.rows);
    g.nWidth = bLcd ? static_cast<int>(bm.width / 3) : static_cast<int>(bm.width);
    g.coverage.assign(static_cast<std::size_t>(g.nWidth) * g.nHeight * 3, 0);
    for (int r = 0; r < g.nHeight; ++r) {
        const unsigned char* pRow = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        std::uint8_t* pOut = &g.coverage[static_cast<std::size_t>(r) * g.nWidth * 3];
        for (int c = 0; c < g.nWidth; ++c) {
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                const std::uint8_t v = (pRow[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
                pOut[3 * c] = pOut[3 * c + 1] = pOut[3 * c + 2] = v;
            } else if (bm.pixel_mode == FT_PIXEL_MODE_LCD) {
                pOut[3 * c] = pRow[3 * c + (bBgr ? 2 : 0)];
                pOut[3 * c + 1] = pRow[3 * c + 1];
                pOut[3 * c + 2] = pRow[3 * c + (bBgr ? 0 : 2)];
            } else {
                pOut[3 * c] = pOut[3 * c + 1] = pOut[3 * c + 2] = pRow[c];
            }
        }
    }
}

// The coverage a client that lifts the mid-tones of light text blends
// with, for a rendered coverage.
struct ToneTable {
    std::uint8_t aLifted[256];
    ToneTable() {
        for (int v = 0; v < 256; ++v)
            aLifted[v] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 255.0, 1 / 1.2)));
    }
};

// The heavier filter a web browser sets for sub-pixel text.
unsigned char kBrowserLcdWeights[FT_LCD_FILTER_FIVE_TAPS] = {0x1A, 0x43, 0x56, 0x43, 0x1A};

void ApplyTone(const std::uint8_t* pTable, RasterGlyph& g) {
    for (std::uint8_t& v : g.coverage) v = pTable[v];
}

// Chooses the bitmap face's strike of the pixel size; false when it has none.
bool SelectStrike(FT_Face ft, int nPixels) {
    for (int i = 0; i < ft->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& size = ft->available_sizes[i];
        const int nSize = size.y_ppem > 0 ? static_cast<int>((size.y_ppem + 32) >> 6) : size.height;
        if (nSize == nPixels || ft->num_fixed_sizes == 1) return FT_Select_Size(ft, i) == 0;
    }
    return false;
}

// A bitmap face's proportions, measured on its x and H.
bool BitmapMetrics(FT_Face ft, int nPixels, FaceMetrics& metrics) {
    if (nPixels <= 0 || !SelectStrike(ft, nPixels)) return false;
    // The first row with ink: glyphs of cell fonts fill the whole cell.
    auto top = [&](char32_t ch) {
        if (FT_Load_Char(ft, ch, FT_LOAD_DEFAULT) != 0 || ft->glyph->format != FT_GLYPH_FORMAT_BITMAP) return 0.0;
        RasterGlyph g;
        TakeBitmap(ft->glyph->bitmap, 0, 0, false, false, g);
        for (int r = 0; r < g.nHeight; ++r)
            for (int c = 0; c < g.nWidth; ++c)
                if (g.coverage[(static_cast<std::size_t>(r) * g.nWidth + c) * 3] >= 128)
                    return static_cast<double>(ft->glyph->bitmap_top - r);
        return 0.0;
    };
    const double dPixels = nPixels;
    metrics.dXHeight = top('x') / dPixels;
    metrics.dCapHeight = top('H') / dPixels;
    metrics.dAscent = ft->size->metrics.ascender / 64.0 / dPixels;
    metrics.dDescent = -ft->size->metrics.descender / 64.0 / dPixels;
    metrics.dOnlySize = dPixels;
    return metrics.dXHeight > 0 && metrics.dCapHeight > 0;
}

// A bitmap face's glyphs at its own size: the same pixels at every phase,
// since bitmaps sit on whole pixels.
bool RenderBitmapGlyphs(FT_Face ft, int nPixels, double dPixelSize, std::size_t nPhases, const std::u32string& chars,
                        std::vector<RasterGlyph>& glyphs) {
    if (std::fabs(dPixelSize - nPixels) > 0.01 || !SelectStrike(ft, nPixels)) return false;
    const std::size_t nChars = chars.size();
    for (std::size_t i = 0; i < nChars; ++i) {
        const FT_UInt nIndex = FT_Get_Char_Index(ft, chars[i]);
        if (nIndex == 0) continue;
        if (FT_Load_Glyph(ft, nIndex, FT_LOAD_DEFAULT) != 0) continue;
        FT_GlyphSlot slot = ft->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) continue;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        RasterGlyph g;
        TakeBitmap(bm, slot->bitmap_left, slot->bitmap_top, false, false, g);
        g.nAdvance64 = static_cast<int>(slot->advance.x);
        for (std::size_t p = 0; p < nPhases; ++p) glyphs[p * nChars + i] = g;
    }
    return true;
}

}  // namespace

bool CFreeTypeRasteriser::RenderGlyphPhases(const FontFace& face, double dPixelSize, GlyphRendering rendering,
                                            const std::vector<int>& phases, const std::u32string& chars,
                                            std::vector<RasterGlyph>& glyphs) {
    const std::size_t nChars = chars.size();
    glyphs.assign(phases.size() * nChars, RasterGlyph{});
    OpenFace* pOpen = Open(face);
    if (!pOpen || !(dPixelSize > 0) || dPixelSize > 512) return false;
    FT_Face ft = pOpen->face;
    if (!FT_IS_SCALABLE(ft)) return RenderBitmapGlyphs(ft, face.nBitmapPixels, dPixelSize, phases.size(), chars, glyphs);
    if (rendering.bDarkStems && !DarkensStems(face)) return false;
    if (rendering.bDarkStems != m_pLibrary->bDarkStems) {
        FT_Bool bNoDarkening = rendering.bDarkStems ? 0 : 1;
        if (FT_Property_Set(m_pLibrary->lib, "cff", "no-stem-darkening", &bNoDarkening) != 0) return false;
        m_pLibrary->bDarkStems = rendering.bDarkStems;
    }
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(dPixelSize * 64)), 72, 72) != 0) return false;

    const bool bMono = rendering.smoothing == EGlyphSmoothing::Mono;
    const bool bLcd =
        rendering.smoothing == EGlyphSmoothing::SubpixelRgb || rendering.smoothing == EGlyphSmoothing::SubpixelBgr;
    const bool bBgr = rendering.smoothing == EGlyphSmoothing::SubpixelBgr;
    FT_Int32 nLoad = FT_LOAD_NO_BITMAP;
    switch (rendering.hinting) {
        case EGlyphHinting::None:
            nLoad |= FT_LOAD_NO_HINTING;
            break;
        case EGlyphHinting::Slight:
            nLoad |= FT_LOAD_TARGET_LIGHT;
            break;
        case EGlyphHinting::Full:
        case EGlyphHinting::FullFractional:
            nLoad |= bMono ? FT_LOAD_TARGET_MONO : bLcd ? FT_LOAD_TARGET_LCD : FT_LOAD_TARGET_NORMAL;
            break;
        case EGlyphHinting::FullFractionalCut:
            nLoad |= FT_LOAD_TARGET_MONO;
            break;
    }
    // Cut from the grey coverage at half: two colours by the area each
    // pixel's ink covers.
    const bool bCut = rendering.hinting == EGlyphHinting::FullFractionalCut;
    static const ToneTable kTone;
    const std::uint8_t* pTone = rendering.tone != EGlyphTone::LightInk || bCut || bMono ? nullptr : kTone.aLifted;
    // The filter is the library's: set for this call's sub-pixel text.
    const bool bBrowserFilter = bLcd && !bCut && rendering.tone != EGlyphTone::Linear;
    if (bLcd && bBrowserFilter != m_pLibrary->bBrowserFilter) {
        const FT_Error e = bBrowserFilter ? FT_Library_SetLcdFilterWeights(m_pLibrary->lib, kBrowserLcdWeights)
                                          : FT_Library_SetLcdFilter(m_pLibrary->lib, FT_LCD_FILTER_DEFAULT);
        if (e != 0) return false;
        m_pLibrary->bBrowserFilter = bBrowserFilter;
    }
    const FT_Render_Mode renderMode = bCut    ? FT_RENDER_MODE_NORMAL
                                      : bMono ? FT_RENDER_MODE_MONO
                                      : bLcd  ? FT_RENDER_MODE_LCD
                                              : FT_RENDER_MODE_NORMAL;
    // Full hinting puts every glyph on a whole pixel.
    const bool bWhole = OnWholePixels(rendering);
    // A pen that stands between whole pixels advances by the design's
    // widths, which full hinting rounds to whole pixels.
    const bool bLinearAdvance = rendering.hinting == EGlyphHinting::None ||
                                rendering.hinting == EGlyphHinting::FullFractional || bCut;

    for (std::size_t i = 0; i < nChars; ++i) {
        const FT_UInt nIndex = FT_Get_Char_Index(ft, chars[i]);
        if (nIndex == 0) continue;
        // Loaded (and hinted) once, then moved and rendered at each phase.
        if (FT_Load_Glyph(ft, nIndex, nLoad) != 0) continue;
        FT_GlyphSlot slot = ft->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        const int nAdvance64 = bLinearAdvance ? static_cast<int>(slot->linearHoriAdvance >> 10)
                                   : static_cast<int>(slot->advance.x);
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(slot, &glyph) != 0) continue;
        for (std::size_t p = 0; p < phases.size(); ++p) {
            FT_Glyph copy = nullptr;
            if (FT_Glyph_Copy(glyph, &copy) != 0) continue;
            FT_Vector delta{bWhole ? 0 : std::clamp(phases[p], 0, 63), 0};
            if (delta.x) FT_Glyph_Transform(copy, nullptr, &delta);
            if (FT_Glyph_To_Bitmap(&copy, renderMode, nullptr, 1) == 0) {
                const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(copy);
                RasterGlyph& g = glyphs[p * nChars + i];
                TakeBitmap(bitmap->bitmap, bitmap->left, bitmap->top, bLcd && !bCut, bBgr, g);
                if (bCut)
                    for (std::uint8_t& v : g.coverage) v = v >= 128 ? 255 : 0;
                if (pTone) ApplyTone(pTone, g);
                g.nAdvance64 = nAdvance64;
            }
            FT_Done_Glyph(copy);
        }
        FT_Done_Glyph(glyph);
    }
    return true;
}
