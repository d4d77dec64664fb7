/*
 * Checks the folder names derived from the home folder, the XDG variables and user-dirs.dirs, and
 * the conditions under which PrivateTempFolder returns a folder at all. Each test works in a
 * temporary home of its own. The last one lets another user prepare folders and links, points
 * XDG_CACHE_HOME at them and expects either a path or an empty string with a reason.
 */
#include "platform/XdgPaths.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/FileOps.h"
#include "support/OtherUser.h"
#include "support/TempHome.h"

TEST(XdgPaths, FoldersFollowHomeAndTheXdgVariables) {
    CTempHome home;
    EXPECT_EQ(ShellFolder("Startup"), home / ".config/autostart");
    EXPECT_EQ(ShellFolder("Programs"), home / ".local/share/applications");
    EXPECT_EQ(ShellFolder("Desktop"), home / "Desktop");
    EXPECT_EQ(ShellFolder("Fonts"), "");
    EXPECT_EQ(ProgramFilesDir(), home / "programs");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // A relative value counts as unset, so the default below the home folder stands.
    EXPECT_EQ(ConfigHome(), home / ".config");

    // The desktop named in user-dirs.dirs.
    ::mkdir((home / ".config").c_str(), 0755);
    // The c is written as \x63 because a hex escape swallows every hex digit after it: \xA4
    // followed by a plain c would be read as one number too large for a char.
    WriteFileBytes(home / ".config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Arbeitsfl\xC3\xA4\x63he\"\n");
    EXPECT_EQ(ShellFolder("Desktop"), home / "Arbeitsfl\xC3\xA4\x63he");
    // A FIFO in its place is passed over at once.
    ::unlink((home / ".config/user-dirs.dirs").c_str());
    // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
    // here.
    ASSERT_EQ(::mkfifo((home / ".config/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(ShellFolder("Desktop"), home / "Desktop");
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

// The cache folder in a shared folder that another user prepared: no folder
// on the way may be one they could rename or fill.
TEST(XdgPaths, PrivateTempFolderRefusesAPathAnotherUserCouldChange) {
    if (!CanSwitchUser()) GTEST_SKIP() << kNeedRoot;
    CTempHome home;
    ::chmod(home.Path().c_str(), 0755);
    const std::string shared = home / "shared";
    ASSERT_TRUE(CreateDirectory(shared));
    ::chmod(shared.c_str(), 01777);  // like /tmp, but not root's alone to trust
    // The sticky bit keeps users from renaming each other's entries, but the folder's owner may
    // still rename them all, so this folder must be refused.
    ASSERT_EQ(::chown(shared.c_str(), kOtherUid, kOtherGid), 0);
    ASSERT_TRUE(CreateDirectories(home / "sticky-of-root/ours"));
    ::chmod((home / "sticky-of-root").c_str(), 01777);
    ASSERT_TRUE(CreateDirectories(home / "group-writable/cache"));
    ::chmod((home / "group-writable").c_str(), 0775);
    // What the other user prepares in the shared folders.
    ASSERT_EQ(RunAsOtherUser([&] {
                  // These steps run as the other user so that the folder and the link belong to
                  // them. The link leads to a folder that is accepted on its own, which leaves the
                  // link's owner as the reason to refuse.
                  int bad = ::mkdir((shared + "/theirs").c_str(), 0777) != 0;
                  bad += ::chmod((shared + "/theirs").c_str(), 0777) != 0;
                  bad += ::symlink((home / "sticky-of-root/ours").c_str(), (home / "sticky-of-root/link").c_str()) != 0;
                  return bad;
              }),
              0);
    struct Case {
        const char* name;
        std::string cache;
        const char* why;  // empty: the folder is fine
    };
    const Case kCases[] = {
        {"a folder of theirs on the way", shared + "/theirs", "belongs to another user"},
        {"their shared folder itself", shared + "/mine", "belongs to another user"},
        {"a link of theirs in a sticky folder", home / "sticky-of-root/link", "a link of another user"},
        {"a folder others may write to", home / "group-writable/cache", "others may write to it"},
        {"a sticky folder of root's, like /tmp", home / "sticky-of-root/ours", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ::setenv("XDG_CACHE_HOME", c.cache.c_str(), 1);
        // A fresh string for each case keeps an earlier message from satisfying the search below.
        std::string strError;
        const std::string dir = PrivateTempFolder(&strError);
        if (*c.why) {
            EXPECT_EQ(dir, "");
            EXPECT_NE(strError.find(c.why), std::string::npos) << strError;
        } else {
            EXPECT_EQ(dir, c.cache + "/hoverlex/tmp") << strError;
        }
    }
}
