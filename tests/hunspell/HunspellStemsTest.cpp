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
        // The spelling dictionary leads these to star and hop.
        {"EN", "stared", "stare"}, {"EN", "hoped", "hope"},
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
    // Nor is a noun of the doer a comparative (matcher), or a word that
    // WordNet's lists give as its own a form of a shorter one (feed, seed).
    for (const char* pszWord : {"enlistment", "usefulness", "interactive", "CATED", "buildd", "matcher", "feed",
                                "seed"}) {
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

// Bad input through the real dictionaries: words of one syllable repeated
// (every ge- a place to part a prefix), binary bytes, hyphens, apostrophes:
// a few lemmas or none, each a word, and no crash.
TEST(HunspellStems, BadWordsGiveAFewLemmasOrNone) {
    CHunspellStemsProvider provider;
    std::string strBinary;
    for (int i = 1; i < 256; ++i) strBinary += static_cast<char>(i);
    std::vector<std::string> inputs = {strBinary.substr(0, 40), std::string(300, '-'), "'-'-'-'",
                                       std::string(2, '\0')};
    for (const char* pszUnit : {"ge", "aufge", "ae", "erweise", "ee", "\xF1\xFF", "\xF8\xEB\xE0", "'", "-", "l'", "a-"})
        for (size_t nLength : {12u, 38u, 40u, 41u, 400u}) {
            std::string str;
            while (str.size() < nLength) str += pszUnit;
            inputs.push_back(str.substr(0, nLength));
        }
    for (const char* pszLanguage : {"EN", "RU", "GR", "FR"}) {
        CMorphology morphology(pszLanguage, &provider);
        ASSERT_TRUE(morphology.HasStems()) << "the Hunspell dictionary of " << pszLanguage << " is not installed";
        for (const std::string& strInput : inputs) {
            SCOPED_TRACE(std::string(pszLanguage) + " " + std::to_string(strInput.size()));
            const std::vector<std::string> lemmas = morphology.Lemmas(strInput);
            EXPECT_LE(lemmas.size(), 64u);
            for (const std::string& strLemma : lemmas) EXPECT_FALSE(strLemma.empty());
            std::vector<std::string> heads, verbs;
            morphology.HeadwordsOfForm(strInput, heads, verbs);
            EXPECT_LE(heads.size() + verbs.size(), 64u);
            morphology.Knows(strInput);
        }
    }
}

TEST(HunspellStems, AMissingFolderGivesNoDictionaryAndNoList) {
    CHunspellStemsProvider provider("/nonexistent/hunspell", "/nonexistent/wordnet");
    EXPECT_EQ(provider.OpenStems("EN"), nullptr);
    EXPECT_EQ(provider.IrregularForms("EN"), "");
    EXPECT_EQ(provider.IrregularVerbForms("EN"), "");
    EXPECT_EQ(CHunspellStemsProvider().OpenStems("XX"), nullptr);
    EXPECT_EQ(CHunspellStemsProvider().IrregularForms("RU"), "");
}
