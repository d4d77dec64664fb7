#include <gtest/gtest.h>

#include "dictionary/Languages.h"
#include "dictionary/WordMap.h"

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
