// The main window's watch loop: the cost of an idle tick, and the time from
// the tenth tick of a rest to the popup shown (translator over the full
// English -> Russian dictionary, the Qt popup window on the offscreen
// platform), and the memory the full dictionary takes.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/HovLexDlg.h"
#include "app/Settings.h"
#include "app/WordReader.h"
#include "dictionary/Translator.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeScreen.h"
#include "fakes/FakeUi.h"
#include "ui/AboutDialog.h"
#include "ui/OptionsDialog.h"
#include "ui/TipWindow.h"

namespace {

const std::string kDataDir = HOVERLEX_BINARY_DIR "/data";

QApplication& App() {
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// The reader's own cost is measured with the reader; here it gives the word.
class CWordReader : public IWordReader {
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

class CRealTranslator : public IWordTranslator {
public:
    CRealTranslator(const std::string& strIn, const std::string& strOut, IMessageBox& box, IProcessControl& process)
        : m_translator(strIn, strOut, box, process, kDataDir) {}
    bool Translate(const std::string& strWord, std::string& strTranslation) override {
        return m_translator.Translate(strWord, strTranslation);
    }

private:
    CTranslator m_translator;
};

class CFactory : public IHovLexFactory {
public:
    std::unique_ptr<IWordReader> CreateReader(const std::string&) override { return std::make_unique<CWordReader>(); }
    std::unique_ptr<IWordTranslator> CreateTranslator(const std::string& strIn, const std::string& strOut) override {
        return std::make_unique<CRealTranslator>(strIn, strOut, m_box, m_process);
    }
    CFakeMessageBox m_box;
    CFakeProcessControl process;
    CFakeProcessControl& m_process = process;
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

struct CRig {
    CNoWindow window;
    CTipWindow tip;
    COptionsDialog options;
    CAboutDialog about;
    std::shared_ptr<CFakeScreenDC> dc = std::make_shared<CFakeScreenDC>(1024, 768);
    CFakeScreen screen{dc};
    CFakePointer pointer;
    CFakeScreenMetrics metrics;
    CFakeRegistry registry;
    CFactory factory;
    CHovLexDlg dlg{CHovLexPlatform{window, tip, options, about, screen, pointer, metrics, registry, factory,
                                   nullptr, nullptr}};
    CRig() {
        dlg.OnInitDialog();
        dlg.OnTimer(kWatchTimer);  // builds the translator
    }
};

bool HaveDictionaries(benchmark::State& state) {
    if (std::filesystem::exists(kDataDir + "/en.dic") && std::filesystem::exists(kDataDir + "/ru.dic")) return true;
    state.SkipWithError("the built dictionaries (data/en.dic, data/ru.dic) are missing");
    return false;
}

// First, so that no memory freed by another benchmark is reused.
void BM_ResidentWithFullDictionary(benchmark::State& state) {
    App();
    if (!HaveDictionaries(state)) return;
    for (auto _ : state) {
        const long nBefore = ResidentKiB();
        auto pRig = std::make_unique<CRig>();
        const long nAfter = ResidentKiB();
        state.counters["dictionary_MiB"] = static_cast<double>(nAfter - nBefore) / 1024.0;
        state.counters["process_MiB"] = static_cast<double>(nAfter) / 1024.0;
    }
}
BENCHMARK(BM_ResidentWithFullDictionary)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleTick(benchmark::State& state) {
    App();
    if (!HaveDictionaries(state)) return;
    CRig rig;
    rig.pointer.m_pt = POINT{300, 300};
    for (auto _ : state) rig.dlg.OnTimer(kWatchTimer);
}
BENCHMARK(BM_IdleTick);

void BM_TenthTickToPopupShown(benchmark::State& state) {
    QApplication& app = App();
    if (!HaveDictionaries(state)) return;
    CRig rig;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.pointer.m_pt = POINT{300 + (++n % 2), 300};
        rig.dlg.OnTimer(kWatchTimer);  // the move hides the popup
        for (int i = 0; i < 9; ++i) rig.dlg.OnTimer(kWatchTimer);
        app.processEvents();
        state.ResumeTiming();
        rig.dlg.OnTimer(kWatchTimer);  // the tenth: read, translate, show
        app.processEvents();           // the window mapped and painted
    }
    if (!rig.tip.isVisible()) state.SkipWithError("the popup did not show");
}
BENCHMARK(BM_TenthTickToPopupShown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
