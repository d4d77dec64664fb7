// The main window's watch loop, one tick at a time, and the memory its
// dictionary takes. Each benchmark's label says what is real and what
// stands in:
// - the English -> Russian dictionary's own memory (the translator alone,
//   over the built data/en.dic and data/ru.dic, no word stems);
// - an idle tick with the pointer and the screen in memory, and one against
//   a real X server (Xvfb): the pointer query's round trip included;
// - the tenth tick of a rest up to the popup shown (real translator, the Qt
//   popup on Qt's offscreen platform), once with a reader that only gives
//   "house" and once with the real reader and the built base.mem over text
//   rendered into a screen in memory (the X11 capture is not part of it).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchData.h"
#include "app/HovLexDlg.h"
#include "app/HovLexParts.h"
#include "dictionary/Translator.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeScreen.h"
#include "fakes/FakeUi.h"
#include "platform/x11/X11Display.h"
#include "reader/ScreenReader.h"
#include "support/VirtualDisplay.h"
#include "ui/AboutDialog.h"
#include "ui/OptionsDialog.h"
#include "ui/TipWindow.h"

namespace {

const std::string kDataDir = HOVERLEX_DATA_DIR;

// Qt's offscreen platform says at every show that it cannot raise a
// window; nothing here needs it to.
QtMessageHandler g_qtMessages = nullptr;
void DropRaiseNotes(QtMsgType type, const QMessageLogContext& context, const QString& strMessage) {
    if (strMessage.contains(QStringLiteral("does not support raise()"))) return;
    if (g_qtMessages) g_qtMessages(type, context, strMessage);
}

QApplication& App() {
    static const bool bQuiet = [] {
        g_qtMessages = qInstallMessageHandler(DropRaiseNotes);
        return true;
    }();
    (void)bQuiet;
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The bytes the heap has handed out and not taken back.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Stands in for the reader: gives "house" wherever it is asked.
class CHouseReader : public IWordReader {
public:
    std::string ReadWordAt(IScreenDC&, int, int) override { return "house"; }
    int GetMode() const override { return 0; }
    int SetMode(int) override { return 1; }
    int ChangeMemoryFile(const std::string&) override { return 1; }
    const std::string& GetMemoryFile() const override { return m_strFile; }
    int FlushMemory(bool) override { return 1; }

private:
    std::string m_strFile;
};

// The real translator over the built dictionaries; the reader is the
// stand-in or the real one over the built base.mem.
class CFactory : public IHovLexFactory {
public:
    explicit CFactory(bool bRealReader) : m_bRealReader(bRealReader) {}
    std::unique_ptr<IWordReader> CreateReader(const std::string&) override {
        if (m_bRealReader) return std::make_unique<CScreenReader>(kDataDir + "/base.mem");
        return std::make_unique<CHouseReader>();
    }
    std::unique_ptr<IWordTranslator> CreateTranslator(const std::string& strIn, const std::string& strOut) override {
        return std::make_unique<CTranslator>(strIn, strOut, m_box, m_process, kDataDir);
    }

private:
    bool m_bRealReader;
    CFakeMessageBox m_box;
    CFakeProcessControl m_process;
};

// The main window with no modal loop: its handlers are called directly.
class CNoWindow : public IHovLexView {
public:
    int RunModal(CHovLexDlg&) override { return 0; }
    void EndDialog(int) override {}
    void SetTimer(unsigned, unsigned) override {}
    void KillTimer(unsigned) override {}
    void HideWindow() override {}
    void SetWindowIcon(int) override {}
    void AppendSystemMenuAbout(const std::string&) override {}
    void SetForegroundWindow() override {}
    bool AddTrayIcon(int, const std::string&) override { return true; }
    bool ModifyTrayIcon(int, const std::string&) override { return true; }
    void DeleteTrayIcon() override {}
    unsigned TrackPopupMenu(const CTrayMenu&, int, int) override { return 0; }
};

// The main window over the given screen, pointer and metrics, started as
// the program starts it (English -> Russian, "Start" on).
struct CRig {
    CRig(IScreen& screen, IPointer& pointer, const IScreenMetrics& metrics, bool bRealReader)
        : factory(bRealReader),
          dlg{CHovLexPlatform{window, tip, options, about, screen, pointer, metrics, registry, factory,
                              nullptr, nullptr}} {
        dlg.OnInitDialog();
        dlg.OnTimer(kWatchTimer);  // builds the translator
    }
    CNoWindow window;
    CTipWindow tip;
    COptionsDialog options;
    CAboutDialog about;
    CFakeRegistry registry;
    CFactory factory;
    CHovLexDlg dlg;
};

// The pointer, screen and metrics in memory.
struct CMemoryScreen {
    std::shared_ptr<CFakeScreenDC> dc = std::make_shared<CFakeScreenDC>(1024, 768);
    CFakeScreen screen{dc};
    CFakePointer pointer;
    CFakeScreenMetrics metrics;
};

bool HaveData(benchmark::State& state, bool bMemory) {
    for (const char* name : {"en.dic", "ru.dic", "base.mem"}) {
        if (!bMemory && std::string(name) == "base.mem") continue;
        if (!std::filesystem::exists(kDataDir + "/" + name)) {
            state.SkipWithError((std::string("data/") + name + " is missing: build the data first").c_str());
            return false;
        }
    }
    return true;
}

// First, so that no memory freed by another benchmark is reused.
void BM_DictionaryMemory(benchmark::State& state) {
    if (!HaveData(state, false)) return;
    for (auto _ : state) {
        CFakeMessageBox box;
        CFakeProcessControl process;
        const size_t nHeapBefore = HeapInUse();
        const long nResidentBefore = ResidentKiB();
        auto pTranslator = std::make_unique<CTranslator>("EN", "RU", box, process, kDataDir);
        const size_t nHeapAfter = HeapInUse();
        const long nResidentAfter = ResidentKiB();
        benchmark::DoNotOptimize(pTranslator->GetWordMap().size());
        state.counters["entries"] = static_cast<double>(pTranslator->GetWordMap().size());
        state.counters["heap_MiB"] = static_cast<double>(nHeapAfter - nHeapBefore) / (1024.0 * 1024.0);
        state.counters["resident_MiB"] = static_cast<double>(nResidentAfter - nResidentBefore) / 1024.0;
    }
    state.SetLabel("real: EN->RU translator alone over data/en.dic, data/ru.dic (no word stems)");
}
BENCHMARK(BM_DictionaryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleTick_PointerInMemory(benchmark::State& state) {
    App();
    if (!HaveData(state, false)) return;
    CMemoryScreen mem;
    CRig rig(mem.screen, mem.pointer, mem.metrics, false);
    mem.pointer.m_pt = POINT{300, 300};
    for (int i = 0; i < 20; ++i) rig.dlg.OnTimer(kWatchTimer);  // past the rest's one read
    for (auto _ : state) rig.dlg.OnTimer(kWatchTimer);
    state.SetLabel("stand-ins: pointer and screen in memory (no X round trip)");
}
BENCHMARK(BM_IdleTick_PointerInMemory);

void BM_IdleTick_XvfbPointer(benchmark::State& state) {
    App();
    if (!HaveData(state, false)) return;
    CVirtualDisplay xvfb;
    if (!xvfb.IsReady()) {
        state.SkipWithError(("Xvfb did not start: " + xvfb.Error()).c_str());
        return;
    }
    CX11Display display(xvfb.Name());
    if (!display.IsOpen()) {
        state.SkipWithError("cannot open the virtual display");
        return;
    }
    CRig rig(display, display, display, false);
    for (int i = 0; i < 20; ++i) rig.dlg.OnTimer(kWatchTimer);  // past the rest's one read
    for (auto _ : state) rig.dlg.OnTimer(kWatchTimer);
    if (rig.dlg.GetRestTicks() < 20) state.SkipWithError("the pointer moved during the run");
    state.SetLabel("real: X11 pointer query and screen context on Xvfb (local socket)");
}
BENCHMARK(BM_IdleTick_XvfbPointer);

// Text on the screen in memory as a desktop draws it with smoothing off:
// the word in black on white, DejaVu Sans Mono at 12 pixels (a face base.mem
// was taught); the point inside its second letter.
POINT DrawWord(CFakeScreenDC& dc, const QString& strWord, int nLeft, int nBaseline) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(strWord) + 20, fm.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(10, 10 + fm.ascent(), strWord);
    }
    const int nX = nLeft - 10, nY = nBaseline - 10 - fm.ascent();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            dc.SetPixelAt(nX + x, nY + y, RGB(qRed(c), qGreen(c), qBlue(c)));
        }
    const int nSecond = fm.horizontalAdvance(strWord.left(1)) + fm.horizontalAdvance(strWord.mid(1, 1)) / 2;
    return POINT{nLeft + nSecond, nBaseline - fm.xHeight() / 2};
}

// The word as ASCII, the other bytes (code page 1251) as \xNN, so that a
// Cyrillic look-alike shows for what it is.
std::string Escaped(const std::string& str) {
    std::string strOut = "\"";
    for (unsigned char ch : str) {
        if (ch >= 0x20 && ch < 0x7F) {
            strOut += static_cast<char>(ch);
        } else {
            char sz[5];
            std::snprintf(sz, sizeof sz, "\\x%02X", ch);
            strOut += sz;
        }
    }
    return strOut + "\"";
}

// One rest after another: a move away and back, nine ticks of rest, then
// the tenth, timed: read, translate, show, and the window painted.
// The word read at the last tenth tick, or empty when none ran.
std::string TenthTicks(benchmark::State& state, bool bRealReader) {
    QApplication& app = App();
    if (!HaveData(state, bRealReader)) return std::string();
    CMemoryScreen mem;
    const POINT pt = DrawWord(*mem.dc, QStringLiteral("house"), 100, 130);
    CRig rig(mem.screen, mem.pointer, mem.metrics, bRealReader);
    for (auto _ : state) {
        state.PauseTiming();
        mem.pointer.m_pt = POINT{pt.x, pt.y + 300};
        rig.dlg.OnTimer(kWatchTimer);  // the move hides the popup
        mem.pointer.m_pt = pt;
        for (int i = 0; i < 10; ++i) rig.dlg.OnTimer(kWatchTimer);
        app.processEvents();
        state.ResumeTiming();
        rig.dlg.OnTimer(kWatchTimer);  // the tenth: read, translate, show
        app.processEvents();           // the window mapped and painted
    }
    if (!rig.tip.isVisible()) {
        state.SkipWithError(
            ("the popup did not show; the word read was " + Escaped(rig.dlg.GetWord())).c_str());
    }
    return rig.dlg.GetWord();
}

void BM_TenthTickToPopupShown_ReaderStandIn(benchmark::State& state) {
    TenthTicks(state, false);
    state.SetLabel(
        "stand-ins: reader gives \"house\", pointer in memory; real: EN->RU translator, Qt popup "
        "(offscreen)");
}
BENCHMARK(BM_TenthTickToPopupShown_ReaderStandIn)->Unit(benchmark::kMicrosecond);

void BM_TenthTickToPopupShown_RealReader(benchmark::State& state) {
    const std::string strWord = TenthTicks(state, true);
    state.SetLabel(
        "real: reader with data/base.mem over \"house\" rendered (read as " + Escaped(strWord) +
        "), EN->RU translator, Qt popup (offscreen); stand-ins: screen pixels and pointer in memory "
        "(no X11 capture)");
}
BENCHMARK(BM_TenthTickToPopupShown_RealReader)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
