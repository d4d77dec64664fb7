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

// Spreads source cells [edges[j], edges[j + 1]) (increasing) over the
// target cells they overlap, as Spread does for evenly sized cells.
void SpreadEdges(const std::vector<double>& edges, std::vector<Span>& spans, std::vector<int>& first) {
    const int nCells = static_cast<int>(edges.size()) - 1;
    spans.clear();
    first.assign(static_cast<std::size_t>(std::max(0, nCells)) + 1, 0);
    for (int j = 0; j < nCells; ++j) {
        first[j] = static_cast<int>(spans.size());
        const double a = edges[j], b = edges[j + 1];
        for (int x = static_cast<int>(std::floor(a)); x < b; ++x) {
            const double d = std::min(b, x + 1.0) - std::max(a, static_cast<double>(x));
            if (d > 1e-9) spans.push_back(Span{x, static_cast<float>(d)});
        }
    }
    first[nCells] = static_cast<int>(spans.size());
}

// The top and bottom edges of a master glyph's ink, in master pixels above
// the baseline: its first and last rows count by the share of a pixel their
// fullest pixel covers.
double TopEdge(const PrototypeGlyph& g) {
    int nMax = 0;
    for (int c = 0; c < g.nWidth; ++c) nMax = std::max(nMax, g.At(c, 0));
    return g.nTop - 1 + nMax / 15.0;
}
double BottomEdge(const PrototypeGlyph& g) {
    int nMax = 0;
    for (int c = 0; c < g.nWidth; ++c) nMax = std::max(nMax, g.At(c, g.nHeight - 1));
    return g.nTop - g.nHeight + 1 - nMax / 15.0;
}

// A hinted rendering rounds a rising overshoot of less than half a pixel
// away, one of less than a pixel to half a pixel or a pixel, and a larger
// one to whole pixels.
double SnapOvershoot(double d) {
    if (d < 0.5) return 0;
    if (d < 1) return d < 0.75 ? 0.5 : 1;
    return std::round(d);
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

std::unique_ptr<IGlyphRasteriser> CPrototypeRasteriser::NewForThread() {
    auto pCopy = std::make_unique<CPrototypeRasteriser>(m_data);
    pCopy->m_zones = m_zones;  // what is measured of the faces already
    return pCopy;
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

const CPrototypeRasteriser::Zones& CPrototypeRasteriser::ZonesOf(std::size_t nFace) {
    if (m_zones.size() != m_data.Faces().size()) m_zones.assign(m_data.Faces().size(), Zones{});
    Zones& z = m_zones[nFace];
    if (z.bKnown) return z;
    z.bKnown = true;
    const PrototypeFace& f = m_data.Faces()[nFace];
    const double dMaster = m_data.MasterPixels();
    auto glyph = [&](char32_t ch) -> const PrototypeGlyph* {
        const auto it = m_index.find(ch);
        if (it == m_index.end() || !f.glyphs[it->second].bPresent || f.glyphs[it->second].nHeight <= 0) return nullptr;
        return &f.glyphs[it->second];
    };
    z.dX = f.metrics.dXHeight * dMaster;
    z.dCap = f.metrics.dCapHeight * dMaster;
    // The flat tops as drawn rather than as the face's tables give them.
    if (const PrototypeGlyph* x = glyph(U'x')) z.dX = TopEdge(*x);
    if (const PrototypeGlyph* h = glyph(U'H')) z.dCap = TopEdge(*h);
    const double dMost = 0.05 * dMaster;
    if (const PrototypeGlyph* o = glyph(U'o')) {
        z.dOverX = std::clamp(TopEdge(*o) - z.dX, 0.0, dMost);
        z.dUnder = std::clamp(-BottomEdge(*o), 0.0, dMost);
        // The stroke at the bottom of the o, down its middle column.
        const int c = o->nWidth / 2;
        double dStroke = 0;
        for (int r = o->nHeight - 1; r >= 0 && o->At(c, r) > 0; --r) dStroke += o->At(c, r) / 15.0;
        if (dStroke > 0) z.dStroke = dStroke;
    }
    if (const PrototypeGlyph* o = glyph(U'O')) z.dOverCap = std::clamp(TopEdge(*o) - z.dCap, 0.0, dMost);
    if (const PrototypeGlyph* l = glyph(U'l')) z.dAscender = TopEdge(*l);
    if (z.dStroke <= 0) z.dStroke = 0.08 * z.dX;
    return z;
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
    // Light hinting puts the tops of the round small letters on a whole
    // pixel, rounded up from a little over a third of a pixel, and scales
    // every height with them; full hinting (the face's own instructions,
    // mostly) is taken as the x-height rounded.
    double kv = dPixelSize / dMaster;
    if (bHinted) {
        const Zones& z = ZonesOf(static_cast<std::size_t>(face.nIndex));
        if (rendering.hinting == EGlyphHinting::Slight) {
            const double dShoot = (z.dX + z.dOverX) * kv;
            if (dShoot > 0) kv *= std::max(1.0, std::floor(dShoot + 40.0 / 64)) / dShoot;
        } else {
            const double dX = pFace->metrics.dXHeight * dPixelSize;
            kv = std::max(1.0, std::round(dX)) / (pFace->metrics.dXHeight * dMaster);
        }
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
        // from (top - i) * kv down, counted from the target's top row. Light
        // hinting moves the glyph's top and bottom edges onto the
        // face's heights (baseline, x-height, cap height, ascender) on whole
        // pixels, their overshoots rounded away at small sizes, with the
        // strokes along them kept whole; the rest between follows.
        std::vector<std::pair<double, double>> knots;  // master height, target height
        if (rendering.hinting == EGlyphHinting::Slight)
            knots = HeightKnots(ZonesOf(static_cast<std::size_t>(face.nIndex)), g, kv);
        auto height = [&](double y) {
            if (knots.empty()) return y * kv;
            if (y <= knots.front().first) return knots.front().second + (y - knots.front().first) * kv;
            if (y >= knots.back().first) return knots.back().second + (y - knots.back().first) * kv;
            std::size_t k = 1;
            while (knots[k].first < y) ++k;
            const auto& [y0, t0] = knots[k - 1];
            const auto& [y1, t1] = knots[k];
            return y1 > y0 ? t0 + (y - y0) * (t1 - t0) / (y1 - y0) : t1;
        };
        const double dTop = height(g.nTop);
        const int nTop = static_cast<int>(std::ceil(dTop - 1e-9));
        const int nBottom = static_cast<int>(std::floor(height(g.nTop - g.nHeight) + 1e-9));
        const int nRows = nTop - nBottom;
        if (nRows <= 0) continue;
        if (knots.empty()) {
            Spread(g.nHeight, nTop - dTop, kv, 0, rowSpans, rowFirst);
        } else {
            std::vector<double> edges(static_cast<std::size_t>(g.nHeight) + 1);
            for (int i = 0; i <= g.nHeight; ++i) edges[i] = nTop - height(g.nTop - i);
            SpreadEdges(edges, rowSpans, rowFirst);
        }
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
            const double dPhase = OnWholePixels(rendering) ? 0 : std::clamp(phases[p], 0, 63) / 64.0;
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
            // Hinting rounds the advances to whole pixels, but where the pen
            // stands between them (full hinting at fractions of a pixel) it
            // goes by the design's widths.
            const double dAdvance = g.nAdvance64 * kh;
            const bool bRoundAdvance = bHinted && rendering.hinting != EGlyphHinting::FullFractional &&
                                       rendering.hinting != EGlyphHinting::FullFractionalCut;
            out.nAdvance64 = static_cast<int>(bRoundAdvance ? std::lround(dAdvance / 64) * 64 : std::lround(dAdvance));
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

std::vector<std::pair<double, double>> CPrototypeRasteriser::HeightKnots(const Zones& z, const PrototypeGlyph& g,
                                                                         double s) {
    const double dTol = 0.015 * m_data.MasterPixels();
    const double dTopEdge = TopEdge(g), dBottomEdge = BottomEdge(g);
    const double dX = std::max(1.0, std::round(z.dX * s));
    // Where a top edge lands: on the zone it lies in, its overshoot over the
    // zone's flat height rounded; none: it stays as scaled.
    auto top = [&](double e, double& dTarget) {
        struct Zone {
            double dFlat, dOver, dTarget;
        };
        const Zone zones[] = {{z.dX, z.dOverX, dX},
                              {z.dCap, z.dOverCap, std::round(z.dCap * s)},
                              {z.dAscender, 0, std::round(z.dAscender * s)}};
        double dBest = 1e9;
        for (const Zone& zone : zones) {
            if (zone.dFlat <= 0 || e < zone.dFlat - dTol || e > zone.dFlat + zone.dOver + dTol) continue;
            const double d = std::fabs(e - zone.dFlat);
            if (d >= dBest) continue;
            dBest = d;
            dTarget = zone.dTarget + SnapOvershoot(std::max(0.0, e - zone.dFlat) * s);
        }
        return dBest < 1e9;
    };
    double dTopTarget = 0, dBottomTarget = 0;
    const bool bTop = top(dTopEdge, dTopTarget);
    const bool bBottom = dBottomEdge >= -z.dUnder - dTol && dBottomEdge <= dTol;
    if (bBottom) dBottomTarget = -SnapOvershoot(std::max(0.0, -dBottomEdge) * s);
    const double t = z.dStroke;
    std::vector<std::pair<double, double>> knots;
    if (bBottom) {
        knots.emplace_back(dBottomEdge, dBottomTarget);
        knots.emplace_back(dBottomEdge + t, dBottomTarget + t * s);
    } else if (dBottomEdge < -dTol && dTopEdge > dTol) {
        // A descender: the baseline stays where it is.
        knots.emplace_back(0.0, 0.0);
    }
    // The x-height inside a taller glyph (the bowl of a b, the shoulder of
    // an h) follows the x-height.
    if (!bTop || dTopTarget > dX + 0.5)
        if (z.dX > 0 && dTopEdge > z.dX + z.dOverX + dTol && dBottomEdge < z.dX - t) knots.emplace_back(z.dX, dX);
    if (bTop) {
        knots.emplace_back(dTopEdge - t, dTopTarget - t * s);
        knots.emplace_back(dTopEdge, dTopTarget);
    }
    std::sort(knots.begin(), knots.end());
    // Knots that would fold the glyph over (a glyph shorter than its two
    // strokes) give way to the edges alone.
    for (std::size_t k = 1; k < knots.size(); ++k)
        if (knots[k].first <= knots[k - 1].first || knots[k].second < knots[k - 1].second) {
            std::vector<std::pair<double, double>> edges;
            if (bBottom) edges.emplace_back(dBottomEdge, dBottomTarget);
            if (bTop && (!bBottom || dTopEdge > dBottomEdge)) edges.emplace_back(dTopEdge, dTopTarget);
            if (edges.size() == 2 && edges[1].second < edges[0].second) edges.pop_back();
            return edges;
        }
    return knots;
}
