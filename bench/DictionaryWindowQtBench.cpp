// Opening the dictionary window with the full English -> Russian pair that
// the build makes, up to the list's first paint, and a search per keystroke
// over it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dictionary/DictionaryDlg.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeUi.h"
#include "ui/DictionaryView.h"
#include "ui/QtDictionaryWindow.h"

#include "BenchData.h"

namespace {

// Notes the first paint of a widget.
class CPaintWatch : public QObject {
public:
    bool m_bPainted = false;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint) m_bPainted = true;
        return QObject::eventFilter(pObject, pEvent);
    }
};

struct CPlatform {
    CFakeRegistry registry;
    CFakeSound sound;
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
};

// From the Dictionary command to the list on the screen: both loads, the
// rows, the settings, showing the window and painting the visible rows.
void BM_OpenDictionaryWindow(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    CPlatform platform;
    CQtDictionaryWindow window(platform.registry, platform.sound, platform.process, &platform.messageBox,
                             kBenchDataDir);
    int nRows = 0;
    for (auto _ : state) {
        CPaintWatch watch;
        const auto tStart = std::chrono::steady_clock::now();
        window.Create("EN", "RU");
        if (!window.Exists()) {
            state.SkipWithError("the window did not open");
            return;
        }
        QTreeView* pList = window.GetView()->List();
        pList->viewport()->installEventFilter(&watch);
        QElapsedTimer bound;
        bound.start();
        while (!watch.m_bPainted && bound.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto tEnd = std::chrono::steady_clock::now();
        if (!watch.m_bPainted) {
            state.SkipWithError("the list was never painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(tEnd - tStart).count());
        nRows = window.GetView()->GetItemCount();
        pList->viewport()->removeEventFilter(&watch);
        window.Destroy();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = nRows;
}
BENCHMARK(BM_OpenDictionaryWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One keystroke in either box over the full list: the search, the scroll
// to the row and writing the other box (painting comes later, once).
void BM_SearchKeystroke(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    CPlatform platform;
    CQtDictionaryWindow window(platform.registry, platform.sound, platform.process, &platform.messageBox,
                             kBenchDataDir);
    window.Create("EN", "RU");
    if (!window.Exists()) {
        state.SkipWithError("the window did not open");
        return;
    }
    CDictionaryView& view = *window.GetView();
    CDictionaryDlg& dlg = *window.GetDialog();
    QCoreApplication::processEvents();
    struct Key {
        int nId;
        std::string strText;
    };
    const std::vector<Key> keys = {
        {IDC_DIC_WORD_FIRST, "house"},
        {IDC_DIC_WORD_FIRST, "a"},
        {IDC_DIC_WORD_FIRST, "zebra"},
        {IDC_DIC_WORD_FIRST, "qqq"},
        {IDC_DIC_WORD_SECOND, "\xE4\xEE\xEC"},      // дом
        {IDC_DIC_WORD_SECOND, "\xE2\xEE\xE4\xE0"},  // вода
        {IDC_DIC_WORD_SECOND, "\xFF"},              // я
    };
    size_t i = 0;
    for (auto _ : state) {
        const Key& key = keys[i];
        view.SetComboText(key.nId, key.strText);
        if (key.nId == IDC_DIC_WORD_FIRST)
            dlg.OnEditChangeFirst();
        else
            dlg.OnEditChangeSecond();
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    window.Destroy();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
