// Why words are missed where the line is read in another face than it is
// drawn in: every miss of a run of the reading-accuracy suite is read again
// by a fresh font finder (as one "hoverlex read" per image), the face it
// finds set beside the face the line is drawn in, and the miss counted by
// what the search did with that face:
//
//   right face and size      the face and size were found (the miss lies elsewhere)
//   right face, wrong size   the face, at another size
//   family's other face      another face of the drawn family (a width or weight, Display, ...)
//   other family             a face of another family
//   prototype                a prototype of a face that is not installed, over the installed face
//   no font                  nothing explains the line
//   not installed            the drawn face is not installed (web fonts: the prototypes' part)
//   no line                  no line was found at the point
//
// and, where another face was taken, how the drawn face fits the line at
// best (its likeliest sizes and the size it is drawn at, in every rendering,
// whole sets) against what was taken:
//
//   better, not ranked       it fits better and the search had no size of it near the line
//   better, not looked at    it fits better and lay beyond the quick looks' bound (its rank)
//   better, passed over      it fits better and was looked at, but only quickly or at other sizes
//   better, no search        it fits better and no search was made (a prototype was taken first)
//   no better                it fits no better: the match itself prefers the face taken
//
//   font_choice --misses FILE --prototypes FILE [--out FILE]
//
// Prints the counts per client and smoothing; --out writes every miss with
// the faces and fits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CacheFolder.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "reader/FontFinder.h"
#include "reader/FontReader.h"
#include "reader/InkCoverage.h"
#include "reader/PrototypeData.h"
#include "reader/PrototypeFinder.h"
#include "reader/PrototypeRasteriser.h"
#include "reader/TextLine.h"
#include "tools/ImageScreenDC.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& str) {
    std::vector<std::string> out(1);
    for (char c : str) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool RegularStyle(const std::string& strStyle) {
    const std::string s = Lower(strStyle);
    return s == "regular" || s == "book" || s == "normal" || s == "roman" || s.rfind("regular ", 0) == 0;
}

// The face a line of the suite is drawn in: the family's regular face; an X
// core font ("Fixed 13") the bitmap face of that family and pixel size.
const FontFace* DrawnFace(const std::vector<FontFace>& faces, const std::string& strFamily, int nPixels) {
    std::string strName = strFamily;
    int nBitmap = 0;
    const std::size_t nSpace = strFamily.rfind(' ');
    if (nSpace != std::string::npos && nSpace + 1 < strFamily.size() &&
        strFamily.find_first_not_of("0123456789", nSpace + 1) == std::string::npos) {
        strName = strFamily.substr(0, nSpace);
        nBitmap = std::atoi(strFamily.c_str() + nSpace + 1);
    }
    for (const FontFace& f : faces) {
        if (Lower(f.strFamily) != Lower(strName) || !RegularStyle(f.strStyle)) continue;
        if (nBitmap > 0 ? f.nBitmapPixels == nBitmap : f.nBitmapPixels == 0) return &f;
    }
    (void)nPixels;
    return nullptr;
}

bool SameFamily(const FontFace& found, const FontFace& drawn) {
    const std::string a = Lower(found.strFamily), b = Lower(drawn.strFamily);
    return a == b || a.rfind(b + " ", 0) == 0 || b.rfind(a + " ", 0) == 0;
}

// The faces the search ranked first, listed with each miss.
constexpr std::size_t kRankedShown = 30;

struct Counts {
    std::map<std::string, int> byCause;
    int nTotal = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> o;
    for (int i = 1; i + 1 < argc; i += 2) o[std::string(argv[i]).substr(2)] = argv[i + 1];
    if (!o.count("misses") || !o.count("prototypes")) {
        std::fprintf(stderr, "usage: font_choice --misses FILE --prototypes FILE [--out FILE]\n");
        return 2;
    }
    std::ifstream in(o["misses"], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "font_choice: cannot read %s\n", o["misses"].c_str());
        return 1;
    }
    std::shared_ptr<CPrototypeData> pProto;
    {
        std::ifstream pf(o["prototypes"], std::ios::binary);
        std::stringstream ss;
        ss << pf.rdbuf();
        auto p = std::make_shared<CPrototypeData>();
        std::string strError;
        if (!pf || !p->Parse(ss.str(), strError)) {
            std::fprintf(stderr, "font_choice: cannot use %s: %s\n", o["prototypes"].c_str(), strError.c_str());
            return 1;
        }
        pProto = std::move(p);
    }
    std::ofstream out;
    if (o.count("out")) {
        out.open(o["out"]);
        out << "# CLIENT\tSMOOTH\tHINT\tFAMILY\tSIZE\tTRUTH\tREAD\tCAUSE\tFOUND\tFOUND PX\tFOUND FIT\tDRAWN FIT\t"
               "DRAWN PX\tDRAWN RANK\tIMAGE\tX\tY\tFIRST RANKED\n";
    }

    CCacheFolder cache(GlyphCacheFolder(), kGlyphCacheBytes);
    CFreeTypeRasteriser rasteriser;
    rasteriser.SetCache(&cache);
    std::map<std::string, Counts> rows;
    Counts all;
    std::string strImage;
    CImageScreenDC dc;
    bool bImage = false;
    std::vector<COLORREF> strip(static_cast<std::size_t>(kFontStripColumns) * kFontStripRows);
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        // TRUTH READ CAUSE CLIENT SMOOTH HINT THEME FAMILY SIZE SCALE IMAGE X Y LANG
        const std::vector<std::string> f = SplitTabs(strLine);
        if (f.size() < 14) continue;
        const std::string& strClient = f[3];
        const std::string& strSmooth = f[4];
        const std::string& strFamily = f[7];
        const int nPixels = std::atoi(f[8].c_str()) * std::max(1, std::atoi(f[9].c_str()));
        const int x = std::atoi(f[11].c_str()), y = std::atoi(f[12].c_str());
        if (f[10] != strImage) {
            strImage = f[10];
            std::string strError;
            bImage = dc.Load(strImage, strError);
            if (!bImage) std::fprintf(stderr, "font_choice: %s\n", strError.c_str());
        }
        if (!bImage) continue;

        // The reader's own steps up to the font: the strip, its ink, the line.
        dc.CaptureRect(x - kFontStripCursorColumn, y - kFontStripCursorRow, kFontStripColumns, kFontStripRows);
        dc.GetPixels(x - kFontStripCursorColumn, y - kFontStripCursorRow, kFontStripColumns, kFontStripRows,
                     strip.data(), kFontStripRows);
        CInkCoverage coverage;
        LineMetrics line;
        std::string strCause;
        std::string strRanked;
        std::string strFound = "-", strFoundPx = "-", strFoundFit = "-", strDrawnFit = "-", strDrawnPx = "-",
                    strRank = "-";
        bool bLine = coverage.Measure(strip.data(), kFontStripColumns, kFontStripRows, kFontStripCursorColumn,
                                      kFontStripCursorRow);
        if (bLine) {
            coverage.RemoveRules();
            bLine = CTextLine::Find(coverage, kFontStripCursorColumn, kFontStripCursorRow, line);
        }
        if (bLine) {
            coverage.GuessSmoothing(line.nLeft, line.nTop, line.nRight, line.nBottom);
            const int nHeight = line.nBottom - line.nTop + 1;
            bLine = nHeight >= 4 && nHeight <= 72 && line.nXHeight >= 3;
        }
        if (!bLine) {
            strCause = "no line";
        } else {
            CFontFinder finder(rasteriser);
            finder.SetPrototypes(std::make_unique<CPrototypeFinder>(pProto));
            CFontFinder::SearchTrace trace;
            finder.SetTrace(&trace);
            const CFontFinder::Found found = finder.Find(coverage, line);
            finder.SetTrace(nullptr);
            for (std::size_t i = 0; i < trace.ranked.size() && i < kRankedShown; ++i)
                strRanked += (i ? ", " : "") + trace.ranked[i].strFamily + " " + trace.ranked[i].strStyle;
            const FontFace* pDrawn = DrawnFace(finder.Faces(), strFamily, nPixels);
            const double dFound = found.pSet ? found.matches.front().Quality() : 1e9;
            if (found.pSet) {
                const FontChoice& c = found.pSet->Choice();
                strFound = c.face.strFamily + " " + c.face.strStyle;
                char sz[32];
                std::snprintf(sz, sizeof sz, "%.2f", c.dPixelSize);
                strFoundPx = sz;
                std::snprintf(sz, sizeof sz, "%.3f", dFound);
                strFoundFit = sz;
            }
            if (!pDrawn) {
                strCause = "not installed";
            } else if (!found.pSet) {
                strCause = "no font";
            } else {
                const FontChoice& c = found.pSet->Choice();
                const bool bPrototype = c.face.strFile.rfind(CPrototypeRasteriser::kFilePrefix, 0) == 0;
                if (!bPrototype && c.face == *pDrawn) {
                    strCause = std::fabs(c.dPixelSize - nPixels) <= 0.5 ? "right face and size"
                                                                         : "right face, wrong size";
                } else {
                    strCause = bPrototype ? "prototype" : SameFamily(c.face, *pDrawn) ? "family's other face"
                                                                                       : "other family";
                    const CFontFinder::Found drawn = finder.FitFace(*pDrawn, coverage, line, nPixels);
                    const double dDrawn = drawn.pSet ? drawn.matches.front().Quality() : 1e9;
                    if (drawn.pSet) {
                        char sz[32];
                        std::snprintf(sz, sizeof sz, "%.3f", dDrawn);
                        strDrawnFit = sz;
                        std::snprintf(sz, sizeof sz, "%.2f", drawn.pSet->Choice().dPixelSize);
                        strDrawnPx = sz;
                    }
                    const auto ranked = std::find(trace.ranked.begin(), trace.ranked.end(), *pDrawn);
                    if (ranked != trace.ranked.end()) strRank = std::to_string(ranked - trace.ranked.begin() + 1);
                    const bool bLooked = std::any_of(trace.looked.begin(), trace.looked.end(),
                                                     [&](const auto& p) { return p.first == *pDrawn; });
                    if (dDrawn >= dFound)
                        strCause += "; no better";
                    else if (!trace.bSearched)
                        strCause += "; better, no search";
                    else if (ranked == trace.ranked.end())
                        strCause += "; better, not ranked";
                    else if (!bLooked)
                        strCause += "; better, not looked at";
                    else
                        strCause += "; better, passed over";
                }
            }
        }
        const std::string strRow = strClient + " " + strSmooth;
        ++rows[strRow].byCause[strCause];
        ++rows[strRow].nTotal;
        ++all.byCause[strCause];
        ++all.nTotal;
        if (out)
            out << strClient << '\t' << strSmooth << '\t' << f[5] << '\t' << strFamily << '\t' << nPixels << '\t'
                << f[0] << '\t' << f[1] << '\t' << strCause << '\t' << strFound << '\t' << strFoundPx << '\t'
                << strFoundFit << '\t' << strDrawnFit << '\t' << strDrawnPx << '\t' << strRank << '\t' << strImage
                << '\t' << x << '\t' << y << '\t' << strRanked << '\n';
    }

    auto print = [](const std::string& strName, const Counts& c) {
        std::printf("%s: %d misses\n", strName.c_str(), c.nTotal);
        std::vector<std::pair<int, std::string>> sorted;
        for (const auto& [k, n] : c.byCause) sorted.emplace_back(-n, k);
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [n, k] : sorted) std::printf("  %5d  %s\n", -n, k.c_str());
    };
    print("all", all);
    for (const auto& [k, c] : rows) print(k, c);
    return 0;
}
