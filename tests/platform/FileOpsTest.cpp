/*
 * Runs the file helpers on real files, in a new temporary folder for each test, and checks both
 * their results and what is left on disk. A copy is expected to replace its target as a whole,
 * contents and mode, even where the target is a link or a running program. The delete and folder
 * tests expect false when a name is of the wrong kind, and no change to what a link points at.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileOps.h"
#include "support/ChildProcess.h"

namespace {

// Gives the permission bits of the name itself, as lstat does not follow a link. A failed lstat
// gives 0, which cannot pass for the 0755 expected below.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(FileOps, CopyOverwritesWithBytesAndModeAndLeavesNoTemporaryFile) {
    CTempFolder t;
    // The explicit length of 9 keeps the zero byte and what follows it; from the bare literal the
    // string would end at "new".
    ASSERT_TRUE(WriteFileBytes(t / "src", std::string("new\0bytes", 9)));
    ::chmod((t / "src").c_str(), 0755);
    // At 23 bytes the old contents outrun the 9 new ones, so a copy that merely overwrote the
    // start would leave a tail.
    ASSERT_TRUE(WriteFileBytes(t / "dst", "old and longer contents"));
    EXPECT_TRUE(CopyFile(t / "src", t / "dst", false));
    EXPECT_EQ(ReadFileBytes(t / "dst"), std::string("new\0bytes", 9));
    EXPECT_EQ(Mode(t / "dst"), 0755u);
    // Only the two files are left in the folder.
    int n = 0;
    for (const char* name : {"src", "dst"}) n += FileExists(t / name);
    EXPECT_EQ(n, 2);
    std::string count;
    // The folder's path goes in as $0, so the shell does not parse it as script text. ls -A also
    // lists dot files, as a leftover temporary file might be, and tr strips padding and newline
    // from the count.
    RunProgram({"/bin/sh", "-c", "ls -A \"$0\" | wc -l | tr -d ' \\n'", t.Path()}, {}, &count);
    EXPECT_EQ(count, "2");
}

TEST(FileOps, CopyRefusesWhatItMustNotWrite) {
    CTempFolder t;
    ASSERT_TRUE(WriteFileBytes(t / "src", "data"));
    ASSERT_TRUE(WriteFileBytes(t / "kept", "kept"));
    ASSERT_TRUE(CreateDirectory(t / "folder"));
    struct Case {
        const char* name;
        std::string from, to;
        bool bFailIfExists;
    };
    const Case kCases[] = {
        {"missing source", t / "none", t / "out", false},
        {"source is a folder", t / "folder", t / "out", false},
        {"target is a folder", t / "src", t / "folder", false},
        {"target exists and must not be replaced", t / "src", t / "kept", true},
        {"target folder missing", t / "src", t / "no/such/out", false},
        {"empty names", "", "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CopyFile(c.from, c.to, c.bFailIfExists));
    }
    EXPECT_EQ(ReadFileBytes(t / "kept"), "kept");
    // Both cases with a bad source aim at this name; neither may leave an empty target behind.
    EXPECT_FALSE(FileExists(t / "out"));
    EXPECT_TRUE(CopyFile(t / "src", t / "fresh", true));
    EXPECT_EQ(ReadFileBytes(t / "fresh"), "data");
}

TEST(FileOps, CopyReplacesALinkAtTheTargetInsteadOfWritingThroughIt) {
    CTempFolder t;
    ASSERT_TRUE(WriteFileBytes(t / "src", "new"));
    ASSERT_TRUE(WriteFileBytes(t / "victim", "someone else's"));
    ASSERT_EQ(::symlink((t / "victim").c_str(), (t / "dst").c_str()), 0);
    EXPECT_TRUE(CopyFile(t / "src", t / "dst", false));
    EXPECT_EQ(ReadFileBytes(t / "victim"), "someone else's");
    EXPECT_EQ(ReadFileBytes(t / "dst"), "new");
    struct stat st {};
    // Reading dst would follow a link as well, so it takes lstat to show that the name itself now
    // holds a regular file.
    ASSERT_EQ(::lstat((t / "dst").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(FileOps, CopyReplacesARunningProgram) {
    CTempFolder t;
    ASSERT_TRUE(CopyFile("/bin/sleep", t / "prog", false));
    CChildProcess child;
    // The program must still be running when it is replaced, hence the five seconds of sleep.
    ASSERT_TRUE(child.Start({t / "prog", "5"}));
    // Writing into a running program fails on Linux; replacing it does not.
    ASSERT_TRUE(WriteFileBytes(t / "src", "newer program"));
    EXPECT_TRUE(CopyFile(t / "src", t / "prog", false));
    EXPECT_EQ(ReadFileBytes(t / "prog"), "newer program");
    child.Kill();
}

TEST(FileOps, DeleteAndRemoveTakeOnlyWhatTheyAreFor) {
    CTempFolder t;
    ASSERT_TRUE(CreateDirectories(t / "a/b/c"));
    ASSERT_TRUE(WriteFileBytes(t / "a/b/file", "x"));
    ASSERT_TRUE(WriteFileBytes(t / "target", "x"));
    ASSERT_EQ(::symlink((t / "target").c_str(), (t / "link").c_str()), 0);
    ASSERT_EQ(::symlink((t / "a/b/c").c_str(), (t / "dirlink").c_str()), 0);

    EXPECT_FALSE(DeleteFile(t / "a/b/c")) << "a folder is not a file";
    EXPECT_FALSE(DeleteFile(t / "none"));
    EXPECT_TRUE(DeleteFile(t / "link"));
    EXPECT_TRUE(FileExists(t / "target")) << "the link goes, not what it points at";
    EXPECT_FALSE(RemoveDirectory(t / "a/b")) << "not empty";
    EXPECT_FALSE(RemoveDirectory(t / "dirlink")) << "a link is not the folder";
    EXPECT_TRUE(DirectoryExists(t / "a/b/c"));
    // From here the tree goes from the bottom up: a/b can be removed only once c and file are
    // gone.
    EXPECT_TRUE(RemoveDirectory(t / "a/b/c"));
    EXPECT_TRUE(DeleteFile(t / "a/b/file"));
    EXPECT_TRUE(RemoveDirectory(t / "a/b"));
    EXPECT_FALSE(DirectoryExists(t / "a/b"));
}

TEST(FileOps, CreateFolders) {
    CTempFolder t;
    EXPECT_FALSE(CreateDirectory(t / "x/y")) << "one level only";
    EXPECT_TRUE(CreateDirectory(t / "x"));
    EXPECT_TRUE(CreateDirectory(t / "x")) << "an existing folder is fine";
    // The doubled and the trailing slash add no level: the result is p/q/r.
    EXPECT_TRUE(CreateDirectories(t / "p//q/r/"));
    EXPECT_TRUE(DirectoryExists(t / "p/q/r"));
    ASSERT_TRUE(WriteFileBytes(t / "file", "x"));
    EXPECT_FALSE(CreateDirectory(t / "file"));
    EXPECT_FALSE(CreateDirectories(t / "file/sub"));
    EXPECT_FALSE(CreateDirectories(""));
}
