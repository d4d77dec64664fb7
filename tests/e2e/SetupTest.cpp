// Setup as a user meets it: the built distribution folder's Setup.exe on a
// virtual X server, answered with key presses, installing into a temporary
// home; then the installed HovLex, and the two stages of uninstalling.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileOps.h"
#include "platform/RegFile.h"
#include "platform/XdgPaths.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"
#include "support/VirtualDisplay.h"

using namespace std::chrono_literals;

namespace {

// Setup's file set. The build lays out every file of it but the lessons,
// which the distribution does not ship; a missing one means its Debian
// packages were missing when the build ran.
struct ShippedFile {
    const char* shipped;
    const char* installed;
    bool bBuilt;
};
const ShippedFile kFileSet[] = {
    {"HovLex.ex_", "HovLex.exe", true},
    {"En.di_", "en.dic", true},
    {"Ru.di_", "ru.dic", true},
    {"Gr.di_", "gr.dic", true},
    {"Fr.di_", "fr.dic", true},
    {"ReadMe.txt", "ReadMe.txt", true},
    {"ReadMeRu.txt", "ReadMeRu.txt", true},
    {"license.txt", "license.txt", true},
    {"Setup.exe", "Setup.exe", true},
    {"Lesson1.avi", "Lesson1.avi", false},
    {"Lesson2.avi", "Lesson2.avi", false},
    {"Lesson3.avi", "Lesson3.avi", false},
    {"ding.wav", "ding.wav", true},
    {"base.mem", "base.mem", true},
    {"symbols.txt", "symbols.txt", true},
    {"prototypes.dat", "prototypes.dat", true},
};

// The shortcut files, under the home folder's desktop folders.
std::vector<std::string> ShortcutFiles() {
    const std::string group = JoinPath(ShellFolder("Programs"), "Hoverlex");
    return {group + "/Hoverlex.desktop",
            group + "/ReadMe.desktop",
            group + "/ReadMeRu.desktop",
            group + "/License Agreement.desktop",
            group + "/Lessons/Lesson 1.desktop",
            group + "/Lessons/Lesson 2.desktop",
            group + "/Lessons/Lesson 3.desktop",
            JoinPath(ShellFolder("Startup"), "Hoverlex.desktop"),
            JoinPath(ShellFolder("Desktop"), "Hoverlex.desktop")};
}

std::string MachineRegistryFile() {
    return WritesSystemMachineKey() ? SystemMachineRegistryFile() : UserMachineRegistryFile();
}

CRegFile ReadRegistry(const char* root, const std::string& file) {
    CRegFile reg(root);
    reg.Parse(ReadFileBytes(file));
    return reg;
}

// Where a sample word stands on the screen, and a point inside it.
constexpr int kSampleX = 100;
constexpr int kSampleY = 100;
// A point inside the "o" of "house" drawn in DejaVu Sans Mono at 12 pixels,
// a font that the shipped base.mem was taught.
constexpr int kWordX = kSampleX + 10 + 4;
constexpr int kWordY = kSampleY + 35 - 4;

class SetupEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        CVirtualDisplay::Options options;
        options.bTray = true;
        m_pDisplay = std::make_unique<CVirtualDisplay>(options);
        ASSERT_TRUE(m_pDisplay->IsReady()) << m_pDisplay->Error();
        ASSERT_TRUE(FileExists(Dist() + "/Setup.exe"))
            << "the distribution folder is not laid out: " << Dist();
        m_strDir = JoinPath(ProgramFilesDir(), "Hoverlex");
        ASSERT_EQ(m_strDir.rfind(m_home.Path(), 0), 0u) << "the installation must go into the temporary home";
    }

    static std::string Dist() { return std::string(HOVERLEX_BINARY_DIR) + "/dist"; }

    // Waits for the dialog with this caption, presses the keys in it and
    // waits for it to go; a key press lost before the window took the focus
    // is pressed again.
    void Answer(const std::string& strCaption, const std::vector<std::string>& keys) {
        std::string id;
        ASSERT_TRUE(PollUntil(
            [&] {
                std::string out;
                if (m_pDisplay->XDoTool({"search", "--onlyvisible", "--name", "^" + strCaption + "$"},
                                        &out) != 0)
                    return false;
                id = out.substr(0, out.find('\n'));
                return !id.empty();
            },
            30s))
            << "no dialog \"" << strCaption << "\"";
        bool bGone = false;
        for (int attempt = 0; attempt < 3 && !bGone; ++attempt) {
            m_pDisplay->XDoTool({"windowfocus", "--sync", id});
            std::vector<std::string> args = {"key", "--delay", "50"};
            args.insert(args.end(), keys.begin(), keys.end());
            m_pDisplay->XDoTool(args);
            bGone = PollUntil(
                [&] {
                    std::string out;
                    m_pDisplay->XDoTool({"search", "--onlyvisible", "--name", "^" + strCaption + "$"}, &out);
                    return out.find(id) == std::string::npos;
                },
                10s);
        }
        ASSERT_TRUE(bGone) << "\"" << strCaption << "\" did not close";
    }

    void Install() {
        CChildProcess setup;
        ASSERT_TRUE(setup.Start({Dist() + "/Setup.exe"}, m_pDisplay->Environment(), Dist(), m_home / "setup-out.txt",
                                m_home / "setup-err.txt"));
        for (const char* caption : {"Setup Hoverlex: Welcome", "Setup Hoverlex: Choose Destination Location",
                                    "Setup Hoverlex: Select Options", "Setup Hoverlex: Success!"}) {
            Answer(caption, {"Return"});
            if (HasFatalFailure()) {
                ADD_FAILURE() << "Setup said: " << ReadFileBytes(m_home / "setup-err.txt");
                return;
            }
        }
        ASSERT_EQ(setup.Wait(30s), 0) << ReadFileBytes(m_home / "setup-err.txt");
    }

    CTempHome m_home;
    std::unique_ptr<CVirtualDisplay> m_pDisplay;
    std::string m_strDir;
};

TEST_F(SetupEndToEnd, InstallsThenUninstallsInTwoStages) {
    Install();
    if (HasFatalFailure()) return;

    // The files: every one the distribution holds, under its installed name.
    for (const ShippedFile& f : kFileSet) {
        SCOPED_TRACE(f.shipped);
        const std::string from = Dist() + "/" + f.shipped;
        const std::string to = m_strDir + "/" + f.installed;
        EXPECT_EQ(FileExists(from), f.bBuilt) << "the build did not lay it out (are its Debian packages installed?)";
        EXPECT_EQ(FileExists(to), FileExists(from));
        if (FileExists(from)) {
            EXPECT_TRUE(ReadFileBytes(to) == ReadFileBytes(from)) << "the copy differs";
        }
    }
    EXPECT_EQ(::access((m_strDir + "/Setup.exe").c_str(), X_OK), 0);

    // The shortcuts, as the desktop's validator sees them.
    for (const std::string& file : ShortcutFiles()) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(FileExists(file));
        std::string out;
        EXPECT_EQ(RunProgram({"desktop-file-validate", file}, {}, &out), 0) << out;
        EXPECT_EQ(out, "");
        EXPECT_NE(ReadFileBytes(file).find("\nPath=" + m_strDir + "\n"), std::string::npos);
    }

    // The registry files hold exactly the values Setup writes.
    CRegFile user("HKEY_CURRENT_USER");
    const std::string settings = "Software\\Pelorin\\Hoverlex\\2.0";
    const std::string dic = settings + "\\Dic";
    user.SetValue(settings, "LanguageIn", RegValue::String("EN"));
    user.SetValue(settings, "LanguageOut", RegValue::String("RU"));
    user.SetValue(settings, "NameMemFile", RegValue::String("base.mem"));
    user.SetValue(settings, "Startup", RegValue::Byte(1));
    user.SetValue(settings, "Start", RegValue::Byte(1));
    user.SetValue(dic, "Sound", RegValue::Byte(1));
    user.SetValue(dic, "X", RegValue::DWord(0xFFFFDCD8u));
    user.SetValue(dic, "Y", RegValue::DWord(0xFFFFDCD8u));
    for (const char* name : {"F0", "F1", "F2", "F3", "F4", "S0", "S1", "S2", "S3", "S4"})
        user.SetValue(dic, name, RegValue::String(""));
    CRegFile machine("HKEY_LOCAL_MACHINE");
    const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hovelex";
    const std::string appPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\HovLex.exe";
    machine.SetValue(uninstall, "DisplayName", RegValue::String("Hoverlex"));
    machine.SetValue(uninstall, "UninstallString",
                     RegValue::String("\"" + m_strDir + "/Setup.exe\" /UNINSTALL"));
    machine.SetValue(settings, "InstallDir", RegValue::String(m_strDir));
    machine.SetValue(appPath, "", RegValue::String(m_strDir + "/HovLex.exe"));
    machine.SetValue(appPath, "Path", RegValue::String(m_strDir));
    EXPECT_EQ(ReadRegistry("HKEY_CURRENT_USER", UserRegistryFile()).Format(), user.Format());
    EXPECT_EQ(ReadRegistry("HKEY_LOCAL_MACHINE", MachineRegistryFile()).Format(), machine.Format());

    // Uninstalling: the first stage asks and hands over to the copy, which
    // removes everything once the first has ended.
    ASSERT_TRUE(WriteFileBytes(m_strDir + "/mine.mem", "the user's own memory"));
    CChildProcess stage1;
    ASSERT_TRUE(stage1.Start({m_strDir + "/Setup.exe", "/UNINSTALL"}, m_pDisplay->Environment(), m_home.Path(),
                             m_home / "stage1-out.txt", m_home / "stage1-err.txt"));
    Answer("Hoverlex: Uninstall", {"Return"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(stage1.Wait(30s), 0) << ReadFileBytes(m_home / "stage1-err.txt");
    ASSERT_TRUE(PollUntil(
        [&] {
            return !FileExists(m_strDir + "/Setup.exe") &&
                   !ReadRegistry("HKEY_LOCAL_MACHINE", MachineRegistryFile()).KeyExists(uninstall);
        },
        60s))
        << "the second stage did not remove the installation";

    for (const ShippedFile& f : kFileSet)
        EXPECT_FALSE(FileExists(m_strDir + "/" + f.installed)) << f.installed;
    EXPECT_EQ(ReadFileBytes(m_strDir + "/mine.mem"), "the user's own memory");
    for (const std::string& file : ShortcutFiles()) EXPECT_FALSE(FileExists(file)) << file;
    EXPECT_FALSE(DirectoryExists(JoinPath(ShellFolder("Programs"), "Hoverlex")));
    CRegFile userAfter = ReadRegistry("HKEY_CURRENT_USER", UserRegistryFile());
    EXPECT_FALSE(userAfter.KeyExists("Software\\Pelorin"));
    CRegFile machineAfter = ReadRegistry("HKEY_LOCAL_MACHINE", MachineRegistryFile());
    ASSERT_NE(machineAfter.FindValue(settings, "InstallDir"), nullptr);
    EXPECT_EQ(*machineAfter.FindValue(settings, "InstallDir"), RegValue::String(m_strDir));
    EXPECT_TRUE(machineAfter.KeyExists(appPath));
    EXPECT_TRUE(FileExists(JoinPath(PrivateTempFolder(), "~hwp.tmp")));
}

// What uninstalling cannot do is told in a box: the first stage finds no
// private folder (the cache folder lies in a folder others may write to) and
// removes nothing; the second stage leaves a file edited since it was
// installed and says so.
TEST_F(SetupEndToEnd, UninstallFailuresAreToldInABox) {
    Install();
    if (HasFatalFailure()) return;
    const std::string strEdited = m_strDir + "/ReadMe.txt";
    ASSERT_TRUE(WriteFileBytes(strEdited, "my own notes"));
    ASSERT_TRUE(CreateDirectories(m_home / "open/cache"));
    ::chmod((m_home / "open").c_str(), 0777);

    std::vector<std::string> env = m_pDisplay->Environment();
    env.push_back("XDG_CACHE_HOME=" + (m_home / "open/cache"));
    CChildProcess stage1;
    ASSERT_TRUE(stage1.Start({m_strDir + "/Setup.exe", "/UNINSTALL"}, env, m_home.Path(), m_home / "stage1-out.txt",
                             m_home / "stage1-err.txt"));
    Answer("Hoverlex: Uninstall", {"Return"});  // the question
    if (HasFatalFailure()) return;
    Answer("Hoverlex: Uninstall", {"Return"});  // what went wrong
    if (HasFatalFailure()) return;
    ASSERT_EQ(stage1.Wait(30s), 0) << ReadFileBytes(m_home / "stage1-err.txt");
    const std::string err = ReadFileBytes(m_home / "stage1-err.txt");
    EXPECT_NE(err.find("no private temporary folder"), std::string::npos) << err;
    EXPECT_NE(err.find(m_home / "open"), std::string::npos) << "the folder at fault is named: " << err;
    EXPECT_TRUE(FileExists(m_strDir + "/Setup.exe")) << "nothing was removed";
    EXPECT_FALSE(FileExists(m_home / "open/cache/hoverlex/tmp/~hwp.tmp"));

    CChildProcess stage2;
    ASSERT_TRUE(stage2.Start({m_strDir + "/Setup.exe", "/UNINSTALL2"}, m_pDisplay->Environment(), m_home.Path(),
                             m_home / "stage2-out.txt", m_home / "stage2-err.txt"));
    Answer("Hoverlex: Uninstall", {"Return"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(stage2.Wait(30s), 0) << ReadFileBytes(m_home / "stage2-err.txt");
    EXPECT_NE(ReadFileBytes(m_home / "stage2-err.txt").find(strEdited + " has changed since Setup installed it"),
              std::string::npos)
        << ReadFileBytes(m_home / "stage2-err.txt");
    EXPECT_EQ(ReadFileBytes(strEdited), "my own notes");
    EXPECT_FALSE(FileExists(m_strDir + "/HovLex.exe"));
    EXPECT_TRUE(DirectoryExists(m_strDir));
}

TEST_F(SetupEndToEnd, InstalledHovLexStartsTranslating) {
    ASSERT_TRUE(FileExists(Dist() + "/HovLex.ex_"));
    ASSERT_TRUE(FileExists(Dist() + "/base.mem")) << "base.mem is built from the fonts' Debian packages";
    Install();
    if (HasFatalFailure()) return;
    // A word on the screen, as in a document.
    const std::string png = m_home / "sample.png";
    ASSERT_EQ(0, RunProgram({"convert", "-size", "300x60", "xc:white", "+antialias", "-font", "DejaVu-Sans-Mono",
                             "-pointsize", "12", "-fill", "black", "-annotate", "+10+35", "house", png}));
    CChildProcess sample;
    ASSERT_TRUE(sample.Start({"display", "-title", "Sample", "-geometry",
                              "+" + std::to_string(kSampleX) + "+" + std::to_string(kSampleY), png},
                             {"DISPLAY=" + m_pDisplay->Name()}, {}, "/dev/null", "/dev/null"));
    ASSERT_TRUE(PollUntil([&] { return m_pDisplay->IsWindowMapped("Sample"); }, 20s));

    // Started as its shortcut starts it: the installed program in the
    // installation folder, with the settings Setup wrote.
    const std::string trace = m_home / "trace.txt";
    std::vector<std::string> env = m_pDisplay->Environment();
    env.push_back("HOVERLEX_TRACE=" + trace);
    CChildProcess hovlex;
    ASSERT_TRUE(hovlex.Start({m_strDir + "/HovLex.exe"}, env, m_strDir, m_home / "hovlex-out.txt",
                             m_home / "hovlex-err.txt"));
    m_pDisplay->XDoTool({"mousemove", std::to_string(kWordX), std::to_string(kWordY)});
    // "Start" = 1: it reads without being told to start.
    EXPECT_TRUE(PollUntil([&] { return ReadFileBytes(trace).find("read at=") != std::string::npos; }, 30s))
        << "no read in the started state; " << ReadFileBytes(m_home / "hovlex-err.txt");
    // English to Russian with the installed memory and dictionaries.
    EXPECT_TRUE(PollUntil(
        [&] {
            return ReadFileBytes(trace).find("translation=\"\xD0\xB4\xD0\xBE\xD0\xBC\"") != std::string::npos;
        },
        20s))
        << ReadFileBytes(trace);
    EXPECT_TRUE(hovlex.IsRunning()) << ReadFileBytes(m_home / "hovlex-err.txt");
}

}  // namespace

namespace {

// Without a display: what needs no window must not need one.
TEST(SetupCommandLineEndToEnd, UnknownSwitchesAndTheSecondStageNeedNoDisplay) {
    CTempHome home;
    const std::string setup = std::string(HOVERLEX_BINARY_DIR) + "/dist/Setup.exe";
    ASSERT_TRUE(FileExists(setup));
    ASSERT_TRUE(WriteFileBytes(home / "ReadMe.txt", "the user's"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case kCases[] = {
        {"lower case", {"/uninstall"}},
        {"lower case second stage", {"/uninstall2"}},
        {"other", {"/S"}},
        {"two arguments", {"/UNINSTALL", "/UNINSTALL2"}},
        // Nothing installed: "InstallDir" is missing, and nothing is deleted.
        {"second stage with nothing installed", {"/UNINSTALL2"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {setup};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunProgram(argv, {"DISPLAY", "QT_QPA_PLATFORM"}, nullptr, 30s), 0);
        EXPECT_EQ(ReadFileBytes(home / "ReadMe.txt"), "the user's");
        EXPECT_FALSE(FileExists(JoinPath(ProgramFilesDir(), "Hoverlex/Setup.exe")));
    }
}

}  // namespace
