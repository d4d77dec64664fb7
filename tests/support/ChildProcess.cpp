/*
 * Runs child programs for the tests, with small helpers for polling, temporary folders and whole
 * files. A child is spawned with a merged environment and redirected streams, and its process id
 * is kept until IsRunning() finds that it has ended and stores its status. Wait() does no blocking
 * wait but polls IsRunning(), and RunProgram() joins start, wait, kill and reading the output in
 * one call.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool bReplaced = false;
        for (const std::string& x : extra)
            if (x.substr(0, x.find('=')) == name) bReplaced = true;
        if (!bReplaced) env.push_back(entry);
    }
    for (const std::string& x : extra)
        if (x.find('=') != std::string::npos) env.push_back(x);  // "NAME" alone unsets it
    return env;
}

// The pointers lead into the strings themselves, so the vector passed in must stay alive and
// unchanged until the spawn call returns. The null at the end marks where the array stops.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

CChildProcess::~CChildProcess() {
    if (m_pid > 0 && IsRunning()) {
        Kill(SIGTERM);
        if (Wait(std::chrono::seconds(3)) == -1) {
            Kill(SIGKILL);
            Wait(std::chrono::seconds(3));
        }
    }
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& strWorkDir, const std::string& strStdoutFile,
                          const std::string& strStderrFile) {
    if (argv.empty()) return false;
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = MergedEnvironment(env);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(envs);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!strStdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, strStdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!strStderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, strStderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The actions run in the order they were added, so relative output paths are opened from the
    // test's own folder before the child changes to its work folder.
    if (!strWorkDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, strWorkDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A group of its own, so that killing it ends what it started too.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    int rc = posix_spawnp(&m_pid, args[0].c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_pid = -1;
        return false;
    }
    m_nStatus = -1;
    return true;
}

bool CChildProcess::IsRunning() {
    if (m_pid <= 0) return false;
    int status = 0;
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return true;
    // A program ended by a signal reports 128 plus the signal's number: SIGKILL (9) gives 137.
    if (r == m_pid) m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once the child is reaped the system may give its id to another process, so it is dropped
    // here and a later Kill() does nothing.
    m_pid = -1;
    return false;
}

int CChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) return m_nStatus;
    bool bEnded = PollUntil([&] { return !IsRunning(); }, timeout, std::chrono::milliseconds(5));
    // On a time-out m_pid stays set, so the caller can still kill the child and wait again.
    return bEnded ? m_nStatus : -1;
}

void CChildProcess::Kill(int nSignal) {
    // With m_pid at -1 the second call below would be kill(-1), which signals every process the
    // test is allowed to signal.
    if (m_pid > 0) {
        ::kill(-m_pid, nSignal);
        ::kill(m_pid, nSignal);
    }
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* pOut,
               std::chrono::milliseconds timeout) {
    // Declared before the child and so destroyed after it: the folder goes only when the child has
    // been dealt with.
    CTempFolder temp;
    std::string outFile = temp / "stdout";
    CChildProcess child;
    if (!child.Start(argv, env, {}, outFile)) return -1;
    int status = child.Wait(timeout);
    if (status == -1) {
        child.Kill(SIGKILL);
        child.Wait(std::chrono::seconds(5));
    }
    if (pOut) *pOut = ReadFileBytes(outFile);
    return status;
}

bool PollUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Checked before the clock, so a timeout of zero still gives one check, and a last one
        // follows the final sleep.
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(interval);
    }
}

CTempFolder::CTempFolder() {
    std::string base = std::filesystem::temp_directory_path().string() + "/hoverlex-test-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    // mkdtemp writes the chosen name over the X's, hence the writable, zero-terminated copy. On
    // failure the path stays empty and the destructor removes nothing.
    if (::mkdtemp(buf.data())) m_strPath = buf.data();
}

CTempFolder::~CTempFolder() {
    if (!m_strPath.empty()) {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_strPath, ec);
    }
}

std::string ReadFileBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFileBytes(const std::string& strPath, const std::string& data) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
}
