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
        // Participles, reflexive verbs, adjectives' cases, comparatives.
        {"FR", "partagée", "partager"}, {"FR", "activees", "activer"}, {"RU", "отображается", "отображаться"},
        {"RU", "отображается", "отображать"}, {"RU", "командной", "командный"},
        {"RU", "исполняемого", "исполняемый"}, {"RU", "содержимым", "содержимое"},
        {"GR", "bereitgestellt", "bereitstellen"}, {"GR", "heruntergeladene", "herunterladen"},
        {"GR", "fehlgeschlagen", "fehlschlagen"}, {"GR", "üblicherweise", "üblich"},
        {"GR", "angegebenen", "angegeben"}, {"EN", "faster", "fast"},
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

// With the real dictionaries: what they turn away and what the lists tell
// of verbs.
TEST(HunspellStems, InstalledDictionariesGiveNoDerivationsAndTellVerbForms) {
    CHunspellStemsProvider provider;
    CMorphology english("EN", &provider);
    ASSERT_TRUE(english.HasStems()) << "the Hunspell dictionary of EN is not installed";
    // Derivations are other words; a word it does not know is no form.
    for (const char* pszWord : {"enlistment", "usefulness", "interactive", "CATED", "buildd"}) {
        SCOPED_TRACE(pszWord);
        EXPECT_EQ(english.Lemmas(pszWord), std::vector<std::string>());
    }
    EXPECT_TRUE(english.IsIrregularVerbForm("stood"));
    EXPECT_TRUE(english.IsIrregularVerbForm("went"));
    EXPECT_FALSE(english.IsIrregularVerbForm("mice"));
    EXPECT_FALSE(english.IsIrregularVerbForm("better"));
    // A German stem of two letters is the affix rules' accident.
    CMorphology german("GR", &provider);
    ASSERT_TRUE(german.HasStems()) << "the Hunspell dictionary of GR is not installed";
    EXPECT_EQ(german.Lemmas("oben"), std::vector<std::string>());
}

TEST(HunspellStems, AMissingFolderGivesNoDictionaryAndNoList) {
    CHunspellStemsProvider provider("/nonexistent/hunspell", "/nonexistent/wordnet");
    EXPECT_EQ(provider.OpenStems("EN"), nullptr);
    EXPECT_EQ(provider.IrregularForms("EN"), "");
    EXPECT_EQ(provider.IrregularVerbForms("EN"), "");
    EXPECT_EQ(CHunspellStemsProvider().OpenStems("XX"), nullptr);
    EXPECT_EQ(CHunspellStemsProvider().IrregularForms("RU"), "");
}
