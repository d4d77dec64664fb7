#include "reader/FontFinder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/GlyphCache.h"

namespace {

// Font choices remembered as found.
constexpr std::size_t kRecent = 8;
// Searches remembered.
constexpr std::size_t kSearched = 32;
// A recent choice is taken again without a search where it fits a line
// well (better than CFontFinder::kGood) and within this of how well it
// fitted the line a search found it on, or nearly exactly: a font that
// fits a line less well than it fitted before may be another face or size
// than the line's, which a search finds, and a poor fit is never taken on
// the strength of what was found before.
constexpr double kRecentSlack = 1.25;
constexpr double kRecentMargin = 0.02;
// A search that finds a recent font again, which it had been started for
// passing over, shows that lines fitted as well as this one are in that
// font: they take it without a search, where that fit is good. Kept up to
// this fit (the disk cache's lines hold it).
constexpr double kConfirmedAtMost = 0.2;
// A recent bitmap face is taken again only as exact as it fitted before,
// and only where it fits nearly exactly: a bitmap face draws exactly what
// it drew.
constexpr double kBitmapAgain = 0.005;
// Sizes of a face ranked for the quick looks.
constexpr std::size_t kQuickSizes = 4;
// Sets larger than this (large text) are written to the disk cache only
// when they are the one found: rendering them again costs less than
// writing every one a search tried.
constexpr std::size_t kStoreBytes = 512u << 10;
// Sizes of a face a close look tries with every rendering.
constexpr std::size_t kCloseSizes = 2;
// Glyph sets one read writes to the disk cache at most (a search renders
// fewer); the set found is written in any case.
constexpr int kStoresPerRead = 256;
// The ranking: a pixel of size mismatch weighs as much as these shares of
// the logs of the stroke widths' and the ink densities' ratios; the
// desktop's own faces go first among near equals.
constexpr double kStemWeight = 3.0;
constexpr double kDensityWeight = 0.5;
constexpr double kConfiguredBonus = 0.25;
// Text is set in a family's regular faces far more often than in its bold,
// light or italic ones, which the ranking's measures tell apart only by
// their strokes (italics not at all): those faces go after the upright
// regular ones of about the same score. A bold line's strokes still put
// its bold face first.
constexpr double kVariantPenalty = 0.5;
// Faces that draw no letters of the probe, and faces that draw the plain
// Latin letters alone: ranked after the faces for text.
constexpr double kNoLettersPenalty = 100.0;
constexpr double kNoTextPenalty = 1.0;
// Bitmap faces are cheap to look at (nothing to render, one size) and many
// alike: they have quick looks of their own, at most this many faces.
constexpr std::size_t kBitmapFaces = 16;
// What a face whose strokes could not be measured is ranked as missing by.
constexpr double kUnknownInk = 1.0;
// The size at which an outline face's probe glyphs are measured, and the
// glyphs: letters of every word shape (stems, bowls, an ascender).
constexpr double kProbeSize = 40;
const std::u32string kProbeChars = U"nolea";
constexpr std::size_t kProbeAscender = 2;  // the l
// Letters a face for text in the dictionaries' languages draws beyond the
// plain Latin ones: an accented Latin letter, a Cyrillic one.
const std::u32string kTextProbeChars = U"\u00e9\u0434";
// Coverage that counts as ink for the signature.
constexpr int kSignatureInk = CGlyphSet::kVisible;

// Whether the line's ink is lighter than its ground.
bool LightInk(const CInkCoverage& coverage) {
    auto luminance = [](COLORREF c) { return 30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c); };
    return luminance(coverage.Ink()) > luminance(coverage.Background());
}

// The renderings to try for a line of the smoothing; smoothed text also
// finished as a web browser finishes text of its ink (lifted mid-tones
// where the ink is lighter than the ground, a heavier filter in sub-pixel
// text), after the plain ones: a client that blends as rendered fits those
// first. Dark grey-scale text the browser draws as rendered.
std::vector<GlyphRendering> RenderingsFor(EGlyphSmoothing smoothing, const CInkCoverage* pCoverage = nullptr) {
    std::vector<GlyphRendering> out;
    std::vector<EGlyphSmoothing> smoothings{smoothing};
    if (smoothing == EGlyphSmoothing::SubpixelRgb) smoothings.push_back(EGlyphSmoothing::SubpixelBgr);
    const std::vector<EGlyphHinting> hintings =
        smoothing == EGlyphSmoothing::Mono
            ? std::vector<EGlyphHinting>{EGlyphHinting::Full, EGlyphHinting::FullFractional, EGlyphHinting::Slight,
                                         EGlyphHinting::None, EGlyphHinting::FullFractionalCut}
            : std::vector<EGlyphHinting>{EGlyphHinting::Slight, EGlyphHinting::Full, EGlyphHinting::None};
    for (EGlyphHinting h : hintings)
        for (EGlyphSmoothing s : smoothings) out.push_back(GlyphRendering{s, h});
    const EGlyphTone tone = !pCoverage || smoothing == EGlyphSmoothing::Mono ? EGlyphTone::Linear
                            : LightInk(*pCoverage)                       ? EGlyphTone::LightInk
                            : smoothing == EGlyphSmoothing::Grey         ? EGlyphTone::Linear
                                                                         : EGlyphTone::DarkInk;
    if (tone != EGlyphTone::Linear)
        for (EGlyphHinting h : hintings)
            for (EGlyphSmoothing s : smoothings) out.push_back(GlyphRendering{s, h, false, tone});
    return out;
}

// How much taller than the face's design an outline face's bodies come out
// on the screen, and how far either way of that they lie, in pixels: hinted
// text mostly up to a pixel taller (hinting rounds the x-height up at small
// sizes, round letters overshoot it), unhinted text as much shorter as
// taller (its top row is partly inked). The sizes looked at cover both.
constexpr double kTaller = 0.1;
constexpr double kSlack = 0.85;

// How far a face's heights at a pixel size lie from the line's, in pixels,
// where the line's bodies are the face's small letters (bCaps: its
// capitals); hinting rounds heights to whole pixels, so within a little
// more than half a pixel is as near as it gets. dAscender is the top of the
// face's ascenders per pixel of size (0: not measured). The x-height
// decides; the top of the line's tallest bodies, which is the face's
// ascender where the line has one and its cap height where it has
// capitals only, breaks the ties (several sizes draw the same whole-pixel
// x-height).
double SizeDistance(const FaceMetrics& m, double dAscender, const LineHeights& line, double s, bool bCaps) {
    // A bitmap face's heights are whole pixels as drawn.
    const bool bBitmap = m.dOnlySize > 0;
    const double dBody = (bCaps ? m.dCapHeight : m.dXHeight) * s + (bBitmap ? 0 : kTaller);
    const double dRawX = std::fabs(dBody - line.nXHeight);
    const double dX = std::max(0.0, dRawX - (bBitmap ? 0.25 : kSlack));
    // A line whose bodies all reach its top shows no more.
    if (line.nTop <= 0 || line.nXHeight * 10 >= line.nTop * 9) return dX + 0.02 * dRawX;
    const double dRawCap = std::fabs(m.dCapHeight * s - line.nTop);
    const double dRawTop = dAscender > 0 ? std::min(dRawCap, std::fabs(dAscender * s - line.nTop)) : dRawCap;
    return dX + 0.1 * dRawTop + 0.02 * dRawX;
}

// Whether the line's bodies may be capitals (or digits) as well as small
// letters without ascenders: they fill its height.
bool BodiesFillLine(const LineHeights& line) { return line.nTop <= 0 || line.nXHeight * 10 >= line.nTop * 9; }

// Pixel sizes (whole pixels, and the point sizes of a 96 dpi screen: a third
// more) whose heights come close to the line's, nearest first, with their
// distance. A line whose bodies fill its height (small letters without
// ascenders, or capitals and digits) is read both ways: the sizes of
// either reading take turns, the small letters' first.
std::vector<std::pair<double, double>> SizesFor(const FaceMetrics& m, double dAscender, const LineHeights& line) {
    auto reading = [&](bool bCaps) {
        std::vector<std::pair<double, double>> scored;
        auto score = [&](double s) {
            const double d = SizeDistance(m, dAscender, line, s, bCaps);
            if (d <= 1.4) scored.emplace_back(d, s);
        };
        if (m.dOnlySize > 0) {
            score(m.dOnlySize);
        } else {
            for (int k = 5; k <= 60; ++k) score(k);
            for (int k = 4; k <= 45; ++k)
                if (k % 3 != 0) score(k * 4 / 3.0);
        }
        std::sort(scored.begin(), scored.end());
        return scored;
    };
    std::vector<std::pair<double, double>> small = reading(false);
    // A line that shows no top of its own above its bodies (only accents
    // and dots there) is in small letters.
    if (line.nTop <= 0 || !BodiesFillLine(line)) return small;
    // Small letters without ascenders are far more common than capitals
    // and digits alone: after the first of each, two sizes of theirs to one
    // of the capitals'.
    const std::vector<std::pair<double, double>> caps = reading(true);
    std::vector<std::pair<double, double>> out;
    auto add = [&](const std::pair<double, double>& p) {
        if (std::none_of(out.begin(), out.end(), [&](const auto& q) { return q.second == p.second; }))
            out.push_back(p);
    };
    std::size_t nSmall = 0, nCaps = 0;
    while (nSmall < small.size() || nCaps < caps.size()) {
        // s0 c0 s1 s2 c1 s3 s4 c2 ...
        const bool bCapsTurn = nCaps < caps.size() && (nSmall >= small.size() || nSmall >= 2 * nCaps + 1);
        if (bCapsTurn)
            add(caps[nCaps++]);
        else
            add(small[nSmall++]);
    }
    return out;
}

// The line's heights that tell its size. The top is that of the tallest
// bodies: climbing each column from the x-height while it stays inked, so
// that an accent or a dot above a letter, parted from it by a blank row,
// is left out. Where the line's top lies above its x-height but none of
// its bodies rises there, only accents and dots do: the top tells nothing
// (0).
LineHeights HeightsOf(const CInkCoverage& coverage, const LineMetrics& line) {
    LineHeights h{line.nXHeight, line.nCapHeight};
    // A top a row above the bodies is their overshoot or a partly inked
    // row: they fill the line.
    if (line.nCapHeight <= line.nXHeight + 1) h.nTop = line.nXHeight;
    if (line.nXHeight < 2 || line.nCapHeight <= line.nXHeight + 1 || line.nRight < line.nLeft) return h;
    constexpr int kInk = 80;
    const int nXTop = line.nBaseline - line.nXHeight + 1;
    const int nLineTop = line.nBaseline - line.nCapHeight + 1;
    int nBody = 0;
    for (int c = line.nLeft; c <= line.nRight; ++c) {
        if (coverage.Mean(c, nXTop) < kInk) continue;
        int r = nXTop;
        while (r - 1 >= nLineTop && coverage.Mean(c, r - 1) >= kInk) --r;
        nBody = std::max(nBody, line.nBaseline - r + 1);
    }
    // Only a body clearly above the x-height is a capital's or an
    // ascender's (a round letter's overshoot is not).
    h.nTop = nBody > line.nXHeight + 1 ? nBody : 0;
    return h;
}

// Bitmap faces draw two colours at one size: only a line without smoothing
// whose x-height may be the face's (between these shares of its size) is
// worth opening the face for.
bool BitmapFaceMayFit(const FontFace& face, EGlyphSmoothing smoothing, const LineMetrics& line) {
    if (face.nBitmapPixels <= 0) return true;
    if (smoothing != EGlyphSmoothing::Mono) return false;
    return line.nXHeight * 100 >= face.nBitmapPixels * 30 && line.nXHeight * 100 <= face.nBitmapPixels * 75;
}

// Whether a style names a weight or slant other than the regular upright
// one (width variants, Condensed or Narrow, are faces of their own).
bool WeightOrSlant(const std::string& strStyle) {
    std::string s;
    for (char c : strStyle) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* pszWord :
         {"bold", "black", "heavy", "light", "thin", "hairline", "italic", "oblique", "slanted"})
        if (s.find(pszWord) != std::string::npos) return true;
    return false;
}

// Whether two faces are of one family: the same family name, or one name
// the other's with a word more (a display or width cut named apart).
bool SameFamily(const FontFace& a, const FontFace& b) {
    const std::string& x = a.strFamily.size() <= b.strFamily.size() ? a.strFamily : b.strFamily;
    const std::string& y = a.strFamily.size() <= b.strFamily.size() ? b.strFamily : a.strFamily;
    if (x.empty()) return false;
    return x == y || (y.size() > x.size() + 1 && y.compare(0, x.size(), x) == 0 && y[x.size()] == ' ');
}

// The one way a bitmap face draws.
const std::vector<GlyphRendering> kBitmapRendering{
    GlyphRendering{EGlyphSmoothing::Mono, EGlyphHinting::Full}};

// Stroke widths and ink over one stretch of text: runs of ink along the
// rows across the middle of the x-height, and the ink of the x-height band.
class CInkTally {
public:
    template <class Mean>
    void Add(const Mean& mean, int nLeft, int nRight, int nBaseline, int nXHeight) {
        if (nXHeight < 1 || nRight < nLeft) return;
        const int nMidTop = nBaseline - std::max(1, nXHeight * 2 / 3), nMidBottom = nBaseline - nXHeight / 3;
        for (int r = nMidTop; r <= nMidBottom; ++r) {
            int nRun = 0;
            for (int c = nLeft; c <= nRight + 1; ++c) {
                const int v = c <= nRight ? mean(c, r) : 0;
                if (v >= kSignatureInk) {
                    nRun += v;
                } else if (nRun > 0) {
                    m_runs.push_back(nRun);
                    nRun = 0;
                }
            }
        }
        for (int r = nBaseline - nXHeight + 1; r <= nBaseline; ++r)
            for (int c = nLeft; c <= nRight; ++c) m_nBandInk += mean(c, r);
    }
    void AddWidth(double dColumns, int nXHeight) { m_dBandArea += dColumns * nXHeight * 255.0; }
    InkSignature Result() {
        InkSignature out;
        if (!m_runs.empty()) {
            // The thinner runs are the stems; curves and diagonals, cut
            // across at a slant, make the wider ones.
            const std::size_t n = m_runs.size() * 3 / 10;
            std::nth_element(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(n), m_runs.end());
            out.dStem = m_runs[n] / 255.0;
        }
        if (m_dBandArea > 0) out.dDensity = static_cast<double>(m_nBandInk) / m_dBandArea;
        return out;
    }

private:
    std::vector<int> m_runs;
    long long m_nBandInk = 0;
    double m_dBandArea = 0;
};

std::uint64_t Fnv(std::uint64_t h, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) {
        h ^= (v >> (8 * k)) & 0xFF;
        h *= 1099511628211ull;
    }
    return h;
}

// The key of a search: what of the line its ranking looks at.
std::uint64_t SearchKey(EGlyphSmoothing smoothing, const LineMetrics& line, const InkSignature& ink) {
    std::uint64_t h = 14695981039346656037ull;
    h = Fnv(h, static_cast<std::uint64_t>(smoothing));
    h = Fnv(h, static_cast<std::uint64_t>(line.nXHeight));
    h = Fnv(h, static_cast<std::uint64_t>(line.nCapHeight));
    h = Fnv(h, static_cast<std::uint64_t>(std::lround(ink.dStem * 4)));
    return h;
}

// Numbers in the cache's text lines: exact (hexadecimal floating point), so
// that what is read back ranks exactly as what was measured.
std::string Exact(double d) {
    char sz[40];
    std::snprintf(sz, sizeof sz, "%a", d);
    return sz;
}

bool ParseExact(const std::string& str, double& d) {
    if (str.empty()) return false;
    char* pEnd = nullptr;
    d = std::strtod(str.c_str(), &pEnd);
    return pEnd == str.c_str() + str.size() && std::isfinite(d);
}

// A line's key in the cache's text lines, in hexadecimal.
std::string Key(std::uint64_t n) {
    char sz[24];
    std::snprintf(sz, sizeof sz, "%llx", static_cast<unsigned long long>(n));
    return sz;
}

bool ParseInt(const std::string& str, long long& n) {
    if (str.empty() || str.size() > 18) return false;
    char* pEnd = nullptr;
    n = std::strtoll(str.c_str(), &pEnd, 10);
    return pEnd == str.c_str() + str.size();
}

std::vector<std::string> SplitTabs(const std::string& strLine) {
    std::vector<std::string> out(1);
    for (char c : strLine) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

bool HasSeparator(const std::string& str) {
    return str.find_first_of("\t\n") != std::string::npos;
}

constexpr const char* kFaceInfoKey = "hoverlex face measures 2";
constexpr const char* kRecentKey = "hoverlex recent fonts 2";
// Lines no font explained, remembered.
constexpr std::size_t kFailedLines = 8;

bool SameLine(const LineMetrics& a, const LineMetrics& b) {
    return a.nTop == b.nTop && a.nBottom == b.nBottom && a.nBaseline == b.nBaseline && a.nXHeight == b.nXHeight &&
           a.nCapHeight == b.nCapHeight && a.nLeft == b.nLeft && a.nRight == b.nRight && a.nWordGap == b.nWordGap &&
           a.nPoint == b.nPoint;
}

std::uint64_t FnvDouble(std::uint64_t h, double d) {
    std::uint64_t v = 0;
    std::memcpy(&v, &d, sizeof v);
    return Fnv(h, v);
}

std::uint64_t FnvString(std::uint64_t h, const std::string& str) {
    h = Fnv(h, str.size());
    for (unsigned char c : str) h = Fnv(h, c);
    return h;
}

std::uint64_t FnvChoice(std::uint64_t h, const FontChoice& c) {
    h = FnvString(h, c.face.strFile);
    h = FnvString(h, c.face.strFamily);
    h = FnvString(h, c.face.strStyle);
    h = Fnv(h, static_cast<std::uint64_t>(c.face.nIndex));
    h = Fnv(h, static_cast<std::uint64_t>(c.face.nBitmapPixels));
    h = FnvDouble(h, c.dPixelSize);
    h = Fnv(h, static_cast<std::uint64_t>(c.rendering.smoothing));
    h = Fnv(h, c.rendering.bDarkStems ? 1 : 0);
    h = Fnv(h, static_cast<std::uint64_t>(c.rendering.tone));
    return Fnv(h, static_cast<std::uint64_t>(c.rendering.hinting));
}

}  // namespace

bool CFontFinder::PrototypeWins(double dPrototype, double dInstalled) {
    // An installed face that fits well but not exactly keeps the line unless
    // a prototype explains it clearly better: the prototypes are many
    // faces drawn in many ways, and some fit a line a little better by
    // chance alone.
    if (dInstalled < kGood) return dPrototype < dInstalled * kPrototypeMargin;
    return dPrototype < dInstalled;
}

CFontFinder::CFontFinder(IGlyphRasteriser& rasteriser) : m_rasteriser(rasteriser), m_recent(kRecent) {}

bool CFontFinder::FitsAsFound(double d, double dFound, double dConfirmed) {
    // A font found at a poor fit was no more than the best of a poor lot:
    // only a nearly exact fit takes it without a search.
    if (d >= kGood) return false;
    return d < kExact || (dFound < kGood && d <= dFound * kRecentSlack + kRecentMargin) ||
           (dConfirmed >= 0 && dConfirmed < kGood && d <= dConfirmed + kRecentMargin);
}


InkSignature CFontFinder::LineSignature(const CInkCoverage& coverage, const LineMetrics& line) {
    CInkTally tally;
    tally.Add([&](int c, int r) { return coverage.Mean(c, r); }, line.nLeft, line.nRight, line.nBaseline,
              line.nXHeight);
    tally.AddWidth(line.nRight - line.nLeft + 1, line.nXHeight);
    return tally.Result();
}

std::vector<double> CFontFinder::LikelySizes(const FaceMetrics& metrics, double dAscender,
                                             const CInkCoverage& coverage, const LineMetrics& line) {
    std::vector<double> out;
    for (const auto& [dDistance, dSize] : SizesFor(metrics, dAscender, HeightsOf(coverage, line)))
        out.push_back(dSize);
    return out;
}

void CFontFinder::ListFaces() {
    if (m_bListed) return;
    m_bListed = true;
    m_faces = m_rasteriser.ListFaces();
    m_nConfigured = std::min(m_rasteriser.ConfiguredFaces(), m_faces.size());
    m_info.assign(m_faces.size(), FaceInfo{});
    m_infoKnown.assign(m_faces.size(), false);
    LoadFaceInfo();
    TellPrototypesInstalled();
}

void CFontFinder::TellPrototypesInstalled() {
    if (!m_pPrototypes || !m_bListed) return;
    // The installed families' prototypes would only compete with the faces
    // themselves.
    std::vector<std::string> families;
    for (const FontFace& f : m_faces)
        if (f.nBitmapPixels == 0) families.push_back(f.strFamily);
    m_pPrototypes->LeaveOutFamilies(families);
}

bool CFontFinder::Metrics(const FontFace& face, FaceMetrics& metrics) {
    const auto key = std::make_pair(face.strFile, face.nIndex);
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) {
        FaceMetrics m;
        if (!m_rasteriser.GetFaceMetrics(face, m)) m = FaceMetrics{};
        it = m_metrics.emplace(key, m).first;
    }
    metrics = it->second;
    return metrics.dXHeight > 0;
}

const CFontFinder::FaceInfo& CFontFinder::Info(std::size_t nFace) {
    FaceInfo& info = m_info[nFace];
    if (m_infoKnown[nFace]) return info;
    m_infoKnown[nFace] = true;
    m_bInfoDirty = true;
    const FontFace& face = m_faces[nFace];
    info = FaceInfo{};
    if (!Metrics(face, info.metrics)) return info;
    info.bOk = true;
    // The probe glyphs, unhinted at a size where strokes are many pixels
    // wide (drawn without smoothing where the face draws nothing else); a
    // bitmap face at its one size. A face without them is ranked by its
    // heights alone.
    const bool bBitmap = face.nBitmapPixels > 0;
    const double dSize = bBitmap ? info.metrics.dOnlySize : kProbeSize;
    const int nXHeight = static_cast<int>(std::lround(info.metrics.dXHeight * dSize));
    const std::vector<GlyphRendering> probeRenderings =
        bBitmap ? kBitmapRendering
                : std::vector<GlyphRendering>{{EGlyphSmoothing::Grey, EGlyphHinting::None},
                                              {EGlyphSmoothing::Mono, EGlyphHinting::Full}};
    for (const GlyphRendering& rendering : probeRenderings) {
        std::vector<RasterGlyph> glyphs;
        const std::u32string chars = kProbeChars + kTextProbeChars;
        if (dSize <= 0 || !m_rasteriser.RenderGlyphs(face, dSize, rendering, 0, chars, glyphs) ||
            glyphs.size() != chars.size())
            break;
        CInkTally tally;
        bool bLetters = true;
        for (std::size_t i = 0; i < kProbeChars.size(); ++i) {
            const RasterGlyph& g = glyphs[i];
            if (!g.bPresent || g.nWidth <= 0 || g.nHeight <= 0 ||
                g.coverage.size() != static_cast<std::size_t>(g.nWidth) * g.nHeight * 3) {
                bLetters = false;
                continue;
            }
            // Row r of the glyph lies r - nTop + 1 rows below the baseline.
            auto mean = [&](int c, int r) {
                const int nRow = r + g.nTop - 1;
                if (c < 0 || c >= g.nWidth || nRow < 0 || nRow >= g.nHeight) return 0;
                const std::uint8_t* p = &g.coverage[(static_cast<std::size_t>(nRow) * g.nWidth + c) * 3];
                return (p[0] + p[1] + p[2]) / 3;
            };
            tally.Add(mean, 0, g.nWidth - 1, 0, nXHeight);
            tally.AddWidth(g.nAdvance64 / 64.0, nXHeight);
            if (i == kProbeAscender) {
                // The first row inked half or more, which lies nTop - row
                // rows above the baseline's top.
                for (int nRow = 0; nRow < g.nHeight; ++nRow) {
                    int nMost = 0;
                    for (int c = 0; c < g.nWidth; ++c) nMost = std::max(nMost, mean(c, nRow - g.nTop + 1));
                    if (nMost >= 128) {
                        info.dAscender = (g.nTop - nRow) / dSize;
                        break;
                    }
                }
            }
        }
        info.bLetters = bLetters;
        info.bTextLetters =
            bLetters && std::any_of(glyphs.begin() + static_cast<std::ptrdiff_t>(kProbeChars.size()), glyphs.end(),
                                    [](const RasterGlyph& g) { return g.bPresent; });
        const InkSignature ink = tally.Result();
        if (ink.dStem > 0 && ink.dDensity > 0) {
            info.ink.dStem = ink.dStem / dSize;
            info.ink.dDensity = ink.dDensity;
            break;
        }
    }
    return info;
}

std::string CFontFinder::Stamp(const std::string& strFile) {
    auto it = m_stamps.find(strFile);
    if (it == m_stamps.end())
        it = m_stamps.emplace(strFile, m_pCache ? m_pCache->FileStamp(strFile) : "").first;
    return it->second;
}

std::string CFontFinder::SetKey(const FontChoice& choice, bool bQuick) {
    char sz[112];
    std::snprintf(sz, sizeof sz, "\n%d %d %s %d %d %d%s%s", choice.face.nIndex, choice.face.nBitmapPixels,
                  Exact(choice.dPixelSize).c_str(), static_cast<int>(choice.rendering.smoothing),
                  static_cast<int>(choice.rendering.hinting), bQuick ? 1 : 0,
                  choice.rendering.bDarkStems ? " dark stems" : "",
                  choice.rendering.tone == EGlyphTone::LightInk  ? " light-ink tone"
                  : choice.rendering.tone == EGlyphTone::DarkInk ? " dark-ink tone"
                                                                 : "");
    return "hoverlex glyph set " + std::to_string(CGlyphSet::kFormatVersion) + "\n" + choice.face.strFile +
           "\n" + Stamp(choice.face.strFile) + "\n" + choice.face.strFamily + "\n" + choice.face.strStyle +
           sz;
}

void CFontFinder::LoadFaceInfo() {
    std::string strBytes;
    if (!m_pCache || !m_pCache->Load(kFaceInfoKey, strBytes)) return;
    std::map<std::pair<std::string, long long>, std::size_t> byFace;
    for (std::size_t i = 0; i < m_faces.size(); ++i)
        byFace.emplace(std::make_pair(m_faces[i].strFile, m_faces[i].nIndex), i);
    std::size_t nPos = 0;
    while (nPos < strBytes.size()) {
        std::size_t nEnd = strBytes.find('\n', nPos);
        if (nEnd == std::string::npos) break;  // a line cut short
        const std::vector<std::string> f = SplitTabs(strBytes.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
        // file, index, bitmap pixels, stamp, ok, x-height, cap height,
        // ascent, descent, only size, stem, density, ascender, letters,
        // text letters
        if (f.size() != 15) continue;
        long long nIndex = 0, nBitmap = 0, nOk = 0, nLetters = 0, nTextLetters = 0;
        FaceInfo info;
        if (!ParseInt(f[1], nIndex) || !ParseInt(f[2], nBitmap) || !ParseInt(f[4], nOk) || nOk < 0 ||
            nOk > 1 || !ParseExact(f[5], info.metrics.dXHeight) ||
            !ParseExact(f[6], info.metrics.dCapHeight) || !ParseExact(f[7], info.metrics.dAscent) ||
            !ParseExact(f[8], info.metrics.dDescent) || !ParseExact(f[9], info.metrics.dOnlySize) ||
            !ParseExact(f[10], info.ink.dStem) || !ParseExact(f[11], info.ink.dDensity) ||
            !ParseExact(f[12], info.dAscender) || !ParseInt(f[13], nLetters) || !ParseInt(f[14], nTextLetters) ||
            nLetters < 0 || nLetters > 1 || nTextLetters < 0 || nTextLetters > 1)
            continue;
        info.bLetters = nLetters == 1;
        info.bTextLetters = nTextLetters == 1;
        // Measures no face has are a damaged line.
        auto inRange = [](double d, double dMax) { return d >= 0 && d <= dMax; };
        if (!inRange(info.metrics.dXHeight, 4) || !inRange(info.metrics.dCapHeight, 4) ||
            !inRange(info.metrics.dAscent, 4) || !inRange(info.metrics.dDescent, 4) ||
            !inRange(info.metrics.dOnlySize, 1000) || !inRange(info.ink.dStem, 4) ||
            !inRange(info.ink.dDensity, 1) || !inRange(info.dAscender, 4))
            continue;
        info.bOk = nOk == 1 && info.metrics.dXHeight > 0;
        const auto it = byFace.find(std::make_pair(f[0], nIndex));
        if (it == byFace.end()) continue;
        const std::size_t i = it->second;
        if (m_faces[i].nBitmapPixels != nBitmap || f[3].empty() || Stamp(f[0]) != f[3]) continue;
        m_info[i] = info;
        m_infoKnown[i] = true;
        m_metrics[std::make_pair(f[0], static_cast<int>(nIndex))] = info.metrics;
    }
}

void CFontFinder::StoreFaceInfo() {
    m_bInfoDirty = false;
    if (!m_pCache) return;
    std::string strBytes;
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        const FontFace& face = m_faces[i];
        const std::string strStamp = Stamp(face.strFile);
        if (!m_infoKnown[i] || HasSeparator(face.strFile) || strStamp.empty() || HasSeparator(strStamp))
            continue;
        const FaceInfo& info = m_info[i];
        strBytes += face.strFile + "\t" + std::to_string(face.nIndex) + "\t" +
                    std::to_string(face.nBitmapPixels) + "\t" + strStamp + "\t" + (info.bOk ? "1" : "0") +
                    "\t" + Exact(info.metrics.dXHeight) + "\t" + Exact(info.metrics.dCapHeight) + "\t" +
                    Exact(info.metrics.dAscent) + "\t" + Exact(info.metrics.dDescent) + "\t" +
                    Exact(info.metrics.dOnlySize) + "\t" + Exact(info.ink.dStem) + "\t" +
                    Exact(info.ink.dDensity) + "\t" + Exact(info.dAscender) + "\t" +
                    (info.bLetters ? "1" : "0") + "\t" + (info.bTextLetters ? "1" : "0") + "\n";
    }
    m_pCache->Store(kFaceInfoKey, strBytes);
}

// The fonts found lately, kept for the next start: a line per font, most
// recently found first, with its file's stamp (a changed or removed file
// drops the line) and how well it fitted.
void CFontFinder::LoadRecent() {
    std::string strBytes;
    if (!m_pCache || !m_pCache->Load(kRecentKey, strBytes)) return;
    std::vector<CRecentFonts::Recent> loaded;
    std::size_t nPos = 0;
    while (nPos < strBytes.size() && loaded.size() < kRecent) {
        const std::size_t nEnd = strBytes.find('\n', nPos);
        if (nEnd == std::string::npos) break;  // a line cut short
        const std::vector<std::string> f = SplitTabs(strBytes.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
        // file, index, bitmap pixels, stamp, family, style, pixel size,
        // smoothing, hinting, quality, quality confirmed by a search[, the
        // key of the line it fitted at that quality: lines written before
        // it was kept have none[, 1 where the stems were darkened: lines
        // written before that was kept have none]]
        if (f.size() < 11 || f.size() > 13 || f[0].empty() || f[3].empty()) continue;
        long long nIndex = 0, nBitmap = 0, nSmoothing = 0, nHinting = 0;
        CRecentFonts::Recent r{};
        if (!ParseInt(f[1], nIndex) || !ParseInt(f[2], nBitmap) || !ParseExact(f[6], r.choice.dPixelSize) ||
            !ParseInt(f[7], nSmoothing) || !ParseInt(f[8], nHinting) || !ParseExact(f[9], r.dQuality) ||
            !ParseExact(f[10], r.dConfirmed))
            continue;
        // The rendering's flags: dark stems the low bit, the tone above.
        if (f.size() == 13 && (f[12].size() != 1 || f[12][0] < '0' ||
                               f[12][0] > '0' + (static_cast<int>(kLastGlyphTone) << 1 | 1)))
            continue;
        const int nFlags = f.size() == 13 ? f[12][0] - '0' : 0;
        if (f.size() >= 12) {
            char* pEnd = nullptr;
            errno = 0;
            r.nKey = std::strtoull(f[11].c_str(), &pEnd, 16);
            if (f[11].empty() || f[11].size() > 16 || !std::isxdigit(static_cast<unsigned char>(f[11][0])) ||
                *pEnd != '\0' || errno != 0)
                continue;
        }
        if (nIndex < 0 || nIndex > 0xFFFF || nBitmap < 0 || nBitmap > 1000 || r.choice.dPixelSize <= 0 ||
            r.choice.dPixelSize > 512 || nSmoothing < 0 ||
            nSmoothing > static_cast<long long>(EGlyphSmoothing::SubpixelBgr) || nHinting < 0 ||
            nHinting > static_cast<long long>(kLastGlyphHinting) || r.dQuality < 0 || r.dQuality >= kAcceptable ||
            r.dConfirmed > kConfirmedAtMost)
            continue;
        if (r.dConfirmed < 0) r.dConfirmed = -1;
        if (Stamp(f[0]) != f[3]) continue;
        r.choice.face = FontFace{f[0], static_cast<int>(nIndex), f[4], f[5], static_cast<int>(nBitmap)};
        r.choice.rendering = GlyphRendering{static_cast<EGlyphSmoothing>(nSmoothing), static_cast<EGlyphHinting>(nHinting),
                                            (nFlags & 1) != 0,
                                            static_cast<EGlyphTone>(nFlags >> 1)};
        loaded.push_back(std::move(r));
    }
    // Remembered oldest first, so that the list keeps its order.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        m_recent.Remember(it->choice, it->dQuality, it->nKey);
        if (it->dConfirmed >= 0) m_recent.Confirm(it->choice, it->dConfirmed);
    }
    m_strStoredRecent = RecentBytes();
}

std::string CFontFinder::RecentBytes() {
    std::string strBytes;
    for (const CRecentFonts::Recent& r : m_recent.List()) {
        const FontFace& face = r.choice.face;
        const std::string strStamp = Stamp(face.strFile);
        if (HasSeparator(face.strFile) || HasSeparator(face.strFamily) || HasSeparator(face.strStyle) ||
            strStamp.empty() || HasSeparator(strStamp))
            continue;
        strBytes += face.strFile + "\t" + std::to_string(face.nIndex) + "\t" + std::to_string(face.nBitmapPixels) +
                    "\t" + strStamp + "\t" + face.strFamily + "\t" + face.strStyle + "\t" +
                    Exact(r.choice.dPixelSize) + "\t" +
                    std::to_string(static_cast<int>(r.choice.rendering.smoothing)) + "\t" +
                    std::to_string(static_cast<int>(r.choice.rendering.hinting)) + "\t" + Exact(r.dQuality) +
                    "\t" + Exact(r.dConfirmed) + "\t" + Key(r.nKey) + "\t" +
                    std::to_string((r.choice.rendering.bDarkStems ? 1 : 0) |
                                   (static_cast<int>(r.choice.rendering.tone) << 1)) +
                    "\n";
    }
    return strBytes;
}

void CFontFinder::StoreRecent() {
    if (!m_pCache || !m_bRecentKept) return;
    std::string strBytes = RecentBytes();
    // Written only when it changed: most reads find the font they found
    // last, as well as before.
    if (strBytes == m_strStoredRecent) return;
    if (m_pCache->Store(kRecentKey, strBytes)) m_strStoredRecent = std::move(strBytes);
}

std::uint64_t CFontFinder::StateKey() const {
    std::uint64_t h = 14695981039346656037ull;
    for (const CRecentFonts::Recent& r : m_recent.List()) {
        h = FnvChoice(h, r.choice);
        h = FnvDouble(FnvDouble(h, r.dQuality), r.dConfirmed);
    }
    // Searches that found no installed face change only whether a recent
    // prototype needs a search, which a line no font explains has not.
    for (const Searched& sr : m_searched)
        if (sr.bChoice) h = FnvChoice(Fnv(h, sr.nKey), sr.choice);
    return Fnv(h, m_nPrototypeResults);
}

CFontFinder::FailedLine CFontFinder::Snapshot(const CInkCoverage& coverage, const LineMetrics& line) {
    FailedLine f;
    f.line = line;
    f.smoothing = coverage.Smoothing();
    f.nColumns = coverage.Columns();
    f.nRows = coverage.Rows();
    const std::size_t nCells = static_cast<std::size_t>(std::max(0, f.nColumns)) * static_cast<std::size_t>(std::max(0, f.nRows));
    if (nCells > 0) f.coverage.assign(coverage.At(0, 0), coverage.At(0, 0) + nCells * 3);
    f.rules.reserve(nCells);
    for (int c = 0; c < f.nColumns; ++c)
        for (int r = 0; r < f.nRows; ++r) f.rules.push_back(coverage.IsRule(c, r));
    return f;
}

CGlyphSet* CFontFinder::Resident(const FontChoice& choice, bool bQuick) const {
    for (const std::unique_ptr<CGlyphSet>& p : m_sets)
        if (p->Choice().SameAs(choice) && p->IsQuick() == bQuick) return p.get();
    return nullptr;
}

std::unique_ptr<CGlyphSet> CFontFinder::Load(const FontChoice& choice, bool bQuick, const std::string& strKey) {
    if (!m_pCache) return nullptr;
    auto pSet = std::make_unique<CGlyphSet>();
    std::string strBytes, strError;
    // A file of another choice (or of none) is rendered again and
    // replaced.
    if (m_pCache->Load(strKey, strBytes) && pSet->FromBytes(strBytes, strError) && pSet->Choice().SameAs(choice) &&
        pSet->IsQuick() == bQuick)
        return pSet;
    return nullptr;
}

const CGlyphSet* CFontFinder::Adopt(std::unique_ptr<CGlyphSet> pSet, bool bRendered, const std::string& strKey,
                                    std::size_t nKeep, const std::string* pBytes) {
    if (bRendered) {
        if (m_pCache && m_nStoresLeft > 0 && pSet->Bytes() <= kStoreBytes) {
            --m_nStoresLeft;
            m_pCache->Store(strKey, pBytes ? *pBytes : pSet->ToBytes());
        } else if (m_pCache) {
            m_unstored.insert(pSet.get());
        }
    }
    m_nSetBytes += pSet->Bytes();
    m_sets.push_front(std::move(pSet));
    // A search renders many sets: the least recently used go as soon as the
    // bound is passed, all but the best one found so far, which the read
    // holds, and the nKeep most recent (the one asked for, and the ones
    // rendered ahead of it that the search is about to look at).
    const auto keep = std::next(m_sets.begin(), static_cast<std::ptrdiff_t>(std::min(nKeep, m_sets.size())) - 1);
    for (auto it = std::prev(m_sets.end()); m_nSetBytes > kSetBytes && it != keep;) {
        auto prev = std::prev(it);
        if (it->get() != m_pHeld) {
            m_nSetBytes -= (*it)->Bytes();
            m_unstored.erase(it->get());
            m_quickFits.erase(it->get());
            m_sets.erase(it);
        }
        it = prev;
    }
    return m_sets.front().get();
}

const CGlyphSet* CFontFinder::Set(const FontChoice& choice, bool bQuick) {
    for (auto it = m_sets.begin(); it != m_sets.end(); ++it) {
        if ((*it)->Choice().SameAs(choice) && (*it)->IsQuick() == bQuick) {
            if (it != m_sets.begin()) m_sets.splice(m_sets.begin(), m_sets, it);
            return m_sets.front().get();
        }
    }
    const std::string strKey = m_pCache ? SetKey(choice, bQuick) : std::string();
    std::unique_ptr<CGlyphSet> pSet = Load(choice, bQuick, strKey);
    const bool bRendered = !pSet;
    if (bRendered) {
        pSet = std::make_unique<CGlyphSet>();
        if (!pSet->Build(m_rasteriser, choice, bQuick)) return nullptr;
    }
    return Adopt(std::move(pSet), bRendered, strKey, 1);
}

void CFontFinder::Prefetch(const std::vector<std::pair<FontChoice, bool>>& wanted, const CInkCoverage& coverage,
                           const LineMetrics& line) {
    std::vector<SetAhead> jobs =
        SetsAhead(wanted, [this](const FontChoice& choice, bool bQuick) { return Resident(choice, bQuick); });
    // A single set is rendered where it is asked for.
    if (jobs.size() < 2) return;
    // What the disk cache holds is read here, on this thread; the rest is
    // rendered on the helper threads and this one, and every quick set is
    // matched with the line there too (the search asks a quick set for its
    // fit alone).
    std::vector<std::size_t> toWork;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SetAhead& j = jobs[i];
        if (m_pCache) j.strKey = SetKey(*j.pChoice, j.bQuick);
        j.bWantBytes = m_pCache != nullptr;
        j.pSet = Load(*j.pChoice, j.bQuick, j.strKey);
        if (!j.pSet || j.bQuick) toWork.push_back(i);
    }
    if (toWork.size() >= 2 && MakeHelpers() > 0) WorkAhead(jobs, toWork, m_rasteriser, m_helpers, coverage, line);
    // Adopted last wanted first, so that the first wanted is the most
    // recently used, and none of them goes for another.
    std::size_t nAdopted = 0;
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
        if (!it->pSet) continue;
        const CGlyphSet* pSet = Adopt(std::move(it->pSet), it->bRendered, it->strKey, ++nAdopted,
                                      it->strBytes.empty() ? nullptr : &it->strBytes);
        if (it->dFit >= 0) m_quickFits[pSet] = it->dFit;
    }
}

std::size_t CFontFinder::MakeHelpers() {
    if (!m_bHelpersMade) {
        m_bHelpersMade = true;
        MakeHelperRasterisers(m_rasteriser, m_nSearchThreads, m_helpers);
    }
    return m_helpers.size();
}

double CFontFinder::Try(const FontChoice& choice, bool bQuick, const CInkCoverage& coverage,
                        const LineMetrics& line, Found& best) {
    const CGlyphSet* pSet = Set(choice, bQuick);
    // A quick set rendered ahead was matched with this line then.
    if (bQuick && pSet) {
        if (const auto it = m_quickFits.find(pSet); it != m_quickFits.end()) {
            ++best.nTried;
            return it->second;
        }
    }
    const double d = MatchFontChoice(pSet, bQuick, coverage, line, best);
    if (pSet && best.pSet == pSet) m_pHeld = pSet;
    return d;
}

void CFontFinder::Settle(const CInkCoverage& coverage, const LineMetrics& line, Found& found) {
    for (int nShift : {-1, 1}) {
        if (!found.pSet || found.matches.front().Quality() < kExact) break;
        // Only a reading cheaper than the best so far changes it: the match
        // looks for no other, and is made whole only when it finds one.
        const long long nBest = found.matches.front().nCost;
        if (CGlyphMatcher::Match(coverage, line, *found.pSet, nShift, 1, false, nBest).empty()) continue;
        std::vector<WordMatch> shifted = CGlyphMatcher::Match(coverage, line, *found.pSet, nShift, 4);
        if (!shifted.empty() && shifted.front().nCost < nBest) found.matches = std::move(shifted);
    }
}

std::vector<std::pair<double, double>> CFontFinder::QuickSizes(std::size_t nFace, const LineHeights& heights) {
    const FaceInfo& info = Info(nFace);
    if (!info.bOk) return {};
    std::vector<std::pair<double, double>> sizes = SizesFor(info.metrics, info.dAscender, heights);
    if (sizes.empty()) return sizes;
    // Darkened stems thicken the letters by a fraction of a pixel and move
    // the line's heights with them: a face whose stems a client darkens is
    // looked at one size wider. A line whose bodies fill its height is read
    // both ways (small letters or capitals): one size more.
    const std::size_t nQuickSizes =
        kQuickSizes + (m_faces[nFace].nBitmapPixels == 0 && m_rasteriser.DarkensStems(m_faces[nFace]) ? 1 : 0) +
        (heights.nTop > 0 && BodiesFillLine(heights) ? 1 : 0);
    if (sizes.size() > nQuickSizes) sizes.resize(nQuickSizes);
    return sizes;
}

std::vector<double> CFontFinder::SizesLookedAt(const FontFace& face, const CInkCoverage& coverage,
                                               const LineMetrics& line) {
    std::vector<double> out;
    if (!BitmapFaceMayFit(face, coverage.Smoothing(), line)) return out;
    ListFaces();
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i].strFile != face.strFile || m_faces[i].nIndex != face.nIndex) continue;
        for (const auto& [dDistance, dSize] : QuickSizes(i, HeightsOf(coverage, line))) out.push_back(dSize);
        break;
    }
    return out;
}

CFontFinder::Found CFontFinder::FitFace(const FontFace& face, const CInkCoverage& coverage, const LineMetrics& line,
                                        double dAlsoSize) {
    const CHelpersGone helpersGone(*this);
    // Fits of quick sets to the line before are not this line's.
    m_quickFits.clear();
    m_pHeld = nullptr;
    m_nStoresLeft = kStoresPerRead;
    m_pCache = m_rasteriser.Cache();
    Found best;
    FaceMetrics m;
    if (!BitmapFaceMayFit(face, coverage.Smoothing(), line) || !Metrics(face, m)) return best;
    // The sizes the search looks at it in, where it lists it.
    ListFaces();
    std::vector<std::pair<double, double>> sizes;
    for (std::size_t i = 0; i < m_faces.size() && sizes.empty(); ++i)
        if (m_faces[i].strFile == face.strFile && m_faces[i].nIndex == face.nIndex)
            sizes = QuickSizes(i, HeightsOf(coverage, line));
    // As the search looks at it: in the darkened renderings too where a
    // client darkens its stems.
    const bool bDarkens = face.nBitmapPixels == 0 && m_rasteriser.DarkensStems(face);
    if (dAlsoSize > 0 && face.nBitmapPixels == 0 &&
        std::none_of(sizes.begin(), sizes.end(), [&](const auto& p) { return p.second == dAlsoSize; }))
        sizes.emplace_back(0, dAlsoSize);
    std::vector<GlyphRendering> renderings =
        face.nBitmapPixels > 0 ? kBitmapRendering : RenderingsFor(coverage.Smoothing(), &coverage);
    if (bDarkens)
        for (const GlyphRendering& r : RenderingsFor(coverage.Smoothing()))
            if (r.hinting != EGlyphHinting::None) renderings.push_back(GlyphRendering{r.smoothing, r.hinting, true});
    std::vector<std::pair<FontChoice, bool>> wanted;
    for (const auto& size : sizes)
        for (const GlyphRendering& r : renderings) wanted.emplace_back(FontChoice{face, size.second, r}, false);
    // Rendered a few for each thread at a time, so that no more are kept at
    // once than a search keeps.
    const std::size_t nChunk = 2 * (MakeHelpers() + 1);
    for (std::size_t i = 0; i < wanted.size(); i += nChunk) {
        const std::size_t nEnd = std::min(wanted.size(), i + nChunk);
        if (nChunk > 2)
            Prefetch({wanted.begin() + static_cast<std::ptrdiff_t>(i), wanted.begin() + static_cast<std::ptrdiff_t>(nEnd)},
                     coverage, line);
        for (std::size_t n = i; n < nEnd; ++n) Try(wanted[n].first, wanted[n].second, coverage, line, best);
    }
    Settle(coverage, line, best);
    return best;
}

CFontFinder::Found CFontFinder::Find(const CInkCoverage& coverage, const LineMetrics& line) {
    const CHelpersGone helpersGone(*this);
    // Fits of quick sets to the line before are not this line's.
    m_quickFits.clear();
    if (m_pTrace) *m_pTrace = SearchTrace{};
    m_pHeld = nullptr;
    m_nStoresLeft = kStoresPerRead;
    m_pCache = m_rasteriser.Cache();
    if (m_bRecentKept && !m_bRecentLoaded) {
        m_bRecentLoaded = true;
        LoadRecent();
    }
    // The same pixels that no font explained, read again before anything
    // was found since: the search would go the same way.
    // Compared with the lines remembered as they stand, and copied only
    // when this one is remembered too: most reads find their font.
    const std::uint64_t nState = StateKey();
    auto sameAsFailed = [&](const FailedLine& f) {
        if (f.nState != nState || f.smoothing != coverage.Smoothing() || f.nColumns != coverage.Columns() ||
            f.nRows != coverage.Rows() || !SameLine(f.line, line))
            return false;
        const std::size_t nCells = static_cast<std::size_t>(std::max(0, f.nColumns)) * std::max(0, f.nRows);
        if (f.coverage.size() != nCells * 3 || f.rules.size() != nCells) return false;
        if (nCells > 0 && std::memcmp(f.coverage.data(), coverage.At(0, 0), nCells * 3) != 0) return false;
        std::size_t n = 0;
        for (int c = 0; c < f.nColumns; ++c)
            for (int r = 0; r < f.nRows; ++r)
                if (f.rules[n++] != coverage.IsRule(c, r)) return false;
        return true;
    };
    for (auto it = m_failed.begin(); it != m_failed.end(); ++it) {
        if (sameAsFailed(*it)) {
            m_failed.splice(m_failed.begin(), m_failed, it);
            return Found{};
        }
    }
    const std::uint64_t nPrototypeResults = m_nPrototypeResults;
    Found best;
    auto bestQuality = [&] { return best.pSet ? best.matches.front().Quality() : 1e9; };
    const EGlyphSmoothing smoothing = coverage.Smoothing();
    auto smoothingFits = [&](EGlyphSmoothing s) {
        if (smoothing == EGlyphSmoothing::SubpixelRgb)
            return s == EGlyphSmoothing::SubpixelRgb || s == EGlyphSmoothing::SubpixelBgr;
        return s == smoothing;
    };

    // The choices found lately, where their size suits the line. One that
    // fits this line as well as it fitted the line it was found on is the
    // font again: a client whose rendering differs a little from the
    // rasteriser's keeps its font without a new search at every word.
    const InkSignature ink = LineSignature(coverage, line);
    const LineHeights heights = HeightsOf(coverage, line);
    const std::uint64_t nSearchKey = SearchKey(smoothing, line, ink);
    const std::list<CRecentFonts::Recent> recent = m_recent.List();
    std::vector<std::pair<FontChoice, double>> triedRecent;
    bool bFound = false;
    for (const CRecentFonts::Recent& r : recent) {
        FaceMetrics m;
        if (!smoothingFits(r.choice.rendering.smoothing) ||
            !BitmapFaceMayFit(r.choice.face, smoothing, line) || !Metrics(r.choice.face, m))
            continue;
        // Only whether its size is one near the line's: the heights as a
        // search measures them, the ascenders left out (the faces are not
        // listed before the first search).
        const std::vector<std::pair<double, double>> sizes = SizesFor(m, 0, heights);
        if (std::none_of(sizes.begin(), sizes.end(),
                         [&](const auto& p) { return p.second == r.choice.dPixelSize; }))
            continue;
        const double d = Try(r.choice, false, coverage, line, best);
        triedRecent.emplace_back(r.choice, d);
        // A bitmap face draws exactly what it drew before: another face of
        // the same size that fits well but not exactly is another face.
        // A line like the one it fitted best, fitted exactly as well, is
        // that line again (a word read again, also at the next start): what
        // was found for it stands, however well it fits.
        const bool bSameLine = r.nKey != 0 && r.nKey == nSearchKey && d == r.dQuality;
        const bool bAgain = r.choice.face.nBitmapPixels > 0
                                ? d <= std::min(r.dQuality, kExact) + kBitmapAgain || bSameLine
                                : FitsAsFound(d, r.dQuality, r.dConfirmed) || bSameLine;
        if (bAgain) {
            bFound = d <= bestQuality();
            if (bFound) break;
        }
    }
    // A prototype found lately that fits as before: the page's web font
    // again. It is taken without searching the installed faces only where
    // a search for lines like this one found no installed face that it
    // beats; elsewhere the installed faces are searched first (a face
    // passed over when the prototype was found may be this line's), and
    // the prototype waits to be compared with what they find.
    // The baseline may sit a row off where smoothing blurs the bottom (or
    // where a face is drawn otherwise than it is hinted): an installed
    // face and a prototype are compared each on its better baseline.
    auto settle = [&](Found& found) { Settle(coverage, line, found); };
    bool bSettled = false;
    bool bPrototype = false;
    auto takePrototype = [&](CPrototypeFinder::Found proto) {
        best.nTried += proto.nTried;
        // What the prototypes found may change what they try next time.
        if (proto.pSet) ++m_nPrototypeResults;
        if (!proto.pSet) return false;
        if (!bSettled) settle(best);
        bSettled = true;
        settle(proto);
        if (!PrototypeWins(proto.matches.front().Quality(), bestQuality())) return false;
        best.pSet = proto.pSet;
        best.matches = std::move(proto.matches);
        bPrototype = true;
        return true;
    };
    // The prototypes leave out the installed families: the faces are
    // listed before they are asked.
    if (m_pPrototypes && bestQuality() >= kPrototypesCompete) ListFaces();
    if (m_pPrototypes && bestQuality() >= kPrototypesCompete &&
        takePrototype(m_pPrototypes->FindRecent(coverage, line))) {
        const auto it = std::find_if(m_searched.begin(), m_searched.end(),
                                     [&](const Searched& s) { return s.nKey == nSearchKey; });
        bFound = it != m_searched.end();
        if (bFound) {
            // The installed font found for lines like this one, on this
            // line too: the prototype must beat both.
            double dInstalled = it->dQuality;
            if (it->bChoice) {
                Found installed;
                MatchFontChoice(Set(it->choice, false), false, coverage, line, installed);
                best.nTried += installed.nTried;
                settle(installed);
                if (installed.pSet) dInstalled = std::min(dInstalled, installed.matches.front().Quality());
            }
            bFound = PrototypeWins(bestQuality(), dInstalled);
        }
    }
    // The recent prototype waits while the installed faces are looked at:
    // what is remembered of lines like this one is what they explain.
    Found prototype;
    if (!bFound && bPrototype) {
        prototype = std::move(best);
        best = Found{};
        best.nTried = prototype.nTried;
        bPrototype = false;
    }
    // A bitmap face that fits well but not as before is likely another face
    // of its size: the search decides.
    const bool bBitmapBest = best.pSet && best.pSet->Choice().face.nBitmapPixels > 0;
    // A line like one searched for already, which the font that search
    // found explains well and about as well as that line, is in that font:
    // searching again would rank and match the same faces.
    if (!bFound && !bBitmapBest) {
        for (const Searched& s : m_searched) {
            if (s.nKey != nSearchKey) continue;
            if (!s.bChoice) break;
            double d = 1e9;
            const auto it = std::find_if(triedRecent.begin(), triedRecent.end(),
                                         [&](const auto& p) { return p.first.SameAs(s.choice); });
            d = it != triedRecent.end() ? it->second : Try(s.choice, false, coverage, line, best);
            bFound = FitsAsFound(d, s.dQuality, -1) && d <= bestQuality();
            break;
        }
    }
    bool bSearched = false;
    if (!bFound) {
        bSearched = true;
        if (m_pTrace) m_pTrace->bSearched = true;
        ListFaces();
        const std::vector<GlyphRendering> renderings = RenderingsFor(smoothing, &coverage);
        // Every face ranked by how its heights and strokes suit the line at
        // its likeliest sizes: the ones to match first.
        struct Candidate {
            double dScore;
            std::size_t nFace;
            std::vector<double> sizes;  // nearest first
        };
        std::vector<Candidate> candidates;
        for (std::size_t i = 0; i < m_faces.size(); ++i) {
            if (!BitmapFaceMayFit(m_faces[i], smoothing, line)) continue;
            const FaceInfo& info = Info(i);
            if (!info.bOk) continue;
            const std::vector<std::pair<double, double>> sizes = QuickSizes(i, heights);
            if (sizes.empty()) continue;
            const bool bInk =
                ink.dDensity > 0 && info.ink.dDensity > 0 && ink.dStem > 0 && info.ink.dStem > 0;
            const double dDensity = bInk ? std::fabs(std::log(ink.dDensity / info.ink.dDensity)) : 0;
            Candidate cand{1e9, i, {}};
            for (const auto& [dDistance, dSize] : sizes) {
                // Two-colour text draws whole pixels of stroke.
                double dPredicted = info.ink.dStem * dSize;
                if (smoothing == EGlyphSmoothing::Mono) dPredicted = std::max(1.0, std::round(dPredicted));
                const double dStem = bInk ? std::fabs(std::log(ink.dStem / dPredicted)) : 0;
                const double dScore =
                    dDistance + (bInk ? kStemWeight * dStem + kDensityWeight * dDensity : kUnknownInk);
                cand.dScore = std::min(cand.dScore, dScore);
                cand.sizes.push_back(dSize);
            }
            if (i < m_nConfigured) cand.dScore -= kConfiguredBonus;
            if (WeightOrSlant(m_faces[i].strStyle)) cand.dScore += kVariantPenalty;
            // A face of another script, which draws digits and punctuation
            // alone, goes after every face that draws letters; a symbol or
            // math face with the plain Latin letters alone after the text
            // faces of about its score.
            if (!info.bLetters)
                cand.dScore += kNoLettersPenalty;
            else if (!info.bTextLetters)
                cand.dScore += kNoTextPenalty;
            candidates.push_back(std::move(cand));
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.dScore < b.dScore; });
        if (m_pTrace)
            for (const Candidate& c : candidates) m_pTrace->ranked.push_back(m_faces[c.nFace]);
        // Close looks: the face's likeliest sizes in every rendering until
        // one fits exactly; the full sets (every pen phase) of the best two
        // decide.
        std::vector<bool> looked(m_faces.size(), false);
        std::map<std::size_t, std::vector<std::pair<double, double>>> quickBySize;  // face: (quality, size)
        auto closeLook = [&](std::size_t nFace) {
            looked[nFace] = true;
            const FontFace& face = m_faces[nFace];
            std::vector<GlyphRendering> faceRenderings = face.nBitmapPixels > 0 ? kBitmapRendering : renderings;
            // A toolkit that darkens the stems of CFF faces draws them
            // wider than the other clients: tried after the plain ones.
            if (face.nBitmapPixels == 0 && m_rasteriser.DarkensStems(face)) {
                for (const GlyphRendering& r : renderings)
                    if ((r.hinting == EGlyphHinting::Slight || r.hinting == EGlyphHinting::Full) &&
                        r.tone == EGlyphTone::Linear)
                        faceRenderings.push_back(GlyphRendering{r.smoothing, r.hinting, true});
            }
            std::vector<std::pair<double, double>> bySize = quickBySize[nFace];
            std::stable_sort(bySize.begin(), bySize.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<double> sizes;
            for (const auto& p : bySize)
                if (sizes.size() < kCloseSizes) sizes.push_back(p.second);
            std::vector<std::pair<double, FontChoice>> tried;
            for (double dSize : sizes) {
                for (std::size_t r = 0; r < faceRenderings.size(); ++r) {
                    const FontChoice choice{face, dSize, faceRenderings[r]};
                    // The renderings are tried until one fits exactly: as many
                    // at once as there are threads to render them.
                    if (!Resident(choice, true) && MakeHelpers() > 0) {
                        std::vector<std::pair<FontChoice, bool>> wanted;
                        for (std::size_t n = r; n < faceRenderings.size() && n < r + MakeHelpers() + 1; ++n)
                            wanted.emplace_back(FontChoice{face, dSize, faceRenderings[n]}, true);
                        Prefetch(wanted, coverage, line);
                    }
                    tried.emplace_back(Try(choice, true, coverage, line, best), choice);
                    if (tried.back().first < kExact) break;
                }
                if (tried.back().first < kExact) break;
            }
            std::stable_sort(tried.begin(), tried.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            if (tried.size() >= 2 && bestQuality() >= kExact && MakeHelpers() > 0)
                Prefetch({{tried[0].second, false}, {tried[1].second, false}}, coverage, line);
            for (std::size_t i = 0; i < tried.size() && i < 2 && bestQuality() >= kExact; ++i)
                Try(tried[i].second, false, coverage, line, best);
        };
        // Quick looks in rank order, every likely size of a face; a face
        // that fits well gets a close look at once, the few that fit best a
        // close look at the end.
        std::vector<std::pair<double, std::size_t>> faceQuality;  // best quick quality, face
        std::vector<bool> quickLooked(m_faces.size(), false);
        // A face's quick sets, in the order its quick look asks for them.
        auto quickChoices = [&](const Candidate& c, std::vector<std::pair<FontChoice, bool>>& out) {
            const FontFace& face = m_faces[c.nFace];
            const GlyphRendering& quick =
                face.nBitmapPixels > 0 ? kBitmapRendering.front() : renderings.front();
            const bool bDarkens = face.nBitmapPixels == 0 && m_rasteriser.DarkensStems(face);
            for (double dSize : c.sizes) {
                out.emplace_back(FontChoice{face, dSize, quick}, true);
                if (bDarkens)
                    out.emplace_back(FontChoice{face, dSize, GlyphRendering{quick.smoothing, quick.hinting, true}},
                                     true);
            }
        };
        // Before the quick look of face k of an order, where its sets are
        // not at hand: its sets and those of the faces after it, about two
        // for each thread, rendered at once. The look stops at an exact fit,
        // so the faces beyond are never rendered ahead.
        auto prefetchQuick = [&](const std::vector<const Candidate*>& order, std::size_t k) {
            const std::size_t nThreads = MakeHelpers() + 1;
            if (nThreads < 2) return;
            std::vector<std::pair<FontChoice, bool>> wanted;
            quickChoices(*order[k], wanted);
            if (std::all_of(wanted.begin(), wanted.end(),
                            [&](const auto& w) { return Resident(w.first, w.second) != nullptr; }))
                return;
            for (std::size_t n = k + 1; n < order.size() && wanted.size() < 2 * nThreads; ++n)
                quickChoices(*order[n], wanted);
            Prefetch(wanted, coverage, line);
        };
        auto quickLook = [&](const Candidate& c) {
            quickLooked[c.nFace] = true;
            const FontFace& face = m_faces[c.nFace];
            const GlyphRendering& quick =
                face.nBitmapPixels > 0 ? kBitmapRendering.front() : renderings.front();
            // A face whose stems some client darkens is looked at both ways:
            // its size is the one either fits best at.
            const bool bDarkens = face.nBitmapPixels == 0 && m_rasteriser.DarkensStems(face);
            double dFace = 1e9;
            for (double dSize : c.sizes) {
                double d = Try(FontChoice{face, dSize, quick}, true, coverage, line, best);
                if (bDarkens)
                    d = std::min(d, Try(FontChoice{face, dSize, GlyphRendering{quick.smoothing, quick.hinting, true}},
                                        true, coverage, line, best));
                quickBySize[c.nFace].emplace_back(d, dSize);
                dFace = std::min(dFace, d);
            }
            faceQuality.emplace_back(dFace, c.nFace);
            if (m_pTrace) m_pTrace->looked.emplace_back(face, dFace);
            if (dFace < kGood) closeLook(c.nFace);
        };
        // The faces that get quick looks, in rank order, until one fits
        // exactly.
        std::vector<const Candidate*> quickOrder;
        std::size_t nFaces = 0, nBitmapFaces = 0;
        for (const Candidate& c : candidates) {
            if (nFaces >= kQuickFaces && nBitmapFaces >= kBitmapFaces) break;
            const FontFace& face = m_faces[c.nFace];
            std::size_t& nCount = face.nBitmapPixels > 0 ? nBitmapFaces : nFaces;
            if (nCount >= (face.nBitmapPixels > 0 ? kBitmapFaces : kQuickFaces)) continue;
            ++nCount;
            quickOrder.push_back(&c);
        }
        for (std::size_t k = 0; k < quickOrder.size() && bestQuality() >= kExact; ++k) {
            prefetchQuick(quickOrder, k);
            quickLook(*quickOrder[k]);
        }
        auto byQuality = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(faceQuality.begin(), faceQuality.end(), byQuality);
        // The faces of the families that fit best, which the ranking put
        // beyond the quick looks' bound (a family's regular face behind its
        // bold and italic ones, a width or a display cut of it): faces of a
        // family draw alike, so the family that explains a line passably is
        // where a better explanation lies.
        std::vector<std::size_t> families;
        for (const auto& [dFace, nFace] : faceQuality) {
            if (families.size() >= kNeighbourFamilies || dFace >= kAcceptable) break;
            if (m_faces[nFace].nBitmapPixels == 0) families.push_back(nFace);
        }
        std::vector<const Candidate*> neighbourOrder;
        std::vector<bool> bOrdered = quickLooked;
        for (std::size_t nFamily : families) {
            for (const Candidate& c : candidates) {
                if (neighbourOrder.size() >= kNeighbourFaces) break;
                if (bOrdered[c.nFace] || m_faces[c.nFace].nBitmapPixels > 0 ||
                    !SameFamily(m_faces[c.nFace], m_faces[nFamily]))
                    continue;
                bOrdered[c.nFace] = true;
                neighbourOrder.push_back(&c);
            }
        }
        std::size_t nNeighbours = 0;
        for (; nNeighbours < neighbourOrder.size() && bestQuality() >= kExact; ++nNeighbours) {
            prefetchQuick(neighbourOrder, nNeighbours);
            quickLook(*neighbourOrder[nNeighbours]);
        }
        if (nNeighbours > 0) std::stable_sort(faceQuality.begin(), faceQuality.end(), byQuality);
        for (std::size_t n = 0; n < faceQuality.size() && n < kCloseFaces && bestQuality() >= kExact; ++n) {
            if (looked[faceQuality[n].second]) continue;
            closeLook(faceQuality[n].second);
        }
        // Remembered also where no installed face explains the line, with
        // the best fit (a recent prototype that beats it needs no search
        // for lines like it); a font found for such lines before is not
        // forgotten for one that none explains.
        const bool bChoice = best.pSet && bestQuality() < kAcceptable;
        if (bChoice || std::none_of(m_searched.begin(), m_searched.end(),
                                    [&](const Searched& s) { return s.nKey == nSearchKey; })) {
            m_searched.remove_if([&](const Searched& s) { return s.nKey == nSearchKey; });
            m_searched.push_front(
                Searched{nSearchKey, bChoice ? best.pSet->Choice() : FontChoice{}, bestQuality(), bChoice});
            if (m_searched.size() > kSearched) m_searched.pop_back();
        }
    }
    if (prototype.pSet) {
        // Both on their better baseline, as when the prototype was taken.
        settle(best);
        prototype.nTried = best.nTried;
        if (PrototypeWins(prototype.matches.front().Quality(), bestQuality())) {
            best = std::move(prototype);
            bPrototype = true;
        }
    }
    // Where the installed face that fits best fits poorly (a web font often
    // looks like an installed face that is not quite it), the prototypes
    // search too, and the better explanation of the line wins. A line taken
    // by a font found lately was looked at so already.
    if (m_pPrototypes && !bPrototype && (!bFound || bSearched) && bestQuality() >= kPrototypesCompete)
        takePrototype(m_pPrototypes->Find(coverage, line));
    if (m_bInfoDirty) StoreFaceInfo();
    if (m_pTrace) m_pTrace->bPrototype = bPrototype && best.pSet && bestQuality() < kAcceptable;
    if (!best.pSet || bestQuality() >= kAcceptable) {
        best.pSet = nullptr;
        best.matches.clear();
        if (nPrototypeResults == m_nPrototypeResults && StateKey() == nState) {
            FailedLine snapshot = Snapshot(coverage, line);
            snapshot.nState = nState;
            m_failed.push_front(std::move(snapshot));
            if (m_failed.size() > kFailedLines) m_failed.pop_back();
        }
        return best;
    }
    // The set found is the one most worth finding again at the next start.
    if (!bPrototype && m_unstored.erase(best.pSet) && m_pCache)
        m_pCache->Store(SetKey(best.pSet->Choice(), best.pSet->IsQuick()), best.pSet->ToBytes());
    if (!bSettled) settle(best);
    if (!bPrototype) {
        const double dFound = bestQuality();
        m_recent.Remember(best.pSet->Choice(), dFound, nSearchKey);
        // The whole search came back to a recent font it had passed over.
        const bool bPassedOver = std::any_of(triedRecent.begin(), triedRecent.end(), [&](const auto& p) {
            return p.first.SameAs(best.pSet->Choice());
        });
        // Only a good fit is confirmed: a poor one would make the good
        // ones confirmed before count for nothing.
        if (bSearched && bPassedOver && best.pSet->Choice().face.nBitmapPixels == 0 && dFound < kGood)
            m_recent.Confirm(best.pSet->Choice(), dFound);
        StoreRecent();
    }
    return best;
}
