#include "platform/Spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// The environment with the extra variables put in place of ours of the same
// name.
std::vector<std::string> MergedEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> env;
    for (char** p = environ; p && *p; ++p) {
        std::string entry = *p;
        bool bReplaced = false;
        for (const auto& [name, value] : extra) {
            if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                entry[name.size()] == '=') {
                bReplaced = true;
                break;
            }
        }
        if (!bReplaced) env.push_back(std::move(entry));
    }
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> ptrs;
    ptrs.reserve(strings.size() + 1);
    for (std::string& s : strings) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
    return ptrs;
}

// Whether a process that is neither our parent has ended: our child is
// reaped, a stranger has ended when its id is gone.
bool HasEnded(pid_t pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r == 0) return false;  // our child, still running
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    // A stranger that has ended but is not yet reaped by its parent still
    // has its id; its state in /proc says it is a zombie.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    size_t pos = line.rfind(')');
    return pos != std::string::npos && pos + 2 < line.size() &&
           (line[pos + 2] == 'Z' || line[pos + 2] == 'X');
}

// Starts the program open on the descriptor: fork, then fexecve in the
// child, which tells the parent through a pipe why it failed (the pipe closes
// unread when the program runs).
pid_t SpawnFromDescriptor(const SpawnRequest& request, char** argv, char** envp) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (pid == 0) {
        int nErrno = 0;
        if (!request.strWorkDir.empty() && ::chdir(request.strWorkDir.c_str()) != 0) nErrno = errno;
        if (nErrno == 0) {
            // Only the standard streams, the program and the report pipe stay
            // open, and those two close at the start of the program.
            const int keep[] = {request.nProgramFd, report[1]};
            int from = 3;
            for (int fd : {std::min(keep[0], keep[1]), std::max(keep[0], keep[1])}) {
                if (fd > from) ::close_range(static_cast<unsigned>(from), static_cast<unsigned>(fd - 1), 0);
                from = std::max(from, fd + 1);
            }
            ::close_range(static_cast<unsigned>(from), ~0u, 0);
            ::fcntl(request.nProgramFd, F_SETFD, FD_CLOEXEC);
            ::fexecve(request.nProgramFd, argv, envp);
            nErrno = errno;
        }
        ssize_t n = ::write(report[1], &nErrno, sizeof nErrno);
        (void)n;
        ::_exit(127);
    }
    ::close(report[1]);
    int nErrno = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &nErrno, sizeof nErrno);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == 0) return pid;
    int status = 0;
    ::waitpid(pid, &status, 0);
    errno = nErrno;
    return -1;
}

}  // namespace

pid_t SpawnProcess(const SpawnRequest& request) {
    if (request.strProgram.empty()) return -1;
    std::vector<std::string> argv{request.strProgram};
    argv.insert(argv.end(), request.args.begin(), request.args.end());
    std::vector<std::string> env = MergedEnvironment(request.extraEnv);
    std::vector<char*> argvPtrs = Pointers(argv);
    std::vector<char*> envPtrs = Pointers(env);
    if (request.nProgramFd >= 0) return SpawnFromDescriptor(request, argvPtrs.data(), envPtrs.data());

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    bool bOk = true;
    if (!request.strWorkDir.empty())
        bOk = ::posix_spawn_file_actions_addchdir_np(&actions, request.strWorkDir.c_str()) == 0;
    if (bOk) bOk = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    pid_t pid = -1;
    if (bOk && ::posix_spawn(&pid, request.strProgram.c_str(), &actions, nullptr, argvPtrs.data(),
                             envPtrs.data()) != 0)
        pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return bOk ? pid : -1;
}

bool WaitForProcessEnd(pid_t pid, int nTimeoutMs) {
    if (pid <= 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    // An ended parent stays a zombie until its own parent reaps it, so its id
    // proves nothing; being handed to another parent does.
    const bool bParent = pid == ::getppid();
    while (true) {
        if (bParent ? ::getppid() != pid : HasEnded(pid)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
