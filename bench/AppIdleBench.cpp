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

#include "support/ChildProcess.h"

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

long ResidentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// A private X server with a tray host, on a display number nobody uses.
struct CDisplay {
    CChildProcess server;
    CChildProcess tray;
    std::string strName;
    bool Start() {
        int n = 300 + static_cast<int>(getpid() % 400);
        while (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
               access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
            ++n;
        strName = ":" + std::to_string(n);
        if (!server.Start({"Xvfb", strName, "-screen", "0", "1024x768x24", "-noreset", "-nolisten", "tcp"}, {}, {},
                          "/dev/null", "/dev/null"))
            return false;
        const std::string strSocket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!PollUntil([&] { return access(strSocket.c_str(), F_OK) == 0; }, std::chrono::seconds(20))) return false;
        return tray.Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                           "--height", "24", "--SetDockType", "true", "--transparent", "false"},
                          {"DISPLAY=" + strName}, {}, "/dev/null", "/dev/null");
    }
};

void BM_HovLexIdle(benchmark::State& state) {
    const char* pszSeconds = std::getenv("HOVERLEX_IDLE_SECONDS");
    const int nSeconds = pszSeconds ? std::atoi(pszSeconds) : 60;
    CDisplay display;
    if (!display.Start()) {
        state.SkipWithError("Xvfb or trayer did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (access((kDataDir + "/HovLex").c_str(), X_OK) != 0) {
        state.SkipWithError("build the program first: data/HovLex is missing");
        return;
    }
    CTempFolder home;
    for (auto _ : state) {
        std::vector<std::string> env = {"DISPLAY=" + display.strName, "QT_QPA_PLATFORM=xcb"};
        env.push_back("HOME=" + home.Path());
        env.push_back("XDG_CONFIG_HOME=" + (home / "config"));
        env.push_back("XDG_DATA_HOME=" + (home / "data"));
        env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
        CChildProcess hovlex;
        if (!hovlex.Start({kDataDir + "/HovLex"}, env, kDataDir, "/dev/null", "/dev/null")) {
            state.SkipWithError("HovLex did not start");
            return;
        }
        // Start-up (dictionaries, memory, splash) is not idling: let it pass.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        const long nBefore = CpuTicks(hovlex.Pid());
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
        const long nAfter = CpuTicks(hovlex.Pid());
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dSeconds);
        const double dCpu = static_cast<double>(nAfter - nBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
        state.counters["cpu_percent_of_one_core"] = 100.0 * dCpu / dSeconds;
        state.counters["resident_MiB"] = static_cast<double>(ResidentKiB(hovlex.Pid())) / 1024.0;
        hovlex.Kill();
        hovlex.Wait(std::chrono::seconds(5));
    }
}
BENCHMARK(BM_HovLexIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
