// Loading the full English -> Russian pair that the build makes, the
// translator's lookups over it, and the resident memory of each pair's
// dictionary as the dictionary window holds it (every entry) and as the
// translator holds it (single words), each measured in a fresh process of
// its own. Everything is real: the built dictionaries.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

struct Pair {
    const char* pszFrom;
    const char* pszTo;
};
constexpr Pair kPairs[] = {{"EN", "RU"}, {"RU", "EN"}, {"GR", "EN"}, {"FR", "EN"}, {"GR", "RU"}, {"FR", "RU"}};
constexpr const char* kMemoryVariable = "HOVERLEX_DICTIONARY_MEMORY";

// In the child: the pair loaded with every entry (the dictionary window)
// or with its single words (what the translator loads).
int MeasureMemory(int nPair, int nKeys, int fd) {
    const Pair& pair = kPairs[nPair];
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    const long nBefore = ResidentKiB();
    WordMap map;
    LoadDictionaries(map, pair.pszFrom, pair.pszTo, LoadPolicy::WarnAndGoOn, messageBox, process, kBenchDataDir,
                     nKeys == 0 ? LoadKeys::AllEntries : LoadKeys::SingleWords);
    double values[2] = {static_cast<double>(ResidentKiB() - nBefore) / 1024.0, static_cast<double>(map.size())};
    return write(fd, values, sizeof values) == sizeof values ? 0 : 1;
}

void BM_DictionaryResidentMemory(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    const int nPair = static_cast<int>(state.range(0));
    const int nKeys = static_cast<int>(state.range(1));
    state.SetLabel(std::string(kPairs[nPair].pszFrom) + "->" + kPairs[nPair].pszTo +
                   (nKeys == 0 ? ", every entry (the dictionary window)" : ", single words (the translator)") +
                   ", in a fresh process");
    double values[2] = {0, 0};
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string strValue = std::to_string(nPair) + " " + std::to_string(nKeys) + " " + std::to_string(fds[1]);
            setenv(kMemoryVariable, strValue.c_str(), 1);
            execl("/proc/self/exe", "DictionaryBench", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (read(fds[0], values, sizeof values) != sizeof values) state.SkipWithError("the child measured nothing");
        close(fds[0]);
        waitpid(pid, nullptr, 0);
    }
    state.counters["resident_MiB"] = values[0];
    state.counters["pairs"] = values[1];
}
BENCHMARK(BM_DictionaryResidentMemory)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* pszValue = std::getenv(kMemoryVariable)) {
        int nPair = 0, nKeys = 0, fd = -1;
        if (std::sscanf(pszValue, "%d %d %d", &nPair, &nKeys, &fd) != 3 || nPair < 0 || nPair > 5) return 2;
        return MeasureMemory(nPair, nKeys, fd);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
