// Loading and saving a memory of 2,000 learned glyphs.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "recognition/SymbolMemory.h"
#include "support/ChildProcess.h"

namespace {

// 2,000 glyphs with keys in the ranges that real glyphs give, learned as
// one or two letters of code page 1251.
void Teach(CSymbolMemory& mem) {
    // The fixed seed gives both benchmarks the same glyphs on every run, so their timings can be
    // compared between builds.
    std::mt19937 rng(20240601);
    const int kMax[kTableCount] = {28, 28, 18, 18, 2, 120, 40, 20, 60, 20, 18, 28};
    for (int g = 0; g < 2000; ++g) {
        std::string strSymbol(1, static_cast<char>(0xC0 + rng() % 64));
        if (rng() % 4 == 0) strSymbol += static_cast<char>('a' + rng() % 26);
        for (int t = 0; t < kTableCount; ++t) {
            // Table 4 draws keys 0 to 2; the others start at 1, so table 0 gives 1 to 28. With so
            // few keys, many glyphs share one.
            int nKey = t == 4 ? static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % kMax[t]);
            mem.LearnSymbol(static_cast<ETable>(t), nKey, strSymbol);
        }
    }
}

void BM_SaveMemory(benchmark::State& state) {
    CTempFolder dir;
    CSymbolMemory mem(dir / "big.mem");
    Teach(mem);
    const std::string strPath = dir / "big.mem";
    // Teaching stays outside the timed loop; each pass writes the same path again.
    for (auto _ : state) benchmark::DoNotOptimize(mem.SaveMemory(strPath));
}
BENCHMARK(BM_SaveMemory)->Unit(benchmark::kMicrosecond);

void BM_LoadMemory(benchmark::State& state) {
    CTempFolder dir;
    const std::string strPath = dir / "big.mem";
    {
        CSymbolMemory mem(strPath);
        Teach(mem);
        // The file must be written before the loop, whose objects get nothing but its path.
        mem.SaveMemory(strPath);
    }
    for (auto _ : state) {
        // A new object per pass, so its construction and destruction are both timed.
        CSymbolMemory mem(strPath);
        benchmark::DoNotOptimize(mem.Table(ETable::P5).size());
    }
}
BENCHMARK(BM_LoadMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
