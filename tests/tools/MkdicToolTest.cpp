#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "support/ChildProcess.h"

namespace {

std::string Base64Number(size_t n) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[n % 64]);
        n /= 64;
    } while (n);
    return s;
}

// Writes a dictd database (NAME.index and an uncompressed NAME.dict) of the
// entries: index key -> entry text.
void WriteDatabase(const std::string& strFolder, const std::string& strName,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string strData = "00-database-info\nA test database.\n",
                strIndex = "00databaseinfo\tA\t" + Base64Number(strData.size()) + "\n";
    for (const auto& [key, text] : entries) {
        strIndex += key + "\t" + Base64Number(strData.size()) + "\t" + Base64Number(text.size()) + "\n";
        strData += text;
    }
    WriteFileBytes(strFolder + "/" + strName + ".dict", strData);
    WriteFileBytes(strFolder + "/" + strName + ".index", strIndex);
}

// A small set of sources in the packages' formats.
void WriteSources(const CTempFolder& folder) {
    const std::string strDictd = folder / "dictd";
    std::filesystem::create_directories(strDictd);
    WriteDatabase(
        strDictd, "mueller7",
        {
            {"back",
             "back\n   _I  [bæk] _n. большой чан\n   _II [bæk]\n      1. _n.\n"
             "         1) спина; to turn one's back отвернуться\n         2) спинка\n"},
            {"lost", "lost\n   [lɔst] _a. потерянный и пр.\n"},
            {"window", "window\n   [ˈwɪndəʊ] _n.\n   1) окно; to look out of the window смотреть в окно\n"},
            {"mouse", "mouse\n   [maʊs] _n. (_pl. mice) мышь\n"},
            {"mice", "mice\n   [maɪs] _pl. от mouse\n"},
            {"x", "x\n   [eks] _n. икс\n"},
        });
    WriteDatabase(strDictd, "freedict-eng-fra",
                  {{"back", "back /bæk/\n1. arrière\n2. dos\n"},
                   {"street", "street /striːt/\nrue\n"},
                   {"window", "window /wɪndəʊ/\nfenêtre\n"}});
    WriteDatabase(strDictd, "freedict-fra-eng",
                  {{"dos", "dos /do/ <n, masc>\nback\n"},
                   {"rue", "rue /ʁy/ <n, fem>\nstreet\n"},
                   {"souris", "souris /suʁi/ <n, fem>\nmouse\n"}});
    WriteDatabase(strDictd, "freedict-deu-rus",
                  {{"rücken", "Rücken /ˈʁʏkn̩/ <n, masc>\n1. спина 2.\nKörperteil\n"},
                   {"boden", "Boden /ˈboːdn̩/ <n, masc>\nпол\nFußboden\n"},
                   {"maus", "Maus /maʊ̯s/ <n, fem>\nмышь\nNagetier\n"}});
    WriteDatabase(strDictd, "freedict-deu-fra",
                  {{"rücken", "Rücken /ˈʁʏkn̩/ <n, masc>\ndos\nKörperteil\n"},
                   {"straße", "Straße /ˈʃtʁaːsə/ <n, fem>\nrue\nWeg\n"}});
    WriteDatabase(strDictd, "freedict-fra-deu",
                  {{"dos", "dos /do/ <n, masc>\nRücken\nPartie du corps\n"},
                   {"rue", "rue /ʁy/ <n, fem>\nStraße\nVoie\n"}});
    WriteDatabase(strDictd, "freedict-fra-rus",
                  {{"dos", "dos /do/ <n, masc>\nспина\nPartie du corps\n"},
                   {"souris", "souris /suʁi/ <n, fem>\nмышь\nRongeur\n"}});
    WriteDatabase(strDictd, "freedict-eng-rus",
                  {{"street", "street /striːt/\nулица\n"}, {"streets", "streets /striːts/\nпроспект\n"}});
    WriteDatabase(strDictd, "freedict-deu-eng",
                  {{"strand", "Strand /ʃtʁant/ <masc, n, sg>\nbeach <n>\n"},
                   {"fenster", "Fenster /ˈfɛnstɐ/ <neut, n, sg>\nwindow <n>\n"},
                   {"strände", "Strände /ˈʃtʁɛndə/ <pl>\nbeaches\n"}});
    WriteDatabase(strDictd, "freedict-eng-deu", {{"window", "window /wɪndəʊ/\nFenster <neut>\n"}});
    WriteFileBytes(folder / "de-en",
                   "# Version :: test\n"
                   "Boden {m} :: back\n"
                   "Rücken {m} | Rücken {pl} :: back | backs\n"
                   "Straße {f} /Str./ | Straßen {pl} :: street | streets\n"
                   "Maus {f} | Mäuse {pl} :: mouse | mice\n"
                   "Fenster {n} | Fenster {pl} :: window | windows\n"
                   "Fenster putzen :: to clean windows\n");
}

std::vector<std::string> MkdicArgs(const CTempFolder& folder, const std::string& strOut) {
    return {HOVERLEX_TOOL, "mkdic",          "--quiet", "--dictd", folder / "dictd",
            "--trans",     folder / "de-en", "--out",   strOut};
}

std::vector<std::string> Lines(const std::string& strBytes) {
    std::vector<std::string> lines;
    size_t nStart = 0;
    for (size_t i = 0; i < strBytes.size(); ++i) {
        if (strBytes[i] == '\n') {
            lines.push_back(strBytes.substr(nStart, i - nStart));
            nStart = i + 1;
        }
    }
    EXPECT_EQ(nStart, strBytes.size()) << "the last line has no line feed";
    return lines;
}

// The rows of the four files, by the English entry, in UTF-8.
using Rows = std::map<std::string, std::vector<std::string>>;

// The lines of the four files in their order: en, ru, gr, fr.
using Files = std::vector<std::vector<std::string>>;

Files ReadFiles(const std::string& strFolder) {
    Files files;
    for (const char* name : {"en.dic", "ru.dic", "gr.dic", "fr.dic"})
        files.push_back(Lines(ReadFileBytes(strFolder + "/" + name)));
    return files;
}

// A word's translation as the lookup of a pair finds it: the first row
// where both cells are there, in UTF-8; "(no row)" where none is.
std::string Translation(const Files& files, size_t nFrom, const std::string& strWord, size_t nTo) {
    for (size_t k = 0; k < files[nFrom].size(); ++k)
        if (Cp1251ToUtf8(files[nFrom][k]) == strWord && !files[nTo][k].empty()) return Cp1251ToUtf8(files[nTo][k]);
    return "(no row)";
}

// A table of lookups over the built files, each named for its trace: the
// word in the file nFrom and what the lookup into the file nTo finds.
struct TranslationCase {
    const char* name;
    size_t nFrom;
    const char* word;
    size_t nTo;
    const char* translation;
};

void ExpectTranslations(const Files& files, std::initializer_list<TranslationCase> cases) {
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Translation(files, c.nFrom, c.word, c.nTo), c.translation);
    }
}

Rows ReadRows(const std::string& strFolder, std::vector<std::string>* pOrder = nullptr) {
    const Files files = ReadFiles(strFolder);
    Rows rows;
    for (size_t k = 0; k < files[0].size(); ++k) {
        std::vector<std::string> row;
        for (auto& f : files) {
            EXPECT_EQ(f.size(), files[0].size()) << "the files are not aligned";
            row.push_back(k < f.size() ? Cp1251ToUtf8(f[k]) : "");
        }
        // The first row of an English entry is the one the lookup finds; the
        // rows of the other languages' own headwords may repeat it.
        if (rows.emplace(row[0], row).second && pOrder) pOrder->push_back(row[0]);
    }
    return rows;
}

}  // namespace

TEST(MkdicTool, BuildsAlignedRowsThatShareOneSense) {
    CTempFolder folder;
    WriteSources(folder);
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);

    // The format: code page 1251 (no byte that the code page lacks), LF line
    // ends, at most 98 bytes, a capital first letter.
    for (const char* name : {"en.dic", "ru.dic", "gr.dic", "fr.dic"}) {
        SCOPED_TRACE(name);
        for (const std::string& line : Lines(ReadFileBytes(folder / "out" + std::string("/") + name))) {
            EXPECT_LE(line.size(), 98u);
            EXPECT_EQ(line.find('\r'), std::string::npos);
            EXPECT_EQ(line.find('\x98'), std::string::npos);
            if (!line.empty()) {
                unsigned char c = static_cast<unsigned char>(line[0]);
                EXPECT_EQ(ToUpper1251(c), c) << line;
            }
        }
    }

    Rows rows = ReadRows(folder / "out");
    struct Case {
        const char* english;
        const char* russian;
        const char* german;
        const char* french;
    };
    const Case kCases[] = {
        // The second homonym's first sense, because German and French agree
        // on it; Rücken over Boden, dos over arrière.
        {"Back", "Спина", "Ruecken", "Dos"},
        // No Russian in the English-Russian dictionary: FreeDict's gives it;
        // ß spelled ss and the abbreviation between slashes gone.
        {"Street", "Улица", "Strasse", "Rue"},
        // "и пр." is not part of the translation.
        {"Lost", "Потерянный", "", ""},
        {"Window", "Окно", "Fenster", "Fenetre"},
        {"Mouse", "Мышь", "Maus", "Souris"},
        // The hand-written rows of the most common words.
        {"House", "Дом", "Haus", "Maison"},
        {"Car", "Машина", "Auto", "Voiture"},
        {"The", "Определённый артикль", "Der", "Le"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.english);
        auto it = rows.find(c.english);
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->second, (std::vector<std::string>{c.english, c.russian, c.german, c.french}));
    }
    // No row for a regular plural, an infinitive with "to", a single letter, or a
    // headword without any translation.
    // Nor for an irregular form whose headword has a row: the lookup reaches
    // "mice" through the morphology.
    for (const char* absent : {"Backs", "Windows", "To clean windows", "X", "Mice"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(rows.count(absent), 0u);
    }
}

TEST(MkdicTool, EveryHeadwordOfTheSourcesIsReachableInItsOwnLanguage) {
    CTempFolder folder;
    WriteSources(folder);
    std::filesystem::create_directories(folder / "out");
    std::vector<std::string> args = MkdicArgs(folder, folder / "out");
    args.erase(std::find(args.begin(), args.end(), "--quiet"));
    CChildProcess child;
    ASSERT_TRUE(child.Start(args, {}, {}, folder / "stdout", folder / "stderr"));
    ASSERT_EQ(child.Wait(std::chrono::seconds(60)), 0) << ReadFileBytes(folder / "stderr");
    // The report names each source with its headwords reachable before and
    // after the rows of their own.
    std::string strOut = ReadFileBytes(folder / "stdout");
    EXPECT_NE(strOut.find("freedict-deu-eng (German)"), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("before"), std::string::npos);

    const Files files = ReadFiles(folder / "out");
    struct Case {
        size_t nFrom;
        const char* word;
        size_t nTo;
        const char* translation;
    };
    const Case kCases[] = {
        {2, "Boden", 0, "Back"},        // a German headword that no pivot row picked
        {2, "Straende", 0, "(no row)"},  // a plural with an entry of its own is a form
        // The German headword's Russian (пол, the floor) is another sense than
        // its English (back): each answers for the German word, but no row
        // pairs the Russian word with the English one.
        {2, "Boden", 1, "Пол"},
        {1, "Пол", 2, "Boden"},
        {1, "Пол", 0, "(no row)"},
        // Only the first two senses of the English-Russian dictionary give rows.
        {1, "Спинка", 0, "(no row)"},
        {3, "Souris", 0, "Mouse"},
        {3, "Dos", 0, "Back"},
        // An inflected form whose headword has a row answers through the
        // morphology: no row of its own with another word (streets ->
        // проспект); the Russian word's row answers with the headword.
        {0, "Streets", 1, "(no row)"},
        {1, "Проспект", 0, "Street"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Translation(files, c.nFrom, c.word, c.nTo), c.translation);
    }
}

// Sources whose rows go wrong when each cell is taken as it comes: the
// English-Russian dictionary's descriptions and affixes, and German and
// French headwords whose dictionaries into each language give other senses.
void WriteTrickySources(const CTempFolder& folder) {
    WriteSources(folder);
    const std::string strDictd = folder / "dictd";
    WriteDatabase(
        strDictd, "mueller7",
        {
            {"-timer", "-timer\n   _n. в сложных словах: part-timer занятый неполную неделю\n"},
            {"timer", "timer\n   _n.\n   1) хронометрист\n   2) таймер\n"},
            {"riser", "riser\n   _n.\n   1) тот, кто встаёт; he is an early riser он встаёт рано\n   2) стояк\n"},
            {"hardener", "hardener\n   _n. _тех. вещество, способствующее закалке, увеличению твёрдости\n"},
            {"moorland", "moorland\n   _n. местность, поросшая вереском\n"},
            {"momentous", "momentous\n   _a. важный, имеющий важное значение\n"},
            {"triad", "triad\n   _n.\n   1) что-л., состоящее из трёх частей; тройка\n"},
            {"revocable", "revocable\n   _a. подлежащий отмене, отменяемый\n"},
            {"whoever", "whoever\n   _pron. кто бы ни\n"},
            {"tuning", "tuning\n   1. _pres-p. от tune\n   2. _n. настройка\n"},
            {"floor", "floor\n   _n. пол\n"},
        });
    WriteDatabase(strDictd, "freedict-deu-fra",
                  {{"fuzzi", "Fuzzi <n, masc>\nemberlificoteur\n"},
                   {"marschall", "Marschall <n, masc>\nmaréchal\n"},
                   {"stimmen", "Stimmen <n, neut>\naccordage\n"}});
    WriteDatabase(strDictd, "freedict-deu-rus", {{"stimmen", "Stimmen <n, neut>\nнастройка\n"}});
    WriteDatabase(strDictd, "freedict-fra-deu", {{"binaire", "binaire <adj>\nbinär\n"}});
    WriteDatabase(strDictd, "freedict-fra-rus", {{"binaire", "binaire <adj>\nдвоичный\n"}});
    WriteFileBytes(folder / "de-en",
                   "# Version :: test\n"
                   "Fuzzi {m} :: chap\n"
                   "Marschall {m} :: marshal\n"
                   "Stimmen {n} :: voting\n"
                   "Ges {n} [mus.] :: G\n"
                   "binär {adj} :: binary\n");
}

TEST(MkdicTool, PairsOnlyWordsThatADictionaryPairs) {
    CTempFolder folder;
    WriteTrickySources(folder);
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    ExpectTranslations(files, {
        {"an affix entry adds nothing to the word", 0, "Timer", 1, "Хронометрист"},
        {"a demonstrative before its clause is no translation", 0, "Riser", 1, "Стояк"},
        {"nor the kind of thing a participle describes", 0, "Hardener", 1, "(no row)"},
        {"nor the noun a participle says which of", 0, "Moorland", 1, "(no row)"},
        {"an adjective beside a participle's phrase translates", 0, "Momentous", 1, "Важный"},
        {"a pronoun standing for the thing is no translation", 0, "Triad", 1, "Тройка"},
        {"a participle's phrase translates an adjective", 0, "Revocable", 1, "Подлежащий отмене"},
        {"a clause of its own translates", 0, "Whoever", 1, "Кто бы ни"},
        {"a Russian word is paired with the English word it translates", 1, "Настройка", 0, "Tuning"},
        {"the German word keeps its Russian", 2, "Stimmen", 1, "Настройка"},
        {"a French word of another sense than the English", 3, "Emberlificoteur", 0, "(no row)"},
        {"keeps its German word", 3, "Emberlificoteur", 2, "Fuzzi"},
        {"the same word borrowed pairs two languages", 3, "Marechal", 0, "Marshal"},
        {"a French word without French-English entry", 3, "Binaire", 0, "Binary"},
        {"a letter is no translation", 2, "Ges", 0, "(no row)"},
    });
}

// The English-Russian dictionary gives most verbs as their imperfective
// only; the perfective partner answers as the imperfective does, where the
// regular change of the suffix gives one word that the spelling dictionary
// holds and that has no row of its own.
TEST(MkdicTool, PerfectiveVerbsAnswerAsTheirImperfectivePartner) {
    CTempFolder folder;
    WriteSources(folder);
    WriteDatabase(folder / "dictd", "mueller7",
                  {
                      {"compare", "compare\n   [kəmˈpɛə] _v. сравнивать\n"},
                      {"send", "send\n   [send] _v. отправлять; посылать\n"},
                      {"return", "return\n   [rɪˈtəːn] _v. возвращаться\n"},
                      {"mix", "mix\n   [mɪks] _v. смешивать\n"},
                      {"avoid", "avoid\n   [əˈvɔɪd] _v. избегать\n"},
                      {"decide", "decide\n   [dɪˈsaɪd] _v. решать\n"},
                      {"solve", "solve\n   [sɔlv] _v. решить\n"},
                      {"window", "window\n   [ˈwɪndəʊ] _n. окно\n"},
                  });
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    std::vector<std::vector<std::string>> files;
    for (const char* name : {"en.dic", "ru.dic"})
        files.push_back(Lines(ReadFileBytes(folder / "out" + std::string("/") + name)));
    auto english = [&](const std::string& strRussian) -> std::string {
        for (size_t k = 0; k < files[1].size(); ++k)
            if (Cp1251ToUtf8(files[1][k]) == strRussian && !files[0][k].empty()) return Cp1251ToUtf8(files[0][k]);
        return "(no row)";
    };
    const std::pair<const char*, const char*> kCases[] = {
        {"Сравнить", "Compare"},
        {"Отправить", "Send"},       // the л after a labial goes
        {"Возвратиться", "Return"},  // reflexive, щ back to т
        // Two candidates are words (смешать, смешить): neither is taken.
        {"Смешать", "(no row)"},
        {"Смешить", "(no row)"},
        // A perfective with a row of its own keeps its own English.
        {"Решить", "Solve"},
        // No regular change leads from избегать to избежать.
        {"Избежать", "(no row)"},
    };
    for (const auto& [russian, expected] : kCases) {
        SCOPED_TRACE(russian);
        EXPECT_EQ(english(russian), expected);
    }
    EXPECT_EQ(english("Сравнивать"), "Compare");
}

// German and French words that no dictionary gives an English word for,
// borrowed from English or sharing a borrowed root with the English verb
// that their German translation gives; and English words whose row gives
// the noun, with a later row for the verb.
TEST(MkdicTool, BorrowedWordsAndVerbSensesFindTheirEnglish) {
    CTempFolder folder;
    WriteSources(folder);
    const std::string strDictd = folder / "dictd";
    WriteDatabase(strDictd, "mueller7",
                  {
                      {"cursor", "cursor\n   _n. движок\n"},
                      {"gift", "gift\n   _n. подарок\n"},
                      {"exploiter", "exploiter\n   _n. эксплуататор\n"},
                      {"cache", "cache\n   1. _n. тайник\n   2. _v.\n      1) прятать\n"},
                      {"specify", "specify\n   _v. точно определять\n"},
                      {"likely", "likely\n   _a. вероятный\n"},
                      {"probably", "probably\n   _adv. вероятно\n"},
                      {"column", "column\n   _n.\n   1) колонна\n   2) столб\n   3) столбец\n   4) рубрика\n"},
                  });
    WriteDatabase(strDictd, "freedict-fra-rus", {{"colonne", "colonne <n, fem>\nстолбец\n"}});
    WriteDatabase(strDictd, "freedict-fra-eng", {{"colonne", "colonne <n, fem>\ncolumn\n"}});
    WriteDatabase(strDictd, "freedict-deu-fra",
                  {{"cursor", "Cursor <n, masc>\ncurseur\n"},
                   {"gift", "Gift <n, neut>\npoison\n"},
                   {"exploitieren", "exploitieren <v>\nexploiter\n"},
                   {"synthetisieren", "synthetisieren <v>\nsynthétiser\n"}});
    WriteFileBytes(folder / "de-en",
                   "# Version :: test\n"
                   "synthetisieren {vt} :: to synthesize\n");
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    ExpectTranslations(files, {
        {"a German word spelled as the English one, its French a cognate", 2, "Cursor", 0, "Cursor"},
        {"and its French word", 3, "Curseur", 0, "Cursor"},
        {"a spelling alone is no translation (Gift is poison)", 2, "Gift", 0, "(no row)"},
        {"nor is a French verb in -er an English noun", 3, "Exploiter", 0, "(no row)"},
        {"a French verb of the English verb's root", 3, "Synthetiser", 0, "To synthesize"},
        {"the word's first row gives its noun", 0, "Cache", 1, "Тайник"},
        {"a later row its verb", 1, "Прятать", 0, "Cache"},
        {"a Russian adverb the spelling dictionary takes for a form", 0, "Probably", 1, "Вероятно"},
        {"a later sense that a French word confirms", 1, "Столбец", 0, "Column"},
        {"and one that none does", 1, "Рубрика", 0, "(no row)"},
    });
}

// A Russian word that several English headwords give takes the one whose
// plain translation it is: the first sense of a part of speech before a
// second one with a label of a register, a pair that another dictionary
// confirms, the attributive use of a noun as the adjective; a verb's first single word gives its verb row; and an
// English phrase that no dictionary knows pairs with the Russian word of a
// German one only where the German word has a single sense.
TEST(MkdicTool, RussianWordsTakeTheEnglishTheyTranslateFirst) {
    CTempFolder folder;
    WriteSources(folder);
    const std::string strDictd = folder / "dictd";
    WriteDatabase(strDictd, "mueller7",
                  {
                      {"admire", "admire\n   _v.\n   1) любоваться\n   2) _ам. _разг. хотеть, желать\n"},
                      {"plan", "plan\n   1. _n.\n      1) план\n   2. _v.\n      1) составлять план, планировать\n"},
                      {"prearrange", "prearrange\n   _v. заранее подготавливать, планировать\n"},
                      {"wish", "wish\n   1. _n.\n      1) желание\n      2) просьба\n   2. _v.\n      1) желать, хотеть\n"},
                      {"command", "command\n   _n.\n   1) команда\n   2) приказ\n   3) _attr. командный\n"},
                      {"pension", "pension\n   _n.\n   1) пенсия\n   2) пансион\n"},
                      {"frame", "frame\n   1. _n. рама\n   2. _v. создавать, строить\n"},
                      {"create", "create\n   _v. творить, создавать\n"},
                      {"window", "window\n   _n. окно\n"},
                  });
    WriteDatabase(strDictd, "freedict-deu-rus",
                  {{"pension", "Pension <n, fem>\nпансионат\n"}, {"handy", "Handy <n, neut>\nмобильник\n"}});
    WriteDatabase(strDictd, "freedict-eng-rus", {{"create", "create /kriːˈeɪt/\nсоздавать\n"}});
    WriteFileBytes(folder / "de-en",
                   "# Version :: test\n"
                   "Pension {f} [Dt.] :: civil servants' pension\n"
                   "Pension {f} | Pensionen {pl} :: boarding house | boarding houses\n"
                   "Handy {n} :: mobile phone\n");
    // The commoner English word wins among equals: the examples count.
    WriteFileBytes(strDictd + "/mueller7.dict", ReadFileBytes(strDictd + "/mueller7.dict") + "plan plan plan\n");
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    ExpectTranslations(files, {
        {"a verb's first sense before another's second with a label", 1, "Желать", 0, "Wish"},
        {"the labelled sense's word of its own", 1, "Любоваться", 0, "Admire"},
        {"a second sense without a label still answers", 1, "Приказ", 0, "Command"},
        {"the attributive use gives the adjective", 1, "Командный", 0, "Command"},
        {"the commoner of two verbs with the word second", 1, "Планировать", 0, "Plan"},
        {"a pair another dictionary confirms before a first item", 1, "Создавать", 0, "Create"},
        {"a phrase of one of several senses is no pair", 1, "Пансионат", 0, "(no row)"},
        {"a phrase of the one sense is", 1, "Мобильник", 0, "Mobile phone"},
    });
    // The verb row of plan: a later row with its verb's single word.
    bool bVerbRow = false;
    for (size_t k = 0; k < files[0].size(); ++k)
        if (files[0][k] == "Plan" && Cp1251ToUtf8(files[1][k]) == "Планировать") bVerbRow = true;
    EXPECT_TRUE(bVerbRow);
}

// A word that the lists of forms take for a form of another keeps its row
// where it is a headword of its own: the lists of irregular forms give
// offer as a comparative of off, the spelling dictionary solution as a
// derivation of solute. A headword whose entry only names the word it is a
// form of goes to the morphology still.
TEST(MkdicTool, WordsOfTheirOwnKeepTheirRowsBesideTheFormsTheyResemble) {
    CTempFolder folder;
    WriteSources(folder);
    WriteDatabase(folder / "dictd", "mueller7",
                  {
                      {"off", "off\n   _adv. прочь\n"},
                      {"offer", "offer\n   _n. предложение\n"},
                      {"solute", "solute\n   _a. растворимый\n"},
                      {"solution", "solution\n   _n.\n   1) раствор\n   2) решение\n"},
                      {"try", "try\n   _v. пытаться\n"},
                      {"tried", "tried\n   1. _p. и _p-p. от try 2\n   2. _a. испытанный\n"},
                      {"window", "window\n   _n. окно\n"},
                  });
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    const std::pair<const char*, const char*> kCases[] = {
        {"Offer", "Предложение"},
        {"Solution", "Раствор"},
        {"Tried", "(no row)"},
    };
    for (const auto& [english, russian] : kCases) {
        SCOPED_TRACE(english);
        EXPECT_EQ(Translation(files, 0, english, 1), russian);
    }
}

TEST(MkdicTool, RunsTheSameTwice) {
    CTempFolder folder;
    WriteSources(folder);
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "a")), 0);
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "b")), 0);
    for (const char* name : {"en.dic", "ru.dic", "gr.dic", "fr.dic"})
        EXPECT_EQ(ReadFileBytes(folder / "a" + std::string("/") + name),
                  ReadFileBytes(folder / "b" + std::string("/") + name));
}

TEST(MkdicTool, NamesTheMissingPackagesAndKeepsTheOldFiles) {
    CTempFolder folder;
    WriteSources(folder);
    std::filesystem::remove(folder / "dictd/freedict-fra-rus.index");
    std::filesystem::remove(folder / "de-en");
    std::filesystem::create_directories(folder / "out");
    WriteFileBytes(folder / "out/en.dic", "Old\n");

    CChildProcess child;
    ASSERT_TRUE(child.Start(MkdicArgs(folder, folder / "out"), {}, {}, folder / "stdout", folder / "stderr"));
    EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 2);
    std::string strErr = ReadFileBytes(folder / "stderr");
    EXPECT_NE(strErr.find("freedict-fra-rus.index (package dict-freedict-fra-rus)"), std::string::npos)
        << strErr;
    EXPECT_NE(strErr.find("de-en (package trans-de-en)"), std::string::npos) << strErr;
    EXPECT_NE(strErr.find("apt-get install"), std::string::npos) << strErr;
    EXPECT_EQ(ReadFileBytes(folder / "out/en.dic"), "Old\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out/ru.dic"));
}

TEST(MkdicTool, RejectsUnknownArguments) {
    EXPECT_EQ(RunProgram({HOVERLEX_TOOL, "mkdic", "--frobnicate"}), 2);
    CTempFolder folder;
    WriteSources(folder);
    EXPECT_EQ(RunProgram(MkdicArgs(folder, folder / "no-such-folder")), 2);
}

// An entry that sends to another headword (a variant spelling, a synonym,
// an abbreviation, one sense or homonym of a word) takes that word's
// translation; one that names a grammatical form of another, or a word
// the dictionary lacks, makes no row. A compound the dictionary hyphenates
// answers in its solid spelling too, unless that is a word of its own.
TEST(MkdicTool, EntriesThatSendToAnotherTakeItsTranslation) {
    CTempFolder folder;
    WriteSources(folder);
    WriteDatabase(folder / "dictd", "mueller7",
                  {
                      {"connection", "connection\n   [kə'nekʃn] = connexion\n"},
                      {"connexion", "connexion\n   [kə'nekʃn] _n.\n   1) связь; in this connexion в этой связи\n"
                                    "   2) соединение\n"},
                      {"disillusionize", "disillusionize\n   = disillusion 2\n"},
                      {"disillusion", "disillusion\n   1. _n. разочарование\n   2. _v. разочаровывать\n"},
                      {"photo", "photo\n   [ˈfəʊtəʊ] _n. (_pl. os) _сокр. _разг. от photograph 1\n"},
                      {"photograph", "photograph\n   1. _n. фотография\n   2. _v. фотографировать\n"},
                      {"chimb", "chimb\n   = chime II\n"},
                      {"chime", "chime\n   _I  _n. перезвон\n   _II _n. утор\n"},
                      {"swap", "swap\n   = swop\n"},
                      {"swop", "swop\n   = swap\n"},
                      {"swot", "swot\n   = swat\n"},
                      {"swat", "swat\n   _n. зубрила\n"},
                      {"gazabo", "gazabo\n   = gazebo\n"},
                      {"mice", "mice\n   _pl. от mouse\n"},
                      {"mouse", "mouse\n   _n. мышь\n"},
                      {"worth-while", "worth-while\n   _a. стоящий\n"},
                      {"co-op", "co-op\n   _n. кооператив\n"},
                      {"coop", "coop\n   _n. курятник\n"},
                      {"window", "window\n   _n. окно\n"},
                  });
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    ExpectTranslations(files, {
        {"a variant spelling", 0, "Connection", 1, "Связь"},
        {"one numbered sense of the word", 0, "Disillusionize", 1, "Разочаровывать"},
        {"an abbreviation", 0, "Photo", 1, "Фотография"},
        {"one homonym of the word", 0, "Chimb", 1, "Утор"},
        {"a chain that ends in a translation", 0, "Swot", 1, "Зубрила"},
        {"a loop of two entries", 0, "Swap", 1, "(no row)"},
        {"a word the dictionary lacks", 0, "Gazabo", 1, "(no row)"},
        {"a grammatical form", 0, "Mice", 1, "(no row)"},
        {"a hyphenated compound written solid", 0, "Worthwhile", 1, "Стоящий"},
        {"and as the dictionary writes it", 0, "Worth-while", 1, "Стоящий"},
        {"a solid word of its own keeps its own sense", 0, "Coop", 1, "Курятник"},
    });
}

// A pick that the dictionaries of its own language contradict is left out:
// a French word whose French-English entry gives other English words only,
// a French word of the German pick that only looks like the English one
// (tipper, kipper). A German verb answers before the noun that is its
// infinitive written with a capital, which shares its key.
TEST(MkdicTool, PicksThatTheirOwnDictionaryContradictsAreLeftOut) {
    CTempFolder folder;
    WriteSources(folder);
    const std::string strDictd = folder / "dictd";
    WriteDatabase(strDictd, "mueller7",
                  {
                      {"cubic", "cubic\n   _a. кубический\n"},
                      {"tipper", "tipper\n   _n. самосвал\n"},
                      {"window", "window\n   _n. окно\n"},
                  });
    WriteDatabase(strDictd, "freedict-eng-fra",
                  {{"cubic", "cubic /kjuːbik/\ncubain\n"}, {"window", "window /wɪndəʊ/\nfenêtre\n"}});
    WriteDatabase(strDictd, "freedict-fra-eng",
                  {{"cubain", "cubain /kybɛ̃/ <adj>\nCuban\n"}, {"fenêtre", "fenêtre <n, fem>\nwindow\n"}});
    WriteDatabase(strDictd, "freedict-deu-fra", {{"kipper", "Kipper <n, masc>\nkipper\n"}});
    WriteDatabase(strDictd, "freedict-deu-rus", {{"laufen", "laufen <v>\nбегать\n"}});
    WriteDatabase(strDictd, "freedict-deu-eng",
                  {{"laufen", "Laufen <neut, n, sg>\noperation <n>\n"}, {"laufen", "laufen <v>\nrun <v>\n"}});
    WriteFileBytes(folder / "de-en",
                   "# Version :: test\n"
                   "Kipper {m} | Kipper {pl} :: tipper | tippers\n"
                   "Fenster {n} | Fenster {pl} :: window | windows\n");
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    ExpectTranslations(files, {
        {"the row keeps its Russian", 0, "Cubic", 1, "Кубический"},
        {"but not the French word of another sense", 0, "Cubic", 3, "(no row)"},
        {"a French word that only looks like the English one", 0, "Tipper", 3, "(no row)"},
        {"the German pick stays", 0, "Tipper", 2, "Kipper"},
        {"a confirmed French word stays", 0, "Window", 3, "Fenetre"},
        {"a German verb before its capitalised infinitive", 2, "Laufen", 0, "Run"},
    });
}

// A description of the English-Russian dictionary whose participle follows
// an adverb of its own says which of a kind is meant, as one that a
// participle begins does: the noun before it alone is no translation, and
// the adjective before it is a synonym. The language a word is borrowed
// from, written without a label's underscore, is no translation either.
TEST(MkdicTool, AParticipleAfterItsAdverbDescribesTheWordBeforeIt) {
    CTempFolder folder;
    WriteSources(folder);
    WriteDatabase(folder / "dictd", "mueller7",
                  {
                      {"diner-out", "diner-out\n   _n. человек, часто обедающий вне дома\n"},
                      {"asynchronous", "asynchronous\n   _a. асинхронный, не совпадающий по времени\n"},
                      {"tartlet", "tartlet\n   _n. тарталетка, небольшой открытый пирог\n"},
                      {"douceur", "douceur\n   [du:'sɜ:] фр. _n.\n   1) чаевые\n   2) взятка\n"},
                      {"window", "window\n   _n. окно\n"},
                  });
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    ExpectTranslations(files, {
        {"a noun before the description is another thing", 0, "Diner-out", 1, "(no row)"},
        {"an adjective before it is the translation", 0, "Asynchronous", 1, "Асинхронный"},
        {"an adjective before a noun is no adverb", 0, "Tartlet", 1, "Тарталетка"},
        {"the language a word is borrowed from", 0, "Douceur", 1, "Чаевые"},
    });
}

// A pick that one source alone gives is checked against another: a German
// word whose own lines give other English words is another sense (furnish:
// Eintrag, from a line of papermaking), and so is a French word of the
// English-French dictionary whose Russian translations share none with the
// English word's (its French-English partner repeats the error). The
// English of a French headword is the translation that another source
// confirms, not the first of its list. A German noun made of a verb keeps
// its own row though the spelling dictionary leads it to the verb.
TEST(MkdicTool, PicksThatOneSourceAloneGivesNeedAnotherToConfirmThem) {
    CTempFolder folder;
    WriteSources(folder);
    const std::string strDictd = folder / "dictd";
    WriteDatabase(strDictd, "mueller7",
                  {
                      {"furnish", "furnish\n   _v. снабжать\n"},
                      {"entry", "entry\n   _n. запись\n"},
                      {"dissolve", "dissolve\n   _v. растворять\n"},
                      {"window", "window\n   _n. окно\n"},
                      {"finish", "finish\n   _v. кончать\n"},
                      {"experience", "experience\n   _n. опыт\n"},
                  });
    WriteDatabase(strDictd, "freedict-eng-fra",
                  {{"dissolve", "dissolve /dɪˈzɒlv/\nrésoudre\n"}, {"window", "window /wɪndəʊ/\nfenêtre\n"}});
    WriteDatabase(strDictd, "freedict-fra-eng",
                  {{"résoudre", "résoudre <v>\ndissolve\n"},
                   {"fenêtre", "fenêtre <n, fem>\nwindow\n"},
                   {"finir", "finir <v>\n1. accommodate, end, finish, terminate\n"}});
    WriteDatabase(strDictd, "freedict-fra-rus",
                  {{"résoudre", "résoudre <v>\nрешать\n"}, {"finir", "finir <v>\nкончать\n"}});
    WriteFileBytes(folder / "de-en",
                   "# Version :: test\n"
                   "Eintrag {m} | Einträge {pl} :: entry | entries\n"
                   "Mahlguteintrag {m}; Eintrag {m} (Papierherstellung) :: furnish (papermaking)\n"
                   "Erfahrung {f} | Erfahrungen {pl} :: experience | experiences\n"
                   "erfahren {vt} :: to learn\n"
                   "Fenster {n} | Fenster {pl} :: window | windows\n");
    std::filesystem::create_directories(folder / "out");
    ASSERT_EQ(RunProgram(MkdicArgs(folder, folder / "out")), 0);
    const Files files = ReadFiles(folder / "out");
    ExpectTranslations(files, {
        {"the German word of the trade's line goes", 0, "Furnish", 2, "Mahlguteintrag"},
        {"the German word answers with its own sense", 2, "Eintrag", 0, "Entry"},
        {"the French word only FreeDict's pair gives goes", 0, "Dissolve", 3, "(no row)"},
        {"its row keeps the Russian", 0, "Dissolve", 1, "Растворять"},
        {"a French word without a second opinion stays", 0, "Window", 3, "Fenetre"},
        {"the confirmed English of a French headword", 3, "Finir", 0, "Finish"},
        {"a German noun of a verb keeps its row", 2, "Erfahrung", 0, "Experience"},
    });
}
