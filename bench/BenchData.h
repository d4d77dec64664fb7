#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

// The data folder of the build (laid out as an installation), which the
// benchmarks of the full dictionaries read.
inline const std::string kBenchDataDir = HOVERLEX_DATA_DIR;

// Whether the built English and Russian dictionaries are there; when not,
// the benchmark is skipped with a message saying how to build them.
inline bool HaveBuiltDictionaries(benchmark::State& state) {
    if (std::filesystem::exists(kBenchDataDir + "/en.dic") && std::filesystem::exists(kBenchDataDir + "/ru.dic"))
        return true;
    state.SkipWithError(
        "the built dictionaries (data/en.dic, data/ru.dic) are missing: install the dictionary "
        "packages and build the 'dictionaries' target");
    return false;
}

// The resident memory of a process ("self" or a process id), in KiB; -1
// when its status cannot be read.
inline long ResidentKiB(const std::string& strProcess = "self") {
    std::ifstream in("/proc/" + strProcess + "/status");
    for (std::string strLine; std::getline(in, strLine);)
        if (strLine.rfind("VmRSS:", 0) == 0) return std::stol(strLine.substr(6));
    return -1;
}
