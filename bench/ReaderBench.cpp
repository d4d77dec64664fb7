// The reader's speed. Two kinds of figures, each named in its label:
//  - stand-in: a memory of eight glyphs taught here from a seven-row bitmap
//    font on a fake screen (one candidate per key), the reading chain alone;
//  - real: the shipped base.mem reading words of the dictionary drawn as
//    screen text (DejaVu Sans Mono 13 px, one of the faces base.mem was
//    taught from, two colours), through the real X11 capture on a private
//    Xvfb, and in-process from the same pixels with the capture left out
//    (median and 99th percentile of single reads), the first read of a new
//    reader, and the resident memory a reader adds.

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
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

#include "dictionary/Transliteration.h"
#include "fakes/FakeScreen.h"
#include "platform/x11/X11Display.h"
#include "reader/ScreenReader.h"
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
        reader.SetSymbolAsker(&teacher);
        reader.SetGlyphObserver(&teacher);
        reader.SetMode(1);
        std::string strRead = reader.ReadWordAt(dc, x, y);
        reader.SetMode(0);
        reader.SetSymbolAsker(nullptr);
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
        std::string strText = s.reader.RecogniseSymbol(glyph);
        benchmark::DoNotOptimize(strText);
    }
    state.SetLabel("stand-in: one glyph of the 7-row bitmap font, memory of 8 glyphs (one candidate per key)");
}
BENCHMARK(BM_RecogniseSymbol);

// ------------------------------------------------------------ the real ones

const std::string kBaseMem = HOVERLEX_DATA_DIR "/base.mem";
constexpr const char* kFamily = "DejaVu Sans Mono";
constexpr int kPixelSize = 13;

void EnsureGui() {
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    if (QGuiApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct Point {
    int x, y;
    std::string strTruth;  // code page 1251, as the reader gives it
};

// Lines of dictionary words (the half teaching leaves alone) drawn into one
// image as a desktop draws text without smoothing, and a point on each word.
struct Page {
    QImage image;
    std::vector<Point> points;
    std::string strError;
    Page() {
        EnsureGui();
        std::vector<std::string> words;
        if (!ReadWordList(HOVERLEX_DATA_DIR "/en.dic", 200, false, words, strError)) return;
        QFont font;
        if (!MakeScreenFont(kFamily, kPixelSize, font, strError)) return;
        image = QImage(1000, 24 * 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        int nRow = 0;
        for (size_t w0 = 0; w0 < words.size() && nRow < 40; w0 += 5, ++nRow) {
            std::vector<std::string> line(words.begin() + static_cast<long>(w0),
                                          words.begin() + static_cast<long>(std::min(w0 + 5, words.size())));
            CRenderedLine rendered;
            if (!rendered.Render(font, line, 20, 17, 1000, 24, strError)) return;
            QImage part = rendered.Image().convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < 24; ++y)
                std::memcpy(image.scanLine(nRow * 24 + y), part.constScanLine(y), 4 * 1000);
            for (int i = 0; i < rendered.WordCount(); ++i) {
                int x = 0, y = 0;
                if (rendered.PointInWord(i, x, y))
                    points.push_back({x, nRow * 24 + y, Utf8ToCp1251Transliterated(line[static_cast<size_t>(i)])});
            }
        }
    }
};

const Page& ThePage() {
    static Page page;
    return page;
}

// The page in a window of its own on a private Xvfb, covering the screen's
// top-left corner; ready when the screen shows it to the last pixel.
struct ScreenPage {
    CVirtualDisplay xvfb{{1024, 1000, false}};
    Display* pDisplay = nullptr;
    std::unique_ptr<CX11Display> screen;
    std::string strError;
    ScreenPage() {
        const Page& page = ThePage();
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

ScreenPage& TheScreenPage() {
    static ScreenPage page;
    return page;
}

std::string Describe(const Page& page, long nRight, long nRead) {
    char sz[256];
    std::snprintf(sz, sizeof sz, "%zu words of en.dic, %s %d px two colours; %ld of %ld read right", page.points.size(),
                  kFamily, kPixelSize, nRight, nRead);
    return sz;
}

void Percentiles(benchmark::State& state, std::vector<double> micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// What one reader with base.mem adds to the resident memory, after reading
// every word of the page; first of the real ones, so that no reader before it
// left memory to be used again.
void BM_ResidentGrowthBaseMem(benchmark::State& state) {
    const Page& page = ThePage();
    if (!page.strError.empty()) {
        state.SkipWithError(page.strError.c_str());
        return;
    }
    CImageScreenDC dc;
    dc.SetImage(page.image);
    long nGrowth = 0;
    for (auto _ : state) {
        const long nBefore = ResidentKiB();
        CScreenReader reader(kBaseMem);
        for (const Point& p : page.points) benchmark::DoNotOptimize(reader.ReadWordAt(dc, p.x, p.y));
        nGrowth = ResidentKiB() - nBefore;
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(nGrowth) / 1024.0;
    state.SetLabel("real: resident memory a reader with the shipped base.mem adds, after reading the page once");
}
BENCHMARK(BM_ResidentGrowthBaseMem)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each read takes its strip from the X server (one XGetImage), as HovLex
// reads the screen.
void BM_ReadBaseMemX11Capture(benchmark::State& state) {
    ScreenPage& sp = TheScreenPage();
    if (!sp.strError.empty()) {
        state.SkipWithError(sp.strError.c_str());
        return;
    }
    const Page& page = ThePage();
    CScreenReader reader(kBaseMem);
    std::unique_ptr<IScreenDC> dc = sp.screen->GetDC();
    std::vector<double> micros;
    long nRight = 0, nRead = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Point& p = page.points[i++ % page.points.size()];
        const auto t0 = Clock::now();
        std::string strWord = reader.ReadWordAt(*dc, p.x, p.y);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        nRight += strWord == p.strTruth;
        ++nRead;
    }
    Percentiles(state, micros);
    state.SetLabel("real: shipped base.mem, X11 capture on Xvfb included; " + Describe(page, nRight, nRead));
}
BENCHMARK(BM_ReadBaseMemX11Capture);

// The same pixels from memory: the read alone, capture excluded.
void BM_ReadBaseMemInProcess(benchmark::State& state) {
    const Page& page = ThePage();
    if (!page.strError.empty()) {
        state.SkipWithError(page.strError.c_str());
        return;
    }
    CImageScreenDC dc;
    dc.SetImage(page.image);
    CScreenReader reader(kBaseMem);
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
    state.SetLabel("real: shipped base.mem, in-process, capture excluded; " + Describe(page, nRight, nRead));
}
BENCHMARK(BM_ReadBaseMemInProcess);

// A new reader: loading base.mem and its first read.
void BM_FirstReadBaseMem(benchmark::State& state) {
    const Page& page = ThePage();
    if (!page.strError.empty()) {
        state.SkipWithError(page.strError.c_str());
        return;
    }
    CImageScreenDC dc;
    dc.SetImage(page.image);
    for (auto _ : state) {
        auto reader = std::make_unique<CScreenReader>(kBaseMem);
        std::string strWord = reader->ReadWordAt(dc, page.points[0].x, page.points[0].y);
        benchmark::DoNotOptimize(strWord);
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
    state.SetLabel("real: a new reader loading the shipped base.mem, and its first read (in-process)");
}
BENCHMARK(BM_FirstReadBaseMem)->Unit(benchmark::kMillisecond);


}  // namespace

BENCHMARK_MAIN();
