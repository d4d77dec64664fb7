#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

// A second user for the tests of attacks and permissions. Root (as the tests
// run in CI) becomes an unprivileged user in a child process; anyone else
// cannot switch users, and such a test skips, saying why.
inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;
inline constexpr const char* kNeedRoot = "switching to a second user needs root";

inline bool CanSwitchUser() {
    return ::geteuid() == 0;
}

// Runs the function in a child process as the other user and returns its
// return value (0-255), or -1 when the child could not become that user or
// did not end normally. The function must not use test assertions: the
// child's failures do not reach the test, its return value does.
inline int RunAsOtherUser(const std::function<int()>& fn) {
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGid) != 0 || ::setuid(kOtherUid) != 0) ::_exit(255);
        ::_exit(fn() & 0xFF);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

// Runs the function in a child process as ourselves (for limits and faults
// that must not touch the test process); the same return convention.
inline int RunInChild(const std::function<int()>& fn) {
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) ::_exit(fn() & 0xFF);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
