#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/LookAlikes.h"
#include "dictionary/Translator.h"
#include "fakes/FakeUi.h"
#include "platform/Cp1251.h"

namespace {

std::string W(const std::string& strUtf8) {
    return Utf8ToCp1251(strUtf8);
}

// A translator that records every key it looks up, in order.
class CRecordingTranslator : public CTranslator {
public:
    using CTranslator::CTranslator;
    mutable std::vector<std::string> m_keys;

protected:
    std::string Lookup(const std::string& strKey) const override {
        m_keys.push_back(strKey);
        return CTranslator::Lookup(strKey);
    }
};

WordMap SampleDictionary() {
    return {
        {"House", W("Дом")},   {"Car", W("Машина")},   {"Item", W("Пункт")},
        {"List", W("Список")}, {"Well", W("Колодец")}, {"Known", W("Известный")},
    };
}

}  // namespace

TEST(Translator, LooksUpTheVariantsInOrder) {
    struct Case {
        const char* word;
        std::vector<std::string> keys;
        const char* translation;  // UTF-8
    };
    const Case kCases[] = {
        {"House", {"House"}, "Дом"},
        {"house", {"house", "House"}, "дом"},
        {"HOUSE", {"HOUSE"}, ""},
        {"(House).", {"House"}, "Дом"},
        {"houses", {"houses", "Houses", "House"}, "Дом"},
        {"Cars,", {"Cars", "Car"}, "Машина"},
        {"ltem", {"ltem", "Ltem", "Item"}, "Пункт"},
        {"ltems", {"ltems", "Ltems", "Ltem", "Item"}, "Пункт"},
        // The lookup of "Iist" finds nothing and keeps what "List" found.
        {"lists", {"lists", "Lists", "List", "Iist"}, "Список"},
        {"well-known", {"well-known", "Well-known", "well", "Well", "known", "Known"}, "колодец-известный"},
        {"foo-bar", {"foo-bar", "Foo-bar", "foo", "Foo", "bar", "Bar"}, "-"},
        {"x-", {"x-", "X-", "x", "X", ""}, "-"},
        {"", {""}, ""},
        {"(", {""}, ""},
        {"(Car)", {"Car"}, "Машина"},
        {"Car).", {"Car"}, "Машина"},  // the full stop goes, then the bracket
        {"Car.)", {"Car."}, ""},       // the bracket goes; the full stop is no longer last
        {"Ltems", {"Ltems", "Ltem", "Item"}, "Пункт"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        CRecordingTranslator translator(SampleDictionary(), "EN");
        std::string strResult = "stale";
        EXPECT_TRUE(translator.Translate(c.word, strResult));
        EXPECT_EQ(translator.m_keys, c.keys);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
}

TEST(Translator, AResultFoundByARepairSurvivesAnEmptySplit) {
    // "Ab-cds" is found as Ab-cd by the plural repair; its split into "Ab"
    // and "cds" finds neither part, and that must not turn the found
    // translation into "-".
    WordMap map = SampleDictionary();
    map.emplace("Ab-cd", W("Найдено"));
    CRecordingTranslator translator(map, "EN");
    std::string strResult;
    translator.Translate("Ab-cds", strResult);
    EXPECT_EQ(Cp1251ToUtf8(strResult), "Найдено");
    EXPECT_EQ(translator.m_keys, (std::vector<std::string>{"Ab-cds", "Ab-cd", "Ab", "cds", "Cds", "Cd"}));
}

TEST(Translator, ReadsLookAlikeLettersInTheSourceScript) {
    struct Case {
        const char* from;
        const char* word;  // UTF-8 as the recogniser may mix it
        const char* translation;
    };
    const Case kCases[] = {
        // "Ноusе" with Cyrillic Н, о, е.
        {"EN", "Ноusе", "Дом"},
        {"EN", "(Саr),", "Машина"},
        // "Дoм" with a Latin o, "MAШИНA" with Latin M and A.
        {"RU", "Дoм", "House"},
        {"RU", "дoм", "house"},
        {"RU", "MaшинA", ""},  // capital A stays a capital: Машина is not "МашинА"
        {"RU", "Maшинa", "Car"},
    };
    WordMap mapEnRu = SampleDictionary();
    WordMap mapRuEn;
    for (const auto& [key, value] : mapEnRu) mapRuEn.emplace(value, key);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.word);
        CTranslator translator(std::string(c.from) == "EN" ? mapEnRu : mapRuEn, c.from);
        std::string strResult;
        translator.Translate(W(c.word), strResult);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
}

TEST(LookAlikes, ResolvesOnlyTheListedLettersForTheSourceLanguage) {
    struct Case {
        const char* lang;
        const char* word;
        const char* resolved;
    };
    const Case kCases[] = {
        {"EN", "аеорсухАВЕКМНОРСТХ", "aeopcyxABEKMHOPCTX"},
        {"GR", "Straßе", "Straße"},  // the ß is not a look-alike and is left to the dictionary
        {"FR", "Есоlе", "Ecole"},
        {"RU", "aeopcyxABEKMHOPCTX", "аеорсухАВЕКМНОРСТХ"},
        {"RU", "bdfgz", "bdfgz"},  // Latin letters without a twin stay
        {"EN", "бгджз", "бгджз"},  // so do Cyrillic ones
        {"XX", "Ноusе", "Ноusе"},  // an unknown language changes nothing
        {"en", "Ноusе", "Ноusе"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.word);
        // ß has no byte in code page 1251; compare in code points instead.
        std::string strWord = W(c.word);
        EXPECT_EQ(Cp1251ToUtf8(ResolveLookAlikes(strWord, c.lang)), Cp1251ToUtf8(W(c.resolved)));
    }
}

TEST(Translator, LoadsItsPairFromTheFolderAndGoesOnWithoutAFile) {
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    CTranslator translator("EN", "RU", messageBox, process, HOVERLEX_TEST_DATA "/dic");
    std::string strResult;
    translator.Translate("house", strResult);
    EXPECT_EQ(Cp1251ToUtf8(strResult), "дом");
    EXPECT_TRUE(messageBox.m_shown.empty());

    // The installer's capitalised names are found too.
    CTranslator cased("EN", "RU", messageBox, process, HOVERLEX_TEST_DATA "/dic/cased");
    cased.Translate("Car", strResult);
    EXPECT_EQ(Cp1251ToUtf8(strResult), "Машина");

    CTranslator missing("EN", "RU", messageBox, process, HOVERLEX_TEST_DATA "/dic/none");
    EXPECT_TRUE(missing.Translate("house", strResult));
    EXPECT_EQ(strResult, "");
    ASSERT_EQ(messageBox.m_shown.size(), 1u);
    EXPECT_EQ(messageBox.m_shown[0].strText, "Read error of the file: the file en.dic is absent");
    EXPECT_FALSE(process.m_bExited);
}

TEST(Translator, AWordOfManyHyphensNeedsNoDeepStack) {
    // Each part is translated by itself; a long chain is followed in a loop.
    CTranslator translator(WordMap{{"A", W("Б")}}, "EN");
    std::string strWord;
    for (int i = 0; i < 100000; ++i) strWord += "a-";
    strWord += "a";
    std::string strResult;
    translator.Translate(strWord, strResult);
    ASSERT_EQ(strResult.size(), 100001u + 100000u);
    EXPECT_EQ(strResult.substr(0, 6), W("б-б-б-"));
    EXPECT_EQ(strResult.back(), W("б")[0]);
}
