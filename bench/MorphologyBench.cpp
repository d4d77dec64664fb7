// The translator of the full dictionaries that the build makes, with the
// morphology over the system's Hunspell dictionaries and WordNet's lists:
// loading a pair, loading the morphology of its source language, creating
// a translator (what its caller waits, the morphology loading beside it), a word
// that only the morphology finds (median and 90th percentile of single
// calls), and the resident memory a pair adds (measured in a child process
// of its own, so that nothing else in the process counts). Everything is
// real: the built dictionaries, the installed spelling dictionaries.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dictionary/DictionaryLoader.h"
#include "dictionary/Morphology.h"
#include "dictionary/Translator.h"
#include "dictionary/Transliteration.h"
#include "fakes/FakeUi.h"
#include "platform/hunspell/HunspellStems.h"

#include "BenchData.h"

namespace {

struct Pair {
    const char* pszFrom;
    const char* pszTo;
};
constexpr Pair kPairs[] = {{"EN", "RU"}, {"RU", "EN"}, {"GR", "EN"}, {"FR", "EN"}, {"GR", "RU"}, {"FR", "RU"}};

// Inflected forms that the dictionaries do not hold as they stand, so that
// each call goes through the lookups, the repairs and the morphology.
std::vector<std::string> MissesOf(const std::string& strLanguage) {
    std::vector<const char*> utf8;
    if (strLanguage == "EN")
        utf8 = {"walked", "stopped", "cities", "knives", "swimming", "happier", "went", "mice", "taken", "studying"};
    else if (strLanguage == "RU")
        utf8 = {"столами", "книгу", "городе", "читала", "говорили", "пишет", "людей", "окон", "времени", "работающий"};
    else if (strLanguage == "GR")
        utf8 = {"Häuser",  "Büchern",   "machte", "gespielt", "gegangen",      "größer",
                "Zeilen",  "Dateien",   "schneller", "ging", "Handbuchseite", "Zeilennummerierung"};
    else
        utf8 = {"chevaux", "maisons", "aimait", "finissons", "entrées", "était", "choisissent", "vendu", "yeux", "grande"};
    std::vector<std::string> words;
    for (const char* psz : utf8) words.push_back(Utf8ToCp1251Transliterated(psz));
    return words;
}

void BM_LoadPair(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    const Pair& pair = kPairs[state.range(0)];
    state.SetLabel(std::string(pair.pszFrom) + "->" + pair.pszTo);
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    size_t nPairs = 0;
    for (auto _ : state) {
        WordMap map;
        LoadDictionaries(map, pair.pszFrom, pair.pszTo, LoadPolicy::WarnAndGoOn, messageBox, process, kBenchDataDir);
        nPairs = map.size();
        benchmark::DoNotOptimize(map);
    }
    state.counters["pairs"] = static_cast<double>(nPairs);
}
BENCHMARK(BM_LoadPair)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_LoadMorphology(benchmark::State& state) {
    static const char* const kLanguages[] = {"EN", "RU", "GR", "FR"};
    const char* pszLanguage = kLanguages[state.range(0)];
    state.SetLabel(pszLanguage);
    CHunspellStemsProvider provider;
    for (auto _ : state) {
        CMorphology morphology(pszLanguage, &provider);
        if (!morphology.HasStems()) {
            state.SkipWithError("the Hunspell dictionary of the language is not installed");
            return;
        }
        benchmark::DoNotOptimize(morphology);
    }
}
BENCHMARK(BM_LoadMorphology)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MissThroughMorphology(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    const Pair& pair = kPairs[state.range(0)];
    state.SetLabel(std::string(pair.pszFrom) + "->" + pair.pszTo);
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    CHunspellStemsProvider provider;
    CTranslator translator(pair.pszFrom, pair.pszTo, messageBox, process, kBenchDataDir, &provider);
    const std::vector<std::string> words = MissesOf(pair.pszFrom);
    std::string strResult;
    translator.Translate(words[0], strResult);  // loads the morphology
    std::vector<double> micros;
    size_t nFound = 0;
    for (auto _ : state) {
        for (const std::string& strWord : words) {
            auto t0 = std::chrono::steady_clock::now();
            translator.Translate(strWord, strResult);
            auto t1 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(strResult);
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            nFound += strResult.empty() ? 0 : 1;
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["found"] = static_cast<double>(nFound) / static_cast<double>(micros.size());
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
}
BENCHMARK(BM_MissThroughMorphology)->DenseRange(0, 5);

// What the caller of the translator's constructor waits (the watch tick
// that creates it: the dictionary files, while the morphology loads on a
// thread of its own), and how long after the start the first word that
// needs the morphology is answered. Real files and spelling dictionaries.
void BM_CreateTranslator(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    const Pair& pair = kPairs[state.range(0)];
    state.SetLabel(std::string(pair.pszFrom) + "->" + pair.pszTo);
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    CHunspellStemsProvider provider;
    const std::string strMiss = MissesOf(pair.pszFrom)[0];
    std::vector<double> constructor, firstMiss;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        CTranslator translator(pair.pszFrom, pair.pszTo, messageBox, process, kBenchDataDir, &provider);
        auto t1 = std::chrono::steady_clock::now();
        std::string strResult;
        translator.Translate(strMiss, strResult);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(strResult);
        constructor.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        firstMiss.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    std::sort(constructor.begin(), constructor.end());
    std::sort(firstMiss.begin(), firstMiss.end());
    state.counters["constructor_ms"] = constructor[constructor.size() / 2];
    state.counters["first_miss_after_ms"] = firstMiss[firstMiss.size() / 2];
}
BENCHMARK(BM_CreateTranslator)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The memory a pair adds to a fresh process: its dictionary alone, and the
// whole translator with what it loads beside the dictionary. The benchmark
// starts itself again for each measure (HOVERLEX_MEMORY_PAIR), so that no
// memory freed by an earlier benchmark is counted as reused.
constexpr const char* kMemoryPairVariable = "HOVERLEX_MEMORY_PAIR";

// In the child: mode 0 measures the pair's dictionary alone, mode 1 the
// translator as the program makes it (its dictionary, the morphology and,
// where neither side is English, the English dictionary beside it), after
// the first word that needs them.
int MeasureMemoryOfPair(int nPair, int nMode, int fd) {
    const Pair& pair = kPairs[nPair];
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    CHunspellStemsProvider provider;
    const long nBefore = ResidentKiB();
    double value = 0;
    if (nMode == 0) {
        WordMap map;
        LoadDictionaries(map, pair.pszFrom, pair.pszTo, LoadPolicy::WarnAndGoOn, messageBox, process, kBenchDataDir);
        value = (ResidentKiB() - nBefore) / 1024.0;
    } else {
        CTranslator translator(pair.pszFrom, pair.pszTo, messageBox, process, kBenchDataDir, &provider);
        std::string strResult;
        translator.Translate(MissesOf(pair.pszFrom)[0], strResult);
        translator.Translate("zzzzqx", strResult);  // a word nothing finds: every load is waited for
        value = (ResidentKiB() - nBefore) / 1024.0;
    }
    return write(fd, &value, sizeof value) == sizeof value ? 0 : 1;
}

double MeasureInChild(benchmark::State& state, int nPair, int nMode) {
    int fds[2];
    if (pipe(fds) != 0) {
        state.SkipWithError("pipe failed");
        return 0;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string strValue = std::to_string(nPair) + " " + std::to_string(nMode) + " " + std::to_string(fds[1]);
        setenv(kMemoryPairVariable, strValue.c_str(), 1);
        execl("/proc/self/exe", "MorphologyBench", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    double value = 0;
    if (read(fds[0], &value, sizeof value) != sizeof value) state.SkipWithError("the child measured nothing");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return value;
}

void BM_ResidentMemory(benchmark::State& state) {
    if (!HaveBuiltDictionaries(state)) return;
    const int nPair = static_cast<int>(state.range(0));
    const Pair& pair = kPairs[nPair];
    state.SetLabel(std::string(pair.pszFrom) + "->" + pair.pszTo + ", in a fresh process");
    double values[2] = {0, 0};
    for (auto _ : state) {
        values[0] = MeasureInChild(state, nPair, 0);
        values[1] = MeasureInChild(state, nPair, 1);
    }
    state.counters["dictionary_MiB"] = values[0];
    state.counters["translator_MiB"] = values[1];
}
BENCHMARK(BM_ResidentMemory)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* pszPair = std::getenv(kMemoryPairVariable)) {
        int nPair = 0, nMode = 0, fd = -1;
        if (std::sscanf(pszPair, "%d %d %d", &nPair, &nMode, &fd) != 3 || nPair < 0 || nPair > 5) return 2;
        return MeasureMemoryOfPair(nPair, nMode, fd);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
