// Loading the full English -> Russian pair that the build makes, and the
// translator's lookups over it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dictionary/DictionaryLoader.h"
#include "dictionary/Translator.h"
#include "fakes/FakeUi.h"
#include "platform/Cp1251.h"

#include "BenchData.h"

namespace {

void BM_LoadEnglishRussian(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    size_t nPairs = 0;
    for (auto _ : state) {
        WordMap map;
        LoadDictionaries(map, "EN", "RU", LoadPolicy::WarnAndGoOn, messageBox, process, kBenchDataDir);
        nPairs = map.size();
        benchmark::DoNotOptimize(map);
    }
    state.counters["pairs"] = static_cast<double>(nPairs);
}
BENCHMARK(BM_LoadEnglishRussian)->Unit(benchmark::kMillisecond);

// Words as the reader gives them: found as read, found after capitalising,
// found by a repair, hyphenated, and not found at all.
void BM_Translate(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    CTranslator translator("EN", "RU", messageBox, process, kBenchDataDir);
    const std::vector<std::string> words = {"House",  "water",      "houses", "Cars,", "(House).", "ltem",
                                            "people", "well-known", "lists",  "xyzzy", "The",      "running"};
    std::string strResult;
    size_t i = 0;
    for (auto _ : state) {
        translator.Translate(words[i], strResult);
        benchmark::DoNotOptimize(strResult);
        if (++i == words.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Translate);

}  // namespace

BENCHMARK_MAIN();
