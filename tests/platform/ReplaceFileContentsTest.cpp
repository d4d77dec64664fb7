/*
 * Checks that a file's contents are replaced as a whole or not at all, and that whole-file reads
 * accept regular files only. The tests prepare files, links and folders in a temporary folder,
 * make the call, then compare bytes, modes and the names left in the folder, where an extra name
 * would be a forgotten temporary file. A failed call must also give its cause in the error string.
 * Attempts made as another user or under a resource limit return 0 for the expected outcome and
 * another number otherwise.
 */
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/FileOps.h"
#include "support/ChildProcess.h"
#include "support/OtherUser.h"

namespace {

// Hidden files are included. A folder that cannot be opened gives an empty set, which fails
// against the non-empty sets the tests expect.
std::set<std::string> Names(const std::string& strFolder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(strFolder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// Gives the permission bits without the file type, and 0 if the path cannot be examined. It does
// not follow links, so a link yields its own mode.
unsigned Mode(const std::string& strPath) {
    struct stat st {};
    return ::lstat(strPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool IsLink(const std::string& strPath) {
    struct stat st {};
    return ::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The id of a process that has ended and been reaped.
pid_t EndedPid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    // An ended child keeps its id until it is waited for, so without this the id would still
    // belong to an existing process.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// A temporary folder another user may enter (the test's own is private).
struct SharedFolder {
    CTempFolder t;
    SharedFolder() { ::chmod(t.Path().c_str(), 0755); }
    std::string operator/(const std::string& s) const { return t / s; }
};

}  // namespace

TEST(ReplaceFileContents, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    CTempFolder t;
    std::string strError;
    // The explicit length keeps the zero byte. Built from the literal alone, the string would stop
    // after "a".
    ASSERT_TRUE(ReplaceFileContents(t / "new", std::string("a\0b", 3), strError, 0640)) << strError;
    EXPECT_EQ(ReadFileBytes(t / "new"), std::string("a\0b", 3));
    EXPECT_EQ(Mode(t / "new"), 0640u & ~static_cast<unsigned>(::umask(::umask(0))));

    ASSERT_TRUE(WriteFileBytes(t / "old", "a much longer old text"));
    ::chmod((t / "old").c_str(), 0604);
    ASSERT_TRUE(ReplaceFileContents(t / "old", "", strError)) << strError;
    EXPECT_EQ(ReadFileBytes(t / "old"), "");
    // No mode was passed in the second call, so 0604 must have been taken over from the old file.
    EXPECT_EQ(Mode(t / "old"), 0604u);
    EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"new", "old"})) << "no temporary file is left";
}

TEST(ReplaceFileContents, WritesThroughALinkToTheFileItNames) {
    CTempFolder t;
    ASSERT_TRUE(CreateDirectory(t / "real"));
    ASSERT_TRUE(WriteFileBytes(t / "real/user.reg", "old"));
    ::chmod((t / "real/user.reg").c_str(), 0600);
    // A relative link is resolved from the folder that holds it, not from the current directory.
    // "chain" leads to it, so the call below has to follow two links, one absolute and one
    // relative.
    ASSERT_EQ(::symlink("real/user.reg", (t / "relative").c_str()), 0);
    ASSERT_EQ(::symlink((t / "relative").c_str(), (t / "chain").c_str()), 0);
    // The target does not exist yet: writing through this link has to create the file at the place
    // it names.
    ASSERT_EQ(::symlink((t / "real/fresh").c_str(), (t / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", (t / "loop").c_str()), 0);

    std::string strError;
    ASSERT_TRUE(ReplaceFileContents(t / "chain", "through two links", strError)) << strError;
    EXPECT_TRUE(IsLink(t / "chain"));
    EXPECT_TRUE(IsLink(t / "relative"));
    EXPECT_EQ(ReadFileBytes(t / "real/user.reg"), "through two links");
    EXPECT_EQ(Mode(t / "real/user.reg"), 0600u);
    ASSERT_TRUE(ReplaceFileContents(t / "dangling", "made", strError)) << strError;
    EXPECT_EQ(ReadFileBytes(t / "real/fresh"), "made");
    EXPECT_TRUE(IsLink(t / "dangling"));

    EXPECT_FALSE(ReplaceFileContents(t / "loop", "x", strError));
    EXPECT_NE(strError.find(std::strerror(ELOOP)), std::string::npos) << strError;
    EXPECT_EQ(Names(t / "real"), (std::set<std::string>{"user.reg", "fresh"}));
}

// Every failure names the file and the cause, leaves the old file as it was
// and removes its temporary file.
TEST(ReplaceFileContents, RefusesOrFailsWithoutTouchingTheOldFile) {
    CTempFolder t;
    ASSERT_TRUE(CreateDirectory(t / "folder"));
    ASSERT_TRUE(WriteFileBytes(t / "folder/inside", "inside"));
    // Opening a FIFO with no process at the other end can block, so a call that opened it without
    // first checking or asking not to wait would hang the test.
    ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileBytes(t / "readonly", "kept"));
    ::chmod((t / "readonly").c_str(), 0444);
    struct Case {
        const char* name;
        std::string path;
        const char* error;  // a part of the message
    };
    // The function's own refusals are matched by wording and system failures by strerror text. The
    // last path ends in a slash, which leaves no name to write to.
    const Case kCases[] = {
        {"target is a folder", t / "folder", "it is a folder"},
        {"target is a FIFO", t / "fifo", "not a regular file"},
        {"read-only file (root too respects it)", t / "readonly", "read-only"},
        {"missing folder", t / "none/file", std::strerror(ENOENT)},
        {"no file name", t / "folder/", "not a file name"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, so that a message left from the case before cannot satisfy
        // the check.
        std::string strError;
        EXPECT_FALSE(ReplaceFileContents(c.path, "new", strError));
        EXPECT_NE(strError.find(c.error), std::string::npos) << strError;
    }
    EXPECT_EQ(ReadFileBytes(t / "readonly"), "kept");
    EXPECT_EQ(Names(t / "folder"), std::set<std::string>{"inside"});
    EXPECT_EQ(Names(t.Path()), (std::set<std::string>{"folder", "fifo", "readonly"}));
}

TEST(ReplaceFileContents, AFullDiskLeavesTheOldFileWhole) {
    CTempFolder t;
    const std::string old(10000, 'o');
    ASSERT_TRUE(WriteFileBytes(t / "memory", old));
    // A file-size limit makes writes fail as on a full disk (EFBIG instead of
    // ENOSPC), in a child so the limit does not stay with the test.
    int result = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored beforehand because its default action would end the process before
        // write could fail with EFBIG. With room for 4096 of the 100000 bytes, a write may first
        // succeed in part, so a short write must not be taken for the whole.
        rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        std::string strError;
        if (ReplaceFileContents(t / "memory", std::string(100000, 'n'), strError)) return 1;
        return strError.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "1: reported success, 2: the message lacks the cause";
    EXPECT_EQ(ReadFileBytes(t / "memory"), old);
    EXPECT_EQ(Names(t.Path()), std::set<std::string>{"memory"});
}

TEST(ReplaceFileContents, NoPermissionInTheFolder) {
    SharedFolder t;
    ASSERT_TRUE(CreateDirectory(t / "closed"));
    ASSERT_TRUE(WriteFileBytes(t / "closed/file", "kept"));
    ::chmod((t / "closed/file").c_str(), 0666);  // the file may be written, the folder not
    ::chmod((t / "closed").c_str(), 0555);
    // The file itself is open to everyone, so writing into it in place would work. EACCES shows
    // that the temporary file is made in the folder and that there is no fallback to writing in
    // place.
    auto attempt = [&] {
        std::string strError;
        if (ReplaceFileContents(t / "closed/file", "new", strError)) return 1;
        return strError.find(std::strerror(EACCES)) != std::string::npos ? 0 : 2;
    };
    // Root is not bound by folder permissions, so a test running as root must make the attempt as
    // the other user. An ordinary user can make it directly.
    EXPECT_EQ(CanSwitchUser() ? RunAsOtherUser(attempt) : attempt(), 0);
    EXPECT_EQ(ReadFileBytes(t / "closed/file"), "kept");
    // The folder then gets its write permission back, since without it an ordinary user could not
    // delete the file inside.
    EXPECT_EQ(Names(t / "closed"), std::set<std::string>{"file"});
    ::chmod((t / "closed").c_str(), 0755);
}

// In a sticky folder anyone may create a file, but only a file's owner may
// replace it: the temporary file is written and the rename fails.
TEST(ReplaceFileContents, AFailedRenameLeavesTheOldFileAndNoTemporary) {
    if (!CanSwitchUser()) GTEST_SKIP() << kNeedRoot;
    SharedFolder t;
    ASSERT_TRUE(CreateDirectory(t / "sticky"));
    ::chmod((t / "sticky").c_str(), 01777);
    ASSERT_TRUE(WriteFileBytes(t / "sticky/theirs", "kept"));
    ::chmod((t / "sticky/theirs").c_str(), 0666);
    int result = RunAsOtherUser([&] {
        std::string strError;
        if (ReplaceFileContents(t / "sticky/theirs", "new", strError)) return 1;
        // Both parts are needed: the wording places the failure at the replacing step, and EPERM
        // is the sticky folder's refusal, unlike the EACCES of a folder that takes no new files.
        return strError.find("cannot replace") != std::string::npos &&
                       strError.find(std::strerror(EPERM)) != std::string::npos
                   ? 0
                   : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(t / "sticky/theirs"), "kept");
    EXPECT_EQ(Names(t / "sticky"), std::set<std::string>{"theirs"});
}

// Another user's link must not choose which of our files is replaced.
TEST(ReplaceFileContents, RefusesALinkOwnedByAnotherUser) {
    if (!CanSwitchUser()) GTEST_SKIP() << kNeedRoot;
    CTempFolder t;
    ASSERT_TRUE(WriteFileBytes(t / "victim", "root's"));
    ASSERT_EQ(::symlink((t / "victim").c_str(), (t / "user.reg").c_str()), 0);
    // lchown changes the link itself. A plain chown would follow it and give away the victim file
    // instead.
    ASSERT_EQ(::lchown((t / "user.reg").c_str(), kOtherUid, kOtherGid), 0);
    std::string strError;
    EXPECT_FALSE(ReplaceFileContents(t / "user.reg", "user's text", strError));
    EXPECT_NE(strError.find("link owned by another user"), std::string::npos) << strError;
    EXPECT_EQ(ReadFileBytes(t / "victim"), "root's");
    EXPECT_TRUE(IsLink(t / "user.reg"));
}

TEST(ReplaceFileContents, RemovesOnlyItsOwnStaleTemporaries) {
    CTempFolder t;
    const std::string dead = std::to_string(EndedPid());
    // The parent process is running for as long as it is this one's parent, so its id stands for a
    // save still in progress.
    const std::string alive = std::to_string(::getppid());
    // A leftover is removed when it is a regular file named after the target, then ".tmp-", the id
    // of an ended process, "-" and a number. Each entry here breaks one of these conditions.
    const std::string kept[] = {
        "memory.tmp-" + alive + "-1",   // a save still running elsewhere
        "memory.tmp-" + dead + "-x",    // not our pattern
        "other.tmp-" + dead + "-1",     // another file's
        "memory.tmp-" + dead + "-2.d",  // a folder
    };
    ASSERT_TRUE(WriteFileBytes(t / ("memory.tmp-" + dead + "-7"), std::string(1000, 's')));
    for (const std::string& name : kept) ASSERT_TRUE(WriteFileBytes(t / name, "k"));
    // The loop made all four as files, so the last has to be removed and made again as a folder.
    ASSERT_EQ(::unlink((t / kept[3]).c_str()), 0);
    ASSERT_TRUE(CreateDirectory(t / kept[3]));
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    // This file fits the name pattern and its process has ended, but another user owns it, so it
    // must stay. Giving a file away takes root, hence the condition.
    if (CanSwitchUser()) {
        const std::string theirs = "memory.tmp-" + dead + "-8";
        ASSERT_TRUE(WriteFileBytes(t / theirs, "theirs"));
        ASSERT_EQ(::chown((t / theirs).c_str(), kOtherUid, kOtherGid), 0);
        expected.insert(theirs);
    }
    std::string strError;
    // There is no separate cleanup call: saving "memory" is what clears its old leftovers.
    ASSERT_TRUE(ReplaceFileContents(t / "memory", "saved", strError)) << strError;
    expected.insert("memory");
    EXPECT_EQ(Names(t.Path()), expected);
}

TEST(ReadWholeFile, ReadsRegularFilesOnlyAndNeverBlocks) {
    SharedFolder t;
    ASSERT_TRUE(WriteFileBytes(t / "file", std::string(200000, 'x')));
    ASSERT_TRUE(CreateDirectory(t / "folder"));
    ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0644), 0);
    // data is shared on purpose by the calls below: it still holds 200000 bytes when the first
    // failing case starts, so finding it empty shows that a failure clears it.
    std::string data, strError;
    ASSERT_TRUE(ReadWholeFile(t / "file", data, strError)) << strError;
    EXPECT_EQ(data.size(), 200000u);
    struct Case {
        const char* name;
        std::string path;
        int nErrno;
        std::string error;
    };
    const Case kCases[] = {
        {"missing", t / "none", ENOENT, "cannot open " + (t / "none") + ": " + std::strerror(ENOENT)},
        {"folder", t / "folder", EISDIR, (t / "folder") + " is a folder"},
        {"FIFO with no writer", t / "fifo", EINVAL, (t / "fifo") + " is not a regular file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadWholeFile(c.path, data, strError));
        // Callers can rely on errno as well as the text, even for a folder or FIFO that the
        // function itself turns down. It is compared first, before other calls can change it.
        EXPECT_EQ(errno, c.nErrno);
        EXPECT_EQ(strError, c.error);
        EXPECT_TRUE(data.empty());
    }
    // Root can read a file whatever its mode, so a refused read needs the second user. Without one
    // the test ends here, with the checks above already made.
    if (!CanSwitchUser()) return;
    ::chmod((t / "file").c_str(), 0600);
    // The shared folder may be entered by others, so EACCES here comes from the file's own mode of
    // 0600.
    EXPECT_EQ(RunAsOtherUser([&] {
                  std::string d, e;
                  return !ReadWholeFile(t / "file", d, e) && e.find(std::strerror(EACCES)) != std::string::npos
                             ? 0
                             : 1;
              }),
              0)
        << "an unreadable file says why";
}
