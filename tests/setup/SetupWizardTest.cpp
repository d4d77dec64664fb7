/*
 * Checks the installing side of Setup: how the command line chooses the run, how the dialogs
 * follow one another, and which files, registry values and shortcuts remain. A test scripts the
 * answers dialog by dialog with Expect, or together with ScriptInstall, and then Run plays Setup
 * against the fakes and a temporary home folder. The files are copied once the destination is
 * accepted, while values and shortcuts wait for the options, so leaving Setup in between gives
 * files without settings. The last test reads the dialog templates without any run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FileOps.h"
#include "platform/XdgPaths.h"
#include "setup/SetupFixture.h"

namespace {

// Gives an absent value a text of its own, so a failed comparison shows that it is missing and
// does not confuse it with an empty string. The type is lost here; tests that care about it
// compare RegValue objects.
std::string Str(const std::optional<RegValue>& v) {
    return v ? v->data : "<missing>";
}

// The installed files, as (name, bytes) for those that exist.
std::vector<std::string> InstalledNames(const std::string& strDir) {
    std::vector<std::string> names;
    // Follows the table of installed files, so the names come back in the table's order, and a
    // file in the folder that the table does not list goes unnoticed.
    for (const InstalledFile& f : kInstalledFileSet)
        if (FileExists(strDir + "/" + f.pszInstalled)) names.push_back(f.pszInstalled);
    return names;
}

// Compared as a list with the result of InstalledNames, so the order has to be that of
// kInstalledFileSet. The lessons are absent because a test has to ship them itself.
const std::vector<std::string> kAllButLessons = {"HovLex.exe", "en.dic",     "ru.dic",       "gr.dic",
                                                 "fr.dic",     "ReadMe.txt", "ReadMeRu.txt", "license.txt",
                                                 "Setup.exe",  "ding.wav",   "base.mem",     "symbols.txt",
                                                 "prototypes.dat"};

// Each path is appended to the home folder, hence the slash in front. The three lesson shortcuts
// belong to the list even when no lesson is shipped, since they are made all the same.
const char* const kShortcutFiles[] = {
    "/.local/share/applications/Hoverlex/Hoverlex.desktop",
    "/.local/share/applications/Hoverlex/ReadMe.desktop",
    "/.local/share/applications/Hoverlex/ReadMeRu.desktop",
    "/.local/share/applications/Hoverlex/License Agreement.desktop",
    "/.local/share/applications/Hoverlex/Lessons/Lesson 1.desktop",
    "/.local/share/applications/Hoverlex/Lessons/Lesson 2.desktop",
    "/.local/share/applications/Hoverlex/Lessons/Lesson 3.desktop",
    "/.config/autostart/Hoverlex.desktop",
    "/Desktop/Hoverlex.desktop",
};

}  // namespace

TEST(SetupCommandLine, OnlyTheExactSwitchesDoAnything) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        SetupCommand command;
    };
    // No argument and an empty argument are different things: {} installs, while {""} is an
    // argument that matches no switch. A known switch followed by a second argument, or with a
    // blank at its end, is refused too and does not fall back to installing.
    const Case kCases[] = {
        {"no arguments", {}, SetupCommand::Install},
        {"first stage", {"/UNINSTALL"}, SetupCommand::Uninstall},
        {"second stage", {"/UNINSTALL2"}, SetupCommand::Uninstall2},
        {"lower case", {"/uninstall"}, SetupCommand::None},
        {"lower case second", {"/uninstall2"}, SetupCommand::None},
        {"other", {"/S"}, SetupCommand::None},
        {"an empty argument", {""}, SetupCommand::None},
        {"switch with more", {"/UNINSTALL", "now"}, SetupCommand::None},
        {"switch with a blank", {"/UNINSTALL "}, SetupCommand::None},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSetupApp::ParseCommandLine(c.args), c.command);
    }
}

TEST_F(SetupFixture, UnknownArgumentShowsNothingAndChangesNothing) {
    // The three runs share one fixture and nothing is cleared between them, so anything that one
    // of them records also fails the rounds after it.
    for (const char* arg : {"/uninstall", "/uninstall2", "/X"}) {
        SCOPED_TRACE(arg);
        Run({arg});
        EXPECT_TRUE(m_user.m_shown.empty());
        EXPECT_TRUE(m_registry.m_writes.empty());
        EXPECT_TRUE(m_system.m_started.empty());
        EXPECT_TRUE(m_system.m_beeps.empty());
    }
    EXPECT_FALSE(DirectoryExists(InstallDir()));
}

TEST_F(SetupFixture, InstallWithoutBrowseUsesProgramFilesWhileLabelKeepsItsText) {
    // Program files elsewhere than the label's fixed text says.
    m_system.m_strProgramFiles = m_root / "apps";
    ScriptInstall();
    Run({});
    const std::string dir = m_root / "apps/Hoverlex";
    EXPECT_EQ(m_user.m_lastLabel[IDD_DESTINATION], kDefaultDestLabel);
    EXPECT_EQ(InstalledNames(dir), kAllButLessons);
    // The content names the shipped file, so this shows that en.dic came from En.di_ and that the
    // name was changed while copying.
    EXPECT_EQ(ReadFileBytes(dir + "/en.dic"), "shipped En.di_\n");
    EXPECT_EQ(ReadFileBytes(dir + "/HovLex.exe"), "shipped HovLex.ex_\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/HovLex.exe").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must be exactly 0755.
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "the program stays executable";
    EXPECT_EQ(Str(m_registry.QueryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir")), dir);
    EXPECT_EQ(m_user.m_shown,
              (std::vector<int>{IDD_WELCOME, IDD_DESTINATION, IDD_SELECT_OPTIONS, IDD_SUCCESS}));
    EXPECT_EQ(m_system.m_beeps, std::vector<unsigned>{MB_OK});
}

TEST_F(SetupFixture, LessonsAreCopiedWhenShipped) {
    // Only the second lesson is shipped. The missing first one is passed over and does not stop
    // the copying.
    Ship("Lesson2.avi", "video");
    ScriptInstall();
    Run({});
    EXPECT_EQ(ReadFileBytes(InstallDir() + "/Lesson2.avi"), "video");
    EXPECT_FALSE(FileExists(InstallDir() + "/Lesson1.avi"));
}

TEST_F(SetupFixture, EveryValueIsWrittenInOrderWithItsType) {
    ScriptInstall();
    Run({});
    const std::string dir = InstallDir();
    // The record holds value names without their keys. The empty name near the end is the default
    // value of the application path key. There are 23 names in all, the number that other tests
    // compare with, so a new value changes those tests as well.
    EXPECT_EQ(m_registry.m_writes, (std::vector<std::string>{"DisplayName", "UninstallString",
                                                             "InstallDir",  "LanguageIn",
                                                             "LanguageOut", "NameMemFile",
                                                             "Startup",     "Start",
                                                             "Sound",       "X",
                                                             "Y",           "F0",
                                                             "F1",          "F2",
                                                             "F3",          "F4",
                                                             "S0",          "S1",
                                                             "S2",          "S3",
                                                             "S4",          "",
                                                             "Path"}));
    struct Case {
        HKEY root;
        const char* key;
        const char* name;
        RegValue value;
    };
    // F0 and S4, the first and the last of the ten F and S values, stand for the whole run of
    // them. In UninstallString the program is in quotes and the switch outside them, so a blank in
    // the path would not split the program's name.
    const Case kCases[] = {
        {HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", RegValue::String("Hoverlex")},
        {HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString",
         RegValue::String("\"" + dir + "/Setup.exe\" /UNINSTALL")},
        {HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", RegValue::String(dir)},
        {HKEY_CURRENT_USER, kSettingsKey, "LanguageIn", RegValue::String("EN")},
        {HKEY_CURRENT_USER, kSettingsKey, "LanguageOut", RegValue::String("RU")},
        {HKEY_CURRENT_USER, kSettingsKey, "NameMemFile", RegValue::String("base.mem")},
        {HKEY_CURRENT_USER, kSettingsKey, "Startup", RegValue::Byte(1)},
        {HKEY_CURRENT_USER, kSettingsKey, "Start", RegValue::Byte(1)},
        {HKEY_CURRENT_USER, kDicKey, "Sound", RegValue::Byte(1)},
        {HKEY_CURRENT_USER, kDicKey, "X", RegValue::DWord(0xFFFFDCD8u)},
        {HKEY_CURRENT_USER, kDicKey, "Y", RegValue::DWord(0xFFFFDCD8u)},
        {HKEY_CURRENT_USER, kDicKey, "F0", RegValue::String("")},
        {HKEY_CURRENT_USER, kDicKey, "S4", RegValue::String("")},
        {HKEY_LOCAL_MACHINE, kAppPathKey, "", RegValue::String(dir + "/HovLex.exe")},
        {HKEY_LOCAL_MACHINE, kAppPathKey, "Path", RegValue::String(dir)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto v = m_registry.QueryValue(c.root, c.key, c.name);
        // Fatal, because the next line reads through the optional, which must not be done when it
        // is empty.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.value);
    }
    // Nothing in the user's root but the settings.
    EXPECT_EQ(m_registry.EnumSubKeys(HKEY_CURRENT_USER, kSettingsKey), std::vector<std::string>{"Dic"});
}

TEST_F(SetupFixture, ShortcutsGoIntoTheDesktopFoldersWithTheInstallationAsWorkingDirectory) {
    ScriptInstall();
    Run({});
    // No lesson file is shipped in this test, yet the lesson shortcuts are expected with the rest.
    for (const char* file : kShortcutFiles) {
        SCOPED_TRACE(file);
        std::string text = ReadFileBytes(m_strHome + file);
        // Leaves at once when a shortcut is absent or empty, since the search below would then
        // only report a misleading second failure.
        ASSERT_FALSE(text.empty());
        // The line breaks on both sides pin the whole line; without the last one a longer path
        // that begins with the installation folder would pass too.
        EXPECT_NE(text.find("\nPath=" + InstallDir() + "\n"), std::string::npos) << text;
    }
    std::string program = ReadFileBytes(m_strHome + "/Desktop/Hoverlex.desktop");
    EXPECT_NE(program.find("\nName=Hoverlex\n"), std::string::npos);
    EXPECT_NE(program.find("\nExec=\"" + InstallDir() + "/HovLex.exe\"\n"), std::string::npos) << program;
    std::string doc = ReadFileBytes(GroupDir() + "/License Agreement.desktop");
    EXPECT_NE(doc.find("\nName=License Agreement\n"), std::string::npos);
    // A document is not a program, so its shortcut hands the file to xdg-open, which picks the
    // user's application for it. The program's shortcut above starts HovLex.exe directly.
    EXPECT_NE(doc.find("\nExec=xdg-open \"" + InstallDir() + "/license.txt\"\n"), std::string::npos) << doc;
}

TEST_F(SetupFixture, BrowseChoosesTheFolderAndACancelledBrowseChangesNothing) {
    const std::string chosen = m_root / "tools/Hoverlex";
    // Only the parent is made. The chosen folder itself does not exist yet, and Setup has to
    // create it.
    CreateDirectories(m_root / "tools");
    m_user.Expect(IDD_WELCOME, {UserAction::Next()});
    // The second browse is cancelled after the first has chosen a folder. The choice must survive
    // that and not return to the default.
    m_user.Expect(IDD_DESTINATION,
                  {UserAction::BrowseTo(chosen), UserAction::BrowseTo(std::nullopt), UserAction::Next()});
    m_user.Expect(IDD_SELECT_OPTIONS, {UserAction::Next()});
    m_user.Expect(IDD_SUCCESS, {UserAction::Next()});
    Run({});
    ASSERT_EQ(m_user.m_browses.size(), 2u);
    EXPECT_EQ(m_user.m_browses[0].strTitle, "Select Destination Directory");
    EXPECT_EQ(m_user.m_browses[0].strInitialDir, m_system.m_strProgramFiles);
    EXPECT_EQ(m_user.m_browses[0].strFileName, "Hoverlex");
    // After a choice the label shows the real path, unlike the fixed text it keeps when nothing is
    // chosen.
    EXPECT_EQ(m_user.m_lastLabel[IDD_DESTINATION], chosen);
    EXPECT_EQ(InstalledNames(chosen), kAllButLessons);
    // The default folder must not be created on the side when another one is chosen.
    EXPECT_FALSE(DirectoryExists(InstallDir()));
    EXPECT_EQ(Str(m_registry.QueryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir")), chosen);
    EXPECT_NE(ReadFileBytes(m_strHome + "/Desktop/Hoverlex.desktop").find("Path=" + chosen + "\n"),
              std::string::npos);
}

TEST_F(SetupFixture, BrowseCancelledFirstKeepsTheDefaultFolder) {
    m_user.Expect(IDD_WELCOME, {UserAction::Next()});
    // A dialog that hands back only the proposed name counts as cancelled.
    m_user.Expect(IDD_DESTINATION,
                  {UserAction::BrowseTo(std::nullopt), UserAction::BrowseTo("Hoverlex"), UserAction::Next()});
    m_user.Expect(IDD_SELECT_OPTIONS, {UserAction::Next()});
    m_user.Expect(IDD_SUCCESS, {UserAction::Next()});
    Run({});
    // Neither browse counts as a choice, so the label keeps its fixed text and the files go to the
    // default folder. Had the bare name been taken, it would have been a path relative to the
    // current directory.
    EXPECT_EQ(m_user.m_lastLabel[IDD_DESTINATION], kDefaultDestLabel);
    EXPECT_EQ(InstalledNames(InstallDir()), kAllButLessons);
}

TEST_F(SetupFixture, CancelThenResumeShowsTheDialogAgainAndExitWritesNothing) {
    // Answers for the same dialog are used up in the order they are given, so the first pair
    // resumes and the second exits. In the question about leaving, Next presses Resume and
    // CancelIt presses Exit Setup.
    m_user.Expect(IDD_WELCOME, {UserAction::CancelIt()});
    m_user.Expect(IDD_NOT_COMPLETE, {UserAction::Next()});  // Resume
    m_user.Expect(IDD_WELCOME, {UserAction::CancelIt()});
    m_user.Expect(IDD_NOT_COMPLETE, {UserAction::CancelIt()});  // Exit Setup
    Run({});
    EXPECT_EQ(m_user.m_shown,
              (std::vector<int>{IDD_WELCOME, IDD_NOT_COMPLETE, IDD_WELCOME, IDD_NOT_COMPLETE}));
    // One beep for each time the question is asked; the welcome dialog itself makes no sound.
    EXPECT_EQ(m_system.m_beeps, (std::vector<unsigned>{MB_ICONQUESTION, MB_ICONQUESTION}));
    EXPECT_TRUE(m_registry.m_writes.empty());
    EXPECT_FALSE(DirectoryExists(InstallDir()));
}

TEST_F(SetupFixture, ResultOtherThanOkOrCancelEndsSetup) {
    m_user.Expect(IDD_WELCOME, {UserAction::Next()});
    // A result that is neither OK nor Cancel, such as -1, ends Setup at once. The question about
    // resuming belongs to Cancel alone, so it is not shown here.
    m_user.Expect(IDD_DESTINATION, {UserAction::EndWith(-1)});
    Run({});
    EXPECT_EQ(m_user.m_shown, (std::vector<int>{IDD_WELCOME, IDD_DESTINATION}));
    EXPECT_TRUE(m_system.m_beeps.empty());
}

TEST_F(SetupFixture, ExitFromOptionsAfterCopyingKeepsTheFilesAndWritesNoValue) {
    m_user.Expect(IDD_WELCOME, {UserAction::Next()});
    m_user.Expect(IDD_DESTINATION, {UserAction::Next()});
    // By now the destination has been accepted and the files are copied, so this exit comes too
    // late to prevent them.
    m_user.Expect(IDD_SELECT_OPTIONS, {UserAction::CancelIt()});
    m_user.Expect(IDD_NOT_COMPLETE, {UserAction::CancelIt()});
    Run({});
    // Leaving does not undo the copying: the files stay, while no value and no shortcut has been
    // written.
    EXPECT_EQ(InstalledNames(InstallDir()), kAllButLessons);
    EXPECT_TRUE(m_registry.m_writes.empty());
    for (const char* file : kShortcutFiles) EXPECT_FALSE(FileExists(m_strHome + file)) << file;
    EXPECT_FALSE(DirectoryExists(GroupDir()));
}

TEST_F(SetupFixture, ResumedOptionsShowTheBoxesAsTheyWereAndCopyOnce) {
    m_user.Expect(IDD_WELCOME, {UserAction::Next()});
    // Cancelled before the destination was accepted. Resuming leads back to this same dialog and
    // not to the welcome.
    m_user.Expect(IDD_DESTINATION, {UserAction::CancelIt()});
    m_user.Expect(IDD_NOT_COMPLETE, {UserAction::Next()});
    m_user.Expect(IDD_DESTINATION, {UserAction::Next()});
    m_user.Expect(IDD_SELECT_OPTIONS, {UserAction::SetCheck(IDC_DESKTOP, false), UserAction::CancelIt()});
    m_user.Expect(IDD_NOT_COMPLETE, {UserAction::Next()});
    // The second visit only presses Next, so it takes the boxes as they are shown.
    m_user.Expect(IDD_SELECT_OPTIONS, {UserAction::Next()});
    m_user.Expect(IDD_SUCCESS, {UserAction::Next()});
    Run({});
    // The cleared box was not taken: Cancel does not exchange data.
    EXPECT_EQ(m_user.m_boxesShown[IDD_SELECT_OPTIONS],
              (std::map<int, bool>{{IDC_STARTUP, true}, {IDC_GROUP, true}, {IDC_DESKTOP, true}}));
    // The desktop shortcut is the visible proof that the box was set again when the options were
    // accepted.
    EXPECT_TRUE(FileExists(m_strHome + "/Desktop/Hoverlex.desktop"));
}

TEST_F(SetupFixture, AllBoxesClearedMakesNoShortcutButWritesEveryValue) {
    // These actions replace the usual single Next of the options dialog, so the list has to end
    // with Next itself.
    ScriptInstall({UserAction::SetCheck(IDC_STARTUP, false), UserAction::SetCheck(IDC_GROUP, false),
                   UserAction::SetCheck(IDC_DESKTOP, false), UserAction::Next()});
    Run({});
    for (const char* file : kShortcutFiles) EXPECT_FALSE(FileExists(m_strHome + file)) << file;
    EXPECT_FALSE(DirectoryExists(GroupDir()));
    // Clearing the boxes changes data and not the number of writes: all 23 values are still
    // written, and Startup holds 0 instead of 1.
    EXPECT_EQ(m_registry.m_writes.size(), 23u);
    EXPECT_EQ(m_registry.QueryValue(HKEY_CURRENT_USER, kSettingsKey, "Startup"), RegValue::Byte(0));
}

TEST_F(SetupFixture, SecondInstallOverwritesTheFilesAndResetsTheSettings) {
    ScriptInstall();
    Run({});
    // The user works with the program: files and settings change.
    ASSERT_TRUE(WriteFileBytes(InstallDir() + "/base.mem", "taught by the user"));
    // Not a name that Setup installs, so the second installation has no reason to touch it, in
    // contrast to base.mem.
    ASSERT_TRUE(WriteFileBytes(InstallDir() + "/mine.mem", "another memory"));
    m_registry.SetValue(HKEY_CURRENT_USER, kSettingsKey, "Start", RegValue::Byte(0));
    m_registry.SetValue(HKEY_CURRENT_USER, kSettingsKey, "LanguageIn", RegValue::String("FR"));
    m_registry.SetValue(HKEY_CURRENT_USER, kDicKey, "F0", RegValue::String("house"));
    m_registry.SetValue(HKEY_CURRENT_USER, kDicKey, "X", RegValue::DWord(120));
    // On a file system that tells case apart, both files lie side by side in the shipped folder.
    // Setup looks for Ru.di_, so the text of this one must not turn up in ru.dic.
    Ship("ru.di_", "ignored: the name is compared with its case");
    Ship("Ru.di_", "a newer dictionary\n");

    // The answers of the first run are used up, so the second run needs its own script.
    ScriptInstall();
    Run({});
    // What the user taught the program in base.mem is replaced by the shipped file; a second
    // installation does not merge or keep it.
    EXPECT_EQ(ReadFileBytes(InstallDir() + "/base.mem"), "shipped base.mem\n");
    EXPECT_EQ(ReadFileBytes(InstallDir() + "/ru.dic"), "a newer dictionary\n");
    EXPECT_EQ(ReadFileBytes(InstallDir() + "/mine.mem"), "another memory");
    EXPECT_EQ(m_registry.QueryValue(HKEY_CURRENT_USER, kSettingsKey, "Start"), RegValue::Byte(1));
    EXPECT_EQ(Str(m_registry.QueryValue(HKEY_CURRENT_USER, kSettingsKey, "LanguageIn")), "EN");
    EXPECT_EQ(Str(m_registry.QueryValue(HKEY_CURRENT_USER, kDicKey, "F0")), "");
    EXPECT_EQ(m_registry.QueryValue(HKEY_CURRENT_USER, kDicKey, "X"), RegValue::DWord(0xFFFFDCD8u));
}

TEST_F(SetupFixture, UnreadableFoldersPutNothingIntoTheCurrentDirectory) {
    // The program group's folder cannot be read; the desktop folder reads as
    // a relative path. Their shortcuts are not made anywhere, the rest are.
    m_system.m_shellFolders.erase("Programs");
    // A relative path would be resolved against the current directory of the process, so Setup has
    // to refuse it and not just try it.
    m_system.m_shellFolders["Desktop"] = "Desktop";
    ScriptInstall();
    // Built by hand and not through Run, because Failures is asked from the object after the run.
    CSetupApp app(m_registry, m_system, m_views, m_strDist);
    app.InitInstance({});
    EXPECT_TRUE(FileExists(m_strHome + "/.config/autostart/Hoverlex.desktop"));
    // Both paths are relative on purpose: they are where the shortcuts would land if an unreadable
    // or relative folder were used as it is.
    EXPECT_FALSE(FileExists("Hoverlex/Hoverlex.desktop"));
    EXPECT_FALSE(FileExists("Desktop/Hoverlex.desktop"));
    EXPECT_FALSE(app.Failures().empty());
    // The failed shortcuts are recorded but do not stop Setup, so all 23 values are still written.
    EXPECT_EQ(m_registry.m_writes.size(), 23u);
}

TEST(SetupTemplates, CaptionsAndButtonsOfEveryDialog) {
    struct Case {
        int nID;
        const char* caption;
        std::vector<std::string> buttons;
    };
    const Case kCases[] = {
        {IDD_WELCOME, "Setup Hoverlex: Welcome", {"Yes", "No"}},
        {IDD_DESTINATION, "Setup Hoverlex: Choose Destination Location", {"B&rowse...", "&Next >", "Cancel"}},
        {IDD_SELECT_OPTIONS, "Setup Hoverlex: Select Options", {"&Next >", "Cancel"}},
        {IDD_NOT_COMPLETE, "Setup Hoverlex", {"&Resume", "E&xit Setup"}},
        {IDD_SUCCESS, "Setup Hoverlex: Success!", {"&Finish"}},
        {IDD_UNINSTALL, "Hoverlex: Uninstall", {"Yes", "No"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.caption);
        const DialogTemplate* t = FindSetupTemplate(c.nID);
        // Fatal, because the template is read through this pointer just below.
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->pszCaption, c.caption);
        std::vector<std::string> buttons;
        int nDefaults = 0;
        for (const DialogControl& ctl : t->controls) {
            // Collects the texts in template order, so the table above also fixes the order of the
            // buttons. A default button counts as a button too.
            if (ctl.kind == DialogControl::Button || ctl.kind == DialogControl::DefaultButton)
                buttons.push_back(ctl.pszText);
            // Each dialog must have exactly one default button, and it must be the one with IDOK,
            // so that Enter accepts the dialog and does not cancel it.
            if (ctl.kind == DialogControl::DefaultButton) {
                ++nDefaults;
                EXPECT_EQ(ctl.nID, IDOK);
            }
        }
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(nDefaults, 1);
    }
    // An unknown number gives null and no substitute template, so a caller has to check the
    // result.
    EXPECT_EQ(FindSetupTemplate(999), nullptr);
}
