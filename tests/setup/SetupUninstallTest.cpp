#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/FileOps.h"
#include "setup/SafeFolder.h"
#include "setup/SetupFixture.h"
#include "setup/UninstallDlg.h"

namespace {

class UninstallFixture : public SetupFixture {
protected:
    // A complete installation with every shortcut, then the user's own
    // things beside it.
    void Install() {
        Ship("Lesson1.avi", "video");
        ScriptInstall();
        Run({});
        ASSERT_TRUE(FileExists(InstallDir() + "/Setup.exe"));
        m_user.m_shown.clear();
    }
    bool UserKeyExists(const char* key) const { return m_registry.KeyExists(HKEY_CURRENT_USER, key); }
};

}  // namespace

TEST_F(UninstallFixture, NoInTheQuestionDoesNothing) {
    Install();
    m_user.Expect(IDD_UNINSTALL, {UserAction::CancelIt()});
    Run({"/UNINSTALL"});
    EXPECT_EQ(m_user.m_shown, std::vector<int>{IDD_UNINSTALL});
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
    EXPECT_EQ(ReadFileBytes(copy), "shipped Setup.exe\n");
    EXPECT_EQ(::access(copy.c_str(), X_OK), 0) << "the copy must be executable";
    EXPECT_EQ(m_system.m_sleeps, std::vector<int>{1000});
    ASSERT_EQ(m_system.m_started.size(), 1u);
    const SpawnRequest& r = m_system.m_started[0];
    EXPECT_EQ(r.strProgram, copy);
    EXPECT_EQ(r.args, std::vector<std::string>{"/UNINSTALL2"});
    EXPECT_EQ(r.strWorkDir, m_system.m_strTemp);
    using Env = std::vector<std::pair<std::string, std::string>>;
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
    const Case kCases[] = {
        {"no private temporary folder", false, true},
        {"Setup.exe gone from the installation", true, false},
    };
    Install();
    const std::string temp = m_system.m_strTemp;
    // An older copy must not be started in place of a fresh one.
    ASSERT_TRUE(WriteFileBytes(temp + "/~hwp.tmp", "older copy"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_system.m_strTemp = c.bTemp ? temp : "";
        if (!c.bSetup) DeleteFile(InstallDir() + "/Setup.exe");
        m_user.Expect(IDD_UNINSTALL, {UserAction::Next()});
        Run({"/UNINSTALL"});
        EXPECT_TRUE(m_system.m_started.empty());
        EXPECT_EQ(ReadFileBytes(temp + "/~hwp.tmp"), "older copy");
    }
}

TEST_F(UninstallFixture, SecondStageRemovesWhatWasInstalledAndLeavesTheRest) {
    Install();
    ASSERT_TRUE(WriteFileBytes(InstallDir() + "/mine.mem", "the user's memory"));
    ASSERT_TRUE(WriteFileBytes(GroupDir() + "/Notes.desktop", "not ours"));
    m_registry.SetValue(HKEY_CURRENT_USER, "Software\\Pelorin\\Other", "Kept", RegValue::String("yes"));
    ASSERT_TRUE(WriteFileBytes(m_system.m_strTemp + "/~hwp.tmp", "the running copy"));
    m_system.m_env["HOVERLEX_SETUP_WAIT_PID"] = "31337";

    Run({"/UNINSTALL2"});
    EXPECT_TRUE(m_user.m_shown.empty()) << "the second stage shows nothing";
    EXPECT_EQ(m_system.m_waits, (std::vector<std::pair<int, int>>{{31337, CSetupApp::kWaitForFirstStageMs}}));
    for (const char* name : kUninstalledFiles) EXPECT_FALSE(FileExists(InstallDir() + "/" + name)) << name;
    EXPECT_EQ(ReadFileBytes(InstallDir() + "/mine.mem"), "the user's memory");
    for (const char* file : {"/Desktop/Hoverlex.desktop", "/.config/autostart/Hoverlex.desktop",
                             "/.local/share/applications/Hoverlex/Hoverlex.desktop",
                             "/.local/share/applications/Hoverlex/Lessons/Lesson 1.desktop"})
        EXPECT_FALSE(FileExists(m_strHome + file)) << file;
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
    EXPECT_EQ(m_registry.QueryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir"),
              RegValue::String(InstallDir()));
    EXPECT_TRUE(m_registry.QueryValue(HKEY_LOCAL_MACHINE, kAppPathKey, "Path").has_value());
    EXPECT_EQ(ReadFileBytes(m_system.m_strTemp + "/~hwp.tmp"), "the running copy");
}

TEST_F(UninstallFixture, CompleteRunRemovesFoldersAndKeysUpToTheMaker) {
    Install();
    m_system.m_env["HOVERLEX_SETUP_WAIT_PID"] = "12x";  // not a process id: no wait
    Run({"/UNINSTALL2"});
    EXPECT_TRUE(m_system.m_waits.empty());
    EXPECT_FALSE(DirectoryExists(InstallDir()));
    EXPECT_FALSE(DirectoryExists(GroupDir()));
    EXPECT_FALSE(UserKeyExists(kMakerKey));
}

TEST_F(UninstallFixture, InstalledWithoutShortcutsRemovesTheRest) {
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
        Install();
        for (const char* name : {"ReadMe.txt", "license.txt", "HovLex.exe", "base.mem"})
            ASSERT_TRUE(WriteFileBytes(m_strHome + "/" + name, "the user's"));
        if (c.dir == "<none>")
            m_registry.DeleteValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir");
        else
            m_registry.SetValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", RegValue::String(c.dir));
        // The test runs in the home folder, where a relative path would land.
        char cwd[4096];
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
    m_system.m_shellFolders["Desktop"] = m_strHome;
    m_system.m_shellFolders["Programs"] = "";
    m_system.m_shellFolders["Startup"] = "/";
    Run({"/UNINSTALL2"});
    EXPECT_EQ(ReadFileBytes(m_strHome + "/Hoverlex.desktop"), "the user's");
    EXPECT_TRUE(FileExists(GroupDir() + "/Hoverlex.desktop"));
    EXPECT_FALSE(DirectoryExists(InstallDir()));
    EXPECT_FALSE(UserKeyExists(kSettingsKey));
}

TEST(SafeFolder, OnlyPlainFoldersOfTheirOwnCount) {
    CTempFolder root;
    const std::string home = root / "home";
    CreateDirectories(home + "/apps/Hoverlex");
    ASSERT_EQ(::symlink("/", (root / "to-root").c_str()), 0);
    struct Case {
        const char* name;
        std::string folder;
        bool bOwn;
    };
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
