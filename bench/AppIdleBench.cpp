// The CPU that HovLex uses while it waits: the real program on a virtual X
// server of its own, started, its watch loop running with the pointer at
// rest on an empty screen, measured from the kernel's account of the
// process over 60 s (HOVERLEX_IDLE_SECONDS changes the span).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "BenchData.h"
#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"

namespace {

const std::string kDataDir = HOVERLEX_BINARY_DIR "/data";

// User and system time of a process, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t nEnd = text.rfind(')');
    if (nEnd == std::string::npos) return -1;
    std::istringstream fields(text.substr(nEnd + 2));
    std::string field;
    long nUser = 0, nSystem = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) nUser = std::stol(field);
        if (i == 15) nSystem = std::stol(field);
    }
    return nUser + nSystem;
}

void BM_HovLexIdle(benchmark::State& state) {
    const char* pszSeconds = std::getenv("HOVERLEX_IDLE_SECONDS");
    const int nSeconds = pszSeconds ? std::atoi(pszSeconds) : 60;
    if (access((kDataDir + "/HovLex").c_str(), X_OK) != 0) {
        state.SkipWithError("build the program first: data/HovLex is missing");
        return;
    }
    CVirtualDisplay display({1024, 768, true});
    if (!display.IsReady()) {
        state.SkipWithError(("the virtual display did not start: " + display.Error()).c_str());
        return;
    }
    CTempFolder home;
    for (auto _ : state) {
        std::vector<std::string> env = display.Environment();
        env.push_back("HOME=" + home.Path());
        env.push_back("XDG_CONFIG_HOME=" + (home / "config"));
        env.push_back("XDG_DATA_HOME=" + (home / "data"));
        CChildProcess hovlex;
        if (!hovlex.Start({kDataDir + "/HovLex"}, env, kDataDir, "/dev/null", "/dev/null")) {
            state.SkipWithError("HovLex did not start");
            return;
        }
        // Start-up (dictionaries, memory, splash) is not idling: it ends when
        // the splash window has come and gone.
        const bool bStarted =
            PollUntil([&] { return display.IsWindowMapped("Hoverlex"); }, std::chrono::seconds(30)) &&
            PollUntil([&] { return !display.IsWindowMapped("Hoverlex"); }, std::chrono::seconds(30));
        if (!bStarted || !hovlex.IsRunning()) {
            state.SkipWithError("HovLex's splash did not come and go within 30 s each");
            return;
        }
        const long nBefore = CpuTicks(hovlex.Pid());
        const auto t0 = std::chrono::steady_clock::now();
        // The span measured, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
        const long nAfter = CpuTicks(hovlex.Pid());
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dSeconds);
        const double dCpu = static_cast<double>(nAfter - nBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
        state.counters["cpu_percent_of_one_core"] = 100.0 * dCpu / dSeconds;
        state.counters["resident_MiB"] = static_cast<double>(ResidentKiB(std::to_string(hovlex.Pid()))) / 1024.0;
        hovlex.Kill();
        hovlex.Wait(std::chrono::seconds(5));
    }
    state.SetLabel("real: HovLex as built, Xvfb with trayer, pointer at rest on an empty screen");
}
BENCHMARK(BM_HovLexIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
