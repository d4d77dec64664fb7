#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Starting a program without a shell (posix_spawn) and waiting for a process
// to end.

struct SpawnRequest {
    // The program file; run as it is named (no search on PATH).
    std::string strProgram;
    // The arguments after the program's name (argv[1] ...).
    std::vector<std::string> args;
    // The new process's current directory; empty keeps ours.
    std::string strWorkDir;
    // Variables added to (or replacing in) our own environment.
    std::vector<std::pair<std::string, std::string>> extraEnv;
    // When not -1: the program is the file open on this descriptor, exactly
    // what was checked through it, whatever the name strProgram now stands
    // for (it is only the new process's argv[0]). The descriptor itself is
    // not handed on.
    int nProgramFd = -1;
};

// Starts the program. Only the standard streams are handed on: every other
// descriptor of ours is closed in the new process. The process id, or -1
// when it could not be started (missing file, not executable, no such
// working directory).
pid_t SpawnProcess(const SpawnRequest& request);

// Waits until the process with this id has ended, at most nTimeoutMs
// milliseconds; true when it has. Our own child is reaped. Our parent counts
// as ended as soon as we are handed to another parent, which also holds for a
// parent that has ended but not yet been reaped. Any other process counts as
// ended when it no longer exists or is a zombie.
bool WaitForProcessEnd(pid_t pid, int nTimeoutMs);
