/*
 * Checks how paired dictionary files, whose lines match by position, become a word map, and what
 * the user is shown when they cannot. Tests on the DictionaryFolder fixture write files into a
 * temporary folder, call LoadDictionaries through Load or directly, then compare the returned
 * flag, the map and what the fake message box and fake process control recorded. Two of the
 * remaining tests hand strings straight to PairDictionaryLines, and one loads dictionaries from
 * the test data folder. The fakes record a message or an exit instead of performing it, so a test
 * can go on and look at the state after a failure that would end the program.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/DictionaryLoader.h"
#include "fakes/FakeUi.h"
#include "platform/Cp1251.h"

namespace {

// The literals here are UTF-8 while the dictionaries hold CP1251 bytes, so Cyrillic text goes
// through this both when a file is written and when an expected value is built.
std::string W(const char* pszUtf8) {
    return Utf8ToCp1251(pszUtf8);
}

// A folder of the test's own for dictionary files, removed afterwards.
class DictionaryFolder : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp replaces the six X characters in the string it is given, so it needs the
        // writable buffer from data(), and strTemplate holds the real folder name only after the
        // call.
        std::string strTemplate = (std::filesystem::temp_directory_path() / "hoverlex-dic-XXXXXX").string();
        ASSERT_NE(mkdtemp(strTemplate.data()), nullptr);
        m_folder = strTemplate;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Binary mode keeps CR, LF and zero bytes exactly as the test gives them. Opening truncates an
    // existing file, and the stream closes on return, so the bytes are on hand for a Load that
    // follows at once.
    void Write(const std::string& strName, const std::string& strBytes) {
        std::ofstream out(m_folder / strName, std::ios::binary);
        out << strBytes;
    }
    // Both fakes are fixture members and outlive a single call. A test that loads repeatedly and
    // counts messages has to put in a new message box before each load.
    bool Load(WordMap& map, const char* from, const char* to, LoadPolicy policy) {
        return LoadDictionaries(map, from, to, policy, m_messageBox, m_process, m_folder.string());
    }

    std::filesystem::path m_folder;
    CFakeMessageBox m_messageBox;
    CFakeProcessControl m_process;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs come out in the map's byte order, not in line order, so expected lists must be written
// sorted. For example "B" (0x42) stands before a key of "a" letters (0x61), even where the long
// line came first in the file.
Pairs ToPairs(const WordMap& map) {
    return Pairs(map.begin(), map.end());
}

}  // namespace

TEST_F(DictionaryFolder, PairsLinesAsTheTableShows) {
    struct Case {
        const char* name;
        std::string source, target;
        Pairs expected;
        const char* report;  // the warning shown, or empty
    };
    const std::string strLong(150, 'a');
    const Case kCases[] = {
        {"two entries", "Cat\nDog\n", W("Кошка\nСобака\n"), {{"Cat", W("Кошка")}, {"Dog", W("Собака")}}, ""},
        {"an empty line keeps its place", "A\n\nB\n", "1\n2\n3\n", {{"A", "1"}, {"B", "3"}}, ""},
        {"the first of two equal keys wins", "X\nX\n", "first\nsecond\n", {{"X", "first"}}, ""},
        // A line lost in one file is reported with both counts; the
        // translator goes on with the lines that pair.
        {"lines left over are paired no further", "one\ntwo\n", "1\n", {{"one", "1"}},
         "Read error of the file: the files en.dic (2 lines) and ru.dic (1 lines) do not line up"},
        // A last line without a line feed keeps its last letter.
        {"last line without a line feed", "one\ntwo", "1\n2\n", {{"one", "1"}, {"two", "2"}}, ""},
        {"empty target line leaves the pair out", "A\nB\n", "\n2\n", {{"B", "2"}}, ""},
        // A carriage return before the line feed is the line's end, not text;
        // one elsewhere is part of the entry.
        {"CR LF line ends", "A\r\nB\r\n", "1\r\n2\n", {{"A", "1"}, {"B", "2"}}, ""},
        {"a lone CR stays", "A\rB\n", "1\n", {{"A\rB", "1"}}, ""},
        {"spaces are kept", " New York \n", W("Нью-Йорк \n"), {{" New York ", W("Нью-Йорк ")}}, ""},
        // A line longer than the old 98-byte limit is read whole and does not
        // shift the pairing of the lines after it.
        {"long line read whole", strLong + "\nB\n", "1\n2\n", {{"B", "2"}, {strLong, "1"}}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Write("en.dic", c.source);
        Write("ru.dic", c.target);
        m_messageBox = CFakeMessageBox();
        WordMap map;
        // True is expected in the row with unequal line counts too: under WarnAndGoOn a mismatch
        // shows its message, and the pairs made so far remain usable.
        EXPECT_TRUE(Load(map, "EN", "RU", LoadPolicy::WarnAndGoOn));
        EXPECT_EQ(ToPairs(map), c.expected);
        if (*c.report) {
            // ASSERT rather than EXPECT, because the next line indexes the first message and must
            // not run on an empty list.
            ASSERT_EQ(m_messageBox.m_shown.size(), 1u);
            EXPECT_EQ(m_messageBox.m_shown[0].strText, c.report);
        } else {
            EXPECT_TRUE(m_messageBox.m_shown.empty());
        }
        EXPECT_FALSE(m_process.m_bExited);
    }
}

// Unequal counts may mean that a line is lost in the middle, which shifts what follows. Here the
// Russian word for Car is absent, so by position Car would get the word for Tree. Under
// ErrorAndEndProcess this ends the process, while WarnAndGoOn accepts it with a warning.
TEST_F(DictionaryFolder, DictionariesThatDoNotLineUpEndTheDictionaryWindow) {
    Write("en.dic", "House\nCar\nTree\n");
    Write("ru.dic", W("Дом\nДерево\n"));
    WordMap map;
    EXPECT_FALSE(Load(map, "EN", "RU", LoadPolicy::ErrorAndEndProcess));
    ASSERT_EQ(m_messageBox.m_shown.size(), 1u);
    EXPECT_EQ(m_messageBox.m_shown[0].strText,
              "Read error of the file: the files en.dic (3 lines) and ru.dic (2 lines) do not line up");
    EXPECT_TRUE(m_process.m_bExited);
}

// No ru.dic is written, so en.dic alone has to serve as both source and target. The blank line
// gives no entry.
TEST_F(DictionaryFolder, SameLanguageMapsEveryEntryToItself) {
    Write("en.dic", "House\n\nCar\n");
    WordMap map;
    EXPECT_TRUE(Load(map, "EN", "EN", LoadPolicy::WarnAndGoOn));
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping,
    // and the commas inside them would split the macro's arguments.
    EXPECT_EQ(ToPairs(map), (Pairs{{"Car", "Car"}, {"House", "House"}}));
}

// Both files exist, so the failure can come only from the codes. They are matched with case: "EN"
// is known and "en" is not, and an empty code is refused as well. Unlike a missing file, this ends
// the process even under WarnAndGoOn.
TEST_F(DictionaryFolder, UnknownCodeEndsTheProcessUnderBothPolicies) {
    Write("en.dic", "House\n");
    Write("ru.dic", W("Дом\n"));
    struct Case {
        const char* from;
        const char* to;
        LoadPolicy policy;
    };
    const Case kCases[] = {
        {"en", "RU", LoadPolicy::WarnAndGoOn},
        {"EN", "ru", LoadPolicy::WarnAndGoOn},
        {"XX", "YY", LoadPolicy::ErrorAndEndProcess},
        {"EN", "", LoadPolicy::ErrorAndEndProcess},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.from) + "->" + c.to);
        // New fakes for each row, since an exit recorded by one row would otherwise satisfy the
        // check in the next.
        CFakeMessageBox messageBox;
        CFakeProcessControl process;
        WordMap map;
        EXPECT_FALSE(LoadDictionaries(map, c.from, c.to, c.policy, messageBox, process, m_folder.string()));
        ASSERT_EQ(messageBox.m_shown.size(), 1u);
        EXPECT_EQ(messageBox.m_shown[0].strText, "Error dictionary");
        EXPECT_EQ(messageBox.m_shown[0].strCaption, "Hoverlex");
        EXPECT_TRUE(process.m_bExited);
        EXPECT_EQ(process.m_nExitCode, 0);
        EXPECT_TRUE(map.empty());
    }
}

// The policy decides whether the process ends, but the load fails either way and leaves the map
// empty, even when one of the files could be read. With both files gone there is still one
// message, and it names the source.
TEST_F(DictionaryFolder, MissingFileWarnsOrEndsByPolicy) {
    struct Case {
        const char* name;
        bool bWriteSource, bWriteTarget;
        LoadPolicy policy;
        const char* missing;
        bool bExits;
    };
    const Case kCases[] = {
        {"translator, target missing", true, false, LoadPolicy::WarnAndGoOn, "ru.dic", false},
        {"translator, both missing: the source is named", false, false, LoadPolicy::WarnAndGoOn, "en.dic",
         false},
        {"window, target missing", true, false, LoadPolicy::ErrorAndEndProcess, "ru.dic", true},
        {"window, source missing", false, true, LoadPolicy::ErrorAndEndProcess, "en.dic", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Files from the previous row are still in the folder. Removing a file that does not exist
        // is no error, so the first row passes through here too.
        std::filesystem::remove(m_folder / "en.dic");
        std::filesystem::remove(m_folder / "ru.dic");
        if (c.bWriteSource) Write("en.dic", "House\n");
        if (c.bWriteTarget) Write("ru.dic", W("Дом\n"));
        CFakeMessageBox messageBox;
        CFakeProcessControl process;
        WordMap map;
        EXPECT_FALSE(LoadDictionaries(map, "EN", "RU", c.policy, messageBox, process, m_folder.string()));
        ASSERT_EQ(messageBox.m_shown.size(), 1u);
        EXPECT_EQ(messageBox.m_shown[0].strText,
                  std::string("Read error of the file: the file ") + c.missing + " is absent");
        EXPECT_EQ(messageBox.m_shown[0].strCaption, "Hoverlex");
        EXPECT_EQ(process.m_bExited, c.bExits);
        // The exit code is compared only where an exit is expected. It is 0 although the load
        // failed.
        if (c.bExits) {
            EXPECT_EQ(process.m_nExitCode, 0);
        }
        EXPECT_TRUE(map.empty());
    }
}

TEST_F(DictionaryFolder, OpensTheInstallersCapitalisedNames) {
    // The installer writes "En.dic" and "Ru.dic"; the table names "en.dic".
    Write("En.dic", "House\n");
    Write("RU.DIC", W("Дом\n"));
    WordMap map;
    EXPECT_TRUE(Load(map, "EN", "RU", LoadPolicy::WarnAndGoOn));
    EXPECT_EQ(ToPairs(map), (Pairs{{"House", W("Дом")}}));

    // The exact name wins over one in another case.
    Write("en.dic", "Car\n");
    // Emptied so that House from the first load cannot linger beside Car. The folder now holds
    // both "En.dic" and "en.dic", which needs a file system that tells the two names apart.
    map.clear();
    EXPECT_TRUE(Load(map, "EN", "RU", LoadPolicy::WarnAndGoOn));
    EXPECT_EQ(ToPairs(map), (Pairs{{"Car", W("Дом")}}));
}

TEST_F(DictionaryFolder, WhatIsNoDictionaryIsReportedAsWhatItIs) {
    struct Case {
        const char* name;
        // Runs after the folder has been made anew with only ru.dic in it. An ASSERT inside such a
        // function leaves just that function, so the row itself carries on to the load.
        std::function<void(DictionaryFolder&)> make;  // makes en.dic (ru.dic is fine)
        const char* report;
    };
    // The binary row passes its length, 10, explicitly: six bytes for "House\n", then 0, 1, 2 and
    // a line feed. Without it the string would stop at the zero byte and be an ordinary one-line
    // dictionary.
    const Case kCases[] = {
        {"a name that differs by more than case",
         [](DictionaryFolder& f) {
             f.Write("en.dic.bak", "House\n");
             f.Write("enn.dic", "House\n");
         },
         "Read error of the file: the file en.dic is absent"},
        {"a folder of the name",
         [](DictionaryFolder& f) { std::filesystem::create_directory(f.m_folder / "en.dic"); },
         "Read error of the file: the file en.dic is a folder"},
        // A FIFO would block an open for reading until a writer came.
        {"a FIFO", [](DictionaryFolder& f) { ASSERT_EQ(mkfifo((f.m_folder / "en.dic").c_str(), 0600), 0); },
         "Read error of the file: the file en.dic is not a regular file"},
        {"an empty file", [](DictionaryFolder& f) { f.Write("en.dic", ""); },
         "Read error of the file: the file en.dic is empty"},
        {"binary data", [](DictionaryFolder& f) { f.Write("en.dic", std::string("House\n\0\x01\x02\n", 10)); },
         "Read error of the file: the file en.dic holds binary data, not lines of text"},
        {"unreadable",
         [](DictionaryFolder& f) {
             f.Write("en.dic", "House\n");
             std::filesystem::permissions(f.m_folder / "en.dic", std::filesystem::perms::none);
         },
         "Read error of the file: the file en.dic cannot be read: Permission denied"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The previous row may have left a folder, a FIFO or an unreadable file under the name
        // en.dic, which a plain write could not replace, so the whole folder is made anew.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        Write("ru.dic", W("Дом\n"));
        c.make(*this);
        if (std::string(c.name) == "unreadable" && geteuid() == 0) continue;  // root reads it anyway
        m_messageBox = CFakeMessageBox();
        WordMap map;
        EXPECT_FALSE(Load(map, "EN", "RU", LoadPolicy::WarnAndGoOn));
        ASSERT_EQ(m_messageBox.m_shown.size(), 1u);
        EXPECT_EQ(m_messageBox.m_shown[0].strText, c.report);
        EXPECT_TRUE(map.empty());
        EXPECT_FALSE(m_process.m_bExited);
    }
}

TEST(DictionaryLoader, TheTranslatorsKeysAreSingleWordsAndTheLinesStillPair) {
    WordMap all, words;
    const std::string source = "Cat\nVon grosser Bedeutung\nDog\n", target = "Kot\nVazhnyj\nPjos\n";
    PairedLines counts = PairDictionaryLines(source, target, all);
    PairDictionaryLines(source, target, words, LoadKeys::SingleWords);
    EXPECT_EQ(counts.nSourceLines, 3u);
    EXPECT_EQ(ToPairs(all), (Pairs{{"Cat", "Kot"}, {"Dog", "Pjos"}, {"Von grosser Bedeutung", "Vazhnyj"}}));
    EXPECT_EQ(ToPairs(words), (Pairs{{"Cat", "Kot"}, {"Dog", "Pjos"}}));
}

TEST(DictionaryLoader, ReadsTheShippedTestDictionariesFromTheirFolder) {
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    WordMap map;
    // Succeeds under the strict policy although one entry has no translation: an empty line counts
    // as a line, so the two files still line up.
    ASSERT_TRUE(LoadDictionaries(map, "RU", "EN", LoadPolicy::ErrorAndEndProcess, messageBox, process,
                                 HOVERLEX_TEST_DATA "/dic"));
    // Line 7 has no English entry: the pair is left out, and the line after
    // it still pairs with its own line.
    EXPECT_EQ(map.size(), 7u);
    EXPECT_EQ(map.count(W("Лишний")), 0u);
    EXPECT_EQ(map.at(W("Вода")), "Water");
}

// Keys that agree in their first bytes, differ only in length or in bytes
// above 0x7F, and equal keys far apart: every key once, with its first
// line's value, in the map's order; the later lines of a key go to the
// caller that asks for them, in line order.
TEST(DictionaryLoader, KeysSharingTheirBeginningsKeepTheirOrderAndTheirFirstLine) {
    const std::string strLong = "Zeilennummerierung";  // longer than sixteen bytes
    const std::string source = strLong + "en\n" + strLong + "\nAb\nA\n\xC0\xE1\nAbc\n" + strLong + "\nA\nAb\n" +
                               strLong + "\n";
    const std::string target = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
    WordMap map;
    Pairs later;
    // The callback receives views, so the text is copied into strings that remain valid after the
    // call.
    PairDictionaryLines(source, target, map, LoadKeys::AllEntries, [&](std::string_view k, std::string_view v) {
        later.emplace_back(std::string(k), std::string(v));
    });
    // Bytes compare as unsigned, which puts the key starting with 0xC0 after the Latin ones.
    EXPECT_EQ(ToPairs(map), (Pairs{{"A", "4"}, {"Ab", "3"}, {"Abc", "6"}, {strLong, "2"}, {strLong + "en", "1"},
                                   {"\xC0\xE1", "5"}}));
    EXPECT_EQ(later, (Pairs{{"A", "8"}, {"Ab", "9"}, {strLong, "7"}, {strLong, "10"}}));
    // Into a map that holds keys already: those keep their values.
    WordMap filled{{"Ab", "old"}};
    Pairs laterFilled;
    PairDictionaryLines(source, target, filled, LoadKeys::AllEntries, [&](std::string_view k, std::string_view v) {
        laterFilled.emplace_back(std::string(k), std::string(v));
    });
    EXPECT_EQ(filled.at("Ab"), "old");
    EXPECT_EQ(filled.at(strLong), "2");
    EXPECT_EQ(laterFilled.size(), 5u);
}
