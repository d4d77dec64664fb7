// How often the font search looks at a face in the size a line is drawn at:
// words of the four languages and words of no dictionary set in the
// installed text faces at 9-20 px and at twice that (HiDPI), in four
// renderings, each word found on its line as a read finds it, and the size
// it is drawn at looked for among the sizes the search tries the face in
// first (nearest first).
//
// Stand-in: the lines are drawn by this machine's FreeType rasteriser, the
// one the search renders its glyph sets with, glyph by glyph at whole-pixel
// pen positions (no client lays them out; kerning and a client's own hinting
// are left out), dark ink on white.
//
//   size_choice [--out FILE [--all]]
//
// Prints per family and per rendering how many words had their drawn size
// looked at first and at all; --out writes every word whose drawn size was
// not looked at first (--all: every word), with the sizes that were.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "reader/FontFinder.h"
#include "reader/InkCoverage.h"
#include "reader/TextLine.h"

namespace {

const char* const kFamilies[] = {"DejaVu Sans",     "DejaVu Serif", "DejaVu Sans Mono", "Liberation Sans",
                                 "Liberation Serif", "Liberation Mono", "Noto Sans",     "Noto Serif",
                                 "Noto Sans Mono",  "Cantarell"};

// Words with and without ascenders, capitals, accents and descenders, in
// Latin, Cyrillic and Greek letters, and words of no dictionary.
const char32_t* const kWords[] = {U"house",  U"little", U"Summer", U"common", U"was",   U"THE",    U"ничего",
                                  U"Москва", U"дом",    U"école",  U"déjà",   U"où",    U"λόγος",  U"Αθήνα",
                                  U"Xq7z",   U"NyRofi", U"Wahrheit", U"sun",  U"Tiger", U"привет"};

struct Rendering {
    const char* pszName;
    GlyphRendering rendering;
};
const Rendering kRenderings[] = {{"grey slight", {EGlyphSmoothing::Grey, EGlyphHinting::Slight}},
                                 {"grey none", {EGlyphSmoothing::Grey, EGlyphHinting::None}},
                                 {"none full", {EGlyphSmoothing::Mono, EGlyphHinting::Full}},
                                 {"rgb slight", {EGlyphSmoothing::SubpixelRgb, EGlyphHinting::Slight}}};

bool RegularStyle(const std::string& s) { return s == "Regular" || s == "Book"; }

struct Counts {
    int nWords = 0, nFirst = 0, nLooked = 0, nNoLine = 0;
};

void Print(const std::string& strName, const Counts& c) {
    const auto pct = [&](int n) { return c.nWords ? 100.0 * n / c.nWords : 0.0; };
    std::printf("%-28s %6d | %6.1f%% %6.1f%% | %5d %5d\n", strName.c_str(), c.nWords, pct(c.nFirst), pct(c.nLooked),
                c.nWords - c.nLooked, c.nNoLine);
}

std::string Utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::ofstream out;
    bool bAll = false;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (strArg == "--all") {
            bAll = true;
        } else if (strArg == "--out" && i + 1 < argc) {
            out.open(argv[++i]);
            if (!out) {
                std::fprintf(stderr, "size_choice: cannot write %s\n", argv[i]);
                return 2;
            }
            out << "# FAMILY\tRENDERING\tSIZE\tWORD\tX-HEIGHT (THE FACE'S)\tTOP (CAP HEIGHT)\tSIZES LOOKED AT\n";
        } else {
            std::fprintf(stderr, "usage: size_choice [--out FILE [--all]]\n");
            return 2;
        }
    }
    CFreeTypeRasteriser rasteriser;
    if (!rasteriser.IsOpen()) {
        std::fprintf(stderr, "size_choice: no fonts\n");
        return 1;
    }
    CFontFinder finder(rasteriser);
    const std::vector<FontFace> faces = finder.Faces();
    std::map<std::string, Counts> byFamily, byRendering;
    Counts all;
    std::vector<int> sizes;
    for (int n = 9; n <= 20; ++n) sizes.push_back(n);
    for (int n = 18; n <= 40; n += 2) sizes.push_back(n);
    for (const char* pszFamily : kFamilies) {
        const auto it = std::find_if(faces.begin(), faces.end(), [&](const FontFace& f) {
            return f.strFamily == pszFamily && RegularStyle(f.strStyle) && f.nBitmapPixels == 0;
        });
        if (it == faces.end()) {
            std::printf("%-28s not installed\n", pszFamily);
            continue;
        }
        const FontFace& face = *it;
        FaceMetrics metrics;
        if (!rasteriser.GetFaceMetrics(face, metrics)) continue;
        for (const Rendering& rendering : kRenderings) {
            for (int nSize : sizes) {
                const int nRows = nSize * 3 + 8, nBaseline = nSize * 2;
                for (const char32_t* pszWord : kWords) {
                    const std::u32string word = pszWord;
                    std::vector<RasterGlyph> glyphs;
                    if (!rasteriser.RenderGlyphs(face, nSize, rendering.rendering, 0, word, glyphs) ||
                        glyphs.size() != word.size())
                        continue;
                    int nWidth = 16;
                    for (const RasterGlyph& g : glyphs) nWidth += std::max(0, g.nAdvance64) / 64 + 2;
                    const int nColumns = std::max(64, nWidth + 16);
                    std::vector<COLORREF> strip(static_cast<std::size_t>(nColumns) * nRows, RGB(255, 255, 255));
                    int nPen = 12;
                    for (const RasterGlyph& g : glyphs) {
                        if (g.bPresent && g.coverage.size() == static_cast<std::size_t>(g.nWidth) * g.nHeight * 3) {
                            for (int y = 0; y < g.nHeight; ++y) {
                                for (int x = 0; x < g.nWidth; ++x) {
                                    // Row y lies y - nTop + 1 rows below the baseline.
                                    const int c = nPen + g.nLeft + x, r = nBaseline + y - g.nTop + 1;
                                    if (c < 0 || c >= nColumns || r < 0 || r >= nRows) continue;
                                    const std::uint8_t* p = &g.coverage[(static_cast<std::size_t>(y) * g.nWidth + x) * 3];
                                    COLORREF& px = strip[static_cast<std::size_t>(c) * nRows + r];
                                    // Ink over what is drawn already (touching letters).
                                    const int nR = std::min(255 - p[0], static_cast<int>(GetRValue(px)));
                                    const int nG = std::min(255 - p[1], static_cast<int>(GetGValue(px)));
                                    const int nB = std::min(255 - p[2], static_cast<int>(GetBValue(px)));
                                    px = RGB(nR, nG, nB);
                                }
                            }
                        }
                        nPen += std::max(0, g.nAdvance64) / 64;
                    }
                    const int nPointColumn = (12 + nPen) / 2, nPointRow = nBaseline - nSize / 4;
                    const std::string strRendering = rendering.pszName;
                    Counts* counts[] = {&byFamily[pszFamily], &byRendering[strRendering], &all};
                    for (Counts* c : counts) ++c->nWords;
                    CInkCoverage coverage;
                    LineMetrics line;
                    if (!coverage.Measure(strip.data(), nColumns, nRows, nPointColumn, nPointRow) ||
                        !CTextLine::Find(coverage, nPointColumn, nPointRow, line)) {
                        for (Counts* c : counts) ++c->nNoLine;
                        if (out) out << pszFamily << '\t' << strRendering << '\t' << nSize << '\t' << Utf8(word) << "\tno line\n";
                        continue;
                    }
                    const std::vector<double> looked = finder.SizesLookedAt(face, coverage, line);
                    const auto at = std::find(looked.begin(), looked.end(), static_cast<double>(nSize));
                    for (Counts* c : counts) {
                        if (at == looked.begin() && at != looked.end()) ++c->nFirst;
                        if (at != looked.end()) ++c->nLooked;
                    }
                    if (out && (bAll || looked.empty() || at != looked.begin())) {
                        out << pszFamily << '\t' << strRendering << '\t' << nSize << '\t' << Utf8(word) << '\t'
                            << line.nXHeight << " (" << metrics.dXHeight * nSize << ")\t" << line.nCapHeight << " ("
                            << metrics.dCapHeight * nSize << ")\t";
                        for (std::size_t i = 0; i < looked.size(); ++i) {
                            char sz[32];
                            std::snprintf(sz, sizeof sz, "%s%.2f", i ? " " : "", looked[i]);
                            out << sz;
                        }
                        out << '\n';
                    }
                }
            }
        }
    }
    std::printf("stand-in: words drawn by this machine's FreeType rasteriser, not by a client\n");
    std::printf("%-28s %6s | %7s %7s | %5s %5s\n", "", "words", "first", "looked", "not", "no line");
    for (const auto& [strName, c] : byFamily) Print(strName, c);
    for (const auto& [strName, c] : byRendering) Print(strName, c);
    Print("all", all);
    return 0;
}
