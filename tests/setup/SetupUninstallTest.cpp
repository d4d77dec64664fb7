/*
 * Runs the two uninstall stages, /UNINSTALL and /UNINSTALL2, against a fake system, registry and
 * user, and checks what is left in a temporary home folder. A test normally installs through
 * scripted dialogs, spoils something, runs one stage by its switch and then compares files, keys,
 * started programs and message boxes. The first stage asks, copies Setup.exe to ~hwp.tmp and
 * starts that copy; the second deletes the files, shortcuts and keys. Answers must be scripted
 * before Run, and the fakes keep their records from one run to the next, so a test clears the
 * records it counts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/FileOps.h"
#include "setup/SafeFolder.h"
#include "setup/SetupFixture.h"
#include "setup/UninstallDlg.h"
#include "support/OtherUser.h"

namespace {

// The installation is made by running Setup itself and not by writing files by hand, so the
// uninstall stages meet the same files, keys and shortcuts that a real run leaves.
class UninstallFixture : public SetupFixture {
public:
    // A complete installation with every shortcut, then the user's own
    // things beside it.
    void Install() {
        // Has to come before the run: a lesson is copied only when it is shipped. With one lesson
        // installed, stage 2 has a lesson file to remove as well.
        Ship("Lesson1.avi", "video");
        ScriptInstall();
        Run({});
        // A fatal assertion returns from Install alone and the calling test goes on, so when
        // several checks fail together this one is the first to read.
        ASSERT_TRUE(FileExists(InstallDir() + "/Setup.exe"));
        // Drops the install dialogs so that a test can compare m_shown with the uninstall dialogs
        // alone. The beeps are not dropped.
        m_user.m_shown.clear();
    }
    // Looks in the user's root only; keys under HKEY_LOCAL_MACHINE are asked from m_registry
    // directly.
    bool UserKeyExists(const char* key) const { return m_registry.KeyExists(HKEY_CURRENT_USER, key); }
};

}  // namespace

TEST_F(UninstallFixture, NoInTheQuestionDoesNothing) {
    Install();
    // The answer No is scripted as Cancel; the tests that answer Yes use Next.
    m_user.Expect(IDD_UNINSTALL, {UserAction::CancelIt()});
    Run({"/UNINSTALL"});
    EXPECT_EQ(m_user.m_shown, std::vector<int>{IDD_UNINSTALL});
    // The last beep is the one to look at, because the installation has already left its own MB_OK
    // in the list.
    EXPECT_EQ(m_system.m_beeps.back(), MB_ICONQUESTION);
    EXPECT_FALSE(FileExists(m_system.m_strTemp + "/~hwp.tmp"));
    EXPECT_TRUE(m_system.m_started.empty());
    EXPECT_TRUE(FileExists(InstallDir() + "/HovLex.exe"));
}

TEST_F(UninstallFixture, YesCopiesSetupToThePrivateFolderAndStartsTheSecondStage) {
    Install();
    m_user.Expect(IDD_UNINSTALL, {UserAction::Next()});
    Run({"/UNINSTALL"});
    const std::string copy = m_system.m_strTemp + "/~hwp.tmp";
    // The shipped files carry their shipped name as content, so this text proves that the bytes
    // came from Setup.exe.
    EXPECT_EQ(ReadFileBytes(copy), "shipped Setup.exe\n");
    EXPECT_EQ(::access(copy.c_str(), X_OK), 0) << "the copy must be executable";
    EXPECT_EQ(m_system.m_sleeps, std::vector<int>{1000});
    // Fatal, because the next line takes element 0, which an empty list does not have.
    ASSERT_EQ(m_system.m_started.size(), 1u);
    const SpawnRequest& r = m_system.m_started[0];
    EXPECT_EQ(r.strProgram, copy);
    // The switch must be spelt exactly so: the copy's command line is compared with its case, and
    // another spelling would make the second stage do nothing.
    EXPECT_EQ(r.args, std::vector<std::string>{"/UNINSTALL2"});
    EXPECT_EQ(r.strWorkDir, m_system.m_strTemp);
    using Env = std::vector<std::pair<std::string, std::string>>;
    // Tells the copy which process to wait for. The second stage reads this variable, as the test
    // with 31337 shows, so both stages must agree on the name.
    EXPECT_EQ(r.extraEnv, (Env{{"HOVERLEX_SETUP_WAIT_PID", "4242"}}));
    // The first stage itself removes nothing.
    EXPECT_TRUE(FileExists(InstallDir() + "/HovLex.exe"));
    EXPECT_TRUE(UserKeyExists(kSettingsKey));
}

TEST_F(UninstallFixture, FirstStageStartsNothingWithoutAFreshCopy) {
    struct Case {
        const char* name;
        bool bTemp;
        bool bSetup;
    };
    // The cases share one installation and run in this order. The second deletes Setup.exe and
    // nothing puts it back, so a case that needs the file has to stand before it.
    const Case kCases[] = {
        {"no private temporary folder", false, true},
        {"Setup.exe gone from the installation", true, false},
    };
    Install();
    // Kept aside because the first case empties m_strTemp, while the older copy is still looked up
    // under the real path.
    const std::string temp = m_system.m_strTemp;
    // An older copy must not be started in place of a fresh one.
    ASSERT_TRUE(WriteFileBytes(temp + "/~hwp.tmp", "older copy"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_system.m_strTemp = c.bTemp ? temp : "";
        // Without this the second case would count the first case's box too and find two messages.
        m_system.m_messages.clear();
        if (!c.bSetup) DeleteFile(InstallDir() + "/Setup.exe");
        m_user.Expect(IDD_UNINSTALL, {UserAction::Next()});
        Run({"/UNINSTALL"});
        EXPECT_TRUE(m_system.m_started.empty());
        // The older copy must come through unchanged as well, so a failed attempt may neither
        // truncate nor delete it.
        EXPECT_EQ(ReadFileBytes(temp + "/~hwp.tmp"), "older copy");
        // The user is told, in a box, after the question.
        ASSERT_EQ(m_system.m_messages.size(), 1u);
        // rfind with position 0 can match only at the start, so the result 0 means that the
        // message begins with this text; find would also search the rest of it.
        EXPECT_EQ(m_system.m_messages[0].rfind("Hoverlex: Uninstall: Hoverlex cannot be uninstalled", 0), 0u)
            << m_system.m_messages[0];
        EXPECT_NE(m_system.m_messages[0].find("Nothing was removed."), std::string::npos);
    }
}

// What the second stage starts is exactly the copy just made, even when the
// file at the copy's name is swapped while the first stage waits.
TEST_F(UninstallFixture, TheCopyStartedIsTheOneJustWrittenAndChecked) {
    Install();
    const std::string copy = m_system.m_strTemp + "/~hwp.tmp";
    // Called while the first stage sleeps, when the copy is written but not yet started. The
    // rename puts another file under the copy's name in one step; the written file then lives on
    // only through a descriptor that is still open.
    m_system.m_onSleep = [&] {
        WriteFileBytes(m_system.m_strTemp + "/theirs", "#!/bin/sh\nsomething else\n");
        ::rename((m_system.m_strTemp + "/theirs").c_str(), copy.c_str());
    };
    m_user.Expect(IDD_UNINSTALL, {UserAction::Next()});
    Run({"/UNINSTALL"});
    ASSERT_EQ(m_system.m_started.size(), 1u);
    // The start goes by an open descriptor and not by the name. A start by name would run the
    // swapped script.
    EXPECT_GE(m_system.m_started[0].nProgramFd, 0);
    // These are the bytes of what was started, and they are the shipped ones although the name now
    // leads to the other file.
    EXPECT_EQ(m_system.m_startedBytes[0], "shipped Setup.exe\n");
    EXPECT_TRUE(m_system.m_messages.empty());

    // A Setup.exe that is no longer the one installed is not started at all.
    m_system.m_started.clear();
    // With the hook gone nothing is swapped any more, so only the changed Setup.exe can be the
    // reason why nothing starts.
    m_system.m_onSleep = nullptr;
    ASSERT_TRUE(WriteFileBytes(InstallDir() + "/Setup.exe", "someone else's program"));
    m_user.Expect(IDD_UNINSTALL, {UserAction::Next()});
    Run({"/UNINSTALL"});
    EXPECT_TRUE(m_system.m_started.empty());
    // No clearing is needed before this count: the first half has just shown that the list was
    // empty.
    ASSERT_EQ(m_system.m_messages.size(), 1u);
    EXPECT_NE(m_system.m_messages[0].find("is not the Setup that was installed"), std::string::npos);
}

TEST_F(UninstallFixture, SecondStageRemovesWhatWasInstalledAndLeavesTheRest) {
    Install();
    // One foreign thing goes into each place that stage 2 cleans: a file into the installation
    // folder, a shortcut into the program group and a key into the user's registry. Each must
    // survive, and the two folders must survive with their contents.
    ASSERT_TRUE(WriteFileBytes(InstallDir() + "/mine.mem", "the user's memory"));
    ASSERT_TRUE(WriteFileBytes(GroupDir() + "/Notes.desktop", "not ours"));
    m_registry.SetValue(HKEY_CURRENT_USER, "Software\\Pelorin\\Other", "Kept", RegValue::String("yes"));
    // Plays the program that runs stage 2. It is not removed, as the last check of this test
    // shows.
    ASSERT_TRUE(WriteFileBytes(m_system.m_strTemp + "/~hwp.tmp", "the running copy"));
    m_system.m_env["HOVERLEX_SETUP_WAIT_PID"] = "31337";

    Run({"/UNINSTALL2"});
    EXPECT_TRUE(m_user.m_shown.empty()) << "the second stage shows nothing";
    // Exactly one wait, for the process named in the variable, and with a time limit, so a first
    // stage that hangs cannot hold up the second for good.
    EXPECT_EQ(m_system.m_waits, (std::vector<std::pair<int, int>>{{31337, CSetupApp::kWaitForFirstStageMs}}));
    for (const char* name : kUninstalledFiles) EXPECT_FALSE(FileExists(InstallDir() + "/" + name)) << name;
    EXPECT_EQ(ReadFileBytes(InstallDir() + "/mine.mem"), "the user's memory");
    for (const char* file : {"/Desktop/Hoverlex.desktop", "/.config/autostart/Hoverlex.desktop",
                             "/.local/share/applications/Hoverlex/Hoverlex.desktop",
                             "/.local/share/applications/Hoverlex/Lessons/Lesson 1.desktop"})
        EXPECT_FALSE(FileExists(m_strHome + file)) << file;
    // Lessons held nothing but Setup's shortcuts, so it goes, while its parent stays because of
    // Notes.desktop.
    EXPECT_FALSE(DirectoryExists(GroupDir() + "/Lessons"));
    EXPECT_TRUE(FileExists(GroupDir() + "/Notes.desktop"));
    // The folders stay with what is not ours.
    EXPECT_TRUE(DirectoryExists(InstallDir()));
    EXPECT_TRUE(DirectoryExists(GroupDir()));
    EXPECT_TRUE(DirectoryExists(m_strHome + "/Desktop"));

    EXPECT_FALSE(UserKeyExists(kDicKey));
    EXPECT_FALSE(UserKeyExists(kSettingsKey));
    EXPECT_FALSE(UserKeyExists(kProductKey));
    EXPECT_TRUE(UserKeyExists("Software\\Pelorin\\Other"));
    EXPECT_FALSE(m_registry.KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    // Two values under HKEY_LOCAL_MACHINE outlive the uninstall: InstallDir under the settings key
    // and Path under the application path key. These checks pin that, so whoever makes stage 2
    // delete them must change them too.
    EXPECT_EQ(m_registry.QueryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir"),
              RegValue::String(InstallDir()));
    EXPECT_TRUE(m_registry.QueryValue(HKEY_LOCAL_MACHINE, kAppPathKey, "Path").has_value());
    EXPECT_EQ(ReadFileBytes(m_system.m_strTemp + "/~hwp.tmp"), "the running copy");
}

TEST_F(UninstallFixture, CompleteRunRemovesFoldersAndKeysUpToTheMaker) {
    Install();
    // The whole text has to be a number. A parser that stops at the first odd character, as atoi
    // does, would read 12 and wait for some unrelated process.
    m_system.m_env["HOVERLEX_SETUP_WAIT_PID"] = "12x";  // not a process id: no wait
    Run({"/UNINSTALL2"});
    EXPECT_TRUE(m_system.m_waits.empty());
    // With nothing foreign inside, the folders go as well, in contrast to the test above.
    EXPECT_FALSE(DirectoryExists(InstallDir()));
    EXPECT_FALSE(DirectoryExists(GroupDir()));
    EXPECT_FALSE(UserKeyExists(kMakerKey));
}

TEST_F(UninstallFixture, InstalledWithoutShortcutsRemovesTheRest) {
    // Install is not used here because it scripts the options with their boxes set. Without
    // shortcuts there is no program group, and stage 2 has to take missing files and folders as
    // normal.
    ScriptInstall({UserAction::SetCheck(IDC_STARTUP, false), UserAction::SetCheck(IDC_GROUP, false),
                   UserAction::SetCheck(IDC_DESKTOP, false), UserAction::Next()});
    Run({});
    Run({"/UNINSTALL2"});
    EXPECT_FALSE(DirectoryExists(InstallDir()));
    EXPECT_FALSE(UserKeyExists(kSettingsKey));
}

// Files of the installed names that are not Setup's: in the home folder and
// in the folder a bad "InstallDir" points at.
TEST_F(UninstallFixture, BadInstallDirDeletesNothingOutsideTheShortcutFolders) {
    // The path of this link does not contain the home folder's path, so comparing text is not
    // enough; the link has to be resolved to see where it leads.
    ASSERT_EQ(::symlink(m_strHome.c_str(), (m_root / "home-link").c_str()), 0);
    struct Case {
        const char* name;
        std::string dir;
    };
    const Case kCases[] = {
        {"empty", ""},
        {"relative", "."},
        {"root", "/"},
        {"root twice", "//"},
        {"home", m_strHome},
        {"home with a slash", m_strHome + "/"},
        {"home through ..", m_strHome + "/Desktop/.."},
        {"home through a link", m_root / "home-link"},
        {"missing value", "<none>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Installed anew for each case, since the case before has deleted the shortcuts and
        // settings and spoilt InstallDir.
        Install();
        // Names that Setup installs too, so a deletion by name in the home folder would hit them.
        for (const char* name : {"ReadMe.txt", "license.txt", "HovLex.exe", "base.mem"})
            ASSERT_TRUE(WriteFileBytes(m_strHome + "/" + name, "the user's"));
        if (c.dir == "<none>")
            m_registry.DeleteValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir");
        else
            m_registry.SetValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", RegValue::String(c.dir));
        // The test runs in the home folder, where a relative path would land.
        char cwd[4096];
        // The current directory belongs to the whole test process, so it is remembered here and
        // put back right after the run. For the case "." it makes the home folder the place that
        // InstallDir means.
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(::chdir(m_strHome.c_str()), 0);
        Run({"/UNINSTALL2"});
        ASSERT_EQ(::chdir(cwd), 0);
        for (const char* name : {"ReadMe.txt", "license.txt", "HovLex.exe", "base.mem"})
            EXPECT_EQ(ReadFileBytes(m_strHome + "/" + name), "the user's") << name;
        // The shortcuts and the keys still go.
        EXPECT_FALSE(FileExists(m_strHome + "/Desktop/Hoverlex.desktop"));
        EXPECT_FALSE(UserKeyExists(kSettingsKey));
        // The real installation was not touched through the bad value.
        EXPECT_TRUE(FileExists(InstallDir() + "/HovLex.exe"));
    }
}

TEST_F(UninstallFixture, BadShellFoldersAreLeftAlone) {
    Install();
    // The desktop folder now reads as the home folder itself, the programs
    // folder as nothing, the startup folder as "/".
    ASSERT_TRUE(WriteFileBytes(m_strHome + "/Hoverlex.desktop", "the user's"));
    // With this value the desktop shortcut would be looked for at Hoverlex.desktop in the home
    // folder, exactly where the user's file has just been put.
    m_system.m_shellFolders["Desktop"] = m_strHome;
    m_system.m_shellFolders["Programs"] = "";
    m_system.m_shellFolders["Startup"] = "/";
    Run({"/UNINSTALL2"});
    EXPECT_EQ(ReadFileBytes(m_strHome + "/Hoverlex.desktop"), "the user's");
    // The empty Programs value leaves no place to look in, and stage 2 does not fall back to a
    // usual path, so the group's shortcuts stay.
    EXPECT_TRUE(FileExists(GroupDir() + "/Hoverlex.desktop"));
    // Bad shell folders cost only the shortcuts; the installation folder and the settings are
    // still removed.
    EXPECT_FALSE(DirectoryExists(InstallDir()));
    EXPECT_FALSE(UserKeyExists(kSettingsKey));
}

namespace {

// One fresh installation per case of a table.
struct Installation : UninstallFixture {
    // Makes the class concrete, so that a test can create it as a local object. Only objects that
    // gtest creates get SetUp and TearDown; a local one has just its constructor and destructor.
    void TestBody() override {}
};

bool IsLink(const std::string& strPath) {
    struct stat st {};
    // lstat describes the link itself, where stat would follow it and describe the target. A path
    // that does not exist gives false.
    return ::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Puts each message on its own line; without messages the result is empty, which is what a case
// with no box is compared with.
std::string Report(const CFakeSetupSystem& system) {
    std::string all;
    for (const std::string& m : system.m_messages) all += m + "\n";
    return all;
}

}  // namespace

// Stage 2 deletes a file only when it is the file Setup wrote, never through
// a link, and removes only the folders Setup made; what it leaves for those
// reasons, it tells.
TEST(UninstallRecord, DeletesOnlyWhatSetupInstalled) {
    struct Case {
        const char* name;
        // Changes the installation before stage 2; gives back the files that
        // must come through with their contents.
        std::function<std::vector<std::string>(Installation&)> prepare;
        const char* report;  // a part of the box's text; empty: no box
    };
    // The report texts hold {home} and {install} because the temporary paths are known only when a
    // case has its installation; the loop below fills them in.
    const std::vector<Case> kCases = {
        {"as installed", [](Installation&) { return std::vector<std::string>{}; }, ""},
        {"InstallDir set to a folder of the user's",
         [](Installation& r) {
             std::vector<std::string> kept;
             CreateDirectories(r.m_strHome + "/Documents");
             // The names are those of installed files but the contents are not, so a matching name
             // must not be enough for a deletion.
             for (const char* name : {"ReadMe.txt", "license.txt", "base.mem", "en.dic", "Setup.exe"}) {
                 kept.push_back(r.m_strHome + "/Documents/" + name);
                 WriteFileBytes(kept.back(), "the user's own");
             }
             r.m_registry.SetValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir",
                                   RegValue::String(r.m_strHome + "/Documents"));
             kept.push_back(r.InstallDir() + "/HovLex.exe");  // not named by the value
             return kept;
         },
         "The folder {home}/Documents was not made by Setup and is left as it is."},
        {"InstallDir set to a link to the installation",
         [](Installation& r) {
             ::symlink(r.InstallDir().c_str(), (r.m_strHome + "/linked").c_str());
             // The files reached through the link are Setup's own and unchanged. Still,
             // {home}/linked/ReadMe.txt is not the path they were installed under, and the report
             // refuses that path.
             r.m_registry.SetValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir",
                                   RegValue::String(r.m_strHome + "/linked"));
             return std::vector<std::string>{r.InstallDir() + "/HovLex.exe", r.InstallDir() + "/ReadMe.txt"};
         },
         "{home}/linked/ReadMe.txt was not installed by Setup and is left in place."},
        {"installation folder swapped for a link to identical copies",
         [](Installation& r) {
             ::rename(r.InstallDir().c_str(), (r.m_strHome + "/decoy").c_str());
             ::symlink((r.m_strHome + "/decoy").c_str(), r.InstallDir().c_str());
             // Here path and contents both match what was installed. Only the refusal to open a
             // link in place of the folder keeps the files in decoy.
             return std::vector<std::string>{r.m_strHome + "/decoy/HovLex.exe", r.m_strHome + "/decoy/base.mem"};
         },
         "cannot open the folder {install}: it is a link in place of the folder"},
        {"a file edited since",
         [](Installation& r) {
             WriteFileBytes(r.InstallDir() + "/ReadMe.txt", "my notes");
             return std::vector<std::string>{r.InstallDir() + "/ReadMe.txt"};
         },
         "{install}/ReadMe.txt has changed since Setup installed it and is left in place."},
        {"a file replaced by a link to an identical file of the user's",
         [](Installation& r) {
             ::rename((r.InstallDir() + "/base.mem").c_str(), (r.m_strHome + "/my.mem").c_str());
             ::symlink((r.m_strHome + "/my.mem").c_str(), (r.InstallDir() + "/base.mem").c_str());
             // The user's file is the installed one, moved, so its bytes are identical. Comparing
             // bytes through the link would find no difference; the link itself has to be noticed.
             return std::vector<std::string>{r.m_strHome + "/my.mem"};
         },
         "{install}/base.mem has changed since Setup installed it"},
        {"program group swapped for a link",
         [](Installation& r) {
             ::rename(r.GroupDir().c_str(), (r.m_strHome + "/my-group").c_str());
             ::symlink((r.m_strHome + "/my-group").c_str(), r.GroupDir().c_str());
             // One shortcut from the group and one from its Lessons folder: refusing the swapped
             // folder must protect what lies deeper as well.
             return std::vector<std::string>{r.m_strHome + "/my-group/Hoverlex.desktop",
                                             r.m_strHome + "/my-group/Lessons/Lesson 1.desktop"};
         },
         "cannot open the folder {home}/.local/share/applications/Hoverlex: it is a link in place of the folder"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new object each time gives every case its own folders, registry and messages, so the
        // damage done by one prepare does not reach the next.
        Installation r;
        r.Install();
        std::vector<std::string> kept = c.prepare(r);
        // Read after prepare and before stage 2, so that files which prepare wrote, moved or
        // linked are compared in their prepared state.
        std::vector<std::string> before;
        for (const std::string& f : kept) before.push_back(ReadFileBytes(f));
        r.Run({"/UNINSTALL2"});
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_TRUE(FileExists(kept[i])) << kept[i];
            EXPECT_EQ(ReadFileBytes(kept[i]), before[i]) << kept[i];
        }
        std::string report = c.report;
        // Replaces the first occurrence of each mark only, so a report text may hold each of them
        // once. "{home}/linked/ReadMe.txt" becomes the real home path followed by
        // "/linked/ReadMe.txt".
        for (auto [from, to] : {std::pair<std::string, std::string>{"{home}", r.m_strHome},
                                {"{install}", r.InstallDir()}})
            if (size_t at = report.find(from); at != std::string::npos) report.replace(at, from.size(), to);
        // The empty text needs its own branch: find("") succeeds at position 0 of any string, so
        // the search below would accept every box.
        if (report.empty())
            EXPECT_EQ(Report(r.m_system), "");
        else
            EXPECT_NE(Report(r.m_system).find(report), std::string::npos) << Report(r.m_system);
        // The settings go in every case.
        EXPECT_FALSE(r.m_registry.KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    }
}

// An installation into a shared folder Setup did not make: another user
// replaces the installed files with links to the uninstalling user's files
// and with files of their own. Stage 2 deletes only Setup's own files and
// leaves the folder.
TEST(UninstallRecord, AnotherUsersLinksInASharedInstallationFolder) {
    if (!CanSwitchUser()) GTEST_SKIP() << kNeedRoot;
    // The modes set below matter to the other user: 0755 lets them pass through the temporary root
    // and the home folder without writing there.
    Installation r;
    ::chmod(r.m_root.Path().c_str(), 0755);
    ::chmod(r.m_strHome.c_str(), 0755);
    // The folder exists before Setup runs, so Setup does not count it as one it made. Its mode
    // 0777 is what lets the other user remove files from it, because unlinking needs write
    // permission on the folder and not on the file.
    CreateDirectories(r.InstallDir());
    ::chmod(r.InstallDir().c_str(), 0777);
    r.Install();
    ASSERT_TRUE(WriteFileBytes(r.m_strHome + "/secret.txt", "the user's own"));
    const std::string dir = r.InstallDir(), home = r.m_strHome;
    ASSERT_EQ(RunAsOtherUser([&] {
                  // Counts the steps that fail, so the expected 0 means that all four changes were
                  // really made; otherwise the checks below would prove nothing.
                  int bad = ::unlink((dir + "/HovLex.exe").c_str()) != 0;
                  bad += ::symlink((home + "/secret.txt").c_str(), (dir + "/HovLex.exe").c_str()) != 0;
                  bad += ::unlink((dir + "/ReadMe.txt").c_str()) != 0;
                  bad += !WriteFileBytes(dir + "/ReadMe.txt", "theirs");
                  return bad;
              }),
              0);
    r.Run({"/UNINSTALL2"});
    EXPECT_EQ(ReadFileBytes(home + "/secret.txt"), "the user's own");
    // The link stays too, not just its target: it is not the file that Setup wrote.
    EXPECT_TRUE(IsLink(dir + "/HovLex.exe"));
    EXPECT_EQ(ReadFileBytes(dir + "/ReadMe.txt"), "theirs");
    EXPECT_FALSE(FileExists(dir + "/base.mem")) << "Setup's own files go";
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_NE(Report(r.m_system).find("The folder " + dir + " was not made by Setup"), std::string::npos)
        << Report(r.m_system);
}

// Settings that cannot be deleted (the disk is full) are told, with the
// store's reason, after the rest is removed.
TEST_F(UninstallFixture, SettingsThatCannotBeDeletedAreTold) {
    // Starts as a copy of the registry as installed, so every key is there to be found, but each
    // deletion is refused and changes nothing.
    struct CFullDisk : CFakeRegistry {
        explicit CFullDisk(const CFakeRegistry& r) : CFakeRegistry(r) {}
        bool DeleteKey(HKEY, const std::string&) override { return false; }
        std::string LastError() const override { return "cannot write user.reg: No space left on device"; }
    };
    Install();
    CFullDisk full(m_registry);
    // Built by hand because the run must use the failing registry and because Failures is asked
    // afterwards.
    CSetupApp app(full, m_system, m_views, m_strDist);
    app.InitInstance({"/UNINSTALL2"});
    // The refused keys do not stop the removal of the files.
    EXPECT_FALSE(FileExists(InstallDir() + "/HovLex.exe"));
    ASSERT_EQ(m_system.m_messages.size(), 1u);
    EXPECT_NE(m_system.m_messages[0].find("could not be deleted: cannot write user.reg: No space left on device"),
              std::string::npos)
        << m_system.m_messages[0];
    EXPECT_FALSE(app.Failures().empty());
}

TEST(SafeFolder, OnlyPlainFoldersOfTheirOwnCount) {
    CTempFolder root;
    const std::string home = root / "home";
    CreateDirectories(home + "/apps/Hoverlex");
    // This path looks like a plain folder below the temporary root; only resolving the link shows
    // that it is "/".
    ASSERT_EQ(::symlink("/", (root / "to-root").c_str()), 0);
    struct Case {
        const char* name;
        std::string folder;
        bool bOwn;
    };
    // A missing folder may still count as own, so the answer does not say that the folder exists.
    // A path with ".." is refused even where it leads back to an accepted folder:
    // /apps/../apps/Hoverlex is the folder of the first case. Doubled slashes do not hide the home
    // folder.
    const Case kCases[] = {
        {"installation folder", home + "/apps/Hoverlex", true},
        {"missing folder", home + "/apps/Gone", true},
        {"empty", "", false},
        {"relative", "apps/Hoverlex", false},
        {"root", "/", false},
        {"root spelt longer", "/./", false},
        {"home", home, false},
        {"home, slashes doubled", root.Path() + "//home//", false},
        {"dot-dot anywhere", home + "/apps/../apps/Hoverlex", false},
        {"link to root", root / "to-root", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsOwnFolder(c.folder, home), c.bOwn);
    }
}
