// The reader's speed. Two kinds of figures, each named in its label:
//  - stand-in: a memory of eight glyphs taught here from a seven-row bitmap
//    font on a fake screen (one candidate per key), the reading chain alone;
//  - real: a reader as HovLex makes it reading words of the dictionary drawn
//    as screen text, through the real X11 capture on a private Xvfb, and
//    in-process from the same pixels with the capture left out (median and
//    99th percentile of single reads), the first read of a new reader, and
//    the resident memory a reader adds. The symbols memory engine with the
//    shipped base.mem reads two-colour DejaVu Sans Mono 13 px, a face it was
//    taught from; the font engine (HovLex's default) reads smoothed DejaVu
//    Sans 13 px and the two-colour page, over every font installed on this
//    machine, with its disk cache in a private folder of the benchmark's
//    (HovLex's is in the user's cache folder) shared by its rows, which
//    keeps the fonts found lately as HovLex keeps them (a later row's
//    reader starts with the fonts an earlier one found), and with the shipped
//    prototypes a smoothed page in a face that is neither installed nor
//    among the prototypes' faces (PT Sans Narrow, from the font package the
//    build unpacks for the prototypes, loaded by Qt from its file as a page
//    loads a web font). Its first read is measured with that cache empty
//    (cold: everything rendered and measured) and filled by an earlier
//    reader (warm: as at HovLex's next start), with the fonts that reader
//    found kept or not (the search for a font new to the reader).

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchData.h"
#include "dictionary/Transliteration.h"
#include "fakes/FakeScreen.h"
#include "platform/CacheFolder.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "platform/x11/X11Display.h"
#include "reader/FontFirstReader.h"
#include "reader/PrototypeFinder.h"
#include "reader/ScreenReader.h"
#include "reader/WordReader.h"
#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"
#include "tools/ImageScreenDC.h"
#include "tools/RenderText.h"
#include "tools/TeachGlyphs.h"

// Xlib last: its macros (None, Bool, Status) clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

// ------------------------------------------------------------ the stand-in

// A small bitmap font: seven rows, one piece per letter.
const std::map<char, std::vector<std::string>> kLetters = {
    {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'v', {".....", ".....", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".####"}},
    {'r', {"....", "....", "#.##", "##..", "#...", "#...", "#..."}},
    {'l', {"#", "#", "#", "#", "#", "#", "#"}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
};

// Draws the word at screen row 26 from column 370 with two blank columns
// between letters; returns the word's width.
int DrawWord(CFakeScreenDC& dc, const std::string& strWord) {
    int x = 370;
    for (char ch : strWord) {
        const std::vector<std::string>& rows = kLetters.at(ch);
        dc.DrawPicture(x, 26, rows);
        x += static_cast<int>(rows[0].size()) + 2;
    }
    return x - 370 - 2;
}

class CTeacher : public ISymbolAsker, public CScreenReader::IGlyphObserver {
public:
    explicit CTeacher(std::string strWord) : m_strWord(std::move(strWord)) {}
    bool AskSymbol(const COLORREF*, int, int, std::string& strSymbol) override {
        strSymbol = m_strWord.substr(m_nGlyph, 1);
        return true;
    }
    void OnGlyph(const CScreenReader&, const GlyphImage& glyph, const std::string&) override {
        ++m_nGlyph;
        m_glyphs.emplace_back(glyph.pPixels, glyph.pPixels + kGlyphCells);
        m_widths.push_back(glyph.nWidth);
        m_nHeight = glyph.nHeight;
    }
    std::string m_strWord;
    size_t m_nGlyph = 0;
    std::vector<std::vector<COLORREF>> m_glyphs;
    std::vector<int> m_widths;
    int m_nHeight = 0;
};

struct StandIn {
    CTempFolder dir;
    CFakeScreenDC dc{800, 60};
    CScreenReader reader{dir / "bench.mem"};
    CTeacher teacher{"hoverlex"};
    int x = 0, y = 29;
    StandIn() {
        int nWidth = DrawWord(dc, teacher.m_strWord);
        x = 370 + nWidth / 2;
        reader.Memory().SetSymbolAsker(&teacher);
        reader.SetGlyphObserver(&teacher);
        reader.SetMode(1);
        std::string strRead = reader.ReadWordAt(dc, x, y);
        reader.SetMode(0);
        reader.Memory().SetSymbolAsker(nullptr);
        reader.SetGlyphObserver(nullptr);
        if (strRead != teacher.m_strWord || reader.ReadWordAt(dc, x, y) != teacher.m_strWord) {
            std::fprintf(stderr, "the taught word reads back as '%s'\n", strRead.c_str());
            std::abort();
        }
    }
};

StandIn& TheStandIn() {
    static StandIn s;
    return s;
}

void BM_ReadWordAt(benchmark::State& state) {
    StandIn& s = TheStandIn();
    for (auto _ : state) {
        std::string strWord = s.reader.ReadWordAt(s.dc, s.x, s.y);
        benchmark::DoNotOptimize(strWord);
    }
    state.SetLabel("stand-in: 8-letter word of a 7-row bitmap font on a fake screen, memory of 8 glyphs taught here");
}
BENCHMARK(BM_ReadWordAt);

void BM_RecogniseSymbol(benchmark::State& state) {
    StandIn& s = TheStandIn();
    // The o: one piece with a hole.
    GlyphImage glyph{s.teacher.m_glyphs[1].data(), s.teacher.m_widths[1], s.teacher.m_nHeight};
    for (auto _ : state) {
        std::string strText = s.reader.Memory().RecogniseSymbol(glyph);
        benchmark::DoNotOptimize(strText);
    }
    state.SetLabel("stand-in: one glyph of the 7-row bitmap font, memory of 8 glyphs (one candidate per key)");
}
BENCHMARK(BM_RecogniseSymbol);

// ------------------------------------------------------------ the real ones

const std::string kBaseMem = HOVERLEX_DATA_DIR "/base.mem";

void EnsureGui() {
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    if (QGuiApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: a static one ended after Qt's own statics at exit
    // and crashed there (it removes the page's application fonts).
    static QGuiApplication* pApp = new QGuiApplication(argc, argv);
    (void)pApp;
}

struct Point {
    int x, y;
    std::string strTruth;  // code page 1251, as the reader gives it
};

// What a page shows: its face, its size, smoothed or in two colours.
struct PageStyle {
    const char* pszFamily;
    int nPixelSize;
    bool bSmoothed;
    const char* pszFile = nullptr;  // a face that is not installed, loaded from its file
};

// Lines of dictionary words (the half teaching leaves alone) drawn into one
// image as a desktop draws text, 24 rows a line, dark on light, and a point
// on each word: its darkest ink nearest the middle of its box, on the middle
// of the x-height.
struct Page {
    PageStyle style;
    QImage image;
    std::vector<Point> points;
    std::string strError;
    explicit Page(const PageStyle& s) : style(s) {
        EnsureGui();
        std::vector<std::string> words;
        if (!ReadWordList(HOVERLEX_DATA_DIR "/en.dic", 200, false, words, strError)) return;
        if (style.pszFile && QFontDatabase::addApplicationFont(QString::fromStdString(style.pszFile)) < 0) {
            strError = std::string("cannot load the face ") + style.pszFile;
            return;
        }
        QFont font;
        if (!MakeScreenFont(style.pszFamily, style.nPixelSize, font, strError)) return;
        if (style.bSmoothed) font.setStyleStrategy(QFont::PreferAntialias);
        constexpr int kLine = 24, kLines = 40, kLeft = 20;
        image = QImage(1000, kLine * kLines, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, style.bSmoothed);
        painter.setFont(font);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        const QFontMetrics fm(font);
        int nRow = 0;
        for (size_t w0 = 0; w0 + 5 <= words.size() && nRow < kLines; w0 += 5, ++nRow) {
            const int nBaseline = nRow * kLine + 17;
            QString line;
            for (size_t w = w0; w < w0 + 5; ++w) {
                const int x0 = kLeft + fm.horizontalAdvance(line);
                const int x1 = x0 + fm.horizontalAdvance(QString::fromStdString(words[w])) - 1;
                points.push_back({(x0 + x1) / 2, nBaseline - std::max(1, fm.xHeight() / 2),
                                  Utf8ToCp1251Transliterated(words[w])});
                line += QString::fromStdString(words[w]) + " ";
            }
            painter.drawText(kLeft, nBaseline, line.trimmed());
        }
        painter.end();
        // Onto the ink: the darkest pixel near the middle of the word.
        for (Point& p : points) {
            int nBest = 1 << 30, bx = p.x, by = p.y;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -6; dx <= 6; ++dx) {
                    const int g = qGray(image.pixel(p.x + dx, p.y + dy));
                    const int score = g * 4 + std::abs(dx) * 8 + std::abs(dy) * 16;
                    if (g < 160 && score < nBest) {
                        nBest = score;
                        bx = p.x + dx;
                        by = p.y + dy;
                    }
                }
            p.x = bx;
            p.y = by;
        }
    }
    std::string Describe() const {
        char sz[288];
        std::snprintf(sz, sizeof sz,
                      "the first %zu words of en.dic's untaught half (they change with the dictionaries), %s %d px "
                      "%s%s",
                      points.size(), style.pszFamily, style.nPixelSize, style.bSmoothed ? "smoothed (grey)" : "two colours",
                      style.pszFile ? ", a face neither installed nor among the prototypes" : "");
        return sz;
    }
};

const Page& TwoColourPage() {
    // One of the faces base.mem was taught from.
    static const Page page({"DejaVu Sans Mono", 13, false});
    return page;
}

// A page in a window of its own on a private Xvfb, covering the screen's
// top-left corner; ready when the screen shows it to the last pixel.
struct ScreenPage {
    CVirtualDisplay xvfb{{1024, 1000, false}};
    Display* pDisplay = nullptr;
    std::unique_ptr<CX11Display> screen;
    std::string strError;
    explicit ScreenPage(const Page& page) {
        if (!page.strError.empty()) {
            strError = page.strError;
            return;
        }
        if (!xvfb.IsReady()) {
            strError = "Xvfb: " + xvfb.Error();
            return;
        }
        pDisplay = XOpenDisplay(xvfb.Name().c_str());
        if (!pDisplay) {
            strError = "cannot open " + xvfb.Name();
            return;
        }
        const int nScreen = DefaultScreen(pDisplay);
        const int cx = page.image.width(), cy = page.image.height();
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        attrs.event_mask = ExposureMask;
        Window win = XCreateWindow(pDisplay, RootWindow(pDisplay, nScreen), 0, 0, static_cast<unsigned>(cx),
                                   static_cast<unsigned>(cy), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWEventMask, &attrs);
        XMapWindow(pDisplay, win);
        XEvent ev;
        do XNextEvent(pDisplay, &ev);
        while (ev.type != Expose);
        auto* pData = static_cast<char*>(std::malloc(static_cast<size_t>(cx) * cy * 4));
        XImage* pImage = XCreateImage(pDisplay, DefaultVisual(pDisplay, nScreen),
                                      static_cast<unsigned>(DefaultDepth(pDisplay, nScreen)), ZPixmap, 0, pData,
                                      static_cast<unsigned>(cx), static_cast<unsigned>(cy), 32, 0);
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) XPutPixel(pImage, x, y, page.image.pixel(x, y) & 0xFFFFFF);
        XPutImage(pDisplay, win, DefaultGC(pDisplay, nScreen), pImage, 0, 0, 0, 0, static_cast<unsigned>(cx),
                  static_cast<unsigned>(cy));
        XDestroyImage(pImage);
        XSync(pDisplay, False);
        screen = std::make_unique<CX11Display>(xvfb.Name());
        // Polls, with a bound, until the screen shows the page.
        for (int i = 0; i < 200; ++i) {
            const std::vector<COLORREF> shot = screen->CaptureRect(0, 0, cx, cy);
            bool bSame = true;
            for (int y = 0; y < cy && bSame; ++y)
                for (int x = 0; x < cx && bSame; ++x) {
                    const QRgb v = page.image.pixel(x, y);
                    bSame = shot[static_cast<size_t>(y) * cx + x] == RGB(qRed(v), qGreen(v), qBlue(v));
                }
            if (bSame) return;
            XSync(pDisplay, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        strError = "the page never showed on the screen";
    }
    ~ScreenPage() {
        screen.reset();
        if (pDisplay) XCloseDisplay(pDisplay);
    }
};

// A reader as HovLex makes it, and what the label calls it.
struct Engine {
    const char* pszName;
    std::unique_ptr<IWordReader> (*pfnMake)();
};

std::unique_ptr<IWordReader> MakeMemoryReader() { return std::make_unique<CScreenReader>(kBaseMem); }

const Engine kMemory = {"symbols memory engine, shipped base.mem", &MakeMemoryReader};

// The reader HovLex makes by default: the font path with its own rasteriser
// (FreeType through fontconfig, over the fonts installed here), base.mem
// beside it.
class CFontEngineReader : public IWordReader {
public:
    // The fonts found lately are kept in the disk cache as HovLex keeps
    // them, unless bRecentKept is false.
    explicit CFontEngineReader(const std::string& strCacheFolder, bool bPrototypes = false, bool bRecentKept = true)
        : m_cache(strCacheFolder, kGlyphCacheBytes), m_reader(m_rasteriser, kBaseMem) {
        m_rasteriser.SetCache(&m_cache);
        m_reader.FontPath().Finder().SetRecentKept(bRecentKept);
        if (bPrototypes)
            m_reader.FontPath().Finder().SetPrototypes(
                std::make_unique<CPrototypeFinder>(HOVERLEX_DATA_DIR "/prototypes.dat"));
    }
    std::string ReadWordAt(IScreenDC& dc, int x, int y) override { return m_reader.ReadWordAt(dc, x, y); }
    int GetMode() const override { return m_reader.GetMode(); }
    int SetMode(int nMode) override { return m_reader.SetMode(nMode); }
    int ChangeMemoryFile(const std::string& strPath) override { return m_reader.ChangeMemoryFile(strPath); }
    const std::string& GetMemoryFile() const override { return m_reader.GetMemoryFile(); }
    int FlushMemory(bool bFinal) override { return m_reader.FlushMemory(bFinal); }

private:
    CCacheFolder m_cache;
    CFreeTypeRasteriser m_rasteriser;
    CFontFirstReader m_reader;
};

// The benchmark's own disk cache, shared by the readers it makes.
const CTempFolder& BenchCache() {
    static const CTempFolder folder;
    return folder;
}

std::unique_ptr<IWordReader> MakeFontReader() { return std::make_unique<CFontEngineReader>(BenchCache() / "glyphs"); }

const Engine kFont = {"font engine (FreeType, installed fonts, disk cache) with base.mem", &MakeFontReader};

std::unique_ptr<IWordReader> MakePrototypeReader() {
    return std::make_unique<CFontEngineReader>(BenchCache() / "glyphs", true);
}

const Engine kPrototypes = {"font engine (FreeType, installed fonts, disk cache) with base.mem and the shipped prototypes.dat",
                            &MakePrototypeReader};

const Page& WebFontPage() {
    static const Page page(
        {"PT Sans Narrow", 13, true, HOVERLEX_BINARY_DIR "/prototype-fonts/root/usr/share/fonts/truetype/paratype/PTN57F.ttf"});
    return page;
}

const Page& SmoothedPage() {
    static const Page page({"DejaVu Sans", 13, true});
    return page;
}

void Percentiles(benchmark::State& state, std::vector<double> micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// Reads every point of the page in turn, each read timed alone.
void ReadPage(benchmark::State& state, IWordReader& reader, IScreenDC& dc, const Page& page, const std::string& strWhat) {
    std::vector<double> micros;
    long nRight = 0, nRead = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Point& p = page.points[i++ % page.points.size()];
        const auto t0 = Clock::now();
        std::string strWord = reader.ReadWordAt(dc, p.x, p.y);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        nRight += strWord == p.strTruth;
        ++nRead;
    }
    Percentiles(state, micros);
    state.SetLabel(strWhat + "; " + page.Describe() + "; " + std::to_string(nRight) + " of " + std::to_string(nRead) +
                   " read right");
}

// What a new reader adds to the resident memory, after reading every word
// of the page; run before the other real ones, so that no reader before it
// left memory to be used again.
void ResidentGrowth(benchmark::State& state, const Engine& engine, const Page& page) {
    if (!page.strError.empty()) return state.SkipWithError(page.strError.c_str());
    CImageScreenDC dc;
    dc.SetImage(page.image);
    long nGrowth = 0;
    for (auto _ : state) {
        const long nBefore = ResidentKiB();
        std::unique_ptr<IWordReader> reader = engine.pfnMake();
        for (const Point& p : page.points) benchmark::DoNotOptimize(reader->ReadWordAt(dc, p.x, p.y));
        nGrowth = ResidentKiB() - nBefore;
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(nGrowth) / 1024.0;
    state.SetLabel(std::string("real: resident memory a new reader adds (") + engine.pszName +
                   "), after reading the page once, its disk cache (if any) as the run found it (an empty one "
                   "renders every glyph set and holds more); " +
                   page.Describe());
}

// Each read takes its strip from the X server (one XGetImage), as HovLex
// reads the screen.
void ReadX11(benchmark::State& state, const Engine& engine, const Page& page) {
    static std::map<const Page*, std::unique_ptr<ScreenPage>> screens;
    std::unique_ptr<ScreenPage>& sp = screens[&page];
    if (!sp) sp = std::make_unique<ScreenPage>(page);
    if (!sp->strError.empty()) return state.SkipWithError(sp->strError.c_str());
    std::unique_ptr<IWordReader> reader = engine.pfnMake();
    std::unique_ptr<IScreenDC> dc = sp->screen->GetDC();
    ReadPage(state, *reader, *dc, page, std::string("real: ") + engine.pszName + ", X11 capture on Xvfb included");
}

// The same pixels from memory: the read alone, capture excluded.
void ReadInProcess(benchmark::State& state, const Engine& engine, const Page& page) {
    if (!page.strError.empty()) return state.SkipWithError(page.strError.c_str());
    CImageScreenDC dc;
    dc.SetImage(page.image);
    std::unique_ptr<IWordReader> reader = engine.pfnMake();
    ReadPage(state, *reader, dc, page, std::string("real: ") + engine.pszName + ", in-process, capture excluded");
}

// A new reader: everything it loads, and its first read.
void FirstRead(benchmark::State& state, const Engine& engine, const Page& page) {
    if (!page.strError.empty()) return state.SkipWithError(page.strError.c_str());
    CImageScreenDC dc;
    dc.SetImage(page.image);
    for (auto _ : state) {
        std::unique_ptr<IWordReader> reader = engine.pfnMake();
        std::string strWord = reader->ReadWordAt(dc, page.points[0].x, page.points[0].y);
        benchmark::DoNotOptimize(strWord);
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::string("real: a new reader (") + engine.pszName +
                   ") and its first read, in-process, its disk cache (if any) as the rows before left it; " +
                   page.Describe());
}

// A new font reader and its first read, with its disk cache empty (cold)
// or filled by a reader that read the page before (warm). Warm, the reader
// either finds the fonts the earlier one found lately (HovLex keeps them:
// its next start on the same desktop) or does not know them (a font new to
// the reader: the search over the faces' measures and the glyph sets on
// disk). FreeType and fontconfig are started once for the process, as
// HovLex starts them once: their start is in the first iteration only.
enum class ECache { Cold, WarmRecent, WarmSearch };

// The first nWords words of the page, a new reader for each in turn (one:
// the page's first word, "Of", every time).
void FirstReadFontCache(benchmark::State& state, ECache cache, std::size_t nWords) {
    const Page& page = SmoothedPage();
    if (!page.strError.empty()) return state.SkipWithError(page.strError.c_str());
    nWords = std::min(nWords, page.points.size());
    CImageScreenDC dc;
    dc.SetImage(page.image);
    CTempFolder warm;
    if (cache != ECache::Cold) {
        for (std::size_t i = 0; i < nWords; ++i) {
            CFontEngineReader reader(warm / "glyphs");
            benchmark::DoNotOptimize(reader.ReadWordAt(dc, page.points[i].x, page.points[i].y));
        }
    }
    std::size_t nRead = 0, nRight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pCold = std::make_unique<CTempFolder>();
        const std::string strFolder = cache != ECache::Cold ? warm / "glyphs" : *pCold / "glyphs";
        const Point& p = page.points[nRead++ % nWords];
        state.ResumeTiming();
        auto reader = std::make_unique<CFontEngineReader>(strFolder, false, cache != ECache::WarmSearch);
        std::string strWord = reader->ReadWordAt(dc, p.x, p.y);
        benchmark::DoNotOptimize(strWord);
        state.PauseTiming();
        nRight += strWord == p.strTruth;
        reader.reset();
        pCold.reset();
        state.ResumeTiming();
    }
    const char* pszCache = cache == ECache::Cold ? "disk cache cold (empty folder)"
                           : cache == ECache::WarmRecent
                               ? "disk cache warm (filled by earlier readers), the fonts they found lately kept"
                               : "disk cache warm (filled by earlier readers), the font new to this reader (a search)";
    const std::string strWords = nWords == 1 ? "the page's first word \"" + page.points[0].strTruth + "\""
                                             : "each of the page's first " + std::to_string(nWords) + " words in turn";
    const std::string strThreads = std::to_string(std::min<std::size_t>(
        CFontFinder::kSearchThreads, std::max(1u, std::thread::hardware_concurrency())));
    state.SetLabel(std::string("real: a new reader (font engine, installed fonts, a search's glyph sets rendered on ") +
                   strThreads + " threads) and its first read, in-process, " + pszCache + ", " + strWords + " (" + std::to_string(nRight) + " of " + std::to_string(nRead) +
                   " read right); " + page.Describe());
}

// Every word of the page read three times: the first time each face and
// size is seen, and again once what was found is remembered.
constexpr int kPageReads = 600;

void BM_ResidentGrowthFont(benchmark::State& state) { ResidentGrowth(state, kFont, SmoothedPage()); }
BENCHMARK(BM_ResidentGrowthFont)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_ReadFontX11Capture(benchmark::State& state) { ReadX11(state, kFont, SmoothedPage()); }
BENCHMARK(BM_ReadFontX11Capture)->Iterations(kPageReads);
void BM_ReadFontInProcess(benchmark::State& state) { ReadInProcess(state, kFont, SmoothedPage()); }
BENCHMARK(BM_ReadFontInProcess)->Iterations(kPageReads);
void BM_ReadFontInProcessTwoColours(benchmark::State& state) { ReadInProcess(state, kFont, TwoColourPage()); }
BENCHMARK(BM_ReadFontInProcessTwoColours)->Iterations(kPageReads);
void BM_FirstReadFont(benchmark::State& state) { FirstRead(state, kFont, SmoothedPage()); }
BENCHMARK(BM_FirstReadFont)->Unit(benchmark::kMillisecond);
void BM_FirstReadFontColdCache(benchmark::State& state) { FirstReadFontCache(state, ECache::Cold, 1); }
BENCHMARK(BM_FirstReadFontColdCache)->Unit(benchmark::kMillisecond);
void BM_FirstReadFontColdCacheTenWords(benchmark::State& state) { FirstReadFontCache(state, ECache::Cold, 10); }
BENCHMARK(BM_FirstReadFontColdCacheTenWords)->Iterations(10)->Unit(benchmark::kMillisecond);
void BM_FirstReadFontWarmCache(benchmark::State& state) { FirstReadFontCache(state, ECache::WarmRecent, 1); }
BENCHMARK(BM_FirstReadFontWarmCache)->Unit(benchmark::kMillisecond);
void BM_FirstReadFontWarmCacheNewFont(benchmark::State& state) { FirstReadFontCache(state, ECache::WarmSearch, 1); }
BENCHMARK(BM_FirstReadFontWarmCacheNewFont)->Unit(benchmark::kMillisecond);
void BM_FirstReadFontWarmCacheNewFontTenWords(benchmark::State& state) {
    FirstReadFontCache(state, ECache::WarmSearch, 10);
}
BENCHMARK(BM_FirstReadFontWarmCacheNewFontTenWords)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ResidentGrowthPrototypes(benchmark::State& state) { ResidentGrowth(state, kPrototypes, WebFontPage()); }
BENCHMARK(BM_ResidentGrowthPrototypes)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_ReadPrototypesInProcess(benchmark::State& state) { ReadInProcess(state, kPrototypes, WebFontPage()); }
BENCHMARK(BM_ReadPrototypesInProcess)->Iterations(kPageReads);
void BM_FirstReadPrototypes(benchmark::State& state) { FirstRead(state, kPrototypes, WebFontPage()); }
BENCHMARK(BM_FirstReadPrototypes)->Unit(benchmark::kMillisecond);

void BM_ResidentGrowthMemory(benchmark::State& state) { ResidentGrowth(state, kMemory, TwoColourPage()); }
BENCHMARK(BM_ResidentGrowthMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_ReadMemoryX11Capture(benchmark::State& state) { ReadX11(state, kMemory, TwoColourPage()); }
BENCHMARK(BM_ReadMemoryX11Capture)->Iterations(kPageReads);
void BM_ReadMemoryInProcess(benchmark::State& state) { ReadInProcess(state, kMemory, TwoColourPage()); }
BENCHMARK(BM_ReadMemoryInProcess)->Iterations(kPageReads);
void BM_FirstReadMemory(benchmark::State& state) { FirstRead(state, kMemory, TwoColourPage()); }
BENCHMARK(BM_FirstReadMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
