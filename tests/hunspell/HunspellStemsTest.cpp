#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dictionary/Morphology.h"
#include "dictionary/Transliteration.h"
#include "platform/hunspell/HunspellStems.h"

// The spelling dictionaries and WordNet's lists that Debian installs, under
// the morphology: the forms that reach their headword through them.
TEST(HunspellStems, InstalledDictionariesLeadFormsToTheirHeadwords) {
    struct Case {
        const char* lang;
        const char* word;   // UTF-8 as read
        const char* lemma;  // UTF-8; transliterated as the dictionaries spell it
    };
    const Case kCases[] = {
        {"EN", "houses", "house"},    {"EN", "went", "go"},          {"EN", "mice", "mouse"},
        {"EN", "taken", "take"},      {"EN", "studies", "study"},    {"GR", "Haeuser", "Haus"},
        {"GR", "machte", "machen"},   {"GR", "Zeilen", "Zeile"},     {"RU", "домами", "дом"},
        {"RU", "делает", "делать"},   {"FR", "entrees", "entrée"},   {"FR", "finissons", "finir"},
        {"FR", "aimait", "aimer"},    {"FR", "etait", "être"},
    };
    CHunspellStemsProvider provider;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.word);
        CMorphology morphology(c.lang, &provider);
        ASSERT_TRUE(morphology.HasStems()) << "the Hunspell dictionary of " << c.lang << " is not installed";
        std::vector<std::string> lemmas = morphology.Lemmas(Utf8ToCp1251Transliterated(c.word));
        EXPECT_NE(std::find(lemmas.begin(), lemmas.end(), Utf8ToCp1251Transliterated(c.lemma)), lemmas.end());
        EXPECT_TRUE(morphology.Knows(Utf8ToCp1251Transliterated(c.word)));
    }
}

TEST(HunspellStems, AMissingFolderGivesNoDictionaryAndNoList) {
    CHunspellStemsProvider provider("/nonexistent/hunspell", "/nonexistent/wordnet");
    EXPECT_EQ(provider.OpenStems("EN"), nullptr);
    EXPECT_EQ(provider.IrregularForms("EN"), "");
    EXPECT_EQ(CHunspellStemsProvider().OpenStems("XX"), nullptr);
    EXPECT_EQ(CHunspellStemsProvider().IrregularForms("RU"), "");
}
