/*
 * Runs the translation tool as a separate process and checks what a caller would see: exit status,
 * standard output and standard error. Tests walk tables of cases, pass each argument list to one
 * helper that starts the tool and collects its results, and compare these with the expected text.
 * The dictionaries come either from fixed test data or from the build's own data folder, so the
 * last test needs those files built first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

struct Result {
    int nStatus;
    std::string strOut, strErr;
};

// Both output streams go to files in a temporary folder, and these are read only after the wait,
// when the child has had its chance to write everything.
Result RunTool(const std::vector<std::string>& args) {
    CTempFolder folder;
    std::vector<std::string> argv = {HOVERLEX_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    CChildProcess child;
    // A tool that can't be started leaves the status at -1, which matches neither the 0 nor the 2
    // that the tests expect, so the case fails instead of passing with empty output.
    Result r{-1, "", ""};
    if (!child.Start(argv, {}, {}, folder / "out", folder / "err")) return r;
    r.nStatus = child.Wait(std::chrono::seconds(60));
    r.strOut = ReadFileBytes(folder / "out");
    r.strErr = ReadFileBytes(folder / "err");
    return r;
}

const std::string kTestDic = HOVERLEX_TEST_DATA "/dic";

}  // namespace

TEST(TranslateTool, TranslatesEachWordOnItsOwnLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* out;
    };
    // Each word yields one line, even when nothing is found: "zebra" and "Car" give an empty line
    // and then "Машина". "Cars," shows that punctuation and the plural ending don't prevent a
    // match.
    const Case kCases[] = {
        {"the lookup rules",
         {"EN", "RU", "house", "water", "houses", "Cars,", "(House)."},
         "дом\nвода\nДом\nМашина\nДом\n"},
        {"a word not found is an empty line", {"EN", "RU", "zebra", "Car"}, "\nМашина\n"},
        {"hyphenated", {"EN", "RU", "well-known", "foo-bar"}, "колодец-известный\n-\n"},
        {"Russian to English, UTF-8 in", {"RU", "EN", "дом", "Вода"}, "house\nWater\n"},
        {"look-alike Latin letters in a Russian word", {"RU", "EN", "Дoм"}, "House\n"},
        {"English to German", {"EN", "GR", "House", "water"}, "Haus\nwasser\n"},
        {"English to French", {"EN", "FR", "House", "list"}, "Maison\nliste\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"translate", "--dir", kTestDic};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = RunTool(args);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        EXPECT_EQ(r.strOut, c.out);
    }
}

TEST(TranslateTool, RejectsBadArgumentsAndMissingDictionaries) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* err;  // a part of the message
    };
    const Case kCases[] = {
        {"lower-case code",
         {"translate", "--dir", kTestDic, "en", "RU", "house"},
         "unknown language code 'en'"},
        {"unknown target",
         {"translate", "--dir", kTestDic, "EN", "DE", "house"},
         "unknown language code 'DE'"},
        {"no target language", {"translate", "EN"}, "usage"},
        {"missing file",
         {"translate", "--dir", kTestDic + "/cased", "EN", "FR", "house"},
         "Read error of the file: the file fr.dic is absent"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Result r = RunTool(c.args);
        EXPECT_EQ(r.nStatus, 2);
        // Only a part of the message has to match, so the text around it may change freely.
        EXPECT_NE(r.strErr.find(c.err), std::string::npos) << r.strErr;
        // Errors must leave standard output empty, so that a caller reading translations never
        // takes a message for one.
        EXPECT_EQ(r.strOut, "");
    }
}

// The dictionaries the build makes from the packages: the first sense of
// each word, in the letter case that the lookup gives.
TEST(TranslateTool, BuiltDictionariesGiveTheFirstSense) {
    const std::string strData = HOVERLEX_BINARY_DIR "/data";
    for (const char* name : {"en.dic", "ru.dic", "gr.dic", "fr.dic"}) {
        // ASSERT ends the test at the first absent dictionary, before the cases below could fail
        // with less clear messages.
        ASSERT_TRUE(std::filesystem::exists(strData + "/" + name))
            << name << " was not built: the build makes it from Debian's dictionary packages";
    }
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    const Case kCases[] = {
        {{"EN", "RU", "house", "water", "houses", "Cars,", "(House)."}, "дом\nвода\nДом\nМашина\nДом\n"},
        {{"RU", "EN", "дом", "Вода"}, "house\nWater\n"},
        {{"EN", "GR", "House", "water", "work"}, "Haus\nwasser\narbeit\n"},
        {{"EN", "FR", "House", "water", "work"}, "Maison\neau\ntravail\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args[0] + "->" + c.args[1]);
        std::vector<std::string> args = {"translate", "--dir", strData};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = RunTool(args);
        EXPECT_EQ(r.nStatus, 0) << r.strErr;
        EXPECT_EQ(r.strOut, c.out);
    }
}
