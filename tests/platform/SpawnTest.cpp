#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/FileOps.h"
#include "platform/Spawn.h"
#include "support/ChildProcess.h"

namespace {

// Waits for our child and gives its exit status.
int ExitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Started with this variable set, the test program is no test run but the
// helper of WaitForTheParentUntilItHandsUsOn: it waits for its parent to
// end, writes what it saw to the file the variable names and ends, before
// the tests' main() runs.
constexpr const char* kHelperVariable = "HOVERLEX_SPAWN_HELPER";

const bool s_bHelperMode = [] {
    const char* out = std::getenv(kHelperVariable);
    if (!out) return false;
    pid_t parent = ::getppid();
    bool bEnded = WaitForProcessEnd(parent, 15000);
    // The parent must really be gone: reparented away from it.
    WriteFileBytes(out, bEnded && ::getppid() != parent ? "ended" : "timed out");
    ::_exit(0);
}();

}  // namespace

TEST(Spawn, ArgumentsReachTheProgramUntouchedInItsFolderWithItsVariables) {
    CTempFolder t;
    // The arguments hold what a shell would act on; none must be.
    SpawnRequest r;
    r.strProgram = "/bin/sh";
    r.args = {"-c",
              "pwd > out; printf '%s\\n' \"$HOVERLEX_SPAWN_TEST\" \"$@\" >> out",
              "sh",
              "a b",
              "$HOME; touch pwned",
              "`id`"};
    r.strWorkDir = t.Path();
    r.extraEnv = {{"HOVERLEX_SPAWN_TEST", "from the parent"}};
    pid_t pid = SpawnProcess(r);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitStatus(pid), 0);
    EXPECT_EQ(ReadFileBytes(t / "out"), t.Path() + "\nfrom the parent\na b\n$HOME; touch pwned\n`id`\n");
    EXPECT_FALSE(FileExists(t / "pwned"));
}

TEST(Spawn, ReplacesAVariableOfTheSameName) {
    CTempFolder t;
    ::setenv("HOVERLEX_SPAWN_TEST", "old", 1);
    SpawnRequest r{
        "/bin/sh",
        {"-c", "env | grep -c '^HOVERLEX_SPAWN_TEST=' > count; echo $HOVERLEX_SPAWN_TEST >> count"},
        t.Path(),
        {{"HOVERLEX_SPAWN_TEST", "new"}}};
    pid_t pid = SpawnProcess(r);
    ::unsetenv("HOVERLEX_SPAWN_TEST");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitStatus(pid), 0);
    EXPECT_EQ(ReadFileBytes(t / "count"), "1\nnew\n");
}

TEST(Spawn, OnlyTheStandardStreamsAreHandedOn) {
    CTempFolder t;
    // Inheritable on purpose, and far from the numbers the child opens itself.
    int fdOpen = ::open((t / "open").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fdOpen, 0);
    const int fd = 57;
    ASSERT_EQ(::dup2(fdOpen, fd), fd);
    ::close(fdOpen);
    SpawnRequest r{"/bin/sh", {"-c", "ls /proc/self/fd > fds"}, t.Path(), {}};
    pid_t pid = SpawnProcess(r);
    ::close(fd);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitStatus(pid), 0);
    std::string fds = ReadFileBytes(t / "fds");
    EXPECT_EQ(fds.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fds;
}

TEST(Spawn, FailuresToStartAreReported) {
    CTempFolder t;
    ASSERT_TRUE(WriteFileBytes(t / "not-executable", "#!/bin/sh\n"));
    struct Case {
        const char* name;
        SpawnRequest r;
    };
    const Case kCases[] = {
        {"missing program", {t / "none", {}, {}, {}}},
        {"not executable", {t / "not-executable", {}, {}, {}}},
        {"missing working folder", {"/bin/true", {}, t / "no-such-folder", {}}},
        {"no program", {"", {}, {}, {}}},
        {"not looked up on PATH", {"true", {}, {}, {}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpawnProcess(c.r), -1);
    }
}

TEST(Spawn, WaitForOurChild) {
    pid_t quick = SpawnProcess({"/bin/sh", {"-c", "exit 3"}, {}, {}});
    ASSERT_GT(quick, 0);
    EXPECT_TRUE(WaitForProcessEnd(quick, 10000));
    pid_t slow = SpawnProcess({"/bin/sleep", {"30"}, {}, {}});
    ASSERT_GT(slow, 0);
    EXPECT_FALSE(WaitForProcessEnd(slow, 50));
    ::kill(slow, SIGKILL);
    EXPECT_TRUE(WaitForProcessEnd(slow, 10000));
    EXPECT_FALSE(WaitForProcessEnd(0, 10));
}

TEST(Spawn, WaitForAStranger) {
    // A process that is not our child: started by a shell that we reap at
    // once, so the sleeper is handed to another parent.
    CTempFolder t;
    pid_t sh = SpawnProcess({"/bin/sh", {"-c", "sleep 0.3 & echo $! > pid"}, t.Path(), {}});
    ASSERT_GT(sh, 0);
    ASSERT_EQ(ExitStatus(sh), 0);
    pid_t sleeper = std::stoi(ReadFileBytes(t / "pid"));
    EXPECT_TRUE(WaitForProcessEnd(sleeper, 20000));
}

TEST(Spawn, WaitForTheParentUntilItHandsUsOn) {
    // The child waits for its parent (the shell) to end; the shell ends
    // without reaping it. The child is this test program again, started in
    // its helper mode (below).
    CTempFolder t;
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string script = "\"$0\" > /dev/null 2>&1 & sleep 0.3; exit 0";
    pid_t sh =
        SpawnProcess({"/bin/sh", {"-c", script, exe}, t.Path(), {{kHelperVariable, t / "done"}}});
    ASSERT_GT(sh, 0);
    ASSERT_EQ(ExitStatus(sh), 0);
    EXPECT_TRUE(PollUntil([&] { return FileExists(t / "done"); }, std::chrono::seconds(20)));
    std::string result = ReadFileBytes(t / "done");
    EXPECT_EQ(result, "ended") << result;
}

TEST(Spawn, AStrangerThatNobodyReapsHasEnded) {
    // The sleeper's parent becomes "sleep 30", which never reaps it: once it
    // ends it is a zombie with its id still taken.
    CTempFolder t;
    pid_t sh = SpawnProcess({"/bin/sh", {"-c", "sleep 0.2 & echo $! > pid; exec sleep 30"}, t.Path(), {}});
    ASSERT_GT(sh, 0);
    ASSERT_TRUE(PollUntil([&] { return ReadFileBytes(t / "pid").find('\n') != std::string::npos; },
                          std::chrono::seconds(10)));
    pid_t sleeper = std::stoi(ReadFileBytes(t / "pid"));
    EXPECT_TRUE(WaitForProcessEnd(sleeper, 10000));
    EXPECT_FALSE(WaitForProcessEnd(sh, 10)) << "its parent still runs";
    ::kill(sh, SIGKILL);
    EXPECT_EQ(ExitStatus(sh), 128 + SIGKILL);
}

// Started through its descriptor, the program is the file that was opened,
// whatever has since been put at its name.
TEST(Spawn, AProgramStartedThroughItsDescriptorIsTheFileOpened) {
    CTempFolder t;
    ASSERT_TRUE(CopyFile("/bin/echo", t / "prog", false));
    std::string strError;
    CFileHandle program = OpenOwnProgram(t / "prog", ReadFileBytes("/bin/echo"), strError);
    ASSERT_TRUE(program.IsOpen()) << strError;
    ASSERT_TRUE(WriteFileBytes(t / "other", "#!/bin/sh\necho swapped\n"));
    ::chmod((t / "other").c_str(), 0755);
    ASSERT_EQ(::rename((t / "other").c_str(), (t / "prog").c_str()), 0);
    SpawnRequest r{"/bin/sh", {"the real program"}, t.Path(), {}};
    r.strProgram = t / "prog";
    r.nProgramFd = program.Get();
    // The standard output goes to a file for the test to read.
    int out = ::open((t / "out").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    int saved = ::dup(1);
    ::dup2(out, 1);
    pid_t pid = SpawnProcess(r);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ExitStatus(pid), 0);
    EXPECT_EQ(ReadFileBytes(t / "out"), "the real program\n");

    // Failures to start are told as before: no such working folder.
    r.strWorkDir = t / "none";
    EXPECT_EQ(SpawnProcess(r), -1);
    // And OpenOwnProgram refuses what is not the expected copy.
    EXPECT_FALSE(OpenOwnProgram(t / "prog", ReadFileBytes("/bin/echo"), strError).IsOpen());
    EXPECT_NE(strError.find("not the copy"), std::string::npos) << strError;
}
