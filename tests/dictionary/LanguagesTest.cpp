#include <gtest/gtest.h>

#include "dictionary/Languages.h"
#include "dictionary/WordMap.h"

#include <string>
#include <utility>
#include <vector>

TEST(Languages, TableGivesNamesCaptionsAndFiles) {
    struct Case {
        const char* code;
        const char* name;
        const char* caption;
        const char* file;
    };
    const Case kCases[] = {
        {"EN", "English", "English word", "en.dic"},
        {"RU", "Russian", "Russian word", "ru.dic"},
        {"GR", "German", "German word", "gr.dic"},
        {"FR", "French", "French word", "fr.dic"},
    };
    ASSERT_EQ(LanguageTable().size(), std::size(kCases));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        const LanguageInfo* pLang = FindLanguage(c.code);
        ASSERT_NE(pLang, nullptr);
        EXPECT_STREQ(pLang->pszName, c.name);
        EXPECT_STREQ(pLang->pszCaption, c.caption);
        EXPECT_EQ(GetDictionaryFileName(c.code), c.file);
        EXPECT_EQ(FindLanguageByName(c.name), pLang);
    }
}

TEST(Languages, UnknownCodesHaveNoFile) {
    for (const char* code : {"en", "De", "DE", "", "ENG", "E"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FindLanguage(code), nullptr);
        EXPECT_EQ(GetDictionaryFileName(code), "");
    }
    EXPECT_EQ(FindLanguageByName("english"), nullptr);
}

TEST(WordMapOrder, BytesCompareUnsignedAndPrefixesFirst) {
    // Cyrillic bytes (0xC0 and up) sort after every ASCII letter, and a
    // shorter key before the keys it begins.
    WordMap map = {{"\xC4\xEE\xEC", "1"}, {"Zebra", "2"}, {"Car", "3"}, {"Ca", "4"}, {"Cart", "5"}};
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Ca", "Car", "Cart", "Zebra", "\xC4\xEE\xEC"}));
}

// The map's nodes live in a pool that its allocator shares: a copy must keep
// its words when the original goes, a map moved from must take new words,
// and freed nodes must be used again without losing a neighbour's.
TEST(WordMapPool, CopiesMovesAndErasuresKeepEveryWord) {
    auto filled = [](int nFrom, int nTo) {
        WordMap map;
        for (int i = nFrom; i < nTo; ++i) map.emplace("key" + std::to_string(i), std::string(40, 'v') + std::to_string(i));
        return map;
    };
    WordMap copy;
    {
        WordMap original = filled(0, 5000);
        copy = original;
        WordMap copied(original);
        original.clear();
        EXPECT_EQ(copied.size(), 5000u);
    }
    ASSERT_EQ(copy.size(), 5000u);
    EXPECT_EQ(copy.at("key4999"), std::string(40, 'v') + "4999");

    WordMap moved = std::move(copy);
    copy.emplace("again", "1");  // NOLINT(bugprone-use-after-move): a moved-from map is filled again
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(moved.size(), 5000u);

    for (int i = 0; i < 5000; i += 2) moved.erase("key" + std::to_string(i));
    WordMap more = filled(5000, 7500);
    moved.insert(more.begin(), more.end());
    more.clear();
    ASSERT_EQ(moved.size(), 5000u);
    for (int i = 1; i < 7500; i += 2) {
        const int n = i < 5000 ? i : i - 1;
        auto it = moved.find("key" + std::to_string(n));
        ASSERT_NE(it, moved.end()) << n;
        EXPECT_EQ(it->second, std::string(40, 'v') + std::to_string(n));
    }
    std::swap(moved, copy);
    EXPECT_EQ(copy.size(), 5000u);
    EXPECT_EQ(moved.at("again"), "1");
}
