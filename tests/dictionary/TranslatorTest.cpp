#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dictionary/Languages.h"
#include "dictionary/LookAlikes.h"
#include "dictionary/Translator.h"
#include "fakes/FakeUi.h"
#include "fakes/FakeWordStems.h"
#include "support/ChildProcess.h"
#include "platform/Cp1251.h"

namespace {

std::string W(const std::string& strUtf8) {
    return Utf8ToCp1251(strUtf8);
}

WordMap SampleDictionary() {
    return {
        {"House", W("Дом")},   {"Car", W("Машина")},   {"Item", W("Пункт")},
        {"List", W("Список")}, {"Well", W("Колодец")}, {"Known", W("Известный")},
    };
}

// A pair of line-aligned dictionary files of the test's own, and the
// translator that loads them.
class CDictionaryFolder {
public:
    explicit CDictionaryFolder(const std::vector<std::pair<std::string, std::string>>& pairs)
        : CDictionaryFolder("EN", "RU", pairs) {}
    CDictionaryFolder(const char* pszFrom, const char* pszTo,
                      const std::vector<std::pair<std::string, std::string>>& pairs)
        : m_strFrom(pszFrom), m_strTo(pszTo) {
        std::string strSource, strTarget;
        for (const auto& [strKey, strValue] : pairs) {
            strSource += W(strKey) + "\n";
            strTarget += W(strValue) + "\n";
        }
        WriteFileBytes(m_folder / GetDictionaryFileName(m_strFrom), strSource);
        WriteFileBytes(m_folder / GetDictionaryFileName(m_strTo), strTarget);
    }
    std::unique_ptr<CTranslator> Translator(IWordStemsProvider* pStems = nullptr) {
        return std::make_unique<CTranslator>(m_strFrom, m_strTo, m_messageBox, m_process, m_folder.Path(), pStems);
    }
    std::string Translate(CTranslator& translator, const std::string& strWordUtf8) {
        std::string strResult = "stale";
        EXPECT_TRUE(translator.Translate(W(strWordUtf8), strResult));
        return Cp1251ToUtf8(strResult);
    }

private:
    std::string m_strFrom, m_strTo;
    CTempFolder m_folder;
    CFakeMessageBox m_messageBox;
    CFakeProcessControl m_process;
};

}  // namespace

TEST(Translator, TriesTheVariantsInOrder) {
    // Each key that a variant may look up has a translation of its own, so
    // the answer tells which variant was tried first.
    CDictionaryFolder folder({{"House", "Дом"},
                              {"Car", "Машина"},
                              {"Item", "Пункт"},
                              {"List", "Список"},
                              {"Well", "Колодец"},
                              {"Known", "Известный"},
                              {"house", "домик"},
                              {"Houses", "Дома"},
                              {"Iists", "Ошибка"},
                              {"Ab-cd", "Найдено"}});
    std::unique_ptr<CTranslator> pTranslator = folder.Translator();
    struct Case {
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"House", "Дом"},
        {"house", "домик"},  // as read before capitalised
        {"houses", "дома"},  // capitalised before the plural repair, given in lower case
        {"(House).", "Дом"},
        {"Cars,", "Машина"},  // a repair keeps the dictionary's spelling
        {"ltem", "Пункт"},
        {"ltems", "Пункт"},
        {"lists", "Список"},  // List; the lookup of "Iist" finds nothing and keeps it
        {"well-known", "колодец-известный"},
        {"foo-bar", "-"},
        {"x-", "-"},
        {"", ""},
        {"(", ""},
        {"(Car)", "Машина"},
        {"Car).", "Машина"},  // the full stop goes, then the bracket
        {"Ltems", "Пункт"},
        // "Ab-cds" is found as Ab-cd by the plural repair; its split into
        // "Ab" and "cds", which finds neither part, must not turn it into "-".
        {"Ab-cds", "Найдено"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(folder.Translate(*pTranslator, c.word), c.translation);
    }
}

TEST(Translator, FurtherLookupsAnswerOnlyWhereTheDesignedOnesFindNothing) {
    CDictionaryFolder folder({{"House", "Дом"},
                              {"Go", "Идти"},
                              {"Study", "Изучать"},
                              {"The", "Этот"},
                              {"Do", "Делать"},
                              {"Not", "Не"},
                              {"It", "Это"},
                              {"Entree", "Вход"},
                              {"POSIX", "Стандарт"},
                              {"Mouse", "Мышь"}});
    CFakeWordStemsProvider provider;
    provider.m_pStems->m_stems = {{"studies", {"study"}}, {"houses", {"house"}}, {"Studies", {"study"}}};
    provider.m_irregular["EN"] = "went go\nmice mouse\n";
    std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
    struct Case {
        const char* name;
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"found by a repair: the repair's answer stands", "houses", "Дом"},
        {"a word in capitals, in lower case", "THE", "этот"},
        {"capitals found as they are", "POSIX", "Стандарт"},
        {"an irregular form names its entry", "went", "go: идти"},
        {"a capitalised form keeps the spelling", "Went", "Go: Идти"},
        {"a form in capitals", "MICE", "mouse: мышь"},
        {"a stem of the spelling dictionary", "studies", "study: изучать"},
        {"the stem of a capitalised form", "Studies", "Study: Изучать"},
        {"an English negation: the word first", "don't", "делать"},
        {"a contraction with a typographic apostrophe", "it\u2019s", "это"},
        {"a French elision: the word after it", "l'entree", "вход"},
        {"quotes around the word", "\u00ABhouse\u00BB", "дом"},
        {"the parts of a hyphenated word through the morphology", "went-studies",
         "go: идти-study: изучать"},
        {"nothing anywhere", "zebra", ""},
        {"apostrophes only", "'''", ""},
        {"an elided letter and nothing after it", "l'", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folder.Translate(*pTranslator, c.word), c.translation);
    }
}

// A word with an entry of its own that is also a form of another headword:
// the answer found stands first, the headword's translation follows it
// where it says something else.
TEST(Translator, AFormWithAnEntryOfItsOwnAlsoShowsItsHeadword) {
    struct Case {
        const char* name;
        const char* from;
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"an irregular form", "EN", "was", "был; be: быть"},
        {"capitalised, the dictionary's spelling", "EN", "Was", "Был; Be: Быть"},
        {"in capitals, found by the further lookups", "EN", "WAS", "был; be: быть"},
        {"the verb of an -ing form", "EN", "making", "создание; make: делать"},
        {"a stem whose translation is no verb", "EN", "evening", "вечер"},
        {"the headword says the same", "EN", "houses", "Дом"},
        {"hyphenated: the parts as they are", "EN", "was-making", "был-создание"},
        {"through a form: two headwords", "EN", "better", "good: хороший; well: хорошо"},
        {"a list's comparative of a word that is no adjective", "EN", "offer", "предложение"},
        {"an older past with its e dropped", "EN", "curs'd", "curse: проклинать"},
        {"a pronoun's would", "EN", "he'd", "он"},
        {"a Russian participle", "RU", "сделанный", "made; сделать: make"},
        {"a German plural", "GR", "Kinder", "Children; Kind: Child"},
        {"a German participle", "GR", "gemacht", "made; machen: make"},
    };
    const WordMap kMaps[] = {
        {{"Was", W("Был")}, {"Be", W("Быть")}, {"Making", W("Создание")}, {"Make", W("Делать")},
         {"Evening", W("Вечер")}, {"Even", W("Ровный")}, {"House", W("Дом")}, {"Good", W("Хороший")},
         {"Well", W("Хорошо")}, {"Offer", W("Предложение")}, {"Off", W("Прочь")}, {"Cur", W("Дворняжка")},
         {"Curse", W("Проклинать")}, {"He", W("Он")}, {"Heed", W("Внимание")}},
        {{W("Сделанный"), "Made"}, {W("Сделать"), "Make"}},
        {{"Kinder", "Children"}, {"Kind", "Child"}, {"Gemacht", "Made"}, {"Machen", "Make"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string strFrom = c.from;
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = strFrom;
        provider.m_irregular["EN"] = "was be\nbetter good well\noffer off\n";
        provider.m_pStems->m_spelled = {"make", "even", "сделать", "machen"};
        provider.m_pStems->m_stems = {{"Kinder", {"Kind"}}, {"curs", {"cur"}}, {"cursed", {"curse"}}};
        const WordMap& map = kMaps[strFrom == "EN" ? 0 : strFrom == "RU" ? 1 : 2];
        CTranslator translator(map, strFrom, &provider, strFrom == "EN" ? "RU" : "EN");
        std::string strResult;
        translator.Translate(W(c.word), strResult);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
}

// English words answered through a shorter headword: the spelling
// dictionary's stems of a doer's noun lead to the verb (maintainer ->
// maintain), an adverb may share its letters with a noun (merely, mere)
// and a verb's form with its noun (called, call: a ring): such answers
// would be wrong and are not given; comparatives and adverbs of adjectives
// still are.
TEST(Translator, EnglishDerivationsAreAnsweredOnlyByTheirOwnKind) {
    CFakeWordStemsProvider provider;
    provider.m_strLanguage = "EN";
    provider.m_pStems->m_stems = {{"maintainer", {"maintain"}}, {"older", {"old"}},      {"merely", {"mere"}},
                                  {"carefully", {"careful"}},    {"maintained", {"maintain"}}, {"called", {"call"}},
                                  {"filtering", {"filter"}},     {"maintaining", {"maintain"}},
                                  {"failed", {"fail"}},          {"handling", {"handle"}},
                                  {"needed", {"need"}},          {"center", {"cent"}}};
    provider.m_irregular["EN"] = "stood stand\nwent go\n";
    provider.m_verbForms["EN"] = "stood stand\nwent go\n";
    CTranslator translator(WordMap{{"Maintain", W("Поддерживать")}, {"Old", W("Старый")}, {"Mere", W("Озеро")},
                                   {"Careful", W("Заботливый")}, {"Call", W("Звонок")}, {"Filter", W("Фильтр")},
                                   {"Stand", W("Остановка")}, {"Go", W("Идти")}, {"Fail", W("Потерпеть неудачу")},
                                   {"Handle", W("Рукоять")}, {"Need", W("Надо")}, {"Cent", W("Цент")}},
                           "EN", &provider, "RU");
    struct Case {
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"maintainer", ""},
        {"merely", ""},
        // A verb's forms are answered only by a verb.
        {"called", ""},
        {"filtering", ""},
        {"stood", ""},
        {"went", "go: идти"},
        {"failed", "fail: потерпеть неудачу"},  // a verb and its object
        {"handling", ""},                       // a noun that ends as infinitives do
        {"needed", ""},                         // a headword that ends in -ed itself
        {"center", ""},                         // no comparative of a noun
        {"maintaining", "maintain: поддерживать"},
        {"maintained", "maintain: поддерживать"},
        {"older", "old: старый"},
        {"carefully", "careful: заботливый"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        std::string strResult;
        translator.Translate(c.word, strResult);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
}

// A verb's form whose headword's first row gives a noun is answered by a
// later row of the headword that gives the verb, and a comparative or an
// adverb by one that gives the adjective; the headword itself keeps its
// first row, and a form without such a row stays unanswered.
TEST(Translator, AVerbsFormTakesTheLaterRowOfItsHeadwordThatGivesTheVerb) {
    CDictionaryFolder folder({{"Call", "Звонок"},
                              {"Walk", "Ходьба"},
                              {"Call", "Зов"},
                              {"Call", "Назвать"},
                              {"Call", "Позвонить"},
                              {"Walk", "Прогулка"},
                              {"Build", "Строить"},
                              {"Build", "Сборка"},
                              {"Fast", "Пост"},
                              {"Fast", "Поститься"},
                              {"Fast", "Быстрый"},
                              {"Fast", "Скорый"},
                              {"Plain", "Равнина"}});
    CFakeWordStemsProvider provider;
    provider.m_pStems->m_stems = {{"called", {"call"}}, {"walked", {"walk"}},   {"building", {"build"}},
                                  {"faster", {"fast"}}, {"fastest", {"fast"}}, {"plainer", {"plain"}},
                                  {"plainly", {"plain"}}};
    std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
    struct Case {
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"call", "звонок"},
        {"called", "call: назвать"},
        {"walked", ""},
        {"building", "build: строить"},
        {"fast", "пост"},
        {"faster", "fast: быстрый"},
        {"fastest", "fast: быстрый"},
        {"plainer", ""},
        {"plainly", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(folder.Translate(*pTranslator, c.word), c.translation);
    }
}

// German and French verbs share their key with a noun or an adjective of the
// same letters: a form of the verb is answered by a later row that shows the
// verb (to ..., utilize, the verb of the first row's gerund) where the first
// shows a noun or an adjective, never by the noun; a row that shows neither
// (design, надо) still answers.
TEST(Translator, AGermanOrFrenchVerbFormIsAnsweredByAVerbRowNeverByANoun) {
    struct Case {
        const char* word;
        const char* translation;
    };
    {
        CDictionaryFolder folder("GR", "EN",
                                 {{"Nutzen", "Utility"},
                                  {"Senden", "Broadcasting"},
                                  {"Nutzen", "Cutout"},
                                  {"Nutzen", "Utilize"},
                                  {"Senden", "Envoy"},
                                  {"Stellen", "Position of employment"},
                                  {"Stellen", "To provide sth"},
                                  {"Verfallen", "Ruinous"},
                                  {"Verfallen", "Deteriorate"},
                                  {"Planen", "Design"},
                                  {"Plan", "Plan"},
                                  {"Schreiben", "Writing"},
                                  {"Schreiben", "Letter"},
                                  {"Schreiben", "Write"}});
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = "GR";
        provider.m_pStems->m_stems = {{"nutzt", {"nutzen"}},   {"gesendet", {"senden"}}, {"stellte", {"stellen"}},
                                      {"verfallt", {"verfallen"}}, {"plant", {"planen"}},
                                      {"geschriebenen", {"schreiben"}}};
        std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
        const Case kCases[] = {
            {"Nutzen", "Utility"},         // the key's own row stands
            {"nutzt", "nutzen: utilize"},
            {"stellte", "stellen: to provide sth"},
            {"verfallt", "verfallen: deteriorate"},
            {"gesendet", ""},  // no verb row: "broadcasting" is no answer
            {"geschriebenen", "schreiben: write"},  // the verb of the first row's gerund
            {"plant", "planen: design"},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.word);
            EXPECT_EQ(folder.Translate(*pTranslator, c.word), c.translation);
        }
    }
    {
        // A French adjective ends as an infinitive may: its row answers its
        // own forms, not a form of the verb of its letters.
        CDictionaryFolder folder("FR", "EN",
                                 {{"Tendre", "Delicate"}, {"Clair", "Clear"}, {"Attendre", "Wait"},
                                  {"Rendre", "Render"}, {"Rendre", "To give back"}});
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = "FR";
        provider.m_pStems->m_stems = {{"tend", {"tendre"}},     {"claires", {"clair"}},
                                      {"attend", {"attendre"}}, {"rend", {"rendre"}}};
        std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
        const Case kCases[] = {
            {"tend", ""},
            {"claires", "clair: clear"},
            {"attend", "attendre: wait"},
            {"rend", "rendre: render"},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.word);
            EXPECT_EQ(folder.Translate(*pTranslator, c.word), c.translation);
        }
    }
    {
        CDictionaryFolder folder("FR", "RU",
                                 {{"Utiliser", "Использование"},
                                  {"Utiliser", "Использовать"},
                                  {"Concerner", "Озабоченность"},
                                  {"Falloir", "Надо"}});
        CFakeWordStemsProvider provider;
        provider.m_strLanguage = "FR";
        provider.m_pStems->m_stems = {{"utilise", {"utiliser"}}, {"concerne", {"concerner"}}};
        std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
        const Case kCases[] = {
            {"utilise", "utiliser: использовать"},
            {"concerne", ""},
            {"faut", "falloir: надо"},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.word);
            EXPECT_EQ(folder.Translate(*pTranslator, c.word), c.translation);
        }
    }
}

// A Russian perfective verb without an entry of its own is answered by the
// imperfective of its pair; one with an entry keeps it and names no
// imperfective beside it.
TEST(Translator, RussianPerfectivesWithoutAnEntryAreAnsweredByTheirImperfective) {
    CFakeWordStemsProvider provider;
    provider.m_strLanguage = "RU";
    provider.m_pStems->m_stems = {{"открыл", {"открыть"}},
                                  {"сравните", {"сравнить"}}};
    provider.m_pStems->m_spelled = {"открывать", "сравнить", "сравнивать"};
    CTranslator translator(WordMap{{W("Открыть"), "Open"}, {W("Открывать"), "Reveal"}, {W("Сравнивать"), "Compare"}},
                           "RU", &provider, "EN");
    struct Case {
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"открыл", "открыть: open"},
        {"сравнить", "сравнивать: compare"},
        {"сравните", "сравнивать: compare"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        std::string strResult;
        translator.Translate(W(c.word), strResult);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
}

// A German compound that no entry holds is answered by its parts, the
// longest known last part first, where the spelling dictionary's compound
// rules take the whole as a word.
TEST(Translator, SplitsGermanCompoundsThatNoEntryHolds) {
    CFakeWordStemsProvider provider;
    provider.m_strLanguage = "GR";
    provider.m_pStems->m_spelled = {"Handbuchseite", "Zeilennummerierung", "Tastenkombination", "Kursbuch",
                                    "Handbuchseitenzahl", "Einstellung", "Kindergarten", "Arbeitsplatz",
                                    "Schiller", "vereinfachen", "Rechnernamen", "Satzpunkten", "Kodenamen"};
    CTranslator translator(WordMap{{"Sch", "Hush"}, {"Iller", "Iller"},
                                   {"Handbuch", "Manual"}, {"Seite", "Page"}, {"Zeile", "Line"},
                                   {"Nummerierung", "Numbering"}, {"Tasten", "Grope"}, {"Taste", "Key"},
                                   {"Kombination", "Combination"}, {"Ein", "A"}, {"Stellung", "Position"},
                                   {"Kurs", "Course"}, {"Kur", "Cure"}, {"Buch", "Book"}, {"Zahl", "Number"},
                                   {"Kindergarten", "Nursery"}, {"Kinder", "Children"}, {"Garten", "Garden"},
                                   {"Arbeit", "Work"}, {"Platz", "Place"}, {"Verein", "Club"}, {"Fachen", "Fan"},
                                   {"Rechner", "Computer"}, {"Amen", "Amen"}, {"Name", "Name"},
                                   {"Satz", "Sentence"}, {"Punkten", "To score"}, {"Punkt", "Point"},
                                   {"Kode", "Code"}},
                           "GR", &provider, "EN");
    struct Case {
        const char* name;
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"two parts", "Handbuchseite", "Handbuch-Seite: Manual-Page"},
        {"in lower case", "handbuchseite", "handbuch-seite: manual-page"},
        {"a linking -n-, the noun before the verb", "Zeilennummerierung", "Zeile-Nummerierung: Line-Numbering"},
        {"a linking -n- before a part that is a word too", "Tastenkombination",
         "Taste-Kombination: Key-Combination"},
        {"a linking -s-", "Arbeitsplatz", "Arbeit-Platz: Work-Place"},
        {"a part as it stands before a shorter one", "Kursbuch", "Kurs-Buch: Course-Book"},
        {"no linking -n- after a consonant", "Rechnernamen", "Rechner-Name: Computer-Name"},
        {"the noun of a last part, not the verb of its letters", "Satzpunkten", "Satz-Punkt: Sentence-Point"},
        {"a front part of two parts", "Handbuchseitenzahl", "Handbuch-Seite-Zahl: Manual-Page-Number"},
        {"a compound the dictionary holds", "Kindergarten", "Nursery"},
        {"a prefix is no part", "Einstellung", ""},
        {"a part without a vowel is no part", "Schiller", ""},
        {"a verb in lower case is no compound", "vereinfachen", ""},
        {"not a word of the spelling dictionary", "Kursseite", ""},
        {"a long noun that the spelling dictionary lacks", "Kinderseite", "Kinder-Seite: Children-Page"},
        {"a long word in lower case that it lacks", "kinderseite", ""},
        {"the longest last part, inflected", "Kodenamen", "Kode-Name: Code-Name"},
        {"a part alone", "Seite", "Page"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string strResult;
        translator.Translate(W(c.word), strResult);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
}

// English words inside text of another language: where neither side of the
// pair is English, a word that nothing of the source language finds is
// looked up in the English dictionary, and the answer names its entry.
TEST(Translator, LooksUpEnglishWordsInsideTextOfAnotherLanguage) {
    CTempFolder folder;
    auto write = [&](const char* pszName, const std::vector<std::string>& lines) {
        std::string strText;
        for (const std::string& strLine : lines) strText += W(strLine) + "\n";
        WriteFileBytes(folder / pszName, strText);
    };
    write("en.dic", {"House", "Install", "The", "Package", "Haus"});
    write("gr.dic", {"Haus", "Installieren", "Der", "Paket", "Gehaeuse"});
    write("ru.dic", {"Дом", "Установить", "Этот", "Пакет", "Корпус"});
    CFakeMessageBox messageBox;
    CFakeProcessControl process;
    CTranslator germanRussian("GR", "RU", messageBox, process, folder.Path());
    CTranslator germanEnglish("GR", "EN", messageBox, process, folder.Path());
    struct Case {
        const char* name;
        CTranslator* pTranslator;
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {
        {"the source language first", &germanRussian, "Haus", "Дом"},
        {"an English word", &germanRussian, "install", "install: установить"},
        {"capitalised, the English spelling", &germanRussian, "Package", "Package: Пакет"},
        {"an English plural", &germanRussian, "packages", "package: пакет"},
        {"in capitals", &germanRussian, "THE", "the: этот"},
        {"nothing in either", &germanRussian, "zebra", ""},
        {"no English beside English: the reader reads it", &germanEnglish, "install", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string strResult;
        c.pTranslator->Translate(W(c.word), strResult);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
    EXPECT_EQ(messageBox.m_shown.size(), 0u);

    // Without an English file the pair goes on as it is, and nothing is told
    // of the file that only helps.
    CTempFolder bare;
    WriteFileBytes(bare / "gr.dic", W("Haus\n"));
    WriteFileBytes(bare / "ru.dic", W("Дом\n"));
    CTranslator withoutEnglish("GR", "RU", messageBox, process, bare.Path());
    std::string strResult;
    withoutEnglish.Translate("install", strResult);
    EXPECT_EQ(strResult, "");
    withoutEnglish.Translate("Haus", strResult);
    EXPECT_EQ(Cp1251ToUtf8(strResult), "Дом");
    EXPECT_EQ(messageBox.m_shown.size(), 0u);
}

TEST(Translator, RussianYoAndYeCountAlike) {
    CTranslator translator(WordMap{{W("Ёлка"), "Fir"}, {W("Идти"), "Go"}}, "RU");
    struct Case {
        const char* word;
        const char* translation;
    };
    const Case kCases[] = {{"ёлка", "fir"}, {"елка", "fir"}, {"ЕЛКА", "fir"}, {"шёл", "идти: go"}, {"шел", "идти: go"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        std::string strResult;
        translator.Translate(W(c.word), strResult);
        EXPECT_EQ(Cp1251ToUtf8(strResult), c.translation);
    }
}

namespace {

// A provider whose spelling dictionary opens only when the test lets it, on
// whatever thread asks: it shows whether the translator's caller waits.
class CGatedStemsProvider : public CFakeWordStemsProvider {
public:
    std::unique_ptr<IWordStems> OpenStems(const std::string& strLanguage) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_openingThread = std::this_thread::get_id();
        m_bAsked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_bOpen; });
        return CFakeWordStemsProvider::OpenStems(strLanguage);
    }
    // Whether the dictionary was asked for within the bound.
    bool WaitUntilAsked() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_bAsked; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }
    std::thread::id OpeningThread() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_openingThread;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bAsked = false;
    bool m_bOpen = false;
    std::thread::id m_openingThread;
};

}  // namespace

TEST(Translator, LoadsTheMorphologyOnAThreadOfItsOwnWhileTheCallerGoesOn) {
    CDictionaryFolder folder({{"House", "Дом"}, {"Go", "Идти"}, {"Study", "Изучать"}});
    CGatedStemsProvider provider;
    provider.m_pStems->m_stems = {{"studies", {"study"}}};
    provider.m_irregular["EN"] = "went go\n";
    // The spelling dictionary stays shut: the constructor, which the watch
    // tick calls, must not wait for it.
    std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
    ASSERT_TRUE(provider.WaitUntilAsked());
    EXPECT_NE(provider.OpeningThread(), std::this_thread::get_id());
    EXPECT_EQ(pTranslator->GetWordMap().size(), 3u);
    // A word waits for the rest of the load and is answered.
    std::thread opener([&] { provider.Open(); });
    EXPECT_EQ(folder.Translate(*pTranslator, "studies"), "study: изучать");
    EXPECT_EQ(folder.Translate(*pTranslator, "went"), "go: идти");
    EXPECT_EQ(folder.Translate(*pTranslator, "house"), "дом");
    opener.join();
    EXPECT_EQ(provider.m_nOpened, 1);
}

TEST(Translator, GoesWhileItsMorphologyIsStillLoading) {
    CGatedStemsProvider provider;
    auto pTranslator = std::make_unique<CTranslator>(WordMap{{"Go", W("Идти")}}, "EN", &provider);
    ASSERT_TRUE(provider.WaitUntilAsked());
    std::thread opener([&] { provider.Open(); });
    pTranslator.reset();  // waits for the load, which holds the provider
    opener.join();
    EXPECT_EQ(provider.m_nOpened, 1);
}

TEST(Translator, KnowsTheWordsOfItsSourceLanguage) {
    CDictionaryFolder folder({{"House", "Дом"}, {"Go", "Идти"}, {"Entree", "Вход"}});
    CFakeWordStemsProvider provider;
    provider.m_pStems->m_spelled = {"zebra", "houses"};
    provider.m_irregular["EN"] = "went go\n";
    std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
    struct Case {
        const char* word;
        bool bKnown;
    };
    const Case kCases[] = {
        {"House", true},   {"house", true},    {"HOUSE", true},   {"(house),", true}, {"went", true},
        {"houses", true},  {"zebra", true},    {"l'entree", true}, {"Hovse", false},  {"ltem", false},
        {"", false},       {"'''", false},     {"h", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(pTranslator->Knows(W(c.word)), c.bKnown);
    }
}

TEST(Translator, BadInputGivesAnAnswerOrNothing) {
    CDictionaryFolder folder({{"House", "Дом"}, {"A", "Б"}});
    CFakeWordStemsProvider provider;
    std::unique_ptr<CTranslator> pTranslator = folder.Translator(&provider);
    std::string strBinary;
    for (int i = 0; i < 256; ++i) strBinary += static_cast<char>(i);
    const std::string kInputs[] = {std::string(5000, 'a'),  strBinary, std::string(300, '-'),
                                   std::string(300, '\''),  "'-'-'-'", std::string(1000, 'a') + "'s",
                                   std::string(2, '\0'),    std::string(300, '-') + "house"};
    for (const std::string& strInput : kInputs) {
        SCOPED_TRACE(strInput.size());
        std::string strResult = "stale";
        EXPECT_TRUE(pTranslator->Translate(strInput, strResult));
        EXPECT_LE(strResult.size(), 2 * strInput.size() + 16);
        pTranslator->Knows(strInput);
    }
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
    EXPECT_EQ(messageBox.m_shown[0].style, MessageStyle::Warning)
        << "a warning of its own: the program goes on";
    EXPECT_EQ(messageBox.m_shown[0].owner, MessageOwner::None);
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
