// How each client's smoothed text departs from the rasteriser's own
// rendering of the font that explains it: the ink coverage of the glyphs of
// words read right, against the rendering placed where it fits them best,
// by the rendering's coverage. A client that blends as the rasteriser
// renders shows no offset; one that lightens or darkens the mid-tones (a
// contrast or gamma step of its own) shows it in the middle columns.
//
//   ink_tone RUN_DIR [--jobs N]
//
// RUN_DIR is a run folder of the reading-accuracy suite (plan.tsv and
// samples.tsv, the images they name). Only smoothed text of installed faces
// counts, read one word at a time with a fresh reader (no font remembered).

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Cp1251.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "reader/FontReader.h"
#include "reader/InkCoverage.h"
#include "reader/PrototypeRasteriser.h"
#include "tools/ImageScreenDC.h"

#include "RunFolder.h"

namespace {

// Takes a colour written as "#RRGGBB" and weighs its channels 30, 59 and 11, so the result runs
// from 0 to 25500 and means something only beside another such result: "#FF0000" gives 255 * 30 =
// 7650. Text of any other length gives 0, the same as black.
int Luminance(const std::string& strHex) {
    if (strHex.size() != 7) return 0;
    const long v = std::strtol(strHex.c_str() + 1, nullptr, 16);
    return static_cast<int>(((v >> 16) & 0xFF) * 30 + ((v >> 8) & 0xFF) * 59 + (v & 0xFF) * 11);
}

struct Sample {
    std::string strKey, strImage, strTruth;
    int x = 0, y = 0;
};

constexpr int kBins = 8;  // of the rendering's coverage, 32 wide
// Counts are per channel value, not per pixel, so the three channels of one pixel may fall into
// three different bins. The sums are signed.
struct Tally {
    double aSum[kBins] = {};
    long aCount[kBins] = {};
    long nWords = 0;
    void Add(const Tally& o) {
        for (int b = 0; b < kBins; ++b) {
            aSum[b] += o.aSum[b];
            aCount[b] += o.aCount[b];
        }
        nWords += o.nWords;
    }
};

// The pixels of one glyph against its best-placed rendering.
void MeasureGlyph(IGlyphRasteriser& ras, const FontReadExplain& e, const FontReadExplain::Glyph& g,
                  const CInkCoverage& cov, Tally& tally) {
    // One byte is a whole character in CP1251, so the cut cannot split one. Empty text gives no
    // code point and the glyph is left out.
    const std::u32string chars = Utf8ToCodePoints(Cp1251ToUtf8(g.strText.substr(0, 1)));
    if (chars.size() != 1) return;
    // Every placement fills a tally of its own, and only that of the closest placement is handed
    // on. If nothing could be rendered, best stays all zeros and adds nothing.
    long nBest = LONG_MAX;
    Tally best;
    const bool bWhole = e.font.rendering.hinting == EGlyphHinting::Full;
    // Sixteen phases, 0 to 60. With full hinting only phase 0 is tried, by the break at the end of
    // the loop.
    for (int nPhase = 0; nPhase < 64; nPhase += 4) {
        std::vector<RasterGlyph> glyphs;
        if (!ras.RenderGlyphs(e.font.face, e.font.dPixelSize, e.font.rendering, nPhase, chars, glyphs) ||
            glyphs.empty() || !glyphs[0].bPresent)
            break;
        const RasterGlyph& r = glyphs[0];
        // The first and last columns with any ink, over all three channels. A blank rendering
        // leaves nLast at -1, which keeps the placement loops from running.
        int nFirst = r.nWidth, nLast = -1;
        for (int x = 0; x < r.nWidth; ++x)
            for (int y = 0; y < r.nHeight; ++y)
                for (int i = 0; i < 3; ++i)
                    if (r.coverage[(static_cast<std::size_t>(y) * r.nWidth + x) * 3 + i]) {
                        nFirst = std::min(nFirst, x);
                        nLast = std::max(nLast, x);
                    }
        for (int dx = -1; dx <= 1 && nLast >= 0; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                long nDiff = 0;
                Tally t;
                for (int x = nFirst; x <= nLast; ++x)
                    for (int y = 0; y < r.nHeight; ++y) {
                        // The first inked column, not the rendering's own left edge, is laid on
                        // the glyph's left edge. With the baseline at 20, nTop 9 and dy 0, the
                        // rendering's top row falls on row 11.
                        const int c = g.nLeft + dx + (x - nFirst), row = e.line.nBaseline + dy - r.nTop + y;
                        if (cov.IsRule(c, row)) continue;
                        // Rendered ink that falls outside the strip is compared with no ink at
                        // all.
                        const bool bIn = c >= 0 && row >= 0 && c < cov.Columns() && row < cov.Rows();
                        for (int i = 0; i < 3; ++i) {
                            const int nRendered = r.coverage[(static_cast<std::size_t>(y) * r.nWidth + x) * 3 + i];
                            const int nSeen = bIn ? cov.At(c, row)[i] : 0;
                            // The difference also counts places where the rendering is blank, so
                            // client ink there speaks against a placement. The bins below take
                            // only places the rendering covers.
                            nDiff += std::abs(nRendered - nSeen);
                            if (nRendered == 0) continue;
                            // Each bin is 256 / 8 = 32 wide: coverage 31 goes to bin 0, 32 to bin
                            // 1 and 255 to bin 7.
                            const int b = std::min(kBins - 1, nRendered / (256 / kBins));
                            t.aSum[b] += nSeen - nRendered;
                            ++t.aCount[b];
                        }
                    }
                if (nDiff < nBest) {
                    nBest = nDiff;
                    best = t;
                }
            }
        if (bWhole) break;
    }
    tally.Add(best);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ink_tone RUN_DIR [--jobs N]\n");
        return 2;
    }
    const std::string strRun = argv[1];
    int nJobs = 4;
    // An option other than --jobs, or --jobs with no value after it, is passed over silently. A
    // value that is not a number becomes one job.
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--jobs") nJobs = std::max(1, std::atoi(argv[i + 1]));

    const std::map<std::string, std::vector<std::string>> plan = LoadPlan(strRun);
    // JOB CLIENT SMOOTH HINT THEME FORE BACK BAND UNDERLINE GROUP ...
    std::vector<Sample> samples;
    std::ifstream samplesIn(strRun + "/samples.tsv");
    for (std::string s; std::getline(samplesIn, s);) {
        std::vector<std::string> f = Split(s);
        if (f.size() < 7) continue;
        auto it = plan.find(f[0]);
        if (it == plan.end()) continue;
        const std::vector<std::string>& p = it->second;
        if (p[2] == "none" || p[9] != "installed") continue;
        // Where the plan names a band, that colour and not the page's is the ground the ink is
        // compared with.
        const std::string& strBack = p[7].empty() ? p[6] : p[7];
        const bool bLight = Luminance(p[5]) > Luminance(strBack);
        samples.push_back(Sample{p[1] + " " + p[2] + " " + p[3] + (bLight ? " light ink" : " dark ink"), f[2], f[6],
                                 std::atoi(f[3].c_str()), std::atoi(f[4].c_str())});
    }
    if (samples.empty()) {
        std::fprintf(stderr, "ink_tone: no smoothed samples of installed faces in %s\n", strRun.c_str());
        return 1;
    }

    std::map<std::string, Tally> tallies;
    std::map<std::string, long> read, total;
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    // Each worker has its own rasteriser and images. The workers share the sample list, which they
    // only read, the atomic index that gives each sample to one of them, and the three maps
    // guarded by the lock.
    auto work = [&] {
        CFreeTypeRasteriser ras;
        std::map<std::string, std::unique_ptr<CImageScreenDC>> images;
        for (std::size_t n; (n = next++) < samples.size();) {
            const Sample& s = samples[n];
            std::unique_ptr<CImageScreenDC>& pDc = images[s.strImage];
            if (!pDc) {
                pDc = std::make_unique<CImageScreenDC>();
                std::string strError;
                if (!pDc->Load(s.strImage, strError)) continue;
            }
            CFontReader reader(ras);
            reader.SetExplain(true);
            const std::string strWord = Cp1251ToUtf8(reader.ReadWordAt(*pDc, s.x, s.y));
            const FontReadExplain& e = reader.Explain();
            // The font must come from a real file: a name that starts with the prototype prefix
            // does not count, even when the word was read right.
            const bool bRight = strWord == s.strTruth && e.bFont &&
                                e.font.face.strFile.rfind(CPrototypeRasteriser::kFilePrefix, 0) != 0;
            Tally t;
            if (bRight) {
                // The strip is fetched again at the place the reader reported, because the
                // baseline and glyph positions in its explanation are used below as rows and
                // columns of that strip.
                std::vector<COLORREF> strip(static_cast<std::size_t>(kFontStripColumns) * kFontStripRows);
                pDc->CaptureRect(e.nStripLeft, e.nStripTop, kFontStripColumns, kFontStripRows);
                pDc->GetPixels(e.nStripLeft, e.nStripTop, kFontStripColumns, kFontStripRows, strip.data(),
                               kFontStripRows);
                CInkCoverage cov;
                cov.Measure(strip.data(), kFontStripColumns, kFontStripRows, kFontStripCursorColumn,
                            kFontStripCursorRow);
                cov.RemoveRules();
                for (const FontReadExplain::Glyph& g : e.glyphs)
                    if (!g.bFromMemory) MeasureGlyph(ras, e, g, cov, t);
                t.nWords = 1;
            }
            // The lock is taken only after the slow reading and measuring. A misread word still
            // raises the total and adds an empty tally, so its row is printed.
            std::lock_guard<std::mutex> guard(lock);
            ++total[s.strKey];
            if (bRight) ++read[s.strKey];
            tallies[s.strKey].Add(t);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < nJobs; ++i) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();

    std::printf("Ink coverage minus the rendering's, mean per channel value (of 255), by the rendering's coverage;\n"
                "over the glyphs of the words read right (a fresh reader each, installed faces, smoothed text).\n\n");
    std::printf("%-34s %9s", "client smoothing hinting ink", "words");
    // The 32 is written out here, while MeasureGlyph derives its bin width from kBins; the two
    // have to change together.
    for (int b = 0; b < kBins; ++b) std::printf(" %4d-%-3d", b * 32, b * 32 + 31);
    std::printf("\n");
    for (const auto& [strKey, t] : tallies) {
        std::printf("%-34s %4ld/%-4ld", strKey.c_str(), read[strKey], total[strKey]);
        for (int b = 0; b < kBins; ++b) {
            // A bin nothing fell into has no mean, and the dash avoids dividing by zero. A
            // positive figure means the client put down more ink than the rendering.
            if (t.aCount[b] == 0) {
                std::printf(" %8s", "-");
            } else {
                std::printf(" %+8.1f", t.aSum[b] / t.aCount[b]);
            }
        }
        std::printf("\n");
    }
    return 0;
}
