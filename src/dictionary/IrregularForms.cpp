#include "dictionary/IrregularForms.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

void AddLine(std::string& strOut, std::string_view form, std::string_view lemma) {
    strOut += form;
    strOut += ' ';
    strOut += lemma;
    strOut += '\n';
}

void AddWithEndings(std::string& strOut, std::string_view form, std::string_view lemma,
                    std::initializer_list<const char*> endings) {
    for (const char* pszEnding : endings) AddLine(strOut, std::string(form) + pszEnding, lemma);
}

// ------------------------------------------------------------------ English

// Forms of the commonest verbs and pronouns that WordNet's lists leave out
// (they list neither "is" nor "'s" of be, nor the object pronouns).
constexpr const char* kEnglish = R"(women woman
is be
isn be
aren be
wasn be
weren be
being be
does do
doesn do
didn do
having have
hasn have
haven have
hadn have
cannot can
couldn could
won will
wouldn would
shouldn should
mustn must
me I
my I
mine I
him he
his he
her she
hers she
us we
our we
ours we
them they
their they
theirs they
its it
an a
these this
those that
)";

// ------------------------------------------------------------------ German

// A strong or mixed verb: its infinitive, the third person of its present
// where the stem changes (or empty), its past and its past participle.
struct GermanVerb {
    const char* pszInfinitive;
    const char* pszPresent;
    const char* pszPast;
    const char* pszParticiple;
};

constexpr GermanVerb kGermanVerbs[] = {
    {"sein", "ist", "war", "gewesen"},          {"haben", "hat", "hatte", "gehabt"},
    {"werden", "wird", "wurde", "geworden"},    {"gehen", "", "ging", "gegangen"},
    {"kommen", "", "kam", "gekommen"},          {"sehen", "sieht", "sah", "gesehen"},
    {"geben", "gibt", "gab", "gegeben"},        {"nehmen", "nimmt", "nahm", "genommen"},
    {"finden", "", "fand", "gefunden"},         {"stehen", "", "stand", "gestanden"},
    {"verstehen", "", "verstand", "verstanden"}, {"liegen", "", "lag", "gelegen"},
    {"sitzen", "", "saß", "gesessen"},          {"lassen", "lässt", "ließ", "gelassen"},
    {"halten", "hält", "hielt", "gehalten"},    {"enthalten", "enthält", "enthielt", "enthalten"},
    {"fallen", "fällt", "fiel", "gefallen"},    {"tragen", "trägt", "trug", "getragen"},
    {"schlafen", "schläft", "schlief", "geschlafen"}, {"laufen", "läuft", "lief", "gelaufen"},
    {"rufen", "", "rief", "gerufen"},           {"aufrufen", "", "aufrief", "aufgerufen"},
    {"heißen", "", "hieß", "geheißen"},         {"schreiben", "", "schrieb", "geschrieben"},
    {"bleiben", "", "blieb", "geblieben"},      {"treiben", "", "trieb", "getrieben"},
    {"scheinen", "", "schien", "geschienen"},   {"steigen", "", "stieg", "gestiegen"},
    {"greifen", "", "griff", "gegriffen"},      {"zugreifen", "", "zugriff", "zugegriffen"},
    {"schneiden", "", "schnitt", "geschnitten"}, {"leiden", "", "litt", "gelitten"},
    {"fliegen", "", "flog", "geflogen"},        {"ziehen", "", "zog", "gezogen"},
    {"bieten", "", "bot", "geboten"},           {"verlieren", "", "verlor", "verloren"},
    {"schließen", "", "schloss", "geschlossen"}, {"fließen", "", "floss", "geflossen"},
    {"schießen", "", "schoss", "geschossen"},   {"singen", "", "sang", "gesungen"},
    {"trinken", "", "trank", "getrunken"},      {"binden", "", "band", "gebunden"},
    {"springen", "", "sprang", "gesprungen"},   {"beginnen", "", "begann", "begonnen"},
    {"gewinnen", "", "gewann", "gewonnen"},     {"schwimmen", "", "schwamm", "geschwommen"},
    {"sprechen", "spricht", "sprach", "gesprochen"}, {"brechen", "bricht", "brach", "gebrochen"},
    {"helfen", "hilft", "half", "geholfen"},    {"werfen", "wirft", "warf", "geworfen"},
    {"sterben", "stirbt", "starb", "gestorben"}, {"treffen", "trifft", "traf", "getroffen"},
    {"essen", "isst", "aß", "gegessen"},        {"vergessen", "vergisst", "vergaß", "vergessen"},
    {"lesen", "liest", "las", "gelesen"},       {"messen", "misst", "maß", "gemessen"},
    {"bitten", "", "bat", "gebeten"},           {"fahren", "fährt", "fuhr", "gefahren"},
    {"schlagen", "schlägt", "schlug", "geschlagen"}, {"wachsen", "wächst", "wuchs", "gewachsen"},
    {"waschen", "wäscht", "wusch", "gewaschen"}, {"tun", "tut", "tat", "getan"},
    {"wissen", "weiß", "wusste", "gewusst"},    {"kennen", "", "kannte", "gekannt"},
    {"nennen", "", "nannte", "genannt"},        {"brennen", "", "brannte", "gebrannt"},
    {"rennen", "", "rannte", "gerannt"},        {"denken", "", "dachte", "gedacht"},
    {"bringen", "", "brachte", "gebracht"},     {"senden", "", "sandte", "gesandt"},
    {"wenden", "", "wandte", "gewandt"},        {"können", "kann", "konnte", "gekonnt"},
    {"müssen", "muss", "musste", "gemusst"},    {"dürfen", "darf", "durfte", "gedurft"},
    {"sollen", "soll", "sollte", "gesollt"},    {"wollen", "will", "wollte", "gewollt"},
    {"mögen", "mag", "mochte", "gemocht"},      {"empfehlen", "empfiehlt", "empfahl", "empfohlen"},
    {"befehlen", "befiehlt", "befahl", "befohlen"}, {"stehlen", "stiehlt", "stahl", "gestohlen"},
    {"gelten", "gilt", "galt", "gegolten"},     {"schieben", "", "schob", "geschoben"},
    {"heben", "", "hob", "gehoben"},            {"frieren", "", "fror", "gefroren"},
    {"wiegen", "", "wog", "gewogen"},           {"lügen", "", "log", "gelogen"},
    {"riechen", "", "roch", "gerochen"},        {"leihen", "", "lieh", "geliehen"},
    {"meiden", "", "mied", "gemieden"},         {"weisen", "", "wies", "gewiesen"},
    {"beweisen", "", "bewies", "bewiesen"},     {"entscheiden", "", "entschied", "entschieden"},
    {"unterscheiden", "", "unterschied", "unterschieden"}, {"schweigen", "", "schwieg", "geschwiegen"},
    {"gleichen", "", "glich", "geglichen"},     {"vergleichen", "", "verglich", "verglichen"},
    {"streichen", "", "strich", "gestrichen"},  {"beschreiben", "", "beschrieb", "beschrieben"},
    {"erscheinen", "", "erschien", "erschienen"}, {"bekommen", "", "bekam", "bekommen"},
    {"beginnen", "", "begann", "begonnen"},     {"gefallen", "gefällt", "gefiel", "gefallen"},
    {"erhalten", "erhält", "erhielt", "erhalten"}, {"verlassen", "verlässt", "verließ", "verlassen"},
    {"anfangen", "fängt", "fing", "angefangen"}, {"fangen", "fängt", "fing", "gefangen"},
    {"hängen", "", "hing", "gehangen"},         {"schaffen", "", "schuf", "geschaffen"},
    {"raten", "rät", "riet", "geraten"},        {"braten", "brät", "briet", "gebraten"},
    {"stoßen", "stößt", "stieß", "gestoßen"},   {"saufen", "säuft", "soff", "gesoffen"},
    {"erfahren", "erfährt", "erfuhr", "erfahren"}, {"geschehen", "geschieht", "geschah", "geschehen"},
};

// Nouns whose plural changes the vowel: singular and plural.
constexpr const char* kGermanUmlautPlurals[][2] = {
    {"Buch", "Bücher"},     {"Apfel", "Äpfel"},     {"Haus", "Häuser"},     {"Mann", "Männer"},
    {"Vater", "Väter"},     {"Mutter", "Mütter"},   {"Bruder", "Brüder"},   {"Tochter", "Töchter"},
    {"Land", "Länder"},     {"Stadt", "Städte"},    {"Wort", "Wörter"},     {"Baum", "Bäume"},
    {"Zug", "Züge"},        {"Stuhl", "Stühle"},    {"Hand", "Hände"},      {"Nacht", "Nächte"},
    {"Gast", "Gäste"},      {"Fluss", "Flüsse"},    {"Fuß", "Füße"},        {"Kopf", "Köpfe"},
    {"Sohn", "Söhne"},      {"Bank", "Bänke"},      {"Wand", "Wände"},      {"Dorf", "Dörfer"},
    {"Glas", "Gläser"},     {"Blatt", "Blätter"},   {"Rad", "Räder"},       {"Dach", "Dächer"},
    {"Loch", "Löcher"},     {"Schloss", "Schlösser"}, {"Gott", "Götter"},   {"Wald", "Wälder"},
    {"Hof", "Höfe"},        {"Ton", "Töne"},        {"Plan", "Pläne"},      {"Platz", "Plätze"},
    {"Satz", "Sätze"},      {"Raum", "Räume"},      {"Traum", "Träume"},    {"Stock", "Stöcke"},
    {"Koch", "Köche"},      {"Gang", "Gänge"},      {"Klang", "Klänge"},    {"Markt", "Märkte"},
    {"Kraft", "Kräfte"},    {"Maus", "Mäuse"},      {"Gans", "Gänse"},      {"Kuh", "Kühe"},
    {"Sturm", "Stürme"},    {"Turm", "Türme"},      {"Wunsch", "Wünsche"},  {"Fall", "Fälle"},
    {"Ausfall", "Ausfälle"}, {"Anschluss", "Anschlüsse"}, {"Schluss", "Schlüsse"},
    {"Schlüssel", "Schlüssel"}, {"Vorgang", "Vorgänge"}, {"Zugang", "Zugänge"},
    {"Übergang", "Übergänge"}, {"Ausdruck", "Ausdrücke"}, {"Eindruck", "Eindrücke"},
    {"Vertrag", "Verträge"}, {"Antrag", "Anträge"}, {"Beitrag", "Beiträge"}, {"Auftrag", "Aufträge"},
    {"Eintrag", "Einträge"}, {"Vortrag", "Vorträge"}, {"Grund", "Gründe"}, {"Hund", "Hunde"},
    {"Bach", "Bäche"},      {"Zahn", "Zähne"},      {"Hut", "Hüte"},        {"Frucht", "Früchte"},
    {"Luft", "Lüfte"},      {"Gebrauch", "Gebräuche"}, {"Bauch", "Bäuche"},  {"Schrank", "Schränke"},
    {"Strauch", "Sträucher"}, {"Volk", "Völker"},   {"Amt", "Ämter"},       {"Band", "Bände"},
    {"Abschnitt", "Abschnitte"}, {"Zustand", "Zustände"}, {"Gegenstand", "Gegenstände"},
    {"Umstand", "Umstände"}, {"Abstand", "Abstände"}, {"Verband", "Verbände"},
};

// Adjectives whose comparison is irregular or changes the vowel: the
// positive, the comparative and the stem of the superlative.
constexpr const char* kGermanComparisons[][3] = {
    {"groß", "größer", "größt"}, {"gut", "besser", "best"},   {"viel", "mehr", "meist"},
    {"hoch", "höher", "höchst"}, {"nah", "näher", "nächst"},  {"alt", "älter", "ältest"},
    {"jung", "jünger", "jüngst"}, {"lang", "länger", "längst"}, {"kurz", "kürzer", "kürzest"},
    {"warm", "wärmer", "wärmst"}, {"kalt", "kälter", "kältest"}, {"stark", "stärker", "stärkst"},
    {"schwach", "schwächer", "schwächst"}, {"arm", "ärmer", "ärmst"}, {"hart", "härter", "härtest"},
    {"scharf", "schärfer", "schärfst"}, {"klug", "klüger", "klügst"}, {"dumm", "dümmer", "dümmst"},
    {"gern", "lieber", "liebst"}, {"oft", "öfter", "öftest"}, {"wenig", "weniger", "wenigst"},
    {"dunkel", "dunkler", "dunkelst"}, {"teuer", "teurer", "teuerst"}, {"nass", "nässer", "nässest"},
    {"grob", "gröber", "gröbst"}, {"rot", "röter", "rötest"}, {"krank", "kränker", "kränkst"},
};

// Forms of the articles, pronouns and the subjunctive that no rule above
// gives.
constexpr const char* kGerman = R"(sieh sehen
siehe sehen
gib geben
nimm nehmen
lies lesen
hilf helfen
sprich sprechen
iss essen
vergiss vergessen
wirf werfen
triff treffen
brich brechen
stirb sterben
empfiehl empfehlen
befiehl befehlen
wäre sein
wären sein
wärst sein
bin sein
bist sein
sind sein
seid sein
hätte haben
hätten haben
hättest haben
habe haben
hast haben
würde werden
würden werden
würdest werden
wirst werden
könnte können
könnten können
kannst können
müsste müssen
müssten müssen
musst müssen
dürfte dürfen
dürften dürfen
darfst dürfen
möchte mögen
möchten mögen
magst mögen
willst wollen
sollst sollen
weißt wissen
den der
dem der
des der
die der
das der
einen ein
einem ein
einer ein
eines ein
eine ein
mich ich
mir ich
dich du
dir du
ihn er
ihm er
uns wir
diese dieser
diesen dieser
diesem dieser
dieses dieser
jede jeder
jeden jeder
jedem jeder
jedes jeder
keine kein
keinen kein
keinem kein
keiner kein
keines kein
meine mein
meinen mein
meinem mein
meiner mein
ihre ihr
ihren ihr
ihrem ihr
unsere unser
welche welcher
welchen welcher
welchem welcher
welches welcher
Namen Name
Buchstaben Buchstabe
Gedanken Gedanke
)";

void AddGerman(std::string& strOut) {
    strOut += kGerman;
    for (const GermanVerb& v : kGermanVerbs) {
        std::string_view present = v.pszPresent;
        if (!present.empty()) {
            AddLine(strOut, present, v.pszInfinitive);
            // The second person: sieht -> siehst, nimmt -> nimmst.
            if (present.size() > 2 && present.back() == 't' && !present.ends_with("st"))
                AddLine(strOut, std::string(present.substr(0, present.size() - 1)) + "st", v.pszInfinitive);
        }
        std::string_view past = v.pszPast;
        // The past with its person endings: ging, gingst, gingen, gingt; the
        // subjunctive takes them after an e (ginge, gingen).
        if (past.ends_with('e'))
            AddWithEndings(strOut, past.substr(0, past.size() - 1), v.pszInfinitive,
                           {"e", "est", "en", "et"});
        else
            AddWithEndings(strOut, past, v.pszInfinitive, {"", "st", "est", "en", "t", "et", "e"});
        // The participle, also as an adjective: gegangen, gegangene, gegangenen.
        AddWithEndings(strOut, v.pszParticiple, v.pszInfinitive, {"", "e", "en", "er", "es", "em"});
    }
    for (const auto& noun : kGermanUmlautPlurals) {
        AddLine(strOut, noun[1], noun[0]);
        std::string_view plural = noun[1];
        // The dative plural adds an n: den Büchern.
        if (!plural.ends_with('n') && !plural.ends_with('s')) AddLine(strOut, std::string(plural) + "n", noun[0]);
    }
    for (const auto& adjective : kGermanComparisons) {
        AddWithEndings(strOut, adjective[1], adjective[0], {"", "e", "en", "er", "es", "em"});
        AddWithEndings(strOut, adjective[2], adjective[0], {"e", "en", "er", "es", "em"});
        // "am besten"
        AddLine(strOut, std::string(adjective[2]) + "en", adjective[0]);
    }
}

// ------------------------------------------------------------------ Russian

// Suppletive and irregular forms, fleeting vowels, the nouns in -мя and the
// forms of the pronouns.
constexpr const char* kRussian = R"(люди человек
людей человек
людям человек
людьми человек
людях человек
дети ребёнок
детей ребёнок
детям ребёнок
детьми ребёнок
детях ребёнок
ребёнка ребёнок
ребёнку ребёнок
ребёнком ребёнок
шёл идти
шла идти
шло идти
шли идти
иду идти
идёшь идти
идёт идти
идём идти
идёте идти
идут идти
пошёл пойти
пошла пойти
пошли пойти
пойду пойти
пойдёт пойти
пришёл прийти
пришла прийти
пришли прийти
придёт прийти
ушёл уйти
ушла уйти
ушли уйти
вошёл войти
вышел выйти
нашёл найти
нашла найти
нашли найти
найдёт найти
найду найти
хочу хотеть
хочешь хотеть
хочет хотеть
хотим хотеть
хотите хотеть
хотят хотеть
лучше хороший
лучший хороший
хуже плохой
худший плохой
больше большой
больший большой
меньше маленький
меньший маленький
был быть
была быть
было быть
были быть
буду быть
будешь быть
будет быть
будем быть
будете быть
будут быть
есть быть
ел есть
ела есть
ели есть
ем есть
ешь есть
ест есть
едим есть
едят есть
дам дать
дашь дать
даст дать
дадим дать
дадут дать
дал дать
дала дать
дали дать
мог мочь
могла мочь
могло мочь
могли мочь
могу мочь
можешь мочь
может мочь
можем мочь
можете мочь
могут мочь
лёг лечь
легла лечь
ляг лечь
сел сесть
села сесть
сяду сесть
времени время
временем время
времена время
времён время
временам время
имени имя
именем имя
имена имя
имён имя
знамени знамя
пламени пламя
племени племя
семени семя
окон окно
окна окно
деревья дерево
деревьев дерево
листья лист
братья брат
стулья стул
друзья друг
друзей друг
сыновья сын
мужья муж
крылья крыло
перья перо
проще простой
дальше далёкий
ближе близкий
выше высокий
ниже низкий
легче лёгкий
тише тихий
громче громкий
дороже дорогой
дешевле дешёвый
короче короткий
моложе молодой
старше старый
позже поздний
чаще частый
реже редкий
глубже глубокий
шире широкий
мягче мягкий
богаче богатый
быстрее быстрый
писем письмо
сестёр сестра
денег деньги
девушек девушка
ошибок ошибка
кошек кошка
ложек ложка
дня день
дню день
днём день
дни день
дней день
дням день
сна сон
сну сон
сном сон
рта рот
отца отец
отцу отец
отцом отец
отцы отец
конца конец
концу конец
концом конец
концы конец
ветра ветер
угла угол
пальца палец
лба лоб
льда лёд
церкви церковь
любви любовь
матери мать
матерью мать
дочери дочь
дочерью дочь
меня я
мне я
мной я
тебя ты
тебе ты
тобой ты
его он
ему он
нём он
него он
нему он
ним он
её она
ей она
ею она
неё она
ней она
нас мы
нам мы
нами мы
вас вы
вам вы
вами вы
их они
им они
ими они
них они
ними они
этого этот
этому этот
этим этот
этом этот
эта этот
эту этот
этой этот
это этот
эти этот
этих этот
этими этот
того тот
тому тот
той тот
ту тот
те тот
тех тот
тем тот
теми тот
всего весь
всему весь
всем весь
всех весь
все весь
вся весь
всю весь
всей весь
всё весь
кого кто
кому кто
кем кто
ком кто
чего что
чему что
чем что
чём что
моего мой
моему мой
моя мой
мою мой
моей мой
мои мой
моих мой
твоего твой
твоя твой
твою твой
своего свой
своя свой
свою свой
своей свой
свои свой
своих свой
своему свой
своим свой
своём свой
своими свой
моим мой
моём мой
моими мой
твоему твой
твоим твой
твоём твой
твоей твой
твои твой
твоих твой
твоими твой
нашего наш
нашему наш
нашим наш
нашем наш
наша наш
нашу наш
нашей наш
наше наш
наши наш
наших наш
нашими наш
вашего ваш
вашему ваш
вашим ваш
вашем ваш
ваша ваш
вашу ваш
вашей ваш
ваше ваш
ваши ваш
ваших ваш
вашими ваш
одного один
одному один
одним один
одном один
одна один
одну один
одной один
одно один
одни один
одних один
одними один
сама сам
саму сам
само сам
сами сам
всеми весь
никого никто
никому никто
никем никто
ничего ничто
ничему ничто
ничем ничто
себе себя
собой себя
)";

// The verbs of going with a prefix (прийти, пройти, выйти): their past,
// future and gerund forms share no stem with the infinitive that a suffix
// could lead back. The prefix is given as it stands before -йти; before
// -шёл, -шл- and -йд- alike (подо-шёл, подо-йдёт of подо-йти), but при-
// drops the й of its future (при-дёт of при-йти).
struct GoingPrefix {
    const char* pszPrefix;
    const char* pszFuture;  // the stem of the future and the gerund
    bool bStressed;         // вы-: вышел, выйдет (no ё)
};
constexpr GoingPrefix kGoingPrefixes[] = {
    {"при", "прид", false},   {"про", "пройд", false}, {"у", "уйд", false},     {"вы", "выйд", true},
    {"за", "зайд", false},    {"пере", "перейд", false}, {"подо", "подойд", false}, {"до", "дойд", false},
    {"обо", "обойд", false},  {"на", "найд", false},   {"во", "войд", false},   {"со", "сойд", false},
    {"ото", "отойд", false},  {"разо", "разойд", false}, {"взо", "взойд", false}, {"произо", "произойд", false},
};

// The nouns in -мя (время, имя, знамя): their cases put -ен- before the
// ending.
constexpr const char* kRussianMyaStems[] = {"вре", "и", "зна", "пла", "пле", "се", "бре", "те", "вы", "стре"};

// The cases of the small numerals.
constexpr const char* kRussianNumerals = R"(двух два
двум два
двумя два
трёх три
трём три
тремя три
четырёх четыре
четырём четыре
четырьмя четыре
пяти пять
пятью пять
шести шесть
шестью шесть
восьми восемь
девяти девять
десяти десять
десятью десять
обоих оба
обеих оба
)";

void AddRussian(std::string& strOut) {
    strOut = kRussian;
    strOut += kRussianNumerals;
    for (const char* pszStem : kRussianMyaStems) {
        const std::string strStem = pszStem;
        AddWithEndings(strOut, strStem + "мен", strStem + "мя", {"и", "ем", "а", "ам", "ами", "ах"});
        AddLine(strOut, strStem + "мён", strStem + "мя");
    }
    for (const GoingPrefix& p : kGoingPrefixes) {
        const std::string strPrefix = p.pszPrefix;
        // при-йти is written прийти; the others keep their letters.
        const std::string strVerb = strPrefix + "йти";
        const char* pszPast = p.bStressed ? "шел" : "шёл";
        AddLine(strOut, strPrefix + pszPast, strVerb);
        AddWithEndings(strOut, strPrefix + "шл", strVerb, {"а", "о", "и"});
        AddWithEndings(strOut, strPrefix + "шедш", strVerb, {"ий", "его", "ему", "им", "ем", "ая", "ей", "ую", "ее", "ие", "их", "ими"});
        const std::string strFuture = p.pszFuture;
        AddWithEndings(strOut, strFuture, strVerb, {"у", "ут", "и", "ите", "я"});
        if (p.bStressed) {
            AddWithEndings(strOut, strFuture, strVerb, {"ет", "ем", "ешь", "ете"});
        } else {
            AddWithEndings(strOut, strFuture, strVerb, {"ёт", "ём", "ёшь", "ёте"});
        }
        // The reflexive verbs of the same forms (разошлись, разойтись).
        const std::string strReflexive = strVerb + "сь";
        AddLine(strOut, strPrefix + pszPast + "ся", strReflexive);
        AddWithEndings(strOut, strPrefix + "шл", strReflexive, {"ась", "ось", "ись"});
    }
}

// ------------------------------------------------------------------ French

// Irregular plurals and the commonest irregular verb forms that the spelling
// dictionary does not lead back to their infinitive, without accents where
// the dictionaries drop them.
constexpr const char* kFrench = R"(yeux œil
messieurs monsieur
mesdames madame
mesdemoiselles mademoiselle
cieux ciel
faut falloir
fallait falloir
faudra falloir
faudrait falloir
fallu falloir
celle celui
celles ceux
lesquels lequel
lesquelles lequel
auquel lequel
auxquels lequel
auxquelles lequel
duquel lequel
desquels lequel
desquelles lequel
aïeux aïeul
travaux travail
suis être
es être
est être
sommes être
êtes être
sont être
étais être
était être
étions être
étiez être
étaient être
été être
serai être
sera être
serons être
seront être
serait être
seraient être
sois être
soit être
soient être
fut être
furent être
ai avoir
as avoir
a avoir
avons avoir
avez avoir
ont avoir
avais avoir
avait avoir
avions avoir
aviez avoir
avaient avoir
eu avoir
aura avoir
auront avoir
aurait avoir
auraient avoir
ait avoir
vais aller
vas aller
va aller
vont aller
ira aller
iront aller
irait aller
fais faire
fait faire
faisons faire
faites faire
font faire
fera faire
feront faire
ferait faire
fasse faire
peux pouvoir
peut pouvoir
peuvent pouvoir
pourra pouvoir
pourrait pouvoir
pu pouvoir
puisse pouvoir
veux vouloir
veut vouloir
veulent vouloir
voudra vouloir
voudrait vouloir
sais savoir
sait savoir
savent savoir
saura savoir
sache savoir
dois devoir
doit devoir
doivent devoir
devra devoir
devrait devoir
dû devoir
viens venir
vient venir
viennent venir
viendra venir
vois voir
voit voir
voient voir
verra voir
vu voir
prends prendre
prend prendre
prennent prendre
pris prendre
prise prendre
mis mettre
mise mettre
dit dire
dites dire
au à le
aux à les
du de le
des de un
)";

// The commonest French verbs whose stems change, which the spelling
// dictionary does not lead back to their infinitive (aurez, soyez, ayant,
// reçoivent, lue): the present in its six persons, the stem of the future
// and the conditional, the past participle; the imperfect and the present
// participle come from the stem of the first person plural, the
// subjunctive from that of the third (viennent: vienne), where the verb
// gives none of its own. The simple past in its third persons, where it is
// no common word of another kind.
struct FrenchVerb {
    const char* pszInfinitive;
    const char* pszPresent;      // six forms, separated by spaces
    const char* pszFuture;       // the stem: viendr
    const char* pszParticiple;   // venu: venue, venus, venues
    const char* pszPrefixes;     // of the verbs made from it (de re: devenir, revenir), separated by spaces
    const char* pszSimplePast;   // the third persons (vint vinrent), or none
    const char* pszSubjunctive;  // the stem (puiss) or the six forms, or none: from the present
    const char* pszImperfect;    // the stem (ét), or none: from the present
    const char* pszGerund;       // the present participle where it is not the stem's (ayant), or none
};
constexpr FrenchVerb kFrenchVerbs[] = {
    {"être", "suis es est sommes êtes sont", "ser", "été", "", "fut furent", "sois sois soit soyons soyez soient", "ét",
     "étant"},
    {"avoir", "ai as a avons avez ont", "aur", "eu", "", "eut eurent", "aie aies ait ayons ayez aient", "", "ayant"},
    {"aller", "vais vas va allons allez vont", "ir", "allé", "", "alla allèrent", "aill", "", ""},
    {"faire", "fais fais fait faisons faites font", "fer", "fait", "dé re satis contre par sur", "fit firent", "fass", "", ""},
    {"pouvoir", "peux peux peut pouvons pouvez peuvent", "pourr", "pu", "", "put purent", "puiss", "", ""},
    {"vouloir", "veux veux veut voulons voulez veulent", "voudr", "voulu", "", "voulut voulurent", "veuill", "", ""},
    {"savoir", "sais sais sait savons savez savent", "saur", "su", "", "sut surent", "sach", "", "sachant"},
    {"devoir", "dois dois doit devons devez doivent", "devr", "dû", "", "dut durent", "", "", ""},
    {"valoir", "vaux vaux vaut valons valez valent", "vaudr", "valu", "pré", "valut valurent", "vaill", "", ""},
    {"venir", "viens viens vient venons venez viennent", "viendr", "venu",
     "de re par inter pré pro sou sur con contre ad sub circon", "vint vinrent", "", "", ""},
    {"tenir", "tiens tiens tient tenons tenez tiennent", "tiendr", "tenu",
     "con ob main re sou appar dé abs entre", "tint tinrent", "", "", ""},
    {"voir", "vois vois voit voyons voyez voient", "verr", "vu", "re entre", "", "", "", ""},
    {"prendre", "prends prends prend prenons prenez prennent", "prendr", "pris", "ap com re sur entre",
     "prit prirent", "", "", ""},
    {"mettre", "mets mets met mettons mettez mettent", "mettr", "mis", "ad per pro re sou trans é o compro dé",
     "mit mirent", "", "", ""},
    {"battre", "bats bats bat battons battez battent", "battr", "battu", "a com dé re", "", "", "", ""},
    {"dire", "dis dis dit disons dites disent", "dir", "dit", "re", "", "", "", ""},
    {"lire", "lis lis lit lisons lisez lisent", "lir", "lu", "re é", "lut lurent", "", "", ""},
    {"écrire", "écris écris écrit écrivons écrivez écrivent", "écrir", "écrit", "ré", "écrivit écrivirent", "", "",
     ""},
    // inscrire, décrire: the prefix goes before "crire".
    {"crire", "cris cris crit crivons crivez crivent", "crir", "crit", "dé ins pres pros sous trans circons", "", "",
     "", ""},
    {"cevoir", "çois çois çoit cevons cevez çoivent", "cevr", "çu", "re aper con dé per", "çut çurent", "", "", ""},
    {"connaître", "connais connais connaît connaissons connaissez connaissent", "connaîtr", "connu", "re mé",
     "connut connurent", "", "", ""},
    {"naître", "nais nais naît naissons naissez naissent", "naîtr", "né", "re", "naquit naquirent", "", "", ""},
    {"paraître", "parais parais paraît paraissons paraissez paraissent", "paraîtr", "paru", "ap dis com re trans",
     "parut parurent", "", "", ""},
    {"croire", "crois crois croit croyons croyez croient", "croir", "cru", "", "crut crurent", "", "", ""},
    {"boire", "bois bois boit buvons buvez boivent", "boir", "bu", "", "", "", "", ""},
    {"vivre", "vis vis vit vivons vivez vivent", "vivr", "vécu", "sur re", "vécut vécurent", "", "", ""},
    {"suivre", "suis suis suit suivons suivez suivent", "suivr", "suivi", "pour", "suivit suivirent", "", "", ""},
    {"ouvrir", "ouvre ouvres ouvre ouvrons ouvrez ouvrent", "ouvrir", "ouvert", "r entr", "ouvrit ouvrirent", "", "",
     ""},
    {"couvrir", "couvre couvres couvre couvrons couvrez couvrent", "couvrir", "couvert", "dé re", "", "", "", ""},
    {"offrir", "offre offres offre offrons offrez offrent", "offrir", "offert", "", "", "", "", ""},
    {"souffrir", "souffre souffres souffre souffrons souffrez souffrent", "souffrir", "souffert", "", "", "", "", ""},
    {"mourir", "meurs meurs meurt mourons mourez meurent", "mourr", "mort", "", "mourut moururent", "", "", ""},
    {"quérir", "quiers quiers quiert quérons quérez quièrent", "querr", "quis", "ac con re en", "", "", "", ""},
    {"résoudre", "résous résous résout résolvons résolvez résolvent", "résoudr", "résolu", "", "résolut résolurent",
     "", "", ""},
    {"vaincre", "vaincs vaincs vainc vainquons vainquez vainquent", "vaincr", "vaincu", "con", "", "", "", ""},
    {"plaire", "plais plais plaît plaisons plaisez plaisent", "plair", "plu", "dé com", "", "", "", ""},
    {"fuir", "fuis fuis fuit fuyons fuyez fuient", "fuir", "fui", "en", "", "", "", ""},
    {"cueillir", "cueille cueilles cueille cueillons cueillez cueillent", "cueiller", "cueilli", "ac re", "", "", "",
     ""},
    {"rire", "ris ris rit rions riez rient", "rir", "ri", "sou", "", "", "", ""},
    {"conclure", "conclus conclus conclut concluons concluez concluent", "conclur", "conclu", "", "", "", "", ""},
    {"exclure", "exclus exclus exclut excluons excluez excluent", "exclur", "exclu", "", "", "", "", ""},
    {"inclure", "inclus inclus inclut incluons incluez incluent", "inclur", "inclus", "", "", "", "", ""},
};

// Verbs whose stems change by a rule: -uire (conduire: conduis, conduisons,
// conduit), -indre (craindre: crains, craignons, craint), -tir, -mir and
// -vir of the partir kind (pars, partons, parti).
constexpr const char* kFrenchUireVerbs[] = {"conduire", "produire", "réduire",  "introduire", "traduire",
                                            "construire", "détruire", "instruire", "déduire",   "induire",
                                            "reproduire", "séduire",  "reconduire", "cuire",    "reconstruire"};
constexpr const char* kFrenchIndreVerbs[] = {"craindre",  "peindre",   "joindre",   "atteindre", "éteindre",
                                             "rejoindre", "contraindre", "plaindre", "feindre",  "teindre",
                                             "enfreindre", "restreindre", "astreindre", "dépeindre", "adjoindre"};
constexpr const char* kFrenchPartirVerbs[] = {"partir",  "sortir",    "sentir",   "servir",    "dormir",   "mentir",
                                              "repartir", "ressortir", "ressentir", "consentir", "desservir",
                                              "endormir", "pressentir"};

// The words of a list separated by spaces.
std::vector<std::string> Words(std::string_view list) {
    std::vector<std::string> words;
    while (!list.empty()) {
        const size_t nSpace = list.find(' ');
        if (nSpace != 0) words.emplace_back(list.substr(0, nSpace));
        list = nSpace == std::string_view::npos ? std::string_view() : list.substr(nSpace + 1);
    }
    return words;
}

void AddFrenchVerb(std::string& strOut, const std::string& strPrefix, const FrenchVerb& v) {
    const std::string strVerb = strPrefix + v.pszInfinitive;
    auto add = [&](const std::string& strForm) { AddLine(strOut, strPrefix + strForm, strVerb); };
    const std::vector<std::string> present = Words(v.pszPresent);
    for (const std::string& str : present) add(str);
    if (present.size() != 6) return;
    auto stemOf = [](const std::string& str, std::string_view ending) {
        return str.ends_with(ending) ? str.substr(0, str.size() - ending.size()) : std::string();
    };
    const std::string strImperfect = *v.pszImperfect ? v.pszImperfect : stemOf(present[3], "ons");
    if (!strImperfect.empty()) {
        for (const char* pszEnding : {"ais", "ait", "ions", "iez", "aient"}) add(strImperfect + pszEnding);
        add(*v.pszGerund ? std::string(v.pszGerund) : strImperfect + "ant");
    }
    const std::string strFuture = v.pszFuture;
    for (const char* pszEnding : {"ai", "as", "a", "ons", "ez", "ont", "ais", "ait", "ions", "iez", "aient"})
        add(strFuture + pszEnding);
    const std::string_view subjunctive = v.pszSubjunctive;
    if (subjunctive.find(' ') != std::string_view::npos) {
        for (const std::string& str : Words(subjunctive)) add(str);
    } else if (const std::string strStem = subjunctive.empty() ? stemOf(present[5], "ent") : std::string(subjunctive);
               !strStem.empty()) {
        for (const char* pszEnding : {"e", "es", "ent"}) add(strStem + pszEnding);
        if (!subjunctive.empty())
            for (const char* pszEnding : {"ions", "iez"}) add(strStem + pszEnding);
    }
    const std::string strParticiple = v.pszParticiple;
    add(strParticiple);
    add(strParticiple + "e");
    if (!strParticiple.ends_with("s")) add(strParticiple + "s");
    add(strParticiple + "es");
    for (const std::string& str : Words(v.pszSimplePast)) add(str);
}

void AddFrench(std::string& strOut) {
    strOut = kFrench;
    for (const FrenchVerb& v : kFrenchVerbs) {
        // "crire" and "cevoir" are no verbs by themselves; "quérir" is rare.
        const std::string_view infinitive = v.pszInfinitive;
        if (infinitive != "crire" && infinitive != "cevoir" && infinitive != "quérir") AddFrenchVerb(strOut, "", v);
        for (const std::string& strPrefix : Words(v.pszPrefixes)) AddFrenchVerb(strOut, strPrefix, v);
    }
    for (const char* pszVerb : kFrenchUireVerbs) {
        const std::string strVerb = pszVerb, strStem = strVerb.substr(0, strVerb.size() - 2);  // condui
        AddWithEndings(strOut, strStem, strVerb,
                       {"s", "t", "sons", "sez", "sent", "sais", "sait", "sions", "siez", "saient", "sant", "se",
                        "ses", "te", "ts", "tes", "sit", "sirent"});
        AddWithEndings(strOut, strStem + "r", strVerb, {"ai", "as", "a", "ons", "ez", "ont", "ais", "ait", "aient"});
    }
    for (const char* pszVerb : kFrenchIndreVerbs) {
        const std::string strVerb = pszVerb, strStem = strVerb.substr(0, strVerb.size() - 4);  // crai
        AddWithEndings(strOut, strStem, strVerb,
                       {"ns", "nt", "gnons", "gnez", "gnent", "gnais", "gnait", "gnions", "gniez", "gnaient",
                        "gnant", "gne", "gnes", "nte", "nts", "ntes", "gnit", "gnirent"});
        AddWithEndings(strOut, strStem + "ndr", strVerb, {"ai", "as", "a", "ons", "ez", "ont", "ais", "ait", "aient"});
    }
    for (const char* pszVerb : kFrenchPartirVerbs) {
        const std::string strVerb = pszVerb, strStem = strVerb.substr(0, strVerb.size() - 2);  // part
        const std::string strShort = strStem.substr(0, strStem.size() - 1);                   // par
        AddWithEndings(strOut, strShort, strVerb, {"s", "t"});
        AddWithEndings(strOut, strStem, strVerb,
                       {"ons", "ez", "ent", "ais", "ait", "ions", "iez", "aient", "ant", "e", "es", "i", "ie", "is",
                        "ies", "it", "irent"});
        AddWithEndings(strOut, strVerb, strVerb, {"ai", "as", "a", "ons", "ez", "ont", "ais", "ait", "aient"});
    }
}

// Words that are forms of exactly the words that follow them on their line,
// of none where none follow, whatever the spelling dictionaries say: function
// words that they lead to a rare homograph (the possessive "seine" to the
// verb "sein", "vers" to "ver", "plus" to "plaire", "euch" to the
// possessive "ihr", "alle" to the noun "All", "einige" to the verb
// "einigen", "seit" to "sei" of sein, "wenn" to the pronoun "wen", "denn" to the article "den"; the
// adjective "obere" to the noun "Ober", a waiter), where that word's
// translation is no answer for them. French
// "sûr" arrives without its accent as "sur", whose entry is the preposition
// (on): its forms are no form of anything the dictionaries hold; nor are
// "parce" (of parce que, no form of parc) and "none" (an English word in
// French text far more often than the hour of the office, no form of non).
constexpr const char* kGermanExactForms = R"(seine
seinen seine
seinem seine
seiner seine
seines seine
euch
alle
allen alle
aller alle
alles alle
einige
seit
wenn
denn
obere
oberen
oberer
oberes
oberem
oberste
obersten
oberster
oberstes
oberstem
)";
constexpr const char* kFrenchExactForms = R"(cela
parce
none
sure
sures
surs
mais
vers
plus
)";

}  // namespace

std::string OwnExactForms(std::string_view strLanguage) {
    if (strLanguage == "GR") return kGermanExactForms;
    if (strLanguage == "FR") return kFrenchExactForms;
    return std::string();
}

std::string OwnIrregularForms(std::string_view strLanguage) {
    std::string strOut;
    if (strLanguage == "EN") {
        strOut = kEnglish;
    } else if (strLanguage == "GR") {
        AddGerman(strOut);
    } else if (strLanguage == "RU") {
        AddRussian(strOut);
    } else if (strLanguage == "FR") {
        AddFrench(strOut);
    }
    return strOut;
}
