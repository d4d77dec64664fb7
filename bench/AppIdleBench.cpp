// The CPU that HovLex uses while it waits: the real program on a virtual X
// server of its own, started, its watch loop running with the pointer at
// rest on an empty screen, measured from the kernel's account of the
// process over 60 s (HOVERLEX_IDLE_SECONDS changes the span).
//
// And the resident memory the font path adds to HovLex at rest: HovLex as
// built, having read a smoothed word of a real client window (GTK's text
// library drawing DejaVu Sans 18 in grey levels, as the end-to-end test
// shows it), then idle with the pointer moved off the word, beside the same
// program with the designed reader alone (HOVERLEX_ENGINE=memory: the
// symbols memory, no font path) after the same pointer moves. Each starts
// with an empty cache folder of its own (the first start on a desktop).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "BenchData.h"
#include "platform/x11/X11Display.h"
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

// A client window showing "house" in DejaVu Sans 18, smoothed in grey
// levels, and a point on its darkest ink nearest the middle of the word.
struct SmoothedWord {
    CChildProcess client;
    int x = -1, y = -1;
    std::string strError;
    SmoothedWord(const CVirtualDisplay& display, const CTempFolder& home) {
        const std::string strTitle = "^PangoCairo: DejaVu Sans 18 ";
        if (!client.Start({"pango-view", "--pixels", "--font=DejaVu Sans 18", "--antialias=gray", "--margin=40 250",
                           "-t", "house"},
                          display.Environment(), {}, "/dev/null", home / "client.txt")) {
            strError = "pango-view did not start";
            return;
        }
        if (!PollUntil(
                [&] {
                    std::string out;
                    return display.XDoTool({"search", "--onlyvisible", "--name", strTitle}, &out) == 0 &&
                           !out.empty();
                },
                std::chrono::seconds(20))) {
            strError = "the client window did not show";
            return;
        }
        constexpr int kLeft = 400, kTop = 300, kWidth = 550, kHeight = 100;
        display.XDoTool({"search", "--name", strTitle, "windowmove", "--sync", std::to_string(kLeft),
                         std::to_string(kTop)});
        CX11Display screen(display.Name());
        auto grey = [](COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; };
        const bool bFound = PollUntil(
            [&] {
                const std::vector<COLORREF> shot = screen.CaptureRect(kLeft, kTop, kWidth, kHeight);
                if (shot.size() != static_cast<size_t>(kWidth) * kHeight) return false;
                auto at = [&](int c, int r) { return grey(shot[static_cast<size_t>(r) * kWidth + c]); };
                int x0 = -1, x1 = -1, y0 = -1, y1 = -1, nGrey = 0;
                for (int r = 10; r < kHeight; ++r)
                    for (int c = 10; c < kWidth; ++c) {
                        const int g = at(c, r);
                        if (g > 40 && g < 215) ++nGrey;
                        if (g >= 100) continue;
                        if (x0 < 0 || c < x0) x0 = c;
                        x1 = std::max(x1, c);
                        if (y0 < 0) y0 = r;
                        y1 = r;
                    }
                if (x0 < 0 || nGrey == 0) return false;  // not drawn yet, or not smoothed
                const int cx = (x0 + x1) / 2, cy = (y0 + 2 * y1) / 3;
                long nBest = -1;
                for (int r = y0; r <= y1; ++r)
                    for (int c = x0; c <= x1; ++c) {
                        if (at(c, r) >= 60) continue;
                        const long d = std::labs(c - cx) + 2L * std::labs(r - cy);
                        if (nBest < 0 || d < nBest) {
                            nBest = d;
                            x = kLeft + c;
                            y = kTop + r;
                        }
                    }
                return nBest >= 0;
            },
            std::chrono::seconds(20));
        if (!bFound) strError = "the client window did not show smoothed text";
    }
    ~SmoothedWord() { client.Kill(15); }
};

// HovLex started, the pointer rested on the word until a read is traced,
// then moved off it and left at rest; its resident memory after the idle
// span, in KiB, or -1 with the reason in strError.
long IdleAfterRead(bool bFontPath, int nIdleSeconds, std::string& strWord, std::string& strError) {
    CVirtualDisplay display({1024, 768, true});
    if (!display.IsReady()) {
        strError = "the virtual display did not start: " + display.Error();
        return -1;
    }
    CTempFolder home;
    SmoothedWord word(display, home);
    if (!word.strError.empty()) {
        strError = word.strError;
        return -1;
    }
    std::vector<std::string> env = display.Environment();
    env.push_back("HOME=" + home.Path());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config"));
    env.push_back("XDG_DATA_HOME=" + (home / "data"));
    env.push_back("XDG_CACHE_HOME=" + (home / "cache"));
    env.push_back("HOVERLEX_TRACE=" + (home / "trace.txt"));
    if (!bFontPath) env.push_back("HOVERLEX_ENGINE=memory");
    CChildProcess hovlex;
    if (!hovlex.Start({kDataDir + "/HovLex"}, env, kDataDir, "/dev/null", "/dev/null")) {
        strError = "HovLex did not start";
        return -1;
    }
    const bool bStarted =
        PollUntil([&] { return display.IsWindowMapped("Hoverlex"); }, std::chrono::seconds(30)) &&
        PollUntil([&] { return !display.IsWindowMapped("Hoverlex"); }, std::chrono::seconds(30));
    if (!bStarted || !hovlex.IsRunning()) {
        strError = "HovLex's splash did not come and go within 30 s each";
        return -1;
    }
    display.XDoTool({"mousemove", std::to_string(word.x), std::to_string(word.y)});
    // The read at the word's point (a read where the pointer stood at the
    // start may come before it).
    const std::string strAt = "read at=" + std::to_string(word.x) + "," + std::to_string(word.y) + " ";
    std::string strLine;
    if (!PollUntil(
            [&] {
                const std::string strTrace = ReadFileBytes(home / "trace.txt");
                const size_t nAt = strTrace.find(strAt);
                if (nAt == std::string::npos) return false;
                strLine = strTrace.substr(nAt, strTrace.find('\n', nAt) - nAt);
                return true;
            },
            std::chrono::seconds(20))) {
        strError = "HovLex traced no read at the word within 20 s";
        return -1;
    }
    const size_t nWord = strLine.find("word=\"");
    strWord = nWord == std::string::npos ? std::string()
                                         : strLine.substr(nWord + 6, strLine.find('"', nWord + 6) - nWord - 6);
    // Off the word, onto an empty part of the screen: the popup goes.
    display.XDoTool({"mousemove", "20", "700"});
    PollUntil([&] { return !display.IsWindowMapped("Hoverlex popup"); }, std::chrono::seconds(10));
    // The span at rest, not a wait for anything.
    std::this_thread::sleep_for(std::chrono::seconds(nIdleSeconds));
    const long nKiB = hovlex.IsRunning() ? ResidentKiB(std::to_string(hovlex.Pid())) : -1;
    if (nKiB < 0) strError = "HovLex ended while idle";
    hovlex.Kill();
    hovlex.Wait(std::chrono::seconds(5));
    return nKiB;
}

void BM_HovLexIdleResidentAfterRead(benchmark::State& state) {
    if (access((kDataDir + "/HovLex").c_str(), X_OK) != 0) {
        state.SkipWithError("build the program first: data/HovLex is missing");
        return;
    }
    const char* pszSeconds = std::getenv("HOVERLEX_IDLE_SECONDS");
    const int nSeconds = pszSeconds ? std::max(1, std::atoi(pszSeconds) / 6) : 10;
    std::string strFontWord, strMemoryWord;
    for (auto _ : state) {
        std::string strError;
        const long nMemory = IdleAfterRead(false, nSeconds, strMemoryWord, strError);
        const long nFont = nMemory < 0 ? -1 : IdleAfterRead(true, nSeconds, strFontWord, strError);
        if (nFont < 0) {
            state.SkipWithError(strError.c_str());
            return;
        }
        state.counters["designed_reader_MiB"] = static_cast<double>(nMemory) / 1024.0;
        state.counters["font_path_MiB"] = static_cast<double>(nFont) / 1024.0;
        state.counters["growth_MiB"] = static_cast<double>(nFont - nMemory) / 1024.0;
    }
    state.SetLabel("real: HovLex as built, Xvfb with trayer, resident memory idle " + std::to_string(nSeconds) +
                   " s after reading a smoothed word of a pango-view window (DejaVu Sans 18, grey), empty cache "
                   "folder; the font path (read \"" + strFontWord + "\") beside the designed reader alone (read \"" +
                   strMemoryWord + "\")");
}
BENCHMARK(BM_HovLexIdleResidentAfterRead)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
