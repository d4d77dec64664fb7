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

namespace {

const std::string kDataDir = HOVERLEX_BINARY_DIR "/data";

bool HaveDictionaries(benchmark::State& state) {
    if (std::filesystem::exists(kDataDir + "/en.dic") && std::filesystem::exists(kDataDir + "/ru.dic"))
        return true;
    state.SkipWithError(
        "the built dictionaries (data/en.dic, data/ru.dic) are missing: install the dictionary "
        "packages and build the 'dictionaries' target");
    return false;
}

void BM_LoadEnglishRussian(benchmark::State& state) {
    if (!HaveDictionaries(state)) return;
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    size_t nPairs = 0;
    for (auto _ : state) {
        WordMap map;
        LoadDictionaries(map, "EN", "RU", LoadPolicy::WarnAndGoOn, messageBox, process, kDataDir);
        nPairs = map.size();
        benchmark::DoNotOptimize(map);
    }
    state.counters["pairs"] = static_cast<double>(nPairs);
}
BENCHMARK(BM_LoadEnglishRussian)->Unit(benchmark::kMillisecond);

// Words as the reader gives them: found as read, found after capitalising,
// found by a repair, hyphenated, and not found at all.
void BM_Translate(benchmark::State& state) {
    if (!HaveDictionaries(state)) return;
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    CTranslator translator("EN", "RU", messageBox, process, kDataDir);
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
