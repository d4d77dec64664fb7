/*
 * Checks how CShellLink turns a target, a working folder and a description into the text of a
 * desktop entry, and how Save puts that text on disk under a .desktop name. Most tests compare
 * strings or inspect files in a temporary folder. The last one hands saved entries to
 * desktop-file-validate and gio, with small shell scripts standing in for the programs, and
 * compares what the scripts wrote with the folder and arguments expected.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/FileOps.h"
#include "platform/ShellLink.h"
#include "support/ChildProcess.h"

namespace {

bool HaveProgram(const char* path) {
    return ::access(path, X_OK) == 0;
}

// A program that writes its working folder and arguments to $HOVERLEX_LINK_OUT.
void WriteRecorder(const std::string& strPath) {
    // printf repeats its format for each argument, so every argument gets its own line, and with
    // no arguments it still prints one newline. A program started bare therefore leaves the folder
    // followed by an empty line.
    ASSERT_TRUE(
        WriteFileBytes(strPath, "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > \"$HOVERLEX_LINK_OUT\"\n"));
    ASSERT_EQ(::chmod(strPath.c_str(), 0755), 0);
}

}  // namespace

TEST(ShellLink, LinkNamesBecomeDesktopNames) {
    struct Case {
        const char* link;
        const char* desktop;
    };
    // The suffix is replaced at the end of the path, whatever its case: Upper.LNK loses it, plain
    // has none and gains .desktop, and the .lnk in the folder name stays.
    const Case kCases[] = {
        {"/a/Hoverlex.lnk", "/a/Hoverlex.desktop"},
        {"/a/License Agreement.lnk", "/a/License Agreement.desktop"},
        {"/a/Upper.LNK", "/a/Upper.desktop"},
        {"/a/plain", "/a/plain.desktop"},
        {"/a.lnk/x", "/a.lnk/x.desktop"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(CShellLink::DesktopFileName(c.link), c.desktop);
    }
}

TEST(ShellLink, ProgramAndDocumentEntries) {
    CTempFolder t;
    ASSERT_TRUE(WriteFileBytes(t / "HovLex.exe", "program"));
    ::chmod((t / "HovLex.exe").c_str(), 0755);
    ASSERT_TRUE(WriteFileBytes(t / "ReadMe.txt", "text"));
    struct Case {
        const char* name;
        std::string target;
        std::string exec;
    };
    // A program is run directly, while a document goes to xdg-open as its argument. Neither
    // Other.exe nor Lesson1.avi exists here, so for them the name has to decide.
    const Case kCases[] = {
        {"executable", t / "HovLex.exe", "\"" + t / "HovLex.exe" + "\""},
        {"document", t / "ReadMe.txt", "xdg-open \"" + t / "ReadMe.txt" + "\""},
        {"missing program by its name", t / "Other.exe", "\"" + t / "Other.exe" + "\""},
        {"missing document", t / "Lesson1.avi", "xdg-open \"" + t / "Lesson1.avi" + "\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CShellLink link;
        link.SetPath(c.target);
        link.SetWorkingDirectory(t.Path());
        link.SetDescription("Hoverlex");
        EXPECT_EQ(link.FormatDesktopEntry(),
                  "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Hoverlex\n"
                  "Exec=" +
                      c.exec + "\nPath=" + t.Path() + "\nTerminal=false\n");
    }
}

TEST(ShellLink, QuotingOfExecArguments) {
    struct Case {
        const char* in;
        const char* quoted;  // before the escaping of values
        const char* value;   // as it stands in the file
    };
    // QuoteExecArgument wraps the argument in double quotes, puts a backslash before a double
    // quote, dollar, backtick or backslash, and doubles a percent sign. EscapeValue then doubles
    // each backslash, so the single one in /back\slash becomes two and then four. The characters
    // in the last row need no more than the quotes around them.
    const Case kCases[] = {
        {"/opt/a b", "\"/opt/a b\"", "\"/opt/a b\""},
        {"/x\"y", "\"/x\\\"y\"", "\"/x\\\\\"y\""},
        {"/$HOME", "\"/\\$HOME\"", "\"/\\\\$HOME\""},
        {"/`id`", "\"/\\`id\\`\"", "\"/\\\\`id\\\\`\""},
        {"/back\\slash", "\"/back\\\\slash\"", "\"/back\\\\\\\\slash\""},
        {"/100%d", "\"/100%%d\"", "\"/100%%d\""},
        {"/a;rm -rf ~|&<>*?#()'", "\"/a;rm -rf ~|&<>*?#()'\"", "\"/a;rm -rf ~|&<>*?#()'\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CShellLink::QuoteExecArgument(c.in), c.quoted);
        EXPECT_EQ(CShellLink::EscapeValue(CShellLink::QuoteExecArgument(c.in)), c.value);
    }
    // A raw newline would end the value and start another line of the entry, so it has to be
    // spelled out.
    EXPECT_EQ(CShellLink::EscapeValue(" lead\ttab\nline\r"), "\\slead\\ttab\\nline\\r");
}

TEST(ShellLink, RefusesWhatAnEntryCannotHold) {
    CTempFolder t;
    struct Case {
        const char* name;
        std::string target, dir, description;
    };
    // Each row spoils one input and keeps the others valid, so a refusal can be put down to that
    // input. In the folder row \xc3 opens a two-byte sequence that the bracket does not continue;
    // \xc0\xaf is a slash spelled in two bytes, which UTF-8 forbids.
    const Case kCases[] = {
        {"relative target", "HovLex.exe", t.Path(), "Hoverlex"},
        {"empty target", "", t.Path(), "Hoverlex"},
        {"target not UTF-8", t / "caf\xe9.txt", t.Path(), "Hoverlex"},
        {"folder not UTF-8", t / "a.txt", t / "\xc3(", "Hoverlex"},
        {"description not UTF-8", t / "a.txt", t.Path(), "Hoverlex \xff"},
        {"control character", t / "a\x01.txt", t.Path(), "Hoverlex"},
        {"overlong UTF-8", t / "\xc0\xaf.txt", t.Path(), "Hoverlex"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CShellLink link;
        link.SetPath(c.target);
        link.SetWorkingDirectory(c.dir);
        link.SetDescription(c.description);
        EXPECT_EQ(link.FormatDesktopEntry(), "");
        EXPECT_FALSE(link.Save(t / "x.lnk"));
        EXPECT_FALSE(FileExists(t / "x.desktop"));
    }
    // Letters beyond ASCII are fine.
    CShellLink link;
    link.SetPath(t / "\xd0\xa1\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.txt");
    link.SetDescription("Hoverlex");
    EXPECT_TRUE(link.Save(t / "x.lnk"));
}

TEST(ShellLink, SaveReplacesAnOlderEntryAndALinkInItsPlace) {
    CTempFolder t;
    ASSERT_TRUE(WriteFileBytes(t / "victim", "someone else's"));
    // The name Save will write to is already a symbolic link. Writing through it would overwrite
    // victim, so the new entry has to take the link's place.
    ASSERT_EQ(::symlink((t / "victim").c_str(), (t / "Hoverlex.desktop").c_str()), 0);
    CShellLink link;
    link.SetPath(t / "ReadMe.txt");
    link.SetDescription("ReadMe");
    ASSERT_TRUE(link.Save(t / "Hoverlex.lnk"));
    EXPECT_EQ(ReadFileBytes(t / "victim"), "someone else's");
    EXPECT_EQ(ReadFileBytes(t / "Hoverlex.desktop"), link.FormatDesktopEntry());
    EXPECT_FALSE(FileExists(t / "Hoverlex.lnk"));
    struct stat st {};
    // lstat looks at the name itself; stat would follow a surviving link and report its target as
    // a regular file.
    ASSERT_EQ(::lstat((t / "Hoverlex.desktop").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(link.Save(t / "no-such-folder/x.lnk"));
}

// The entries as desktops read them: the validator accepts them, and GLib's
// launcher runs the target with its arguments and folder exactly, however
// strange the installation folder's name.
TEST(ShellLink, DesktopsRunTheEntryAsWritten) {
    if (!HaveProgram("/usr/bin/desktop-file-validate") || !HaveProgram("/usr/bin/gio"))
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) or gio (libglib2.0-bin) is missing";
    CTempFolder t;
    const std::string dir = t / "we ird $HOME `id` \"q\" 'a' \\ %d;&|<>*?#() ~";
    // Without a "%", which entries carry another way.
    const std::string dir2 = t / "we ird $HOME `id` \"q\" 'a' \\ ;&|<>*?#() ~";
    ASSERT_TRUE(CreateDirectories(dir));
    ASSERT_TRUE(CreateDirectories(dir2));
    ASSERT_TRUE(CreateDirectories(t / "bin"));
    WriteRecorder(dir + "/HovLex.exe");
    WriteRecorder(dir2 + "/HovLex.exe");
    // xdg-open is the recorder too, on a PATH of the test's own.
    WriteRecorder(t / "bin/xdg-open");
    ASSERT_TRUE(WriteFileBytes(dir + "/ReadMe.txt", "text"));

    struct Case {
        const char* name;
        std::string target;
        std::string expected;  // the folder, then the arguments
    };
    // The working folder is dir in each case, even when the target lies in dir2, which is why the
    // second row expects dir. The document's path arrives as the one argument of xdg-open.
    const Case kCases[] = {
        {"program", dir + "/HovLex.exe", dir + "\n\n"},
        {"program without percent", dir2 + "/HovLex.exe", dir + "\n\n"},
        {"document", dir + "/ReadMe.txt", dir + "\n" + dir + "/ReadMe.txt\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CShellLink link;
        link.SetPath(c.target);
        link.SetWorkingDirectory(dir);
        link.SetDescription(c.name);
        const std::string entry = t / (std::string(c.name) + ".desktop");
        ASSERT_TRUE(link.Save(t / (std::string(c.name) + ".lnk")));
        std::string out;
        EXPECT_EQ(RunProgram({"/usr/bin/desktop-file-validate", entry}, {}, &out), 0) << out;
        // Any output is a failure even when the exit status is 0, so a mere warning is caught too.
        EXPECT_EQ(out, "");
        const std::string record = t / "record";
        // The cases share this file, so an earlier record must go before the polling below can
        // mean anything.
        DeleteFile(record);
        // The test's own bin comes first, so its xdg-open is found before an installed one.
        std::string path = t / "bin";
        if (const char* p = std::getenv("PATH")) path += std::string(":") + p;
        EXPECT_EQ(RunProgram({"/usr/bin/gio", "launch", entry},
                             {"HOVERLEX_LINK_OUT=" + record, "PATH=" + path}, nullptr),
                  0);
        EXPECT_TRUE(PollUntil([&] { return ReadFileBytes(record).find('\n') != std::string::npos; },
                              std::chrono::seconds(20)));
        // The recorder writes the folder first and the arguments after; wait
        // for the whole record.
        PollUntil([&] { return ReadFileBytes(record) == c.expected; }, std::chrono::seconds(5));
        EXPECT_EQ(ReadFileBytes(record), c.expected);
        EXPECT_FALSE(FileExists(t / "pwned"));
    }
}
