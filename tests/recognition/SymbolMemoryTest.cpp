/*
 * Checks the store behind recognition: twelve tables that lead from a numeric key to a list of
 * symbols, kept in a text file with a section for each table that has entries. The tests learn or
 * load entries, then compare the tables and the exact bytes on disk. Learning a new symbol makes
 * the memory dirty, and that state, the mode and the choice of the memory's own file decide when
 * it is saved. Later tests turn to files that are foreign, damaged or out of reach and to a full
 * disk, where old contents must survive and a message box tells the user.
 */
#include "recognition/SymbolMemory.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/FakeUi.h"
#include "recognition/GlyphPicture.h"
#include "support/ChildProcess.h"

namespace {

// True for a folder as well, and false for a link that leads nowhere, because stat follows links.
bool FileExists(const std::string& strPath) {
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0;
}

// The names come in the order readdir gives them, which is not fixed. That is enough for callers
// that expect a single name; a longer list would have to be sorted first. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> FolderEntries(const std::string& strFolder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(strFolder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    return names;
}

// The keys of the worked example: a single column nine cells tall.
const std::int32_t kStrokeKeys[kTableCount] = {9, 9, 1, 1, 0, 8, 0, 0, 8, 0, 1, 9};

// The array is taken by reference with its length, so a list of any other number of keys does not
// compile. Nothing is saved here: LearnSymbol changes the tables in memory, and the tests ask for
// the save themselves.
void LearnEverywhere(CSymbolMemory& mem, const std::int32_t (&keys)[kTableCount], const std::string& strSymbol) {
    for (int i = 0; i < kTableCount; ++i) mem.LearnSymbol(static_cast<ETable>(i), keys[i], strSymbol);
}

// What a save writes for kStrokeKeys with the symbol "l": a header and one entry for each table,
// every line closed by CR LF. The two constants have to be changed together.
const char kStrokeFile[] =
    "P1\r\n9|l|\r\nP2\r\n9|l|\r\nP3\r\n1|l|\r\nP4\r\n1|l|\r\nP5\r\n0|l|\r\nP6\r\n8|l|\r\n"
    "P7\r\n0|l|\r\nP8\r\n0|l|\r\nP9\r\n8|l|\r\nP10\r\n0|l|\r\nP11\r\n1|l|\r\nP12\r\n9|l|\r\n";

class SymbolMemoryTest : public ::testing::Test {
protected:
    CTempFolder m_dir;
    std::string Path(const char* pszName) const { return m_dir / pszName; }
};

TEST_F(SymbolMemoryTest, MissingFileIsCreatedEmptyAndEmptyMemorySavesZeroBytes) {
    const std::string strPath = Path("new.mem");
    {
        CSymbolMemory mem(strPath);
        EXPECT_EQ(mem.GetMode(), 0);
        EXPECT_EQ(mem.GetMemoryFile(), strPath);
        ASSERT_TRUE(FileExists(strPath));
        EXPECT_EQ(ReadFileBytes(strPath), "");
        // Tables without entries get no header, so a memory with no entries at all comes to zero
        // bytes and not to twelve empty sections.
        EXPECT_EQ(mem.SaveMemory(strPath), 1);
        EXPECT_EQ(ReadFileBytes(strPath), "");
    }
    CSymbolMemory again(strPath);
    for (int i = 0; i < kTableCount; ++i) EXPECT_TRUE(again.Table(static_cast<ETable>(i)).empty());
}

TEST_F(SymbolMemoryTest, OneLearnedSymbolSavesTheTwentyFourLinesByteForByte) {
    const std::string strPath = Path("one.mem");
    CSymbolMemory mem(strPath);
    LearnEverywhere(mem, kStrokeKeys, "l");
    ASSERT_EQ(mem.SaveMemory(strPath), 1);
    EXPECT_EQ(ReadFileBytes(strPath), kStrokeFile);

    // A second glyph without holes as I, and one with a hole as o.
    mem.LearnSymbol(ETable::P5, 0, "I");
    mem.LearnSymbol(ETable::P5, 1, "o");
    ASSERT_EQ(mem.SaveMemory(strPath), 1);
    const std::string strText = ReadFileBytes(strPath);
    EXPECT_NE(strText.find("P5\r\n0|l|I|\r\n1|o|\r\nP6\r\n"), std::string::npos) << strText;

    // What was saved loads back into an empty memory as it was.
    CSymbolMemory back(strPath);
    for (int i = 0; i < kTableCount; ++i) {
        EXPECT_EQ(back.Table(static_cast<ETable>(i)), mem.Table(static_cast<ETable>(i))) << i;
    }
}

TEST_F(SymbolMemoryTest, EntriesAreWrittenInNumericKeyOrder) {
    const std::string strPath = Path("order.mem");
    CSymbolMemory mem(strPath);
    // Learned as 12, 9, -3 and expected as -3, 9, 12. Keys sorted as text would put "12" before
    // "9".
    mem.LearnSymbol(ETable::P7, 12, "b");
    mem.LearnSymbol(ETable::P7, 9, "a");
    mem.LearnSymbol(ETable::P7, -3, "c");
    ASSERT_EQ(mem.SaveMemory(strPath), 1);
    EXPECT_EQ(ReadFileBytes(strPath), "P7\r\n-3|c|\r\n9|a|\r\n12|b|\r\n");
}

TEST_F(SymbolMemoryTest, LearningAddsOnlyWhatTheListLacks) {
    CSymbolMemory mem(Path("learn.mem"));
    struct Step {
        const char* symbol;
        const char* list;
    };
    // A symbol counts as present when its text with the bar behind it is found in the list. So "A"
    // is new beside "Al", because "Al|" does not contain "A|".
    const Step kSteps[] = {
        {"l", "l|"}, {"l", "l|"},     {"I", "l|I|"},         {"Al", "l|I|Al|"},
        {"l", "l|I|Al|"},  // "l|" occurs already
        {"", "l|I|Al|"},   // so does "|"
        {"A", "l|I|Al|A|"},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.symbol);
        mem.LearnSymbol(ETable::P3, 4, s.symbol);
        ASSERT_NE(mem.LookUp(ETable::P3, 4), nullptr);
        EXPECT_EQ(*mem.LookUp(ETable::P3, 4), s.list);
    }
    EXPECT_EQ(mem.LookUp(ETable::P3, 5), nullptr);
    EXPECT_EQ(mem.LookUp(ETable::P4, 4), nullptr);

    // There is no list at this key in which a bar could be found, so here the empty symbol is
    // stored.
    mem.LearnSymbol(ETable::P9, 2, "");
    EXPECT_EQ(*mem.LookUp(ETable::P9, 2), "|");
}

TEST_F(SymbolMemoryTest, LoadingReadsEveryLineAndSectionAsWritten) {
    // With a null list the loop checks only that the key is there. Those two lists are compared
    // after the loop, one for its length and one because a C string would end at its NUL byte.
    struct Entry {
        ETable table;
        std::int32_t key;
        const char* list;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Entry> entries;  // every entry the tables must hold, and no other
    };
    const std::string strLong(5000, 'w');
    // The text before the first bar is the key, read as a number as far as it goes: "  -7" gives
    // -7, "12abc" gives 12 and "x" gives 0. The rest of the line is the list. In the header case
    // "p1" and "P1 " open no section, so the entries under them are skipped. The lowest key is
    // written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
    const std::vector<Case> kCases = {
        {"entry forms", "P1\r\n5|\r\nx|a|\r\n  -7|q|r|\r\n+3|s\r\n12abc|t|\r\n", {{ETable::P1, 5, ""}, {ETable::P1, 0, "a|"}, {ETable::P1, -7, "q|r|"}, {ETable::P1, 3, "s"}, {ETable::P1, 12, "t|"}}},
        {"bars after the first belong to the list", "P2\r\n4|a|b||c\r\n", {{ETable::P2, 4, "a|b||c"}}},
        {"a key twice keeps the last list", "P3\r\n1|a|\r\n1|b|\r\n", {{ETable::P3, 1, "b|"}}},
        {"lone LF and no line end at the end", "P4\n2|a|\nP5\n3|b|", {{ETable::P4, 2, "a|"}, {ETable::P5, 3, "b|"}}},
        {"header compares exactly", "p1\r\n1|a|\r\nP1 \r\n2|b|\r\nP1\r\n3|c|\r\n", {{ETable::P1, 3, "c|"}}},
        {"a damaged line costs only itself", "P6\r\n1|a|\r\nnoise\r\n2|b|\r\n\r\nP7\r\n3|c|\r\n", {{ETable::P6, 1, "a|"}, {ETable::P6, 2, "b|"}, {ETable::P7, 3, "c|"}}},
        {"entries before any header are skipped", "1|a|\r\nP8\r\n2|b|\r\n", {{ETable::P8, 2, "b|"}}},
        {"a missing section loses nothing after it", "P1\r\n1|a|\r\nP3\r\n3|c|\r\nP12\r\n12|z|\r\n", {{ETable::P1, 1, "a|"}, {ETable::P3, 3, "c|"}, {ETable::P12, 12, "z|"}}},
        {"sections out of order", "P12\r\n12|z|\r\nP2\r\n2|b|\r\nP1\r\n1|a|\r\n", {{ETable::P12, 12, "z|"}, {ETable::P2, 2, "b|"}, {ETable::P1, 1, "a|"}}},
        {"empty and repeated sections", "P1\r\nP2\r\n2|b|\r\nP1\r\n1|a|\r\nP2\r\n5|e|\r\n", {{ETable::P2, 2, "b|"}, {ETable::P2, 5, "e|"}, {ETable::P1, 1, "a|"}}},
        {"a line of any length", "P5\r\n0|" + strLong + "|\r\nP6\r\n1|a|\r\n", {{ETable::P5, 0, nullptr}, {ETable::P6, 1, "a|"}}},
        {"keys beyond 32 bits are held at the limits", "P9\r\n99999999999|a|\r\n-99999999999|b|\r\n", {{ETable::P9, 2147483647, "a|"}, {ETable::P9, -2147483647 - 1, "b|"}}},
        {"bytes of code page 1251 and NUL kept", std::string("P10\r\n1|\xE0\xFF|\0|\r\n", 15), {{ETable::P10, 1, nullptr}}},
    };
    // The counter names the files case0.mem, case1.mem and so on. The checks after the loop open
    // case10.mem and case12.mem by name, so a case added before those two shifts the numbers and
    // the names must follow.
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string strPath = m_dir / ("case" + std::to_string(n++) + ".mem");
        ASSERT_TRUE(WriteFileBytes(strPath, c.text));
        CSymbolMemory mem(strPath);
        // The total over all tables catches entries that were read although the case does not list
        // them, such as one that stands before the first header.
        size_t nTotal = 0;
        for (int i = 0; i < kTableCount; ++i) nTotal += mem.Table(static_cast<ETable>(i)).size();
        EXPECT_EQ(nTotal, c.entries.size());
        for (const Entry& e : c.entries) {
            const std::string* pList = mem.LookUp(e.table, e.key);
            ASSERT_NE(pList, nullptr) << CSymbolMemory::TableName(e.table) << " " << e.key;
            if (e.list) {
                EXPECT_EQ(*pList, e.list);
            }
        }
        // The file is never written by a load that succeeded.
        EXPECT_EQ(ReadFileBytes(strPath), c.text);
    }
    CSymbolMemory longLine(m_dir / "case10.mem");
    EXPECT_EQ(*longLine.LookUp(ETable::P5, 0), strLong + "|");
    CSymbolMemory bytes(m_dir / "case12.mem");
    // The length is given because a string built from the pointer alone would end at the NUL.
    EXPECT_EQ(*bytes.LookUp(ETable::P10, 1), std::string("\xE0\xFF|\0|", 5));
}

TEST_F(SymbolMemoryTest, LoadingAddsToWhatIsInMemory) {
    const std::string strPath = Path("add.mem");
    ASSERT_TRUE(WriteFileBytes(strPath, "P1\r\n1|new|\r\n3|c|\r\n"));
    CSymbolMemory mem(Path("base.mem"));
    // Key 1 is in both places and takes the file's list whole, "new|" and not "old|new|". Key 2 is
    // only in memory and stays, and key 3 is only in the file and is added. The file has no P2
    // section, so that table is not touched.
    mem.LearnSymbol(ETable::P1, 1, "old");
    mem.LearnSymbol(ETable::P1, 2, "b");
    mem.LearnSymbol(ETable::P2, 2, "b");
    EXPECT_EQ(mem.LoadMemory(strPath), 1);
    EXPECT_EQ(*mem.LookUp(ETable::P1, 1), "new|");
    EXPECT_EQ(*mem.LookUp(ETable::P1, 2), "b|");
    EXPECT_EQ(*mem.LookUp(ETable::P1, 3), "c|");
    EXPECT_EQ(*mem.LookUp(ETable::P2, 2), "b|");

    // An empty file changes nothing.
    ASSERT_TRUE(WriteFileBytes(Path("empty.mem"), ""));
    EXPECT_EQ(mem.LoadMemory(Path("empty.mem")), 1);
    EXPECT_EQ(mem.Table(ETable::P1).size(), 3u);
}

TEST_F(SymbolMemoryTest, AFileThatExistsButCannotBeReadIsNotWrittenOver) {
    // A folder in the file's place: opening works, reading does not.
    const std::string strPath = Path("folder.mem");
    ASSERT_EQ(::mkdir(strPath.c_str(), 0700), 0);
    ASSERT_TRUE(WriteFileBytes(strPath + "/inside", "keep"));
    CSymbolMemory mem(Path("a.mem"));
    mem.LearnSymbol(ETable::P1, 1, "a");
    // A path that cannot be read must not be taken for a missing file, because a missing file is
    // created and filled.
    EXPECT_EQ(mem.LoadMemory(strPath), -1);
    EXPECT_EQ(mem.SaveMemory(strPath), -1);
    EXPECT_EQ(ReadFileBytes(strPath + "/inside"), "keep");
}

TEST_F(SymbolMemoryTest, AFailedSaveLeavesTheOldFileAsItWas) {
    const std::string strPath = Path("keep.mem");
    ASSERT_TRUE(WriteFileBytes(strPath, kStrokeFile));
    CSymbolMemory mem(strPath);
    // Each line takes at least 11 bytes, as in "1|symbol|" with its line end, so 200 of them pass
    // 2000 bytes. The save must therefore hit the limit of 64 set below.
    for (int i = 0; i < 200; ++i) mem.LearnSymbol(ETable::P5, i, "symbol");

    // The file system refuses the new contents half way: the old file must
    // not have been emptied first, and nothing of the attempt is left over.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write goes past the limit. Ignored, it lets the
    // write fail with EFBIG, so the save can return an error.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays where it was, so the old value can be
    // set again without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so nothing but the save runs under it and the checks
    // wait until it is lifted.
    int nResult = mem.SaveMemory(strPath);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(nResult, -1);
    EXPECT_EQ(ReadFileBytes(strPath), kStrokeFile);
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"keep.mem"});

    // A missing folder or an empty path fails too, without a trace.
    EXPECT_EQ(mem.SaveMemory(Path("no/such/folder.mem")), -1);
    EXPECT_EQ(mem.SaveMemory(""), -1);
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"keep.mem"});

    // And a save that succeeds replaces the file whole, keeping its mode.
    ASSERT_EQ(::chmod(strPath.c_str(), 0640), 0);
    EXPECT_EQ(mem.SaveMemory(strPath), 1);
    struct stat st {};
    ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
    // A file newly put in the place of the old one would have a mode of its own, so 0640 has to be
    // carried over. The mask cuts off the bits for the file type.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    CSymbolMemory back(strPath);
    // Key 0 came from the stroke's file and had its list extended, so keys 0 to 199 make 200
    // entries and not 201.
    EXPECT_EQ(back.Table(ETable::P5).size(), 200u);
}

TEST_F(SymbolMemoryTest, ModeChangesWriteOnlyWhenTrainingEndsWithSomethingUnsaved) {
    const std::string strPath = Path("mode.mem");
    CSymbolMemory mem(strPath);
    mem.LearnSymbol(ETable::P1, 1, "a");
    // The constructor created the file. With it removed, a write by one of the calls below shows
    // as the file coming back. The symbol learned in mode 0 stays unsaved through the three calls
    // that must not write.
    ASSERT_EQ(::unlink(strPath.c_str()), 0);

    EXPECT_EQ(mem.SetMode(0), 1);
    EXPECT_FALSE(FileExists(strPath)) << "0 while 0 writes nothing";
    EXPECT_EQ(mem.SetMode(1), 1);
    EXPECT_EQ(mem.GetMode(), 1);
    EXPECT_FALSE(FileExists(strPath)) << "switching training on writes nothing";
    EXPECT_EQ(mem.SetMode(1), 1);
    EXPECT_FALSE(FileExists(strPath)) << "1 while 1 writes nothing";
    EXPECT_EQ(mem.SetMode(0), 1);
    EXPECT_EQ(mem.GetMode(), 0);
    EXPECT_EQ(ReadFileBytes(strPath), "P1\r\n1|a|\r\n");

    // Any value other than 1 ends training.
    ASSERT_EQ(::unlink(strPath.c_str()), 0);
    mem.SetMode(1);
    // The save above left nothing unsaved, so it takes a new symbol to make the end of training
    // write again.
    mem.LearnSymbol(ETable::P1, 2, "b");
    EXPECT_EQ(mem.SetMode(7), 1);
    EXPECT_EQ(mem.GetMode(), 7);
    EXPECT_TRUE(FileExists(strPath));
}

TEST_F(SymbolMemoryTest, DestructionWritesTheFileOnlyInTrainingMode) {
    const std::string strPath = Path("end.mem");
    {
        CSymbolMemory mem(strPath);
        // Learned in reading mode and dropped with the object: the file stays as the constructor
        // created it, with zero bytes.
        mem.LearnSymbol(ETable::P1, 1, "a");
    }
    EXPECT_EQ(ReadFileBytes(strPath), "");
    {
        CSymbolMemory mem(strPath);
        mem.SetMode(1);
        mem.LearnSymbol(ETable::P1, 1, "a");
    }
    EXPECT_EQ(ReadFileBytes(strPath), "P1\r\n1|a|\r\n");
}

TEST_F(SymbolMemoryTest, ChangingTheMemoryFile) {
    const std::string strOld = Path("old.mem");
    const std::string strOther = Path("other.mem");
    ASSERT_TRUE(WriteFileBytes(strOther, "P1\r\n1|x|\r\n"));
    CSymbolMemory mem(strOld);
    mem.LearnSymbol(ETable::P1, 1, "a");
    mem.LearnSymbol(ETable::P1, 2, "b");
    // Removed so that the checks can tell a save from no save: the file must stay away when the
    // same path is set again and be back after the real change.
    ASSERT_EQ(::unlink(strOld.c_str()), 0);

    EXPECT_EQ(mem.ChangeMemoryFile(""), -1);
    EXPECT_EQ(mem.ChangeMemoryFile(strOld), 1);
    EXPECT_FALSE(FileExists(strOld)) << "the same path writes nothing";
    EXPECT_EQ(mem.GetMemoryFile(), strOld);

    // The order is save, then load. The old file receives "a" at key 1, and only afterwards does
    // "x" from the other file replace it in memory. Key 2 is not in the other file and is carried
    // along.
    EXPECT_EQ(mem.ChangeMemoryFile(strOther), 1);
    EXPECT_EQ(ReadFileBytes(strOld), "P1\r\n1|a|\r\n2|b|\r\n") << "the old file is saved first";
    EXPECT_EQ(mem.GetMemoryFile(), strOther);
    EXPECT_EQ(*mem.LookUp(ETable::P1, 1), "x|");
    EXPECT_EQ(*mem.LookUp(ETable::P1, 2), "b|");

    // A file that does not exist receives the whole current memory.
    const std::string strNew = Path("new.mem");
    // The new file is written from the tables as they stand, so it holds the "x" that came from
    // other.mem and not the "a" learned at first.
    EXPECT_EQ(mem.ChangeMemoryFile(strNew), 1);
    EXPECT_EQ(mem.GetMemoryFile(), strNew);
    EXPECT_EQ(ReadFileBytes(strNew), "P1\r\n1|x|\r\n2|b|\r\n");
}

// The disk "fills up" for the life of the object: files cannot grow past a
// few bytes, and writes past that fail (EFBIG) instead of ending the test.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t nBytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit is set, and the destructor lifts the limit before
        // it restores the handler. So the limit is never on while the default action, which ends
        // the process, is in force.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_old;
        small.rlim_cur = nBytes;
        m_bSet = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~CFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A constructor has no return value, so a test asks here whether the limit took hold before it
    // expects a save to fail.
    bool IsSet() const { return m_bSet; }

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_bSet = false;
};

bool Contains(const std::string& strText, const std::string& strPart) {
    return strText.find(strPart) != std::string::npos;
}

TEST_F(SymbolMemoryTest, NothingIsWrittenWhenNothingWasLearned) {
    // Switching to another memory file and back, training on and off, the
    // end of the program in training mode: with nothing learned, no file
    // changes (two memories used to be merged into each other's files).
    const std::string strA = Path("a.mem");
    const std::string strB = Path("b.mem");
    const std::string strTextA = "P1\r\n1|a|\r\n";
    const std::string strTextB = "P2\r\n2|b|\r\n";
    ASSERT_TRUE(WriteFileBytes(strA, strTextA));
    ASSERT_TRUE(WriteFileBytes(strB, strTextB));
    {
        CSymbolMemory mem(strA);
        EXPECT_FALSE(mem.IsDirty());
        // Each switch adds the other file's entries to the tables, so the memory soon holds both
        // sets. A save at the next switch would write that mixture into a file, and the dirty
        // state is what prevents it.
        EXPECT_EQ(mem.ChangeMemoryFile(strB), 1);
        EXPECT_EQ(mem.ChangeMemoryFile(strA), 1);
        EXPECT_EQ(mem.ChangeMemoryFile(strB), 1);
        mem.SetMode(1);
        mem.SetMode(0);
        mem.SetMode(1);
        // The argument true stands for the end of the program. The destructor follows in training
        // mode, and with nothing learned neither of them may write.
        EXPECT_EQ(mem.FlushMemory(true), 1);
        EXPECT_EQ(mem.GetMemoryFile(), strB);
    }
    EXPECT_EQ(ReadFileBytes(strA), strTextA);
    EXPECT_EQ(ReadFileBytes(strB), strTextB);

    // Learning makes the memory dirty until a save to its own file; learning
    // what a list holds already does not.
    CSymbolMemory mem(strA);
    mem.LearnSymbol(ETable::P1, 1, "a");
    EXPECT_FALSE(mem.IsDirty());
    mem.LearnSymbol(ETable::P1, 1, "c");
    EXPECT_TRUE(mem.IsDirty());
    // This writes the tables to b.mem, but the memory's own file is still a.mem. The symbol "c" is
    // unsaved there, so the flush below has work to do.
    EXPECT_EQ(mem.SaveMemory(strB), 1);
    EXPECT_TRUE(mem.IsDirty()) << "another file's save leaves the own file behind";
    EXPECT_EQ(mem.FlushMemory(), 1);
    EXPECT_FALSE(mem.IsDirty());
    EXPECT_EQ(ReadFileBytes(strA), "P1\r\n1|a|c|\r\n");
}

TEST_F(SymbolMemoryTest, AFileThatIsNoMemoryIsNeverWrittenOver) {
    struct Case {
        const char* name;
        std::string text;
    };
    // A memory file is known by a section header, so lines in the form of entries are not enough.
    // The binary text is given with its length because it ends in NUL bytes.
    const Case kCases[] = {
        {"a dictionary", "house\nword\n"},
        {"only line ends", "\r\n\n"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"entries without a header", "1|a|\r\n"},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string strOther = m_dir / ("other" + std::to_string(n++) + ".dic");
        ASSERT_TRUE(WriteFileBytes(strOther, c.text));
        const std::string strMem = Path("in-use.mem");
        // Declared before the memory that is given its address, so the box outlives it. The memory
        // saves at its end in training mode and may still have a failure to tell.
        CFakeMessageBox box;
        CSymbolMemory mem(strMem);
        mem.SetMessageBox(&box);
        mem.SetMode(1);
        mem.LearnSymbol(ETable::P1, 1, "a");

        EXPECT_EQ(mem.ChangeMemoryFile(strOther), -1);
        EXPECT_EQ(mem.GetMemoryFile(), strMem) << "the memory in use stays";
        ASSERT_EQ(box.m_shown.size(), 1u);
        EXPECT_TRUE(Contains(box.m_shown[0].strText, strOther + " is not a symbols memory file"))
            << box.m_shown[0].strText;
        EXPECT_EQ(box.m_shown[0].strCaption, "Hoverlex");
        // The refusal is not tied to switching files: a direct save to the path fails as well and
        // leaves its reason in GetLastError.
        EXPECT_EQ(mem.SaveMemory(strOther), -1);
        EXPECT_TRUE(Contains(mem.GetLastError(), "not a symbols memory file"));
        EXPECT_EQ(mem.LoadMemory(strOther), -1);
        EXPECT_EQ(mem.Table(ETable::P1).size(), 1u) << "nothing read from it";
        EXPECT_EQ(ReadFileBytes(strOther), c.text);

        // A memory started on such a file reads nothing and writes nothing
        // there, however much it learns.
        CSymbolMemory wrong(strOther);
        // Here the foreign file is the memory's own, so the flush and the end of training both
        // want to write to it and must be refused.
        wrong.SetMode(1);
        wrong.LearnSymbol(ETable::P1, 1, "a");
        EXPECT_EQ(wrong.FlushMemory(), -1);
        wrong.SetMode(0);
        EXPECT_EQ(ReadFileBytes(strOther), c.text);
    }
    // An empty file is a memory without symbols.
    ASSERT_TRUE(WriteFileBytes(Path("empty.mem"), ""));
    CSymbolMemory mem(Path("x.mem"));
    mem.LearnSymbol(ETable::P1, 1, "a");
    // Zero bytes hold no header either, yet this switch is accepted. The symbol not yet saved goes
    // to x.mem first.
    EXPECT_EQ(mem.ChangeMemoryFile(Path("empty.mem")), 1);
    EXPECT_EQ(ReadFileBytes(Path("x.mem")), "P1\r\n1|a|\r\n");
}

TEST_F(SymbolMemoryTest, AFailedSaveIsToldAndTheSymbolsWaitForTheNextSave) {
    const std::string strPath = Path("full.mem");
    CFakeMessageBox box;
    CSymbolMemory mem(strPath);
    mem.SetMessageBox(&box);
    mem.SetMode(1);
    {
        // The full text takes 123 bytes and the limit allows 16. Three saves fail in this block,
        // two flushes and the end of training, and together they may show one message.
        CFileSizeLimit full(16);
        ASSERT_TRUE(full.IsSet());
        LearnEverywhere(mem, kStrokeKeys, "l");
        EXPECT_EQ(mem.FlushMemory(), -1);
        EXPECT_EQ(mem.FlushMemory(), -1);
        mem.SetMode(0);
        mem.SetMode(1);
    }
    EXPECT_TRUE(mem.IsDirty());
    ASSERT_EQ(box.m_shown.size(), 1u) << "told once, not at every try";
    EXPECT_TRUE(Contains(box.m_shown[0].strText, strPath)) << box.m_shown[0].strText;
    EXPECT_TRUE(Contains(box.m_shown[0].strText, std::strerror(EFBIG))) << box.m_shown[0].strText;
    // The file still has the zero bytes it was created with, and the folder holds no working file
    // beside it.
    EXPECT_EQ(ReadFileBytes(strPath), "");
    EXPECT_EQ(FolderEntries(m_dir.Path()), std::vector<std::string>{"full.mem"});

    // Room again: the next save writes what was kept.
    EXPECT_EQ(mem.FlushMemory(), 1);
    EXPECT_EQ(ReadFileBytes(strPath), kStrokeFile);

    // After a success a new failure is told again, and at the end of the
    // program it is told as a loss.
    CFileSizeLimit full(16);
    // The limit object was made after the memory, so it is destroyed first and the memory's last
    // save at the end of the test has room again.
    mem.LearnSymbol(ETable::P1, 2, "i");
    EXPECT_EQ(mem.FlushMemory(), -1);
    // The plain flush has just told of the same trouble, but the final one tells it again because
    // no later save can make up for it. With the message from the first block that makes three.
    EXPECT_EQ(mem.FlushMemory(true), -1);
    ASSERT_EQ(box.m_shown.size(), 3u);
    EXPECT_TRUE(Contains(box.m_shown[2].strText, "are lost")) << box.m_shown[2].strText;
}

TEST_F(SymbolMemoryTest, TrainingSavesEachSymbolAsItIsLearned) {
    struct CAsker : ISymbolAsker {
        bool AskSymbol(const COLORREF*, int, int, std::string& strSymbol) override {
            strSymbol = "l";
            return true;
        }
    } asker;
    const std::string strPath = Path("live.mem");
    CSymbolMemory mem(strPath);
    mem.SetSymbolAsker(&asker);
    mem.SetMode(1);
    // Learning through a question saves at once, whereas a direct LearnSymbol leaves the memory
    // dirty until a save. Symbols typed in by the user are thus on disk even if the program ends
    // without warning.
    EXPECT_EQ(mem.RecogniseSymbol(StrokeGlyph().Image()), "l");
    EXPECT_EQ(ReadFileBytes(strPath), kStrokeFile) << "on disk before training ends";
    EXPECT_FALSE(mem.IsDirty());
}

TEST_F(SymbolMemoryTest, ADamagedFileIsKeptAsItWasBeforeItsFirstRewrite) {
    const std::string strPath = Path("damaged.mem");
    const std::string strText = "P1\r\n1|a|\r\ngarbage\r\n2|b|\r\nP2\r\n5|e|\r\n";
    ASSERT_TRUE(WriteFileBytes(strPath, strText));
    // The first name for a copy is taken, so the new copy has to move on to "-2" and leave the
    // older one alone.
    ASSERT_TRUE(WriteFileBytes(strPath + ".damaged", "an older copy"));
    CFakeMessageBox box;
    CSymbolMemory mem(strPath);
    mem.SetMessageBox(&box);
    EXPECT_EQ(*mem.LookUp(ETable::P1, 2), "b|") << "the entry after the damaged line is read";
    EXPECT_TRUE(box.m_shown.empty()) << "reading alone changes nothing and tells nothing";

    mem.SetMode(1);
    mem.LearnSymbol(ETable::P1, 3, "c");
    // Ending training causes the first rewrite. The damaged line has no place in the tables and
    // would be gone after it, so the old bytes must be copied before the file is replaced.
    mem.SetMode(0);
    EXPECT_EQ(ReadFileBytes(strPath), "P1\r\n1|a|\r\n2|b|\r\n3|c|\r\nP2\r\n5|e|\r\n");
    EXPECT_EQ(ReadFileBytes(strPath + ".damaged"), "an older copy");
    EXPECT_EQ(ReadFileBytes(strPath + ".damaged-2"), strText);
    ASSERT_EQ(box.m_shown.size(), 1u);
    EXPECT_TRUE(Contains(box.m_shown[0].strText, "1 damaged line")) << box.m_shown[0].strText;
    EXPECT_TRUE(Contains(box.m_shown[0].strText, strPath + ".damaged-2")) << box.m_shown[0].strText;

    // Damaged again by hand: told no more in this run, the first copy kept.
    ASSERT_TRUE(WriteFileBytes(strPath, "P1\r\nmore garbage\r\n"));
    // Without a new symbol nothing would be unsaved, and the flush would leave the damaged file as
    // it is.
    mem.LearnSymbol(ETable::P1, 4, "d");
    EXPECT_EQ(mem.FlushMemory(), 1);
    EXPECT_EQ(box.m_shown.size(), 1u);
    EXPECT_EQ(ReadFileBytes(strPath + ".damaged-2"), strText);
}

TEST_F(SymbolMemoryTest, AFileThatCannotBeUsedIsToldWithTheReasonOnce) {
    ASSERT_EQ(::mkdir(Path("folder.mem").c_str(), 0700), 0);
    // The target is looked up from the link's own folder, so the link points to itself and opening
    // it fails with ELOOP.
    ASSERT_EQ(::symlink("loop.mem", Path("loop.mem").c_str()), 0);
    // A plain open of a FIFO for reading waits until something opens it for writing, which would
    // hang the test.
    ASSERT_EQ(::mkfifo(Path("fifo.mem").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileBytes(Path("locked.mem"), kStrokeFile));
    // The owner may write this file but not read it, so a save could get through where a load
    // cannot. Its contents are compared at the end of the test.
    ASSERT_EQ(::chmod(Path("locked.mem").c_str(), 0200), 0);
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    const Case kCases[] = {
        {"a folder", Path("folder.mem"), "is a folder"},
        {"a link loop", Path("loop.mem"), std::strerror(ELOOP)},
        {"a FIFO, without waiting for a writer", Path("fifo.mem"), "not a regular file"},
        {"unreadable", Path("locked.mem"), std::strerror(EACCES)},
        {"in a missing folder", Path("no/such/base.mem"), std::strerror(ENOENT)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Root is not held back by the mode bits, so the load would succeed and the expected
        // message would not come. The left side is a std::string, so the texts are compared and
        // not two pointers.
        if (c.reason == std::strerror(EACCES) && ::geteuid() == 0) {
            std::printf("skipped: root reads a file of mode 0200\n");
            continue;
        }
        CFakeMessageBox box;
        CSymbolMemory mem(c.path);
        mem.SetMessageBox(&box);
        // The constructor has used the path before a box was set, and this load tries it again.
        // Both meet the same failure, yet the user sees one message.
        mem.LoadMemory(c.path);
        ASSERT_EQ(box.m_shown.size(), 1u) << "told once";
        EXPECT_TRUE(Contains(box.m_shown[0].strText, c.path)) << box.m_shown[0].strText;
        EXPECT_TRUE(Contains(box.m_shown[0].strText, c.reason)) << box.m_shown[0].strText;
        // Switching to it is refused; the memory in use stays.
        CSymbolMemory other(Path("other.mem"));
        // A file missing from a folder that exists would be created by the switch; the case with
        // the missing folder has to be refused like the others.
        EXPECT_EQ(other.ChangeMemoryFile(c.path), -1);
        EXPECT_EQ(other.GetMemoryFile(), Path("other.mem"));
    }
    // The right to read is given back, because the comparison below needs it.
    EXPECT_EQ(::chmod(Path("locked.mem").c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(Path("locked.mem")), kStrokeFile);
}

}  // namespace
