/*
 * Runs the registry store against real files, from single values up to writers killed in the
 * middle of a save. A CTempHome has to exist before the paths are asked for or a store is used,
 * because the registry file paths then lie inside it. Values go in through CRegistryStore or
 * CRegKey, and the tests read the files back as raw bytes or through CRegFile to see what reached
 * the disk. Checks that need a second user run only where the process can switch users, and the
 * lambdas run that way report by number.
 */
#include "platform/RegistryStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "platform/FileOps.h"
#include "platform/XdgPaths.h"
#include "support/OtherUser.h"
#include "support/TempHome.h"

namespace {

const char kKey[] = "Software\\Pelorin\\Hoverlex\\2.0";

// Reads a file through the parser and tells whether it is whole.
bool ParsesWhole(const std::string& strFile, const char* pszRoot, CRegFile& file) {
    // Starting from an empty tree keeps values of an earlier parse from mixing with this one when
    // a caller passes a used object.
    file = CRegFile(pszRoot);
    file.Parse(ReadFileBytes(strFile));
    return file.Errors().empty();
}

// A folder that cannot be opened gives false, the same as no match. Callers pass a prefix because
// the number at the end of a temporary file's name is not known to them.
bool HasNameStartingWith(const std::string& strFolder, const std::string& strPrefix) {
    bool bFound = false;
    if (DIR* d = ::opendir(strFolder.c_str())) {
        while (const dirent* e = ::readdir(d)) bFound |= std::string(e->d_name).rfind(strPrefix, 0) == 0;
        ::closedir(d);
    }
    return bFound;
}

}  // namespace

TEST(RegistryStore, ValuesPersistInTheUsersFileThroughCRegKey) {
    CTempHome home;
    {
        // The inner scope ends the writing store before anything is checked, so the second store
        // below has to get its values from the file.
        CRegistryStore store;
        CRegKey key(store);
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey));
        EXPECT_TRUE(key.SetByte("Start", 1));
        EXPECT_TRUE(key.SetString("LanguageIn", "\xD0\xF3\xF1"));
        EXPECT_TRUE(key.SetDWord("X", static_cast<std::uint32_t>(-9000)));
    }
    EXPECT_EQ(UserRegistryFile(), home / ".config/hoverlex/user.reg");
    const std::string text = ReadFileBytes(UserRegistryFile());
    EXPECT_NE(text.find("\"Start\"=hex:01\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"X\"=dword:ffffdcd8\n"), std::string::npos) << text;

    CRegistryStore store;
    CRegKey key(store);
    // Open differs from Create in two ways checked below: it fails on a missing key, and the key
    // it gives refuses writes. The changed case of the path must not matter.
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "software\\pelorin\\HOVERLEX\\2.0"));
    std::string lang;
    EXPECT_TRUE(key.QueryString("LanguageIn", lang));
    EXPECT_EQ(lang, "\xD0\xF3\xF1");
    std::uint32_t x = 0;
    EXPECT_TRUE(key.QueryDWord("X", x));
    EXPECT_EQ(static_cast<std::int32_t>(x), -9000);
    EXPECT_FALSE(key.SetString("LanguageIn", "EN"));  // opened for reading only
    EXPECT_FALSE(key.QueryString("Missing", lang));
    EXPECT_FALSE(CRegKey(store).Open(HKEY_CURRENT_USER, "Software\\Nothing"));
}

// A user reads their own machine file before the system's and writes their
// own; root reads and writes only the system's, whatever HOME says (a user's
// file must not choose, say, which folder root's uninstall empties).
TEST(RegistryStore, RootUsesOnlyTheSystemsMachineFileAUserTheirOwnFirst) {
    CTempHome home;
    CRegFile system("HKEY_LOCAL_MACHINE");
    // InstallDir is in both files and Other in this one alone. A user must therefore see their own
    // InstallDir and still get Other from the system, which shows that the choice is made for each
    // value and not for the whole key.
    system.SetValue(kKey, "InstallDir", RegValue::String("/opt/Hoverlex"));
    system.SetValue(kKey, "Other", RegValue::String("system"));
    ::mkdir((home / "etc-hoverlex").c_str(), 0755);
    ASSERT_TRUE(WriteFileBytes(SystemMachineRegistryFile(), system.Format()));
    ::chmod(SystemMachineRegistryFile().c_str(), 0644);
    CRegFile user("HKEY_LOCAL_MACHINE");
    user.SetValue(kKey, "InstallDir", RegValue::String("/home/u/Hoverlex"));
    ASSERT_TRUE(CreateDirectories(home / ".local/share/hoverlex"));
    ASSERT_TRUE(WriteFileBytes(UserMachineRegistryFile(), user.Format()));

    // Results are numbers instead of assertions, so the same steps can run directly or through
    // RunAsOtherUser. 1 means a wrong read, 2 a failed write, 3 a file that does not parse whole,
    // and 4 a value missing from the user's file.
    auto asUser = [&] {
        CRegistryStore store;
        auto dir = store.QueryValue(HKEY_LOCAL_MACHINE, kKey, "InstallDir");
        auto other = store.QueryValue(HKEY_LOCAL_MACHINE, kKey, "Other");
        if (!dir || dir->data != "/home/u/Hoverlex" || !other || other->data != "system") return 1;
        if (!store.SetValue(HKEY_LOCAL_MACHINE, kKey, "New", RegValue::String("v"))) return 2;
        CRegFile written("HKEY_LOCAL_MACHINE");
        if (!ParsesWhole(UserMachineRegistryFile(), "HKEY_LOCAL_MACHINE", written)) return 3;
        return written.FindValue(kKey, "New") ? 0 : 4;
    };
    // Without root the test's own process plays the user. The skip then ends the test, so nothing
    // below runs without root.
    if (!CanSwitchUser()) {
        EXPECT_EQ(asUser(), 0);
        GTEST_SKIP() << "root's side: " << kNeedRoot;
    }
    ::chmod(home.Path().c_str(), 0755);
    // The folders change owner along with the file, because a save creates a temporary file beside
    // the target and so needs write permission in the folder.
    for (const char* p : {".local", ".local/share", ".local/share/hoverlex", ".local/share/hoverlex/machine.reg"})
        ASSERT_EQ(::chown((home / p).c_str(), kOtherUid, kOtherGid), 0);
    EXPECT_EQ(RunAsOtherUser(asUser), 0);

    // Taken after the user's write and before root's, so the comparison at the end shows that
    // root's save left this file alone.
    const std::string userText = ReadFileBytes(UserMachineRegistryFile());
    CRegistryStore store;
    EXPECT_EQ(store.QueryValue(HKEY_LOCAL_MACHINE, kKey, "InstallDir")->data, "/opt/Hoverlex");
    EXPECT_FALSE(store.QueryValue(HKEY_LOCAL_MACHINE, kKey, "New")) << "the user's value is not root's";
    EXPECT_TRUE(store.KeyExists(HKEY_LOCAL_MACHINE, kKey));
    ASSERT_TRUE(store.SetValue(HKEY_LOCAL_MACHINE, kKey, "Root", RegValue::String("r")));
    CRegFile written("HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(ParsesWhole(SystemMachineRegistryFile(), "HKEY_LOCAL_MACHINE", written));
    EXPECT_NE(written.FindValue(kKey, "Root"), nullptr);
    EXPECT_EQ(ReadFileBytes(UserMachineRegistryFile()), userText);
}

TEST(RegistryStore, DeletesKeysOnlyWithoutSubkeysAndValuesOneByOne) {
    CTempHome home;
    CRegistryStore store;
    // Setting a value creates the missing keys on the path, so kKey already exists and has a
    // subkey before its own first value is set.
    ASSERT_TRUE(store.SetValue(HKEY_CURRENT_USER, std::string(kKey) + "\\Dic", "Sound", RegValue::Byte(1)));
    ASSERT_TRUE(store.SetValue(HKEY_CURRENT_USER, kKey, "Start", RegValue::Byte(0)));
    EXPECT_FALSE(store.DeleteKey(HKEY_CURRENT_USER, kKey));
    EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, kKey));
    EXPECT_TRUE(store.DeleteValue(HKEY_CURRENT_USER, kKey, "Start"));
    EXPECT_FALSE(store.DeleteValue(HKEY_CURRENT_USER, kKey, "Start"));
    EXPECT_TRUE(store.DeleteKey(HKEY_CURRENT_USER, std::string(kKey) + "\\Dic"));
    EXPECT_TRUE(store.DeleteKey(HKEY_CURRENT_USER, kKey));
    EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER, kKey));
    // Deleting the last subkey does not remove the parent: "Hoverlex" stays although it is now
    // empty.
    EXPECT_EQ(store.EnumSubKeys(HKEY_CURRENT_USER, "Software\\Pelorin"), std::vector<std::string>{"Hoverlex"});
}

TEST(RegistryStore, ADamagedFileIsReadAsFarAsSoundAndKeptBeforeItIsWritten) {
    CTempHome home;
    ::mkdir((home / ".config").c_str(), 0755);
    ::mkdir((home / ".config/hoverlex").c_str(), 0755);
    // The second value is damaged by the "g", which is no hex digit, while the first is sound. One
    // file thus shows both what is kept and what is dropped.
    const std::string damaged =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Pelorin\\Hoverlex\\2.0]\n\"LanguageIn\"=\"GR\"\n"
        "\"LanguageOut\"=hex:0g\n";
    ASSERT_TRUE(WriteFileBytes(UserRegistryFile(), damaged));
    CRegistryStore store;
    // The capture spans two reads and a write, so a report repeated by any of them would show up
    // in the count below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, kKey, "LanguageIn")->data, "GR");
    // A damaged value reads as absent, not as the part that could be decoded.
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, kKey, "LanguageOut"), std::nullopt);
    ASSERT_TRUE(store.SetValue(HKEY_CURRENT_USER, kKey, "Start", RegValue::Byte(1)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged"), std::string::npos);
    // The first and the last occurrence are the same place, so there is one. The check before it
    // is needed, because two failed searches would also compare equal.
    EXPECT_EQ(err.find("damaged"), err.rfind("damaged")) << "reported once: " << err;
    // The copy holds the exact old bytes, including the damaged line that a rewrite from the
    // parsed tree would lose.
    EXPECT_EQ(ReadFileBytes(UserRegistryFile() + ".damaged"), damaged);
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, kKey, "LanguageIn")->data, "GR");
}

// A writer killed at any moment leaves the old file or the new one, whole;
// what it left of its temporary file goes at the next save. The rounds go
// on until some kill has landed in the middle of a write (the writer had
// begun its temporary file and not yet renamed it), so the test cannot pass
// by killing only idle writers.
TEST(RegistryStore, AWriterKilledInTheMiddleLeavesAWholeFile) {
    CTempHome home;
    CRegistryStore store;
    ASSERT_TRUE(store.SetValue(HKEY_CURRENT_USER, kKey, "Counter", RegValue::DWord(0)));
    // Forty values of 200 bytes make each save write over 8000 bytes, which lengthens the time in
    // which a kill can land inside a write.
    for (int i = 0; i < 40; ++i)
        store.SetValue(HKEY_CURRENT_USER, std::string(kKey) + "\\Dic", "F" + std::to_string(i),
                       RegValue::String(std::string(200, 'a' + i % 26)));
    // The fixed seed repeats the delays from run to run, but where a kill lands still depends on
    // scheduling.
    std::mt19937 random(12345);
    int nMidWrite = 0, nAfterWrites = 0;
    // At least 25 rounds run and at most 400. If the first hit comes in round 3 the loop still
    // does 25, and if it comes in round 60 it stops after that one.
    for (int round = 0; round < 400 && (round < 25 || nMidWrite == 0); ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CRegistryStore child;
            // The loop has no end, so the child leaves it only through SIGKILL, sent after 2 to 22
            // milliseconds. That signal cannot be caught, so no cleanup code runs in the writer.
            for (std::uint32_t n = 1;; ++n) child.SetValue(HKEY_CURRENT_USER, kKey, "Counter", RegValue::DWord(n));
        }
        ::usleep(2000 + random() % 20000);
        ::kill(pid, SIGKILL);
        // The wait has to come before the checks. Until it returns the writer might still change
        // the file, and its process id would still be in use.
        int status = 0;
        ::waitpid(pid, &status, 0);
        CRegFile file("HKEY_CURRENT_USER");
        SCOPED_TRACE(round);
        ASSERT_TRUE(ParsesWhole(UserRegistryFile(), "HKEY_CURRENT_USER", file));
        const RegValue* counter = file.FindValue(kKey, "Counter");
        ASSERT_NE(counter, nullptr);
        // F39 was the last of the filler values to be set, so a file cut short would be likely to
        // lack it.
        ASSERT_NE(file.FindValue(std::string(kKey) + "\\Dic", "F39"), nullptr);
        nAfterWrites += counter->AsDWord() > 0;
        // The closing dash matters: without it the prefix for process 123 would also match the
        // files of process 1234.
        const std::string strTemp = "user.reg.tmp-" + std::to_string(pid) + "-";
        // This must be counted before the store saves again below, since that save removes the
        // leftover file which proves the kill came in mid-write.
        nMidWrite += HasNameStartingWith(home / ".config/hoverlex", strTemp);
        // The store still writes after a writer died holding the lock, and
        // removes what the writer left.
        ASSERT_TRUE(store.SetValue(HKEY_CURRENT_USER, kKey, "Counter", RegValue::DWord(1000000 + round)));
        EXPECT_FALSE(HasNameStartingWith(home / ".config/hoverlex", strTemp))
            << "a killed writer's temporary file stays";
    }
    EXPECT_GT(nAfterWrites, 0) << "no writer wrote before it was killed";
    EXPECT_GT(nMidWrite, 0) << "no round killed a writer in the middle of a write";
}

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNeithersValues) {
    CTempHome home;
    const int kValues = 60;
    pid_t pids[2];
    for (int w = 0; w < 2; ++w) {
        pids[w] = ::fork();
        ASSERT_GE(pids[w], 0);
        if (pids[w] == 0) {
            CRegistryStore child;
            // The &= keeps trying all 60 values after a failure. The child then leaves through
            // _exit, so it does not run on into the parent's half of the test.
            bool bAll = true;
            // One child writes A0 to A59 and the other B0 to B59 into the same key of one file. A
            // save based on a tree read before the other's latest save would wipe out that value,
            // so reading and writing back must happen under one lock.
            for (int i = 0; i < kValues; ++i)
                bAll &= child.SetValue(HKEY_CURRENT_USER, kKey, std::string(1, 'A' + w) + std::to_string(i),
                                       RegValue::DWord(static_cast<std::uint32_t>(i)));
            ::_exit(bAll ? 0 : 1);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS has a meaning only after a normal exit, hence the order. A child ended by a
        // signal fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CRegistryStore store;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kValues; ++i) {
            auto v = store.QueryValue(HKEY_CURRENT_USER, kKey, std::string(1, 'A' + w) + std::to_string(i));
            ASSERT_TRUE(v) << char('A' + w) << i;
            EXPECT_EQ(v->AsDWord(), static_cast<std::uint32_t>(i));
        }
}

// A link at the settings file is written through to the file it names, a
// read-only file is left alone, and a failed write says what and why.
TEST(RegistryStore, LinkedAndReadOnlySettingsFiles) {
    CTempHome home;
    ASSERT_TRUE(CreateDirectories(home / ".config/hoverlex"));
    ASSERT_TRUE(CreateDirectories(home / "dotfiles"));
    CRegFile initial("HKEY_CURRENT_USER");
    initial.SetValue(kKey, "LanguageIn", RegValue::String("EN"));
    ASSERT_TRUE(WriteFileBytes(home / "dotfiles/user.reg", initial.Format()));
    ASSERT_EQ(::symlink((home / "dotfiles/user.reg").c_str(), UserRegistryFile().c_str()), 0);

    CRegistryStore store;
    ASSERT_TRUE(store.SetValue(HKEY_CURRENT_USER, kKey, "Start", RegValue::Byte(1))) << store.LastError();
    struct stat st {};
    // lstat looks at the link itself. Renaming a temporary file onto this path would have turned
    // it into a regular file, which stat could not tell apart.
    ASSERT_EQ(::lstat(UserRegistryFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    CRegFile file("HKEY_CURRENT_USER");
    ASSERT_TRUE(ParsesWhole(home / "dotfiles/user.reg", "HKEY_CURRENT_USER", file));
    EXPECT_NE(file.FindValue(kKey, "Start"), nullptr);
    EXPECT_NE(file.FindValue(kKey, "LanguageIn"), nullptr);

    ::chmod((home / "dotfiles/user.reg").c_str(), 0444);
    const std::string before = ReadFileBytes(home / "dotfiles/user.reg");
    testing::internal::CaptureStderr();
    // File permissions alone would not prevent this: a rename needs write permission in the
    // folder, not on the file it replaces, so the store has to look at the mode itself.
    EXPECT_FALSE(store.SetValue(HKEY_CURRENT_USER, kKey, "Start", RegValue::Byte(0)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(store.LastError().find("read-only"), std::string::npos) << store.LastError();
    EXPECT_NE(err.find(store.LastError()), std::string::npos) << err;
    EXPECT_EQ(ReadFileBytes(home / "dotfiles/user.reg"), before);
    // The refused 0 must not linger in the store's memory: a read still gives the 1 that is on
    // disk.
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, kKey, "Start")->data, "\x01");
}

// Another user prepares links where root will write the damaged copy and its
// temporary files (root running with that user's HOME): root's file stays
// as it was, the copy goes to a new file of its own.
TEST(RegistryStore, LinksPlantedBesideTheFileAreNeverWrittenThrough) {
    if (!CanSwitchUser()) GTEST_SKIP() << kNeedRoot;
    CTempHome home;
    ::chmod(home.Path().c_str(), 0755);
    ASSERT_TRUE(CreateDirectories(home / ".config/hoverlex"));
    ASSERT_TRUE(WriteFileBytes(home / "root-owned", "root's own file"));
    ::chmod((home / "root-owned").c_str(), 0600);
    const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"Good\"=\"1\"\nbroken\n";
    ASSERT_TRUE(WriteFileBytes(UserRegistryFile(), damaged));
    // Owning the folder is what lets the other user create links beside the file.
    for (const char* p : {".config", ".config/hoverlex", ".config/hoverlex/user.reg"})
        ASSERT_EQ(::chown((home / p).c_str(), kOtherUid, kOtherGid), 0);
    const std::string victim = home / "root-owned";
    const std::string base = UserRegistryFile();
    // The process id is part of a temporary file's name and this process does the saving, so its
    // next names can be worked out in advance.
    const std::string pid = std::to_string(::getpid());
    ASSERT_EQ(RunAsOtherUser([&] {
                  // Counts the links that could not be made. Zero means that all four are in
                  // place, without which the checks below would prove nothing.
                  int bad = 0;
                  for (const std::string& link : {base + ".damaged", base + ".tmp" + pid, base + ".tmp-" + pid + "-0",
                                                  base + ".tmp-" + pid + "-1"})
                      bad += ::symlink(victim.c_str(), link.c_str()) != 0;
                  return bad;
              }),
              0);
    CRegistryStore store;
    testing::internal::CaptureStderr();
    // The line "broken" makes the file count as damaged, so this one call needs both a damaged
    // copy and a temporary file, and must succeed although the planted names are taken.
    EXPECT_TRUE(store.SetValue(HKEY_CURRENT_USER, "Software\\A", "New", RegValue::String("v"))) << store.LastError();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(victim), "root's own file");
    // The link occupies ".damaged", so the copy takes the next free name instead of following the
    // link or replacing it.
    EXPECT_EQ(ReadFileBytes(base + ".damaged-2"), damaged);
    struct stat st {};
    ASSERT_EQ(::lstat(base.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Root wrote the new file, so the store has to hand it back to the old owner. Otherwise the
    // user could lose access to their own settings.
    EXPECT_EQ(st.st_uid, kOtherUid) << "the user's file stays the user's";
}

// Reads come from the parsed file while it is unchanged; any change to the
// file, even one of the same size under the same times, is seen.
TEST(RegistryStore, AChangedFileIsReadAgain) {
    CTempHome home;
    ASSERT_TRUE(CreateDirectories(home / ".config/hoverlex"));
    auto write = [&](const char* value) {
        CRegFile file("HKEY_CURRENT_USER");
        file.SetValue(kKey, "LanguageIn", RegValue::String(value));
        ASSERT_TRUE(WriteFileBytes(UserRegistryFile(), file.Format()));
        // Times of an old file, so its parse may be kept.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        // This has to follow the write, which sets a fresh modification time. The call can set the
        // access and modification times but not the change time, which the system itself updates
        // here.
        ASSERT_EQ(::utimensat(AT_FDCWD, UserRegistryFile().c_str(), old, 0), 0);
    };
    write("EN");
    CRegistryStore store;
    // Fills the store's parsed copy, which the steps below must each show to be out of date.
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, kKey, "LanguageIn")->data, "EN");
    write("RU");  // the same file, size and times: only the change time differs
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, kKey, "LanguageIn")->data, "RU");
    // A separate store makes this change, so the first one can learn of it only from the file.
    ASSERT_TRUE(CRegistryStore().SetValue(HKEY_CURRENT_USER, kKey, "LanguageIn", RegValue::String("GR")));
    EXPECT_EQ(store.QueryValue(HKEY_CURRENT_USER, kKey, "LanguageIn")->data, "GR");
    // With the file gone, the parsed copy must not be used either: the value now reads as absent.
    ASSERT_EQ(::unlink(UserRegistryFile().c_str()), 0);
    EXPECT_FALSE(store.QueryValue(HKEY_CURRENT_USER, kKey, "LanguageIn"));
}
