// The settings file at sizes far beyond what HovLex writes (a few dozen
// values), to show that reading costs grow in step with the file: parsing
// 1,000 to 100,000 values in one key, and a query against a store whose
// file holds 100,000 values (served from the parsed file while it does not
// change). Nothing here is a stand-in: the real parser and the real store
// on a temporary home.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/FileOps.h"
#include "platform/RegFile.h"
#include "platform/RegistryStore.h"
#include "platform/XdgPaths.h"
#include "support/ChildProcess.h"

namespace {

const char kKey[] = "Software\\Pelorin\\Hoverlex\\2.0";

std::string FileOfValues(int nValues) {
    CRegFile file("HKEY_CURRENT_USER");
    for (int i = 0; i < nValues; ++i)
        file.SetValue(kKey, "Value" + std::to_string(i),
                      i % 3 == 0   ? RegValue::String("text " + std::to_string(i))
                      : i % 3 == 1 ? RegValue::DWord(static_cast<std::uint32_t>(i))
                                   : RegValue::Byte(static_cast<unsigned char>(i)));
    return file.Format();
}

void BM_ParseValuesInOneKey(benchmark::State& state) {
    const std::string text = FileOfValues(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CRegFile file("HKEY_CURRENT_USER");
        file.Parse(text);
        benchmark::DoNotOptimize(file.FindValue(kKey, "Value0"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["values"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParseValuesInOneKey)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A query of a file that has not changed for a while (its times set an hour
// back, as a settings file between saves is).
void BM_QueryStoreOf100000Values(benchmark::State& state) {
    CTempFolder home;
    ::setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    CreateDirectories(home / "hoverlex");
    std::string strError;
    ReplaceFileContents(UserRegistryFile(), FileOfValues(100000), strError);
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, UserRegistryFile().c_str(), old, 0);
    // ctime cannot be set back; wait until it counts as settled.
    struct stat st {};
    ::stat(UserRegistryFile().c_str(), &st);
    while (::time(nullptr) - st.st_ctim.tv_sec < 3) ::sleep(1);
    CRegistryStore store;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.QueryValue(HKEY_CURRENT_USER, kKey, "Value" + std::to_string(i++ % 100000)));
    ::unsetenv("XDG_CONFIG_HOME");
}
BENCHMARK(BM_QueryStoreOf100000Values)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
