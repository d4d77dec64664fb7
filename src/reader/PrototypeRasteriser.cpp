#include "reader/PrototypeRasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The sub-pixel filter desktops use by default (weights of five
// neighbouring sub-pixels, out of 256).
constexpr int kLcdFilter[5] = {8, 77, 86, 77, 8};

// Spreads source cells [dOffset + j * dScale, dOffset + (j + 1) * dScale) over
// the whole target cells they overlap, counted from nFirstTarget: the spans
// of cell j are spans[first[j]] up to spans[first[j + 1]].
struct Span {
    int nCell;
    float fShare;
};
void Spread(int nCells, double dOffset, double dScale, int nFirstTarget, std::vector<Span>& spans,
            std::vector<int>& first) {
    spans.clear();
    first.assign(static_cast<std::size_t>(nCells) + 1, 0);
    for (int j = 0; j < nCells; ++j) {
        first[j] = static_cast<int>(spans.size());
        const double a = dOffset + j * dScale, b = dOffset + (j + 1) * dScale;
        for (int x = static_cast<int>(std::floor(a)); x < b; ++x) {
            const double d = std::min(b, x + 1.0) - std::max(a, static_cast<double>(x));
            if (d > 1e-9) spans.push_back(Span{x - nFirstTarget, static_cast<float>(d)});
        }
    }
    first[nCells] = static_cast<int>(spans.size());
}

// What follows the face's own name in a variant's file name.
constexpr const char* kVariantMark = " ~";

}  // namespace

FontFace CPrototypeRasteriser::WithVariant(const FontFace& face, Variant variant) {
    FontFace out = face;
    const std::size_t nMark = out.strFile.find(kVariantMark);
    if (nMark != std::string::npos) out.strFile.resize(nMark);
    if (variant == Variant{}) return out;
    char sz[48];
    std::snprintf(sz, sizeof sz, "%sw%.3f,b%d", kVariantMark, variant.dWidth, variant.nWeight);
    out.strFile += sz;
    return out;
}

CPrototypeRasteriser::Variant CPrototypeRasteriser::VariantOf(const FontFace& face) {
    Variant v;
    const std::size_t nMark = face.strFile.find(kVariantMark);
    if (nMark == std::string::npos) return v;
    double dWidth = 1;
    int nWeight = 0;
    if (std::sscanf(face.strFile.c_str() + nMark + std::char_traits<char>::length(kVariantMark), "w%lf,b%d",
                    &dWidth, &nWeight) == 2 &&
        dWidth >= 0.5 && dWidth <= 2 && nWeight >= -4 && nWeight <= 4) {
        v.dWidth = dWidth;
        v.nWeight = nWeight;
    }
    return v;
}

CPrototypeRasteriser::CPrototypeRasteriser(const CPrototypeData& data) : m_data(data) {
    for (std::size_t i = 0; i < data.Chars().size(); ++i) m_index.emplace(data.Chars()[i], i);
}

std::vector<FontFace> CPrototypeRasteriser::ListFaces() {
    std::vector<FontFace> out;
    const auto& faces = m_data.Faces();
    for (std::size_t i = 0; i < faces.size(); ++i) {
        FontFace f;
        f.strFile = std::string(kFilePrefix) + faces[i].strFamily + " " + faces[i].strStyle;
        f.nIndex = static_cast<int>(i);
        f.strFamily = faces[i].strFamily;
        f.strStyle = faces[i].strStyle;
        out.push_back(std::move(f));
    }
    return out;
}

const PrototypeFace* CPrototypeRasteriser::Face(const FontFace& face) const {
    if (face.nIndex < 0 || static_cast<std::size_t>(face.nIndex) >= m_data.Faces().size() ||
        face.strFile.rfind(kFilePrefix, 0) != 0)
        return nullptr;
    return &m_data.Faces()[static_cast<std::size_t>(face.nIndex)];
}

bool CPrototypeRasteriser::GetFaceMetrics(const FontFace& face, FaceMetrics& metrics) {
    const PrototypeFace* p = Face(face);
    if (!p) return false;
    metrics = p->metrics;
    return true;
}

bool CPrototypeRasteriser::RenderGlyphs(const FontFace& face, double dPixelSize, GlyphRendering rendering,
                                        int nPhase64, const std::u32string& chars, std::vector<RasterGlyph>& glyphs) {
    return RenderGlyphPhases(face, dPixelSize, rendering, std::vector<int>{nPhase64}, chars, glyphs);
}

bool CPrototypeRasteriser::RenderGlyphPhases(const FontFace& face, double dPixelSize, GlyphRendering rendering,
                                             const std::vector<int>& phases, const std::u32string& chars,
                                             std::vector<RasterGlyph>& glyphs) {
    const std::size_t nChars = chars.size();
    glyphs.assign(phases.size() * nChars, RasterGlyph{});
    const PrototypeFace* pFace = Face(face);
    if (!pFace || !(dPixelSize >= 1) || dPixelSize > 512) return false;
    const double dMaster = m_data.MasterPixels();
    const bool bMono = rendering.smoothing == EGlyphSmoothing::Mono;
    const bool bLcd =
        rendering.smoothing == EGlyphSmoothing::SubpixelRgb || rendering.smoothing == EGlyphSmoothing::SubpixelBgr;
    const bool bBgr = rendering.smoothing == EGlyphSmoothing::SubpixelBgr;
    const bool bHinted = rendering.hinting != EGlyphHinting::None;
    const int nSub = bLcd ? 3 : 1;
    const int nPad = bLcd ? 2 : 0;
    const Variant variant = VariantOf(face);
    const double kh = dPixelSize / dMaster * variant.dWidth;
    // Hinting puts the x-height on a whole pixel, and the rest of the
    // heights with it.
    double kv = kh;
    if (bHinted) {
        const double dX = pFace->metrics.dXHeight * dPixelSize;
        kv = std::max(1.0, std::round(dX)) / (pFace->metrics.dXHeight * dMaster);
    } else {
        kv = dPixelSize / dMaster;
    }
    std::vector<Span> rowSpans, colSpans;
    std::vector<int> rowFirst, colFirst;

    for (std::size_t n = 0; n < nChars; ++n) {
        const auto it = m_index.find(chars[n]);
        if (it == m_index.end()) continue;
        const PrototypeGlyph& g = pFace->glyphs[it->second];
        if (!g.bPresent) continue;
        // The master's coverage, its strokes thickened or thinned on their
        // right by the variant's weight.
        const int nGrow = std::max(0, variant.nWeight);
        const int nMasterWidth = g.nWidth + nGrow;
        m_master.assign(static_cast<std::size_t>(nMasterWidth) * g.nHeight, 0);
        for (int i = 0; i < g.nHeight; ++i) {
            std::uint8_t* pRow = &m_master[static_cast<std::size_t>(i) * nMasterWidth];
            for (int j = 0; j < nMasterWidth; ++j) {
                auto at = [&](int c) { return c < 0 || c >= g.nWidth ? 0 : g.At(c, i); };
                int v = at(j);
                if (variant.nWeight > 0)
                    for (int k = 1; k <= variant.nWeight; ++k) v = std::max(v, at(j - k));
                else
                    for (int k = 1; k <= -variant.nWeight; ++k) v = std::min(v, at(j + k));
                pRow[j] = static_cast<std::uint8_t>(v);
            }
        }
        // Rows first, the same at every phase: master row i spans the rows
        // from (top - i) * kv down, counted from the target's top row.
        const double dTop = g.nTop * kv;
        const int nTop = static_cast<int>(std::ceil(dTop - 1e-9));
        const int nBottom = static_cast<int>(std::floor((g.nTop - g.nHeight) * kv + 1e-9));
        const int nRows = nTop - nBottom;
        if (nRows <= 0) continue;
        Spread(g.nHeight, nTop - dTop, kv, 0, rowSpans, rowFirst);
        m_down.assign(static_cast<std::size_t>(nRows) * nMasterWidth, 0.0f);
        for (int i = 0; i < g.nHeight; ++i)
            for (int j = 0; j < nMasterWidth; ++j) {
                const int v = m_master[static_cast<std::size_t>(i) * nMasterWidth + j];
                if (!v) continue;
                for (int k = rowFirst[i]; k < rowFirst[i + 1]; ++k) {
                    const Span& s = rowSpans[k];
                    if (s.nCell >= 0 && s.nCell < nRows)
                        m_down[static_cast<std::size_t>(s.nCell) * nMasterWidth + j] +=
                            v * (1.0f / 15) * s.fShare;
                }
            }
        for (std::size_t p = 0; p < phases.size(); ++p) {
            const double dPhase = rendering.hinting == EGlyphHinting::Full ? 0 : std::clamp(phases[p], 0, 63) / 64.0;
            // Columns in sub-pixels.
            const double dLeft = (g.nLeft * kh + dPhase) * nSub;
            const double dRight = ((g.nLeft + nMasterWidth) * kh + dPhase) * nSub;
            const int nPix0 = static_cast<int>(std::floor((std::floor(dLeft) - nPad) / nSub));
            const int nPix1 = static_cast<int>(std::ceil((std::ceil(dRight) + nPad) / nSub));
            const int nSubCols = (nPix1 - nPix0) * nSub;
            if (nSubCols <= 0) continue;
            Spread(nMasterWidth, dLeft, kh * nSub, nPix0 * nSub, colSpans, colFirst);
            m_grey.assign(static_cast<std::size_t>(nRows) * nSubCols, 0.0f);
            for (int r = 0; r < nRows; ++r) {
                const float* pDown = &m_down[static_cast<std::size_t>(r) * nMasterWidth];
                float* pGrey = &m_grey[static_cast<std::size_t>(r) * nSubCols];
                for (int j = 0; j < nMasterWidth; ++j) {
                    if (pDown[j] == 0) continue;
                    for (int k = colFirst[j]; k < colFirst[j + 1]; ++k) {
                        const Span& s = colSpans[k];
                        if (s.nCell >= 0 && s.nCell < nSubCols) pGrey[s.nCell] += pDown[j] * s.fShare;
                    }
                }
            }
            RasterGlyph& out = glyphs[p * nChars + n];
            out.bPresent = true;
            out.nLeft = nPix0;
            out.nTop = nTop;
            out.nWidth = nPix1 - nPix0;
            out.nHeight = nRows;
            const double dAdvance = g.nAdvance64 * kh;
            out.nAdvance64 = static_cast<int>(bHinted ? std::lround(dAdvance / 64) * 64 : std::lround(dAdvance));
            out.coverage.assign(static_cast<std::size_t>(out.nWidth) * out.nHeight * 3, 0);
            for (int r = 0; r < nRows; ++r) {
                const float* pRow = &m_grey[static_cast<std::size_t>(r) * nSubCols];
                std::uint8_t* px = &out.coverage[static_cast<std::size_t>(r) * out.nWidth * 3];
                for (int c = 0; c < out.nWidth; ++c, px += 3) {
                    if (bLcd) {
                        for (int k = 0; k < 3; ++k) {
                            const int x = c * 3 + k;
                            float d = 0;
                            for (int t = 0; t < 5; ++t) {
                                const int xs = x + t - 2;
                                if (xs >= 0 && xs < nSubCols) d += pRow[xs] * kLcdFilter[t];
                            }
                            px[bBgr ? 2 - k : k] = static_cast<std::uint8_t>(std::clamp(d + 0.5f, 0.0f, 255.0f));
                        }
                    } else {
                        const float d = std::clamp(pRow[c], 0.0f, 1.0f);
                        const std::uint8_t v =
                            bMono ? (d >= 0.5f ? 255 : 0) : static_cast<std::uint8_t>(d * 255 + 0.5f);
                        px[0] = px[1] = px[2] = v;
                    }
                }
            }
        }
    }
    return true;
}
