#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/Morphology.h"
#include "fakes/FakeWordStems.h"
#include "platform/Cp1251.h"
#include "dictionary/Transliteration.h"

namespace {

std::string W(const std::string& strUtf8) {
    return Utf8ToCp1251Transliterated(strUtf8);
}

std::vector<std::string> Utf8(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (const std::string& s : words) out.push_back(Cp1251ToUtf8(s));
    return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& str) {
    return std::find(list.begin(), list.end(), str) != list.end();
}

// Each of the wanted lemmas is among the lemmas found, in the order wanted
// (others may stand between them), and strNot, where given, is not.
void ExpectLemmasInOrder(const std::vector<std::string>& lemmas, const std::vector<std::string>& wanted,
                         const std::string& strNot) {
    size_t nAt = 0;
    for (const std::string& strLemma : wanted) {
        auto it = std::find(lemmas.begin(), lemmas.end(), strLemma);
        ASSERT_NE(it, lemmas.end()) << strLemma;
        EXPECT_GE(static_cast<size_t>(it - lemmas.begin()), nAt) << strLemma;
        nAt = static_cast<size_t>(it - lemmas.begin());
    }
    if (!strNot.empty()) {
        EXPECT_FALSE(Contains(lemmas, strNot));
    }
}

}  // namespace

TEST(Morphology, ReadsListsOfIrregularFormsAndSkipsWhatIsNoLine) {
    CMorphology morphology("EN", nullptr);
    EXPECT_EQ(morphology.AddIrregularForms("went go\nbetter good well\r\n\nlonely\n  \nis is\n"
                                           "ate\teat\nset_up set_up\nput_up put_up_with\n\xFF\xFE bad\n"),
              4u);
    EXPECT_EQ(Utf8(morphology.Lemmas("went")), (std::vector<std::string>{"go"}));
    EXPECT_EQ(Utf8(morphology.Lemmas("better")), (std::vector<std::string>{"good", "well"}));
    EXPECT_EQ(Utf8(morphology.Lemmas("ate")), (std::vector<std::string>{"eat"}));
    EXPECT_EQ(Utf8(morphology.Lemmas("put up")), (std::vector<std::string>{"put up with"}));
    EXPECT_TRUE(morphology.Knows("went"));
    EXPECT_FALSE(morphology.Knows("lonely"));
}

TEST(Morphology, OwnTablesCoverWhatTheSpellingDictionariesMiss) {
    struct Case {
        const char* lang;
        const char* word;    // UTF-8, before transliteration
        const char* lemma;   // one of the lemmas
    };
    const Case kCases[] = {
        {"GR", "ging", "gehen"},       {"GR", "gegangen", "gehen"},  {"GR", "sieht", "sehen"},
        {"GR", "siehst", "sehen"},     {"GR", "war", "sein"},        {"GR", "Bücher", "Buch"},
        {"GR", "Äpfeln", "Apfel"},     {"GR", "größer", "groß"},     {"GR", "besten", "gut"},
        {"GR", "gingen", "gehen"},     {"GR", "dem", "der"},         {"RU", "людей", "человек"},
        {"RU", "дети", "ребёнок"},     {"RU", "шёл", "идти"},        {"RU", "шел", "идти"},
        {"RU", "хочу", "хотеть"},      {"RU", "лучше", "хороший"},   {"RU", "окон", "окно"},
        {"RU", "днём", "день"},        {"RU", "времени", "время"},   {"FR", "yeux", "œil"},
        {"FR", "messieurs", "monsieur"}, {"FR", "était", "être"},    {"EN", "is", "be"},
        {"EN", "them", "they"},
        // German verbs and nouns with a prefix take the forms without it.
        {"GR", "übernommen", "übernehmen"}, {"GR", "aussieht", "aussehen"}, {"GR", "Ausgänge", "Ausgang"},
        {"GR", "siehe", "sehen"},
        // The verbs of going with a prefix, whose forms share no stem with
        // the infinitive; при- drops the й of its future.
        {"RU", "произошла", "произойти"}, {"RU", "пришли", "прийти"},     {"RU", "придёт", "прийти"},
        {"RU", "приду", "прийти"},        {"RU", "вышел", "выйти"},       {"RU", "выйдет", "выйти"},
        {"RU", "подошёл", "подойти"},     {"RU", "перейдя", "перейти"},   {"RU", "разошлись", "разойтись"},
        {"RU", "прошедший", "пройти"},   {"RU", "именами", "имя"},      {"RU", "семенах", "семя"},
        {"RU", "двух", "два"},            {"RU", "четырьмя", "четыре"},
        // The possessive's forms are its own, not the verb's.
        {"GR", "seinen", "seine"},
        // Pronouns and possessives that the Russian spelling dictionary holds
        // as entries of their own; French pronouns and the impersonal verb.
        {"RU", "нашем", "наш"},           {"RU", "одним", "один"},        {"RU", "своим", "свой"},
        {"RU", "никого", "никто"},        {"FR", "faut", "falloir"},      {"FR", "celle", "celui"},
        {"FR", "celles", "ceux"},         {"FR", "lesquels", "lequel"},   {"FR", "duquel", "lequel"},
        {"GR", "Namen", "Name"},
        // French verbs whose stems change, with the verbs made from them and
        // those of a kind (conduire, craindre, partir).
        {"FR", "aurez", "avoir"},         {"FR", "ayant", "avoir"},       {"FR", "soyez", "être"},
        {"FR", "seriez", "être"},         {"FR", "lue", "lire"},          {"FR", "reçoivent", "recevoir"},
        {"FR", "aperçu", "apercevoir"},   {"FR", "inscrite", "inscrire"}, {"FR", "deviendra", "devenir"},
        {"FR", "apparaît", "apparaître"}, {"FR", "conduisent", "conduire"}, {"FR", "craignent", "craindre"},
        {"FR", "sortons", "sortir"},      {"FR", "permises", "permettre"}, {"FR", "vienne", "venir"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.word);
        CMorphology morphology(c.lang, nullptr);
        EXPECT_TRUE(Contains(morphology.Lemmas(W(c.word)), W(c.lemma)));
        EXPECT_TRUE(morphology.Knows(W(c.word)));
    }
}

TEST(Morphology, GivesTheSpellingDictionaryTheRealLetters) {
    struct Case {
        const char* lang;
        const char* read;       // as the dictionaries spell it
        const char* asked;      // the spelling that the stems are given for
        const char* stem;       // UTF-8 from the spelling dictionary
        const char* lemma;      // as the dictionaries spell it
    };
    const Case kCases[] = {
        {"GR", "Haeuser", "Häuser", "Haus", "Haus"},
        {"GR", "Strassen", "Straßen", "Straße", "Strasse"},
        {"GR", "zeilen", "Zeilen", "Zeile", "Zeile"},  // a noun read without its capital
        {"FR", "entrees", "entrées", "entrée", "entree"},
        {"FR", "preferons", "préférons", "préférer", "preferer"},
        {"RU", "пришел", "пришел", "прийти", "прийти"},
        {"EN", "studies", "studies", "study", "study"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.read);
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = c.lang;
        provider.m_pStems->m_stems[c.asked] = {c.stem};
        provider.m_pStems->m_entries = {"entrée", "préférer", "préface", "entre"};
        CMorphology morphology(c.lang, &provider);
        EXPECT_TRUE(morphology.HasStems());
        EXPECT_TRUE(Contains(morphology.Lemmas(W(c.read)), W(c.lemma)));
        EXPECT_TRUE(morphology.Knows(W(c.read)));
    }
}

// Suffixes guess only for words that the spelling dictionary takes but
// leads nowhere; a word it does not know at all (a name, a misreading) is
// no guessed form of a shorter word.
// Its own stems count where the word is a word it takes, and for English
// only inflections, no derivations.
TEST(Morphology, SuffixesGuessOnlyWhereNothingElseKnewTheWord) {
    CFakeWordStemsProvider provider;
    provider.m_pStems->m_stems = {{"cats", {"cat"}},
                                  {"enlistment", {"enlistment", "enlist"}},
                                  {"usefulness", {"usefulness", "useful"}},
                                  {"stopped", {"stop"}},
                                  {"knives", {"knife"}}};
    provider.m_pStems->m_spelled = {"jumped", "running"};
    CMorphology morphology("EN", &provider);
    EXPECT_EQ(Utf8(morphology.Lemmas("cats")), (std::vector<std::string>{"cat"}));
    EXPECT_EQ(Utf8(morphology.Lemmas("stopped")), (std::vector<std::string>{"stop"}));
    EXPECT_EQ(Utf8(morphology.Lemmas("knives")), (std::vector<std::string>{"knife"}));
    EXPECT_TRUE(Contains(morphology.Lemmas("jumped"), "jump"));
    EXPECT_TRUE(Contains(morphology.Lemmas("running"), "run"));
    for (const char* pszWord : {"ox", "enlistment", "usefulness", "cated", "CATED", "buildd"}) {
        SCOPED_TRACE(pszWord);
        EXPECT_EQ(Utf8(morphology.Lemmas(pszWord)), std::vector<std::string>());
    }
    // Without a spelling dictionary, the suffixes are all there is.
    EXPECT_TRUE(Contains(CMorphology("EN", nullptr).Lemmas("jumped"), "jump"));
    // The Russian spelling dictionary lacks the words of computing: a word
    // in lower case that it does not know is still guessed, a name is not.
    CFakeWordStemsProvider russian;
    russian.m_strLanguage = "RU";
    CMorphology morphologyRu("RU", &russian);
    EXPECT_TRUE(Contains(Utf8(morphologyRu.Lemmas(W("сокеты"))), "сокет"));
    EXPECT_EQ(Utf8(morphologyRu.Lemmas(W("Кащеевы"))), std::vector<std::string>());
}

// The lists tell the forms of verbs apart: a form that they give only as a
// verb's.
TEST(Morphology, KnowsTheFormsThatAreFormsOfVerbsOnly) {
    CFakeWordStemsProvider provider;
    provider.m_irregular["EN"] = "stood stand\nlit light\nbetter good well\ngasses gas\ngasses gas gasse\n";
    provider.m_verbForms["EN"] = "stood stand\nlit light\ngasses gas\n";
    CMorphology morphology("EN", &provider);
    EXPECT_TRUE(morphology.IsIrregularVerbForm("stood"));
    EXPECT_TRUE(morphology.IsIrregularVerbForm("LIT"));
    EXPECT_FALSE(morphology.IsIrregularVerbForm("better"));
    EXPECT_FALSE(morphology.IsIrregularVerbForm("gasses"));  // also a form in another list
    EXPECT_FALSE(morphology.IsIrregularVerbForm("walked"));
}

// German nouns: one made with -ung is no form of its verb, and one that the
// spelling dictionary has as it stands takes no guessed ending off.
TEST(Morphology, GermanNounsAreNoFormsOfShorterWords) {
    CFakeWordStemsProvider provider;
    provider.m_strLanguage = "GR";
    provider.m_pStems->m_stems["Einführung"] = {"einführen"};
    provider.m_pStems->m_stems["Anschauungen"] = {"Anschauung", "anschauen"};
    provider.m_pStems->m_stems["Linde"] = {"Linde"};
    provider.m_pStems->m_stems["Häuser"] = {"Haus"};
    // A noun of its own whose letters in lower case are a verb's form or an
    // adjective's: the noun only.
    provider.m_pStems->m_stems["Begriff"] = {"begriff", "Begriff"};
    provider.m_pStems->m_stems["begriff"] = {"begreifen"};
    provider.m_pStems->m_stems["Speicher"] = {"speicher", "speichern", "Speicher"};
    // Stems of words it does not take, and of two letters, are no forms.
    provider.m_pStems->m_stems["main"] = {"mai"};
    provider.m_pStems->m_stems["oben"] = {"ob"};
    provider.m_pStems->m_unspelled = {"main"};
    provider.m_pStems->m_spelled = {"Tische", "linde"};
    CMorphology morphology("GR", &provider);
    EXPECT_TRUE(morphology.Lemmas("Einfuehrung").empty());
    EXPECT_EQ(Utf8(morphology.Lemmas("Anschauungen")), (std::vector<std::string>{"Anschauung"}));
    EXPECT_TRUE(morphology.Lemmas("Linde").empty());
    EXPECT_EQ(Utf8(morphology.Lemmas("Haeuser")), (std::vector<std::string>{"Haus"}));
    EXPECT_TRUE(morphology.Lemmas("Begriff").empty());
    EXPECT_TRUE(morphology.Lemmas("Speicher").empty());
    EXPECT_TRUE(morphology.Lemmas("main").empty());
    EXPECT_TRUE(morphology.Lemmas("oben").empty());
    // A word it takes but leads nowhere, or in lower case: the endings guess.
    EXPECT_TRUE(Contains(morphology.Lemmas("Tische"), "Tisch"));
    EXPECT_TRUE(Contains(morphology.Lemmas("linde"), "lind"));
}

TEST(Morphology, BadWordsGiveNothing) {
    CFakeWordStemsProvider provider;
    provider.m_strLanguage = "GR";
    CMorphology morphology("GR", &provider);
    std::string strBinary;
    for (int i = 1; i < 256; ++i) strBinary += static_cast<char>(i);
    for (const std::string& str : {std::string(), std::string(300, '-'), std::string(1000, 'e'),
                                   std::string("aeoeueaeoeueaeoeueaeoeue"), strBinary.substr(0, 40),
                                   std::string(3, '\'')}) {
        SCOPED_TRACE(str.size());
        EXPECT_LE(morphology.Lemmas(str).size(), 64u);
        morphology.Knows(str);
    }
    // The German spellings of a word of many letter pairs are bounded.
    ASSERT_NE(provider.m_pLast, nullptr);
    EXPECT_LE(provider.m_pLast->m_asked.size(), 64u);
}

// Which words are only forms of another word: the spelling dictionary's
// stems decide, but a stem that does not begin as the word does is a
// derivation with a prefix, a word of its own; German participles put "ge"
// before the stem.
TEST(Morphology, AWordIsAFormOnlyWhereItsStemsAreOtherWordsThatBeginAsItDoes) {
    struct Case {
        const char* pszLanguage;
        const char* pszWord;
        std::vector<std::string> stems;
        bool bFormOnly;
    };
    const Case kCases[] = {
        {"EN", "keys", {"key"}, true},
        {"EN", "evening", {"evening", "even"}, false},  // an entry of its own
        {"EN", "resource", {"source"}, false},           // re- before source
        {"EN", "detail", {"tail"}, false},
        {"GR", "gespielt", {"spielen"}, true},
        {"GR", "verwenden", {"wenden"}, false},
        {"RU", "слова", {"слово"}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszWord);
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = c.pszLanguage;
        provider.m_pStems->m_stems[c.pszWord] = c.stems;
        CMorphology morphology(c.pszLanguage, &provider);
        std::vector<std::string> lemmas;
        EXPECT_EQ(morphology.IsFormOnly(W(c.pszWord), lemmas), c.bFormOnly);
        if (c.bFormOnly) {
            EXPECT_TRUE(Contains(Utf8(lemmas), c.stems.front()));
        }
    }
}

// The headwords shown beside a word's own entry: the tables and the spelling
// dictionary, and the verb of a participle only where the spelling
// dictionary knows the verb; English verbs of -ing and -ed forms apart.
TEST(Morphology, HeadwordsOfAFormWithAnEntryOfItsOwn) {
    struct Case {
        const char* pszLanguage;
        const char* pszWord;
        std::vector<std::string> spelled;  // UTF-8, what the spelling dictionary accepts
        std::vector<std::string> lemmas;
        std::vector<std::string> verbs;
    };
    const Case kCases[] = {
        {"EN", "was", {}, {"be"}, {}},
        {"EN", "making", {"make", "mak"}, {}, {"make"}},  // mak would double its k
        {"EN", "stopped", {"stop"}, {}, {"stop"}},
        {"EN", "house", {"house"}, {}, {}},
        {"RU", "сделанный", {"сделать"}, {"сделать"}, {}},
        {"RU", "сделанный", {}, {}, {}},  // the verb is not known: no guess
        {"RU", "люди", {}, {"человек"}, {}},
        {"RU", "добавленный", {"добавить"}, {"добавить"}, {}},  // the verb's consonant differs
        {"RU", "помещённый", {"поместить"}, {"поместить"}, {}},
        {"GR", "gemacht", {"machen"}, {"machen"}, {}},
        {"GR", "geöffnet", {"öffnen"}, {"oeffnen"}, {}},
        {"GR", "gerecht", {"Rechen"}, {}, {}},  // a noun is no verb of a participle
        {"GR", "war", {}, {"sein"}, {}},
        {"GR", "Spielen", {}, {"Spiel"}, {}},
        {"GR", "spielen", {"spielen"}, {}, {}},  // a word in lower case: the verb, no form of a noun
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pszLanguage) + " " + c.pszWord);
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = c.pszLanguage;
        provider.m_pStems->m_spelled = {c.spelled.begin(), c.spelled.end()};
        provider.m_pStems->m_stems = {{"Spielen", {"Spiel"}}, {"spielen", {"Spiel"}}};
        provider.m_irregular["EN"] = "was be\n";
        CMorphology morphology(c.pszLanguage, &provider);
        std::vector<std::string> lemmas, verbs;
        morphology.HeadwordsOfForm(W(c.pszWord), lemmas, verbs);
        EXPECT_EQ(Utf8(lemmas), c.lemmas);
        EXPECT_EQ(Utf8(verbs), c.verbs);
    }
}

// Function words that the spelling dictionary leads to a rare homograph
// (mais of mai, cela of celer, seine of the verb sein) are forms of nothing,
// and a form that our own German or French tables list takes their word
// only (seinen of the possessive, not of the verb the stems give).
TEST(Morphology, FunctionWordsAreNoFormsOfTheirHomographs) {
    struct Case {
        const char* pszLanguage;
        const char* pszWord;
        const char* pszStem;  // what the spelling dictionary gives
        std::vector<std::string> lemmas;
    };
    const Case kCases[] = {
        {"FR", "mais", "mai", {}},          {"FR", "cela", "celer", {}},  {"FR", "Cela", "celer", {}},
        {"FR", "plus", "plaire", {}},       {"FR", "vers", "ver", {}},    {"GR", "seine", "sein", {}},
        {"GR", "euch", "ihr", {}},          {"GR", "seinen", "sein", {"seine"}},
        {"GR", "allen", "All", {"alle"}},   {"GR", "Einige", "einigen", {}},
        {"GR", "Wenn", "wen", {}},          {"GR", "Seit", "sei", {}},          {"GR", "obersten", "ober", {}},  {"FR", "none", "non", {}},
        {"FR", "mains", "main", {"main"}},  // a plural like any other
        {"FR", "sure", "sur", {}},          // sûre, without its accent: not the preposition
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pszLanguage) + " " + c.pszWord);
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = c.pszLanguage;
        provider.m_pStems->m_stems = {{c.pszWord, {c.pszStem}}};
        provider.m_pStems->m_spelled = {c.pszWord, c.pszStem};
        CMorphology morphology(c.pszLanguage, &provider);
        EXPECT_EQ(Utf8(morphology.Lemmas(W(c.pszWord))), c.lemmas);
        std::vector<std::string> lemmas, verbs;
        morphology.HeadwordsOfForm(W(c.pszWord), lemmas, verbs);
        EXPECT_EQ(Utf8(lemmas), c.lemmas);
        EXPECT_TRUE(morphology.Knows(W(c.pszWord)));
    }
}

// French guesses: a word that the spelling dictionary does not know in any
// spelling is a name or a word of another language, no plural; a noun in
// -ment of a verb is no adverb of the letters before it, while an adverb
// leads to its adjective.
TEST(Morphology, FrenchNamesAndNounsOfVerbsAreNoGuessedForms) {
    CFakeWordStemsProvider provider;
    provider.m_strLanguage = "FR";
    provider.m_pStems->m_spelled = {"agencement", "agencer", "lentement", "maisons"};
    CMorphology morphology("FR", &provider);
    EXPECT_EQ(Utf8(morphology.Lemmas("Torres")), std::vector<std::string>());
    EXPECT_EQ(Utf8(morphology.Lemmas("hope")), std::vector<std::string>());  // an English word
    EXPECT_TRUE(Contains(morphology.Lemmas("maisons"), "maison"));
    EXPECT_FALSE(Contains(morphology.Lemmas("agencement"), "agence"));
    EXPECT_TRUE(Contains(morphology.Lemmas("lentement"), "lente"));
}

// Russian forms in -ся that the spelling dictionary holds as entries of
// their own lead to their reflexive verb and to the verb without -ся, unless
// the reflexive means something else; a short adjective of the masculine
// leads to its adjective, a short participle that the spelling dictionary
// does not know to its verb; a German infinitive with zu after its separable
// prefix to the verb.
TEST(Morphology, ReflexivesShortFormsAndZuInfinitives) {
    struct Case {
        const char* pszLanguage;
        const char* pszWord;
        std::vector<std::string> lemmas;  // in this order, among others
        const char* pszNotLemma;
    };
    const Case kCases[] = {
        {"RU", "создаются", {"создаваться", "создавать"}, ""},
        {"RU", "считываться", {"считывать"}, ""},
        {"RU", "находится", {"находиться"}, "находить"},
        {"RU", "отличается", {"отличаться"}, "отличать"},
        {"RU", "хорош", {"хороший"}, ""},
        {"RU", "готов", {"готовый"}, ""},
        {"RU", "деактивирован", {"деактивировать"}, ""},
        {"GR", "herauszufinden", {"herausfinden"}, ""},
        {"GR", "aufzurufen", {"aufrufen"}, ""},
        {"GR", "zuzuordnen", {"zuordnen"}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszWord);
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = c.pszLanguage;
        // As the Russian dictionary does: a form in -ся is its own stem,
        // the form without it leads to the verb.
        provider.m_pStems->m_stems = {{"создаются", {"создаются"}}, {"создают", {"создавать"}},
                                      {"считываться", {"считываться"}}, {"считывать", {"считывать"}},
                                      {"находится", {"находится"}}, {"находит", {"находить"}},
                                      {"отличается", {"отличается"}}, {"отличает", {"отличать"}},
                                      {"хорош", {"хорош"}}};
        provider.m_pStems->m_spelled = {"herausfinden", "aufrufen", "zuordnen", "готов"};
        CMorphology morphology(c.pszLanguage, &provider);
        const std::vector<std::string> lemmas = Utf8(morphology.Lemmas(W(c.pszWord)));
        ASSERT_NO_FATAL_FAILURE(ExpectLemmasInOrder(lemmas, c.lemmas, c.pszNotLemma));
    }
}

// Russian perfective verbs, as read or as the verb of a form, lead to the
// imperfective of their pair where the spelling dictionary knows it, after
// what the spelling dictionary gave; a short verb is no perfective, and a
// perfective names no imperfective as another headword of its own entry.
TEST(Morphology, RussianPerfectivesLeadToTheirImperfectives) {
    struct Case {
        const char* word;
        std::vector<std::string> lemmas;  // in this order, among others
        const char* notLemma;
    };
    const Case kCases[] = {
        {"сравнить", {"сравнивать"}, "сравнить"},
        {"сравните", {"сравнить", "сравнивать"}, ""},
        {"найден", {"найденный", "найти", "находить"}, ""},
        {"ввести", {"вводить"}, ""},
        {"войти", {"входить"}, ""},
        {"заменить", {"заменять"}, ""},
        {"отразится", {"отражаться"}, ""},
        {"стоить", {}, "стоять"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = "RU";
        provider.m_pStems->m_stems = {{"сравните", {"сравнить"}}, {"найден", {"найденный"}},
                                      {"отразится", {"отразиться"}}};
        provider.m_pStems->m_spelled = {"сравнить", "сравнивать", "найти", "находить", "вводить", "входить",
                                        "заменять", "отражаться", "стоять", "ввести", "войти", "стоить"};
        CMorphology morphology("RU", &provider);
        const std::vector<std::string> lemmas = Utf8(morphology.Lemmas(W(c.word)));
        ASSERT_NO_FATAL_FAILURE(ExpectLemmasInOrder(lemmas, c.lemmas, c.notLemma));
        std::vector<std::string> others, verbs;
        morphology.HeadwordsOfForm(W(c.word), others, verbs);
        EXPECT_FALSE(Contains(Utf8(others), "сравнивать"));
    }
}

// English stems that the spelling rules or the lists rule out: a stem of
// one syllable doubles its last consonant (stared is stare's, not star's;
// hoped is hope's), only an adjective has a comparative (matcher is no form
// of match), and a word the lists give as its own (feed, seed) is no form
// of a shorter one.
TEST(Morphology, EnglishStemsKeepToTheSpellingRulesAndTheLists) {
    CFakeWordStemsProvider provider;
    provider.m_pStems->m_stems = {{"stared", {"star"}},          {"hoped", {"hoped", "hop"}},
                                  {"stopped", {"stop"}},         {"matcher", {"matcher", "match"}},
                                  {"faster", {"fast"}},          {"bigger", {"big"}},
                                  {"feed", {"feed"}},            {"seed", {"seed"}},
                                  {"visited", {"visit"}},        {"planned", {"plan"}}};
    provider.m_pStems->m_spelled = {"stare", "hope", "fee", "see", "star", "hop"};
    provider.m_irregular["EN"] = "feed feed fee\nseed seed\nbother bother\n";
    provider.m_adjectives["EN"] = "  1 header line of the index\nfast a 10 6\nbig a 1\nsoon r 1\n";
    CMorphology morphology("EN", &provider);
    struct Case {
        const char* word;
        std::vector<std::string> lemmas;
    };
    const Case kCases[] = {
        {"stared", {"stare"}}, {"hoped", {"hope"}},  {"stopped", {"stop"}},   {"planned", {"plan"}},
        {"visited", {"visit"}}, {"faster", {"fast"}}, {"bigger", {"big"}},    {"matcher", {}},
        {"feed", {}},           {"seed", {}},         {"bother", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(morphology.Lemmas(c.word), c.lemmas);
    }
    EXPECT_TRUE(morphology.Knows("bother"));
    // Nor do they name the shorter word beside the word's own entry.
    std::vector<std::string> heads, verbs;
    morphology.HeadwordsOfForm("seed", heads, verbs);
    EXPECT_EQ(heads, std::vector<std::string>());
    EXPECT_EQ(verbs, std::vector<std::string>());
    morphology.HeadwordsOfForm("stared", heads, verbs);
    EXPECT_FALSE(Contains(verbs, "star"));
    EXPECT_TRUE(Contains(verbs, "stare"));
    EXPECT_TRUE(morphology.IsNoAdjective("match"));
    EXPECT_FALSE(morphology.IsNoAdjective("Fast"));
    // Without a list of adjectives nothing is known to be none.
    EXPECT_FALSE(CMorphology("EN", nullptr).IsNoAdjective("match"));
    // The suffixes of our own keep to the same rules.
    CMorphology guesses("EN", nullptr);
    ExpectLemmasInOrder(guesses.Lemmas("stared"), {"stare"}, "star");
    ExpectLemmasInOrder(guesses.Lemmas("hoping"), {"hope"}, "hop");
    ExpectLemmasInOrder(guesses.Lemmas("running"), {"run"}, "");
}

// The order and the choice of the spelling dictionary's stems: a
// capitalised German word is a noun first, a German adjective in -bar is
// no form of its verb, a French participle in -ée is its verb's before a
// noun of its letters.
TEST(Morphology, NounsOfCapitalisedWordsAndVerbsOfParticiplesComeFirst) {
    struct Case {
        const char* pszLanguage;
        const char* pszWord;
        std::vector<std::string> lemmas;
    };
    const Case kCases[] = {
        {"GR", "Teile", {"Teil", "teilen"}},
        {"GR", "teile", {"teilen", "Teil"}},
        {"GR", "erreichbar", {}},
        {"FR", "coupée", {"couper", "coupe"}},
        {"FR", "coupes", {"coupe", "couper"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszWord);
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = c.pszLanguage;
        provider.m_pStems->m_stems = {{"Teile", {"teilen", "Teil"}},
                                      {"teile", {"teilen", "Teil"}},
                                      {"erreichbar", {"erreichen"}},
                                      {"coupee", {"coupe", "couper"}},
                                      {"coupes", {"coupe", "couper"}}};
        CMorphology morphology(c.pszLanguage, &provider);
        EXPECT_EQ(Utf8(morphology.Lemmas(W(c.pszWord), false)), c.lemmas);
    }
}
