#include "platform/XdgPaths.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/FileOps.h"
#include "support/TempHome.h"

TEST(XdgPaths, FoldersFollowHomeAndTheXdgVariables) {
    CTempHome home;
    EXPECT_EQ(ShellFolder("Startup"), home / ".config/autostart");
    EXPECT_EQ(ShellFolder("Programs"), home / ".local/share/applications");
    EXPECT_EQ(ShellFolder("Desktop"), home / "Desktop");
    EXPECT_EQ(ShellFolder("Fonts"), "");
    EXPECT_EQ(ProgramFilesDir(), home / "programs");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(ConfigHome(), home / ".config");

    // The desktop named in user-dirs.dirs.
    ::mkdir((home / ".config").c_str(), 0755);
    WriteFileBytes(home / ".config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Arbeitsfl\xC3\xA4\x63he\"\n");
    EXPECT_EQ(ShellFolder("Desktop"), home / "Arbeitsfl\xC3\xA4\x63he");
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(XdgPaths, PrivateTempFolderIsClosedToOthers) {
    CTempHome home;
    const std::string dir = PrivateTempFolder();
    ASSERT_FALSE(dir.empty());
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A folder someone opened to others is closed again.
    ::chmod(dir.c_str(), 0777);
    EXPECT_EQ(PrivateTempFolder(), dir);
    ::stat(dir.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
