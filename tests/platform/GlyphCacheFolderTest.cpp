// The cache folder of the font path: bytes come back under their key only,
// a damaged or foreign file is no entry, and the folder keeps to its cap by
// dropping what was used least recently.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/CacheFolder.h"
#include "support/ChildProcess.h"

namespace {

std::vector<std::string> CacheFiles(const std::string& strFolder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(strFolder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string strName = e->d_name;
            if (strName.size() > 4 && strName.substr(strName.size() - 4) == ".hlc") names.push_back(strName);
        }
        ::closedir(d);
    }
    return names;
}

TEST(GlyphCacheFolder, BytesComeBackUnderTheirKeyOnly) {
    CTempFolder dir;
    CCacheFolder cache(dir / "a/b/glyphs", 1 << 20);  // made when first written
    std::string strBytes;
    EXPECT_FALSE(cache.Load("one", strBytes));
    const std::string strBinary("\0\x01\xFFtext\n", 7);
    ASSERT_TRUE(cache.Store("one", strBinary));
    ASSERT_TRUE(cache.Store("two", "second"));
    ASSERT_TRUE(cache.Load("one", strBytes));
    EXPECT_EQ(strBytes, strBinary);
    ASSERT_TRUE(cache.Load("two", strBytes));
    EXPECT_EQ(strBytes, "second");
    // Replaced in place.
    ASSERT_TRUE(cache.Store("two", "again"));
    ASSERT_TRUE(cache.Load("two", strBytes));
    EXPECT_EQ(strBytes, "again");
    EXPECT_EQ(CacheFiles(dir / "a/b/glyphs").size(), 2u);
    // Another cache over the same folder (the next start) finds them.
    CCacheFolder later(dir / "a/b/glyphs", 1 << 20);
    ASSERT_TRUE(later.Load("one", strBytes));
    EXPECT_EQ(strBytes, strBinary);
}

TEST(GlyphCacheFolder, DamagedOrForeignFilesAreNoEntry) {
    CTempFolder dir;
    CCacheFolder cache(dir.Path(), 1 << 20);
    ASSERT_TRUE(cache.Store("key", "payload"));
    const std::vector<std::string> files = CacheFiles(dir.Path());
    ASSERT_EQ(files.size(), 1u);
    const std::string strFile = dir / files[0];
    const std::string strGood = ReadFileBytes(strFile);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case kCases[] = {
        {"empty", ""},
        {"the header cut short", strGood.substr(0, 6)},
        {"the key cut short", strGood.substr(0, 10)},
        {"another magic", "XLC1" + strGood.substr(4)},
        {"another key of the same length", strGood.substr(0, 8) + "kex" + strGood.substr(11)},
        {"a key length past the end",
         strGood.substr(0, 4) + std::string("\xFF\xFF\xFF\x7F", 4) + strGood.substr(8)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(strFile, c.bytes));
        std::string strBytes = "untouched";
        EXPECT_FALSE(cache.Load("key", strBytes));
        // Writing again replaces the bad file.
        ASSERT_TRUE(cache.Store("key", "payload"));
        ASSERT_TRUE(cache.Load("key", strBytes));
        EXPECT_EQ(strBytes, "payload");
    }
    // A folder or a link in the file's place is no entry either.
    ASSERT_EQ(std::remove(strFile.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), strFile.c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(dir / "elsewhere", strGood));
    std::string strBytes;
    EXPECT_FALSE(cache.Load("key", strBytes));
}

TEST(GlyphCacheFolder, KeepsToItsCapDroppingTheLeastRecentlyUsed) {
    CTempFolder dir;
    const std::string strBlock(10000, 'x');
    CCacheFolder cache(dir.Path(), 45000);
    // Stored one after another, each used last at a time of its own (set by
    // hand: file times count in whole clock ticks).
    long nTime = 1000;
    for (const char* pszKey : {"a", "b", "c", "d"}) {
        const std::vector<std::string> before = CacheFiles(dir.Path());
        ASSERT_TRUE(cache.Store(pszKey, strBlock));
        for (const std::string& strName : CacheFiles(dir.Path())) {
            if (std::find(before.begin(), before.end(), strName) != before.end()) continue;
            const timespec times[2] = {{nTime, 0}, {nTime, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (dir / strName).c_str(), times, 0), 0);
        }
        nTime += 1000;
    }
    // Used now: the last to go.
    std::string strBytes;
    ASSERT_TRUE(cache.Load("a", strBytes));
    // A file of someone else's in the folder is left alone.
    ASSERT_TRUE(WriteFileBytes(dir / "notes.txt", "mine"));
    ASSERT_TRUE(cache.Store("e", strBlock));  // passes the cap: trimmed to three quarters
    EXPECT_LE(cache.UsedBytes(), 45000u * 3 / 4);
    EXPECT_TRUE(cache.Load("a", strBytes));
    EXPECT_TRUE(cache.Load("e", strBytes));
    EXPECT_FALSE(cache.Load("b", strBytes));  // the two used least recently
    EXPECT_FALSE(cache.Load("c", strBytes));
    EXPECT_TRUE(cache.Load("d", strBytes));
    EXPECT_EQ(ReadFileBytes(dir / "notes.txt"), "mine");
    // Bytes larger than a cache file may be are refused, not half written.
    CCacheFolder small(dir / "small", 1 << 20);
    EXPECT_FALSE(small.Store("big", std::string(CCacheFolder::kMaxFileBytes, 'y')));
    EXPECT_TRUE(CacheFiles(dir / "small").empty());
}

TEST(GlyphCacheFolder, StampsChangeWithTheFileAndCacheHomeFollowsXdg) {
    CTempFolder dir;
    CCacheFolder cache(dir.Path(), 1 << 20);
    ASSERT_TRUE(WriteFileBytes(dir / "face.ttf", "outline"));
    const std::string strFirst = cache.FileStamp(dir / "face.ttf");
    EXPECT_FALSE(strFirst.empty());
    EXPECT_EQ(cache.FileStamp(dir / "face.ttf"), strFirst);
    ASSERT_TRUE(WriteFileBytes(dir / "face.ttf", "another outline"));
    EXPECT_NE(cache.FileStamp(dir / "face.ttf"), strFirst);
    EXPECT_TRUE(cache.FileStamp(dir / "missing.ttf").empty());

    const char* pszOld = std::getenv("XDG_CACHE_HOME");
    const std::string strOld = pszOld ? pszOld : "";
    ::setenv("XDG_CACHE_HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(GlyphCacheFolder(), dir / "hoverlex/glyphs");
    ::setenv("XDG_CACHE_HOME", "relative/path", 1);  // not absolute: ignored
    EXPECT_EQ(CacheHome(), std::string(std::getenv("HOME")) + "/.cache/hoverlex");
    if (pszOld)
        ::setenv("XDG_CACHE_HOME", strOld.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
