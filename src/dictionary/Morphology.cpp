#include "dictionary/Morphology.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "dictionary/IrregularForms.h"
#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"

namespace {

constexpr unsigned char kSmallYo = 0xB8;  // ё
constexpr unsigned char kCapitalYo = 0xA8;  // Ё
constexpr unsigned char kSmallYe = 0xE5;  // е

// Words longer than this are no word of any of the languages: they are
// neither stemmed nor looked up in the tables.
constexpr size_t kLongestWord = 40;
// The spellings of one word that are given to the spelling dictionary, and
// the dictionary forms kept.
constexpr size_t kMostSpellings = 8;
constexpr size_t kMostLemmas = 8;

void AddUnique(std::vector<std::string>& list, std::string str) {
    if (str.empty()) return;
    if (std::find(list.begin(), list.end(), str) == list.end()) list.push_back(std::move(str));
}

std::string Capitalised(std::string str) {
    if (!str.empty()) str[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(str[0])));
    return str;
}

bool IsAscii(std::string_view str) {
    return std::all_of(str.begin(), str.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ä ö ü for the two letters that spell them, ß for ss.
struct Umlaut {
    const char* pszPlain;
    const char* pszUtf8;
};
constexpr Umlaut kUmlauts[] = {
    {"ae", "ä"}, {"oe", "ö"}, {"ue", "ü"}, {"Ae", "Ä"}, {"Oe", "Ö"}, {"Ue", "Ü"}, {"ss", "ß"},
};

// The German spellings of an ASCII word: each choice of the letter pairs
// that may stand for an umlaut or ß, the word as it is first.
void GermanSpellings(std::string_view word, std::vector<std::string>& out) {
    struct Place {
        size_t nAt;
        const Umlaut* pUmlaut;
    };
    std::vector<Place> places;
    for (size_t i = 0; i + 1 < word.size(); ++i)
        for (const Umlaut& u : kUmlauts)
            if (word.substr(i, 2) == u.pszPlain) {
                places.push_back({i, &u});
                ++i;
                break;
            }
    if (places.size() > 4) places.resize(4);  // 16 spellings at most
    // The choices with the most pairs turned first: "Haeuser" is Häuser.
    std::vector<unsigned> masks;
    for (unsigned m = 0; m < (1u << places.size()); ++m) masks.push_back(m);
    std::stable_sort(masks.begin(), masks.end(),
                     [](unsigned a, unsigned b) { return __builtin_popcount(a) > __builtin_popcount(b); });
    std::vector<std::string> turned;
    for (unsigned m : masks) {
        if (m == 0) continue;
        std::string str;
        size_t nFrom = 0;
        for (size_t k = 0; k < places.size(); ++k) {
            if (!(m & (1u << k))) continue;
            str += word.substr(nFrom, places[k].nAt - nFrom);
            str += places[k].pUmlaut->pszUtf8;
            nFrom = places[k].nAt + 2;
        }
        str += word.substr(nFrom);
        turned.push_back(std::move(str));
    }
    AddUnique(out, std::string(word));
    for (std::string& s : turned) AddUnique(out, std::move(s));
}

// Suffixes of our own: an ending and what replaces it, for forms that
// neither the tables nor the spelling dictionary lead back. Each candidate
// counts only where the dictionary has it, so the list may be generous.
struct Suffix {
    const char* pszEnding;
    const char* pszReplacement;
};

constexpr Suffix kEnglishSuffixes[] = {
    {"ies", "y"}, {"ied", "y"}, {"iest", "y"}, {"ier", "y"}, {"ily", "y"}, {"ves", "f"}, {"ves", "fe"},
    {"es", ""},   {"s", ""},    {"ed", ""},    {"ed", "e"},  {"d", ""},    {"ing", ""},  {"ing", "e"},
    {"est", ""},  {"est", "e"}, {"er", ""},    {"er", "e"},  {"ly", ""},   {"'s", ""},   {"s'", ""},
};
constexpr Suffix kGermanSuffixes[] = {
    {"ern", ""},  {"en", ""},   {"n", ""},    {"e", ""},    {"es", ""},   {"s", ""},    {"er", ""},
    {"em", ""},   {"st", "en"}, {"t", "en"},  {"te", "en"}, {"ten", "en"}, {"tet", "en"}, {"test", "en"},
    {"et", "en"}, {"e", "en"},  {"end", "en"}, {"ere", ""}, {"eren", ""}, {"erer", ""},  {"eres", ""},
    {"erem", ""}, {"ste", ""},  {"sten", ""}, {"ster", ""}, {"stes", ""}, {"stem", ""},  {"este", ""},
    {"esten", ""}, {"ungen", "ung"}, {"innen", "in"},
};
constexpr Suffix kRussianSuffixes[] = {
    // nouns
    {"ами", "а"}, {"ами", "о"}, {"ами", ""},  {"ями", "я"}, {"ями", "ь"}, {"ями", "е"}, {"ах", "а"},
    {"ах", "о"},  {"ах", ""},   {"ях", "я"},  {"ях", "ь"},  {"ях", "е"},  {"ов", ""},   {"ев", "й"},
    {"ев", "ь"},  {"ей", "ь"},  {"ей", "я"},  {"ей", "е"},  {"ом", ""},   {"ом", "о"},  {"ем", "ь"},
    {"ем", "е"},  {"ем", "й"},  {"ой", "а"},  {"ою", "а"},  {"ей", "я"},  {"ам", "а"},  {"ам", ""},
    {"ям", "я"},  {"ям", "ь"},  {"и", "ь"},   {"и", "я"},   {"и", "а"},   {"и", "ия"},  {"ии", "ия"},
    {"ии", "ие"}, {"ию", "ия"}, {"ией", "ия"}, {"ия", "ие"}, {"ы", "а"},   {"ы", ""},    {"у", "а"},
    {"у", ""},    {"у", "о"},   {"ю", "я"},   {"ю", "ь"},   {"е", "а"},   {"е", ""},    {"е", "о"},
    {"е", "я"},   {"а", ""},    {"а", "о"},   {"я", "ь"},   {"я", "е"},   {"я", "й"},   {"ь", ""},
    // adjectives
    {"ого", "ый"}, {"ого", "ой"}, {"ого", "ий"}, {"его", "ий"}, {"ому", "ый"}, {"ому", "ой"}, {"ему", "ий"},
    {"ыми", "ый"}, {"ими", "ий"}, {"ых", "ый"}, {"ых", "ой"}, {"их", "ий"}, {"ая", "ый"}, {"ая", "ой"},
    {"яя", "ий"}, {"ое", "ый"},  {"ое", "ой"},  {"ее", "ий"},  {"ые", "ый"}, {"ие", "ий"}, {"ым", "ый"},
    {"им", "ий"}, {"ую", "ый"},  {"юю", "ий"},  {"ой", "ый"},  {"ей", "ий"}, {"ом", "ый"}, {"ем", "ий"},
    // short adjectives (излишни, готовы, нужна)
    {"ы", "ый"},  {"и", "ий"},   {"а", "ый"},   {"о", "ый"},  {"а", "ий"},   {"на", "ный"},
    {"но", "ный"}, {"ны", "ный"}, {"ен", "ный"},
    // adjectives used as nouns, in the neuter (содержимым, будущего)
    {"ым", "ое"}, {"ого", "ое"}, {"ому", "ое"}, {"ом", "ое"}, {"им", "ее"}, {"его", "ее"}, {"ему", "ее"},
    {"ем", "ее"},
    // verbs
    {"ет", "ть"}, {"ёт", "ть"},  {"ит", "ить"}, {"ют", "ть"},  {"ут", "ть"}, {"ят", "ить"}, {"ат", "ать"},
    {"ешь", "ть"}, {"ишь", "ить"}, {"ем", "ть"}, {"им", "ить"}, {"ете", "ть"}, {"ите", "ить"}, {"ю", "ть"},
    {"у", "ть"},  {"ал", "ать"}, {"ала", "ать"}, {"али", "ать"}, {"ало", "ать"}, {"ял", "ять"},
    {"яла", "ять"}, {"яли", "ять"}, {"ил", "ить"}, {"ила", "ить"}, {"или", "ить"}, {"ило", "ить"},
    {"ел", "еть"}, {"ела", "еть"}, {"ели", "еть"}, {"ует", "овать"}, {"уют", "овать"}, {"ую", "овать"},
    {"ующий", "овать"}, {"ющий", "ть"}, {"ащий", "ать"}, {"ящий", "ить"}, {"анный", "ать"},
    {"енный", "ить"}, {"ённый", "ить"}, {"ия", "ие"}, {"ием", "ие"}, {"ию", "ие"}, {"ий", "ие"},
    // short passive participles (деактивирован, сохранена)
    {"ан", "ать"}, {"ана", "ать"}, {"ано", "ать"}, {"аны", "ать"}, {"ян", "ять"}, {"яна", "ять"},
    {"яно", "ять"}, {"яны", "ять"}, {"ен", "ить"}, {"ена", "ить"}, {"ено", "ить"}, {"ены", "ить"},
};
constexpr Suffix kFrenchSuffixes[] = {
    {"ee", "er"},  {"ees", "er"}, {"s", ""},     {"x", ""},     {"es", ""},    {"e", ""},
    {"es", "er"},  {"e", "er"},   {"ant", "er"}, {"ait", "er"}, {"ais", "er"}, {"aient", "er"},
    {"ons", "er"}, {"ez", "er"},  {"ent", "er"}, {"era", "er"}, {"erait", "er"}, {"eront", "er"},
    {"it", "ir"},  {"issent", "ir"}, {"issons", "ir"}, {"issez", "ir"}, {"issait", "ir"}, {"i", "ir"},
    {"is", "ir"},  {"ie", "ir"},  {"aux", "al"}, {"euse", "eux"}, {"euses", "eux"}, {"ive", "if"},
    {"ives", "if"}, {"ment", ""}, {"ement", ""}, {"ement", "e"}, {"elle", "el"}, {"elles", "el"},
    {"enne", "en"}, {"ennes", "en"}, {"ere", "er"}, {"eres", "er"},
};

// The infinitives a German weak participle may come from: gemacht ->
// machen, geöffnet -> öffnen, aufgemacht -> aufmachen.
void GermanParticipleVerbs(const std::string& lower, std::vector<std::string>& out) {
    size_t nGe = lower.find("ge");
    if (nGe == std::string::npos || nGe > 4 || lower.size() <= nGe + 4) return;
    for (const char* pszEnding : {"t", "et", "te", "ten", "ter", "tes", "tem"}) {
        std::string_view ending = pszEnding;
        if (!lower.ends_with(ending) || lower.size() < nGe + 2 + ending.size() + 2) continue;
        std::string stem = lower.substr(0, nGe) + lower.substr(nGe + 2, lower.size() - nGe - 2 - ending.size());
        AddUnique(out, stem + "en");
        AddUnique(out, stem + "n");
    }
}

template <size_t N>
void ApplySuffixes(const std::string& lower, const Suffix (&suffixes)[N], size_t nShortestStem,
                   std::vector<std::string>& out) {
    for (const Suffix& s : suffixes) {
        std::string ending = Utf8ToCp1251(s.pszEnding);
        if (lower.size() < ending.size() + nShortestStem || !lower.ends_with(ending)) continue;
        std::string str = lower.substr(0, lower.size() - ending.size()) + Utf8ToCp1251(s.pszReplacement);
        AddUnique(out, std::move(str));
    }
}

// Whether two lower-case words begin with the same two letters: a stem may
// change its letters after them (пишет, писать). Russian stems change
// right after the first (ищет, искать; шьёт, шить), and the Russian
// spelling dictionary leads no word to the part of a compound.
bool SameBeginning(const std::string& a, const std::string& b, size_t nLetters = 2) {
    size_t n = std::min<size_t>(nLetters, std::min(a.size(), b.size()));
    return a.compare(0, n, b, 0, n) == 0;
}

// Russian reflexive verbs that mean something else than the verb without
// -ся (находиться: be found, находить: find; пытаться: try, пытать:
// torture; отличаться: differ, отличать: distinguish): no form of theirs
// is answered by that verb.
bool IsReflexiveOfItsOwn(const std::string& verb) {
    static const std::unordered_set<std::string> s_verbs = [] {
        std::unordered_set<std::string> verbs;
        for (const char* psz :
             {"находиться", "найтись",     "являться",   "явиться",    "оказываться", "оказаться",  "казаться",
              "показаться", "становиться", "пытаться",   "попытаться",  "заниматься", "заняться",
              "относиться", "отнестись",   "получаться", "получиться", "собираться",  "собраться",  "обращаться",
              "обратиться", "прощаться",   "проститься", "состояться", "учиться",     "научиться",  "добиться",
              "добиваться", "удаваться",   "удаться",    "решаться",   "решиться",    "стремиться", "считаться",
              "выражаться", "держаться",   "тянуться",   "слушаться",  "ложиться",    "деваться",   "браться",
              "приходиться", "прийтись",   "доводиться", "случаться",  "случиться",   "сказаться",  "сказываться",
              "отличаться", "различаться"})
            verbs.insert(Utf8ToCp1251(psz));
        return verbs;
    }();
    return s_verbs.count(verb) > 0;
}

// Russian dictionaries list a verb, while the spelling dictionary leads a
// reflexive or passive form to the reflexive verb (используется ->
// использоваться) and a participle to the participle (указан -> указанный):
// the verb itself is tried after them.
constexpr Suffix kRussianDerivations[] = {
    {"ся", ""},       {"сь", ""},       {"анный", "ать"}, {"янный", "ять"}, {"енный", "ить"},
    {"енный", "еть"}, {"ённый", "ить"}, {"ющий", "ть"},   {"ащий", "ать"},  {"ящий", "ить"},
    {"ущий", "ть"},   {"вший", "ть"},   {"тый", "ть"},
    // The consonant of the participle is not the verb's: добавленный ->
    // добавить, помещённый -> поместить, оплаченный -> оплатить,
    // отражённый -> отразить, освобождённый -> освободить.
    {"бленный", "бить"}, {"вленный", "вить"}, {"пленный", "пить"}, {"мленный", "мить"},
    {"фленный", "фить"}, {"щенный", "стить"}, {"щённый", "стить"}, {"ченный", "тить"},
    {"чённый", "тить"},  {"женный", "зить"},  {"жённый", "зить"},  {"жденный", "дить"},
    {"ждённый", "дить"},
    // найденный -> найти, выведенный -> вывести.
    {"йденный", "йти"},  {"йдённый", "йти"},  {"веденный", "вести"}, {"ведённый", "вести"},
};

// A perfective verb and the imperfective of its pair, which the
// dictionaries list more often: сравнить -> сравнивать, найти -> находить,
// показать -> показывать, ответить -> отвечать. A candidate counts only
// where the spelling dictionary knows it (and the translator only where the
// dictionary has it), so the list may offer several.
constexpr Suffix kRussianImperfectives[] = {
    {"йти", "ходить"},  {"вести", "водить"}, {"нести", "носить"}, {"везти", "возить"}, {"ыть", "ывать"},
    {"нять", "нимать"}, {"чать", "чинать"},  {"ереть", "ирать"},  {"дать", "давать"},  {"ать", "ывать"},
    {"ать", "ивать"},   {"жать", "гать"},    {"ить", "ивать"},    {"чить", "чать"},    {"шить", "шать"},
    {"щить", "щать"},   {"жить", "жать"},    {"вить", "влять"},   {"бить", "блять"},   {"мить", "млять"},
    {"пить", "плять"},  {"дить", "ждать"},   {"тить", "щать"},    {"тить", "чать"},    {"тить", "чивать"},
    {"зить", "жать"},   {"стить", "щать"},   {"стить", "скать"},
};

// The imperfectives a Russian verb (lower case) may pair with, as above;
// a reflexive verb keeps its -ся.
void RussianImperfectives(const std::string& verb, std::vector<std::string>& out) {
    static const std::string kSya = Utf8ToCp1251("ся"), kIt = Utf8ToCp1251("ить"), kYat = Utf8ToCp1251("ять"),
                             kOyti = Utf8ToCp1251("ойти"), kKhodit = Utf8ToCp1251("ходить");
    std::string stem = verb, reflexive;
    if (stem.size() > kSya.size() + 3 && stem.ends_with(kSya)) {
        reflexive = kSya;
        stem.resize(stem.size() - kSya.size());
    }
    std::vector<std::string> found;
    ApplySuffixes(stem, kRussianImperfectives, 1, found);  // ввести -> вводить
    // заменить -> заменять; a short verb is no perfective (стоить, стоять).
    if (stem.size() >= 7 && stem.ends_with(kIt)) AddUnique(found, stem.substr(0, stem.size() - kIt.size()) + kYat);
    // войти -> входить, подойти -> подходить: the vowel after the prefix goes.
    if (stem.size() > kOyti.size() && stem.ends_with(kOyti))
        AddUnique(found, stem.substr(0, stem.size() - kOyti.size()) + kKhodit);
    for (std::string& str : found)
        if (str != stem) AddUnique(out, str + reflexive);
}

// The verb that a Russian word may be derived from by one of the endings
// above, if the word has one.
void DeriveRussianVerb(const std::string& word, std::vector<std::string>& out) {
    const bool bOwnReflexive = IsReflexiveOfItsOwn(FoldYo(word));
    for (const Suffix& d : kRussianDerivations) {
        std::string ending = Utf8ToCp1251(d.pszEnding);
        if (bOwnReflexive && d.pszReplacement[0] == '\0') continue;
        if (word.size() >= ending.size() + 2 && word.ends_with(ending))
            AddUnique(out, word.substr(0, word.size() - ending.size()) + Utf8ToCp1251(d.pszReplacement));
    }
}

void DeriveRussianVerbs(std::vector<std::string>& lemmas) {
    const size_t n = lemmas.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string lemma = lemmas[i];
        DeriveRussianVerb(lemma, lemmas);
    }
}

// An adjective used as a noun stands in the dictionaries in its neuter
// (содержимое, будущее), while the spelling dictionary leads its forms to
// the adjective (содержимым -> содержимый): the neuter is tried after it.
void AddRussianNeuters(std::vector<std::string>& lemmas) {
    static const Suffix kNeuters[] = {{"ый", "ое"}, {"ой", "ое"}, {"ий", "ее"}};
    const size_t n = lemmas.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string lemma = lemmas[i];
        ApplySuffixes(lemma, kNeuters, 3, lemmas);
    }
}

// Whether an English stem of one syllable ends in one vowel and one
// consonant (star, plan, stop, big): its last consonant doubles before
// -ed, -ing, -er and -est (starred, planning, bigger), so that "stared" is
// no form of "star" nor "hoped" one of "hop". Stems of more syllables
// double or not by their stress (visited, preferred), which the letters do
// not tell.
bool DoublesLastConsonant(std::string_view stem) {
    auto isVowel = [](char c) { return std::string_view("aeiou").find(c) != std::string_view::npos; };
    if (stem.size() < 3) return false;
    const char last = stem.back();
    if (isVowel(last) || last == 'w' || last == 'x' || last == 'y' || !IsLower1251(static_cast<unsigned char>(last)))
        return false;
    if (!isVowel(stem[stem.size() - 2]) || isVowel(stem[stem.size() - 3])) return false;
    size_t nVowelGroups = 0;
    for (size_t i = 0; i < stem.size(); ++i)
        if (isVowel(stem[i]) && (i == 0 || !isVowel(stem[i - 1]))) ++nVowelGroups;
    // "qu" spells a consonant (quit, quiz double too, but are left alone).
    return nVowelGroups == 1 && stem.find("qu") == std::string_view::npos;
}

// Whether an English word is the stem with -ed, -ing, -er or -est where
// the stem's last consonant should have doubled before it (stared of star,
// hoped of hop): the word is a form of another stem (stare, hope).
bool MissesDoubledConsonant(std::string_view word, std::string_view stem) {
    if (!word.starts_with(stem) || !DoublesLastConsonant(stem)) return false;
    const std::string_view rest = word.substr(stem.size());
    return rest == "ed" || rest == "ing" || rest == "er" || rest == "est";
}

// The verbs an English -ing or -ed form may come from: walking -> walk,
// making -> make, stopped -> stop, tried -> try.
void EnglishVerbsOf(const std::string& lower, std::vector<std::string>& out) {
    static const Suffix kVerbEndings[] = {
        {"ing", ""}, {"ing", "e"}, {"ied", "y"}, {"ed", ""}, {"ed", "e"},
    };
    const size_t nBefore = out.size();
    ApplySuffixes(lower, kVerbEndings, 2, out);
    // stared is no form of star, hoped none of hop.
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(nBefore), out.end(),
                             [&](const std::string& stem) { return MissesDoubledConsonant(lower, stem); }),
              out.end());
    for (const char* pszEnding : {"ing", "ed"}) {
        std::string_view ending = pszEnding;
        if (lower.size() < ending.size() + 3 || !lower.ends_with(ending)) continue;
        std::string stem = lower.substr(0, lower.size() - ending.size());
        if (stem[stem.size() - 1] == stem[stem.size() - 2]) AddUnique(out, stem.substr(0, stem.size() - 1));
    }
}

// Whether an English word is an inflection of the stem: a plural or a
// third person (-s, -es, -ies), a past (-ed, -d, -ied), an -ing form, a
// comparative or superlative (-er, -est, -ier, -iest), an adverb in -ly, a
// possessive, with a final e dropped, y turned into i, f into v, or the last
// consonant doubled. Derivations (-ment, -ness, -ive, -ion) are other words.
bool IsEnglishInflection(const std::string& word, const std::string& stem) {
    size_t n = 0;
    while (n < word.size() && n < stem.size() && word[n] == stem[n]) ++n;
    if (n == 0 || stem.size() < 2) return false;
    std::string_view stemRest = std::string_view(stem).substr(n);
    std::string_view wordRest = std::string_view(word).substr(n);
    static const char* const kAfterStem[] = {"s", "es",  "ed", "d",  "ing", "er",
                                             "r", "est", "st", "ly", "'s",  "s'"};
    auto isEnding = [](std::string_view rest, std::initializer_list<const char*> endings) {
        return std::any_of(endings.begin(), endings.end(), [&](const char* psz) { return rest == psz; });
    };
    if (stemRest.empty()) {
        // stared is no form of star (starred), hoped none of hop.
        if (MissesDoubledConsonant(word, stem)) return false;
        if (std::any_of(std::begin(kAfterStem), std::end(kAfterStem),
                        [&](const char* psz) { return wordRest == psz; }))
            return true;
        // stopped, running, bigger: the stem's last consonant doubled.
        if (wordRest.size() >= 3 && !stem.empty() && wordRest[0] == stem.back())
            return isEnding(wordRest.substr(1), {"ed", "ing", "er", "est"});
        return false;
    }
    if (stemRest == "e") return isEnding(wordRest, {"ing", "ed", "er", "est", "es"});      // making, larger
    if (stemRest == "y") return isEnding(wordRest, {"ies", "ied", "ier", "iest", "ily"});  // tried, happier
    if (stemRest == "ie") return isEnding(wordRest, {"ying"});                             // dying
    if (stemRest == "f" || stemRest == "fe") return isEnding(wordRest, {"ves"});           // knives
    return false;
}

}  // namespace

std::string FoldYo(std::string_view word) {
    std::string str = ToLower1251(word);
    for (char& c : str)
        if (static_cast<unsigned char>(c) == kSmallYo) c = static_cast<char>(kSmallYe);
    return str;
}

CMorphology::CMorphology(const std::string& strLanguage, IWordStemsProvider* pProvider)
    : m_strLanguage(strLanguage) {
    // Our own tables give a form as its own lemma beside others (the
    // participle erhalten of erhalten): that lemma is only left out.
    AddForms(OwnIrregularForms(strLanguage), false);
    const std::string strExact = OwnExactForms(strLanguage);
    for (size_t nStart = 0; nStart < strExact.size();) {
        size_t nEnd = strExact.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strExact.size();
        std::vector<std::string> fields;
        const std::string strLine = Utf8ToCp1251(strExact.substr(nStart, nEnd - nStart));
        for (size_t i = 0; i < strLine.size();) {
            size_t j = strLine.find(' ', i);
            if (j == std::string::npos) j = strLine.size();
            if (j > i) fields.push_back(strLine.substr(i, j - i));
            i = j + 1;
        }
        if (!fields.empty()) m_exactForms[FoldYo(fields[0])].assign(fields.begin() + 1, fields.end());
        nStart = nEnd + 1;
    }
    if (!pProvider) return;
    AddIrregularForms(pProvider->IrregularForms(strLanguage));
    AddAdjectives(pProvider->Adjectives(strLanguage));
    // The forms that the lists give only as forms of verbs (stood, meant):
    // a translation that shows no verb is no answer for them.
    CMorphology verbs("", nullptr);
    verbs.AddIrregularForms(pProvider->IrregularVerbForms(strLanguage));
    for (const auto& entry : verbs.m_irregular) {
        const std::vector<std::string>& verbLemmas = entry.second;
        auto it = m_irregular.find(entry.first);
        if (it != m_irregular.end() &&
            std::all_of(it->second.begin(), it->second.end(), [&](const std::string& s) {
                return std::find(verbLemmas.begin(), verbLemmas.end(), s) != verbLemmas.end();
            }))
            m_verbForms.insert(entry.first);
    }
    m_pStems = pProvider->OpenStems(strLanguage);
    // French arrives without its accents: the entries of the spelling
    // dictionary tell which letters had which.
    if (m_pStems && strLanguage == "FR") {
        for (const std::string& strEntry : m_pStems->Entries()) AddAccentedEntry(strEntry);
        std::sort(m_accented.begin(), m_accented.end());
        m_accented.erase(std::unique(m_accented.begin(), m_accented.end()), m_accented.end());
    }
}

void CMorphology::AddAccentedEntry(const std::string& strUtf8) {
    bool bOk = true;
    std::string strPlain = ToLower1251(Utf8ToCp1251Transliterated(strUtf8, '?', &bOk));
    // Only entries whose letters change without their marks matter.
    if (!bOk || strPlain.size() < 2 || IsAscii(strUtf8)) return;
    m_accented.emplace_back(std::move(strPlain), strUtf8);
}

size_t CMorphology::AddIrregularForms(std::string_view strUtf8) {
    return AddForms(strUtf8, true);
}

size_t CMorphology::AddForms(std::string_view strUtf8, bool bSelfIsOwnForm) {
    size_t nAdded = 0;
    size_t nStart = 0;
    while (nStart < strUtf8.size()) {
        size_t nEnd = strUtf8.find('\n', nStart);
        if (nEnd == std::string_view::npos) nEnd = strUtf8.size();
        std::string_view line = strUtf8.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;

        std::vector<std::string> fields;
        std::string strField;
        bool bOk = true;
        auto take = [&] {
            if (strField.empty()) return;
            bool bFieldOk = true;
            std::string str = Utf8ToCp1251Transliterated(strField, '?', &bFieldOk);
            if (!bFieldOk || str.size() > kLongestWord) bOk = false;
            fields.push_back(std::move(str));
            strField.clear();
        };
        for (char c : line) {
            if (c == ' ' || c == '\t' || c == '\r') {
                take();
            } else {
                strField += c == '_' ? ' ' : c;
            }
        }
        take();
        if (!bOk || fields.size() < 2) continue;
        std::string strKey = FoldYo(fields[0]);
        // A line that gives the form as a dictionary form of its own ("seed
        // seed", "bother bother", "feed feed fee") says that it is no form
        // of a shorter word by the rules of endings; the others it names are
        // rare readings (feed as the past of fee), no answer for it.
        if (bSelfIsOwnForm && std::any_of(fields.begin() + 1, fields.end(),
                                          [&](const std::string& str) { return FoldYo(str) == strKey; })) {
            m_ownForms.insert(std::move(strKey));
            continue;
        }
        std::vector<std::string>& lemmas = m_irregular[strKey];
        size_t nBefore = lemmas.size();
        for (size_t i = 1; i < fields.size() && lemmas.size() < kMostLemmas; ++i)
            if (FoldYo(fields[i]) != strKey) AddUnique(lemmas, fields[i]);
        if (lemmas.empty()) {
            m_irregular.erase(strKey);
        } else if (lemmas.size() > nBefore) {
            ++nAdded;
        }
    }
    return nAdded;
}

size_t CMorphology::AddAdjectives(std::string_view strUtf8) {
    std::vector<std::string> added;
    for (size_t nStart = 0; nStart < strUtf8.size();) {
        size_t nEnd = strUtf8.find('\n', nStart);
        if (nEnd == std::string_view::npos) nEnd = strUtf8.size();
        std::string_view line = strUtf8.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        const std::string_view word = line.substr(0, line.find_first_of(" \t\r"));
        if (word.empty() || word.size() > kLongestWord || word.find_first_of("_-.'") != std::string_view::npos)
            continue;
        // The lists are of lower-case ASCII words nearly all: those go in as
        // they stand.
        if (std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            added.emplace_back(word);
            continue;
        }
        bool bOk = true;
        std::string str = ToLower1251(Utf8ToCp1251Transliterated(word, '?', &bOk));
        if (bOk && !str.empty()) added.push_back(std::move(str));
    }
    const size_t nBefore = m_adjectives.size();
    if (m_adjectives.empty()) {
        m_adjectives = std::move(added);
    } else {
        m_adjectives.insert(m_adjectives.end(), std::make_move_iterator(added.begin()),
                            std::make_move_iterator(added.end()));
    }
    // WordNet's indexes come sorted, one after the other.
    if (!std::is_sorted(m_adjectives.begin(), m_adjectives.end())) std::sort(m_adjectives.begin(), m_adjectives.end());
    m_adjectives.erase(std::unique(m_adjectives.begin(), m_adjectives.end()), m_adjectives.end());
    m_adjectives.shrink_to_fit();
    return m_adjectives.size() - nBefore;
}

bool CMorphology::IsNoAdjective(std::string_view word) const {
    if (m_adjectives.empty() || word.size() > kLongestWord) return false;
    return !std::binary_search(m_adjectives.begin(), m_adjectives.end(), ToLower1251(word));
}

bool CMorphology::IsEnglishFormOf(const std::string& lower, const std::string& stem) const {
    if (!IsEnglishInflection(lower, stem)) return false;
    // A word in -er or -est is a comparative only of an adjective or an
    // adverb: matcher is no form of match, user none of use.
    auto endsInComparative = [](const std::string& str) { return str.ends_with("er") || str.ends_with("est"); };
    return !(endsInComparative(lower) && !endsInComparative(stem) && IsNoAdjective(stem));
}

void CMorphology::RestoreAccents(const std::string& strPlain, std::vector<std::string>& spellings) const {
    // The entries whose letters without accents share the longest beginning
    // with the word lend it their accents there: "preferons" takes those of
    // "préférer" for "prefer", "entrees" those of "entrée".
    auto it = std::lower_bound(m_accented.begin(), m_accented.end(), std::make_pair(strPlain, std::string()));
    auto commonPrefix = [&](const std::string& a) {
        size_t n = 0;
        while (n < a.size() && n < strPlain.size() && a[n] == strPlain[n]) ++n;
        return n;
    };
    size_t nBest = 0;
    std::vector<const std::pair<std::string, std::string>*> best;
    auto consider = [&](const std::pair<std::string, std::string>& entry) {
        size_t n = commonPrefix(entry.first);
        if (n < 3 || n < nBest) return;
        if (n > nBest) best.clear();
        nBest = n;
        best.push_back(&entry);
    };
    // Neighbours on both sides of the place the word would have.
    for (auto p = it; p != m_accented.end() && p - it < 6; ++p) consider(*p);
    for (auto p = it; p != m_accented.begin() && it - p < 6;) consider(*--p);
    for (const auto* pEntry : best) {
        // Walk the accented entry letter by letter beside the plain one.
        std::u32string accented = Utf8ToCodePoints(pEntry->second);
        std::string strOut;
        size_t nPlain = 0;
        for (char32_t cp : accented) {
            if (nPlain >= nBest) break;
            std::string strLetter;
            AppendUtf8(strLetter, cp);
            bool bLetterOk = true;
            std::string strPlainLetter = ToLower1251(Utf8ToCp1251Transliterated(strLetter, '?', &bLetterOk));
            if (!bLetterOk || nPlain + strPlainLetter.size() > nBest) break;
            strOut += strLetter;
            nPlain += strPlainLetter.size();
        }
        strOut += Cp1251ToUtf8(strPlain.substr(nPlain));
        AddUnique(spellings, std::move(strOut));
        if (spellings.size() >= kMostSpellings) return;
    }
}

std::vector<std::string> CMorphology::Spellings(std::string_view lower, std::string_view word) const {
    std::vector<std::string> out;
    AddUnique(out, Cp1251ToUtf8(word));
    if (m_strLanguage == "RU") {
        // ё written as е, and the other way round, for the spelling dictionary.
        std::string strYe = FoldYo(word);
        if (strYe != lower) AddUnique(out, Cp1251ToUtf8(strYe));
    } else if (m_strLanguage == "GR" && IsAscii(word)) {
        std::vector<std::string> german;
        GermanSpellings(word, german);
        // A word read without its capital may be a noun.
        if (lower == word) GermanSpellings(Capitalised(std::string(word)), german);
        for (std::string& s : german) AddUnique(out, std::move(s));
    } else if (m_strLanguage == "FR" && IsAscii(word) && !m_accented.empty()) {
        RestoreAccents(std::string(lower), out);
        // A past participle ends in é, ée, és or ées, which the entries
        // do not show (the verb's entry is partager): the word's last e
        // accented, after its other letters were given theirs.
        const std::string strLast = out.size() > 1 ? out[1] : out[0];
        for (const char* pszEnding : {"ees", "ee", "es", "e"}) {
            std::string_view ending = pszEnding;
            if (lower.size() < ending.size() + 3 || !lower.ends_with(ending)) continue;
            for (const std::string& strFrom : {Cp1251ToUtf8(lower), strLast}) {
                std::string str = strFrom.substr(0, strFrom.size() - ending.size()) + "\xC3\xA9" +
                                  std::string(ending.substr(1));
                AddUnique(out, std::move(str));
            }
            break;
        }
    }
    if (lower != word) AddUnique(out, Cp1251ToUtf8(lower));
    if (out.size() > kMostSpellings) out.resize(kMostSpellings);
    return out;
}

void CMorphology::SuffixLemmas(const std::string& lower, std::vector<std::string>& lemmas) const {
    if (m_strLanguage == "EN") {
        ApplySuffixes(lower, kEnglishSuffixes, 2, lemmas);
        // A doubled consonant before -ing, -ed, -er, -est: running -> run.
        for (const char* pszEnding : {"ing", "ed", "er", "est"}) {
            std::string_view ending = pszEnding;
            if (lower.size() < ending.size() + 3 || !lower.ends_with(ending)) continue;
            std::string stem = lower.substr(0, lower.size() - ending.size());
            if (stem[stem.size() - 1] == stem[stem.size() - 2]) AddUnique(lemmas, stem.substr(0, stem.size() - 1));
        }
        // The guesses keep to the spelling rules: stared is no form of star,
        // matcher none of match.
        lemmas.erase(std::remove_if(lemmas.begin(), lemmas.end(),
                                    [&](const std::string& stem) { return !IsEnglishFormOf(lower, stem); }),
                     lemmas.end());
    } else if (m_strLanguage == "GR") {
        ApplySuffixes(lower, kGermanSuffixes, 3, lemmas);
        GermanParticipleVerbs(lower, lemmas);
        // German nouns stand capitalised in the dictionaries.
        size_t n = lemmas.size();
        for (size_t i = 0; i < n; ++i) AddUnique(lemmas, Capitalised(lemmas[i]));
    } else if (m_strLanguage == "RU") {
        std::string str = lower;
        // A reflexive verb without its -ся or -сь: учится -> учить(ся).
        for (const char* pszEnding : {"ся", "сь"}) {
            std::string ending = Utf8ToCp1251(pszEnding);
            if (str.size() > ending.size() + 3 && str.ends_with(ending)) {
                std::string stem = str.substr(0, str.size() - ending.size());
                ApplySuffixes(stem, kRussianSuffixes, 2, lemmas);
                for (size_t i = 0, n = lemmas.size(); i < n; ++i) AddUnique(lemmas, lemmas[i] + ending);
            }
        }
        ApplySuffixes(FoldYo(str), kRussianSuffixes, 2, lemmas);
        // A short adjective of the masculine: хорош -> хороший, готов ->
        // готовый (after a hushing consonant or к, г, х, -ий).
        static const std::string kSoftening = Utf8ToCp1251("шжчщкгх");
        if (str.size() >= 3 && IsLower1251(static_cast<unsigned char>(str.back())) &&
            std::string_view(Utf8ToCp1251("аеёиоуыэюяйь")).find(str.back()) == std::string_view::npos)
            AddUnique(lemmas, str + Utf8ToCp1251(kSoftening.find(str.back()) != std::string::npos ? "ий" : "ый"));
    } else if (m_strLanguage == "FR") {
        const size_t nBefore = lemmas.size();
        ApplySuffixes(lower, kFrenchSuffixes, 3, lemmas);
        // An adverb in -ment is made from an adjective; a noun in -ment from
        // a verb (agencement of agencer, changement of changer), and the
        // letters before its -ment are no adjective of it (agence).
        if (lower.size() > 7 && lower.ends_with("ment") && Knows(lower.substr(0, lower.size() - 4) + "r")) {
            const std::string strBase = lower.substr(0, lower.size() - 4);
            lemmas.erase(std::remove_if(lemmas.begin() + static_cast<std::ptrdiff_t>(nBefore), lemmas.end(),
                                        [&](const std::string& str) {
                                            return str == strBase || str + "e" == strBase ||
                                                   str == strBase.substr(0, strBase.size() - 1);
                                        }),
                         lemmas.end());
        }
    }
}

namespace {

// A German noun made from a verb with -ung (Einführung, Anschauungen) is no
// form of that verb, though the spelling dictionary may lead it there: the
// verbs are dropped.
void DropVerbsOfNouns(const std::string& key, std::vector<std::string>& lemmas) {
    if (!key.ends_with("ung") && !key.ends_with("ungen")) return;
    lemmas.erase(std::remove_if(lemmas.begin(), lemmas.end(),
                                [](const std::string& s) { return ToLower1251(s).find("ung") == std::string::npos; }),
                 lemmas.end());
}

// German verbs with a prefix take the forms of the verb without it:
// aus-sieht of aussehen, über-nommen of übernehmen (the prefixes that are
// never parted from the verb put no ge- before its participle).
struct GermanPrefix {
    const char* pszPrefix;
    bool bInseparable;
};
constexpr GermanPrefix kGermanPrefixes[] = {
    {"ab", false},    {"an", false},    {"auf", false},   {"aus", false},    {"bei", false},  {"ein", false},
    {"fest", false},  {"fort", false},  {"her", false},   {"hin", false},    {"los", false},  {"mit", false},
    {"nach", false},  {"vor", false},   {"weg", false},   {"zu", false},     {"zurueck", false},
    {"zusammen", false}, {"durch", false}, {"um", false}, {"be", true},      {"emp", true},   {"ent", true},
    {"er", true},     {"ge", true},     {"miss", true},   {"ueber", true},   {"unter", true}, {"ver", true},
    {"wider", true},  {"zer", true},    {"hinter", true},
};

}  // namespace

void CMorphology::PrefixedIrregular(const std::string& key, std::vector<std::string>& lemmas) const {
    for (const GermanPrefix& p : kGermanPrefixes) {
        std::string_view prefix = p.pszPrefix;
        if (key.size() < prefix.size() + 3 || !key.starts_with(prefix)) continue;
        const std::string strRest = key.substr(prefix.size());
        auto it = m_irregular.find(strRest);
        if (it == m_irregular.end() && p.bInseparable) it = m_irregular.find("ge" + strRest);
        if (it == m_irregular.end()) continue;
        for (const std::string& strLemma : it->second) {
            // A noun keeps its capital before the prefix: Aus-gaenge, Ausgang.
            std::string str = std::string(prefix) + ToLower1251(strLemma);
            if (!strLemma.empty() && IsUpper1251(static_cast<unsigned char>(strLemma[0]))) str = Capitalised(str);
            if (FoldYo(str) != key) AddUnique(lemmas, std::move(str));
        }
        if (!lemmas.empty()) return;
    }
}

namespace {

// The prefixes that part from a German verb and put the ge- of its
// participle after them (bereit-ge-stellt of bereitstellen), as the
// dictionaries spell them.
constexpr const char* kSeparablePrefixes[] = {
    "ab",      "an",     "auf",     "aus",     "bei",     "bereit",  "dar",     "durch",   "ein",
    "empor",   "entgegen", "fehl",  "fest",    "fort",    "frei",    "heim",    "her",     "herab",
    "heran",   "herauf", "heraus",  "herbei",  "herein",  "herum",   "herunter", "hervor", "hin",
    "hinab",   "hinauf", "hinaus",  "hinein",  "hinzu",   "hoch",    "los",     "mit",     "nach",
    "nieder",  "statt",  "teil",    "um",      "voran",   "voraus",  "vorbei",  "vor",     "weg",
    "weiter",  "wieder", "zu",      "zurecht", "zurueck", "zusammen", "dazu",   "davon",   "vorueber",
    "herueber", "gegenueber", "kennen", "offen", "schwer", "sicher", "bekannt",
};

bool IsSeparablePrefix(std::string_view str) {
    return std::any_of(std::begin(kSeparablePrefixes), std::end(kSeparablePrefixes),
                       [&](const char* psz) { return str == psz; });
}

}  // namespace

void CMorphology::GermanDerivedLemmas(const std::string& lower, std::vector<std::string>& lemmas) const {
    // An infinitive with zu after its separable prefix: auf-zu-rufen of
    // aufrufen, heraus-zu-finden of herausfinden.
    for (size_t nZu = lower.find("zu", 2); nZu != std::string::npos && nZu <= 10; nZu = lower.find("zu", nZu + 1)) {
        const std::string strPrefix = lower.substr(0, nZu);
        const std::string strRest = lower.substr(nZu + 2);
        if (strRest.size() < 4 || strRest.back() != 'n' || !IsSeparablePrefix(strPrefix)) continue;
        const std::string strVerb = strPrefix + strRest;
        if (SpelledInLowerCase(strVerb)) {
            AddUnique(lemmas, strVerb);
            return;
        }
    }
    // A participle with a separable prefix: the participle without the
    // prefix leads to the verb (gestellt -> stellen, geladen -> laden), and
    // the prefix goes back before it (bereitstellen, herunterladen).
    for (size_t nGe = lower.find("ge", 2); nGe != std::string::npos && nGe <= 10; nGe = lower.find("ge", nGe + 1)) {
        if (lower.size() < nGe + 5 || !IsSeparablePrefix(std::string_view(lower).substr(0, nGe))) continue;
        const std::string strPrefix = lower.substr(0, nGe);
        const std::string strRest = lower.substr(nGe);
        std::vector<std::string> verbs = Lemmas(strRest, false);
        // The spelling dictionary's stems of a weak participle do not begin
        // as it does (gestellt -> stellen): the verbs of its shape that it
        // knows, and a strong verb's that keeps its vowel (geladen -> laden).
        std::vector<std::string> shaped;
        GermanParticipleVerbs(strRest, shaped);
        if (strRest.ends_with("en")) AddUnique(shaped, strRest.substr(2));
        for (std::string& strVerb : shaped)
            if (SpelledInLowerCase(strVerb)) AddUnique(verbs, std::move(strVerb));
        bool bAny = false;
        for (const std::string& strVerb : verbs) {
            // Verbs only: the lower-case dictionary forms of -n.
            if (strVerb.empty() || IsUpper1251(static_cast<unsigned char>(strVerb[0])) || strVerb.back() != 'n')
                continue;
            AddUnique(lemmas, strPrefix + strVerb);
            bAny = true;
        }
        if (bAny) return;
    }
    // An adverb of an adjective in -erweise: üblicherweise, möglicherweise.
    constexpr std::string_view kWeise = "erweise";
    if (lower.size() >= kWeise.size() + 4 && lower.ends_with(kWeise)) {
        std::string strAdjective = lower.substr(0, lower.size() - kWeise.size());
        if (SpelledInLowerCase(strAdjective)) AddUnique(lemmas, std::move(strAdjective));
    }
}

void CMorphology::ReflexiveLemmas(const std::string& key, std::vector<std::string>& lemmas) const {
    // The Russian spelling dictionary holds many forms in -ся as entries of
    // their own (создаются, считываться): the form without -ся leads to the
    // verb (создают -> создавать), which goes after its reflexive.
    static const std::string kSya = Utf8ToCp1251("ся"), kS = Utf8ToCp1251("сь");
    if (key.size() < kSya.size() + 4 || !(key.ends_with(kSya) || key.ends_with(kS))) return;
    const std::string strBase = key.substr(0, key.size() - kSya.size());
    const std::string strUtf8 = Cp1251ToUtf8(strBase);
    if (!m_pStems->Spell(strUtf8)) return;
    for (const std::string& strStem : m_pStems->Stems(strUtf8)) {
        bool bOk = true;
        const std::string strVerb = FoldYo(Utf8ToCp1251Transliterated(strStem, '?', &bOk));
        // Verbs only, beginning as the word does.
        if (!bOk || !SameBeginning(strVerb, key, 1) ||
            !(strVerb.ends_with(Utf8ToCp1251("ть")) || strVerb.ends_with(Utf8ToCp1251("ти")) ||
              strVerb.ends_with(Utf8ToCp1251("чь"))))
            continue;
        const std::string strReflexive = strVerb + kSya;
        if (strReflexive != key) AddUnique(lemmas, strReflexive);
        if (!IsReflexiveOfItsOwn(strReflexive)) AddUnique(lemmas, strVerb);
    }
}

std::vector<std::string> CMorphology::Lemmas(std::string_view word, bool bGuess, LemmaSources* pSources) const {
    std::vector<std::string> lemmas;
    if (pSources) *pSources = LemmaSources();
    if (word.empty() || word.size() > kLongestWord) return lemmas;
    const std::string lower = ToLower1251(word);
    const std::string key = FoldYo(word);
    if (auto it = m_exactForms.find(key); it != m_exactForms.end()) {
        if (pSources) pSources->nFromTables = pSources->nKnown = it->second.size();
        return it->second;
    }
    if (auto it = m_irregular.find(key); it != m_irregular.end()) {
        for (const std::string& s : it->second) AddUnique(lemmas, s);
    } else if (m_strLanguage == "GR") {
        PrefixedIrregular(key, lemmas);
    }
    const size_t nFromTables = lemmas.size();
    // A dictionary form of its own as the lists give it: only what they
    // give of it besides (is: be), no stem and no guess.
    if (m_ownForms.count(key)) {
        if (pSources) pSources->nFromTables = pSources->nKnown = lemmas.size();
        return lemmas;
    }
    size_t nKnown = 0;  // what the tables and the spelling dictionary gave

    // Whether the spelling dictionary has the word as a dictionary form of
    // its own, and, for German, as a noun of its own: a capitalised entry
    // spelled as the word is ("Begriff", "Speicher"), whatever verb the same
    // letters in lower case are a form of.
    bool bOwnForm = false;
    bool bOwnNoun = false;
    bool bStemmed = false;  // it led the word to a stem turned away below
    const bool bCapitalised = IsUpper1251(static_cast<unsigned char>(word[0])) &&
                              std::any_of(word.begin() + 1, word.end(),
                                          [](char c) { return IsLower1251(static_cast<unsigned char>(c)); });
    const size_t nSameLetters = m_strLanguage == "RU" ? 1 : 2;
    if (m_pStems) {
        for (const std::string& strSpelling : Spellings(lower, word)) {
            const std::vector<std::string> stems = m_pStems->Stems(strSpelling);
            // The spelling dictionary gives stems to words it does not know
            // ("main" -> "mai" in German): those are no forms of anything.
            // Asked in German and English only: the French and Russian
            // dictionaries give no such stems, and asking costs a third of a
            // French miss.
            if (stems.empty() || ((m_strLanguage == "GR" || m_strLanguage == "EN") && !m_pStems->Spell(strSpelling)))
                continue;
            bool bAny = false;
            for (const std::string& strStem : stems) {
                bool bOk = true;
                std::string str = Utf8ToCp1251Transliterated(strStem, '?', &bOk);
                // A noun spelled as a word read in lower case is another
                // word's dictionary form ("Linde" for "linde").
                if (bOk && FoldYo(str) == key &&
                    (bCapitalised || !IsUpper1251(static_cast<unsigned char>(str[0])) || lower != word))
                    bOwnForm = true;
                if (bOk && m_strLanguage == "GR" && bCapitalised && strStem == strSpelling &&
                    IsUpper1251(static_cast<unsigned char>(str[0])))
                    bOwnNoun = true;
                // A stem that does not begin as the word does is the part of
                // a compound or of a prefixed verb ("verwenden" is no form of
                // "wenden"), not its dictionary form.
                if (!bOk || FoldYo(str) == key || !SameBeginning(FoldYo(str), key, nSameLetters)) continue;
                // English stems of the spelling dictionary include derivations
                // (enlistment -> enlist, usefulness -> useful): only those the
                // word is an inflection of count. German stems of two letters
                // are the affix rules' accidents (oben -> ob).
                if ((m_strLanguage == "EN" && !IsEnglishFormOf(lower, ToLower1251(str))) ||
                    (m_strLanguage == "GR" && str.size() < 3)) {
                    // The spelling dictionary leads "hoped" to "hop" and
                    // "stared" to "star": the word is a form of the stem
                    // with its e (hope, stare), where that is a word.
                    if (m_strLanguage == "EN" && MissesDoubledConsonant(lower, ToLower1251(str))) {
                        const std::string strWithE = ToLower1251(str) + "e";
                        if (m_pStems->Spell(Cp1251ToUtf8(strWithE))) {
                            AddUnique(lemmas, strWithE);
                            bAny = true;
                        }
                        continue;
                    }
                    bStemmed = true;
                    continue;
                }
                AddUnique(lemmas, std::move(str));
                bAny = true;
            }
            // The first spelling that the dictionary leads back is the word.
            if (bAny) break;
        }
    }
    if (m_strLanguage == "RU" && lemmas.empty() && m_pStems) ReflexiveLemmas(key, lemmas);
    if (m_strLanguage == "RU") {
        DeriveRussianVerbs(lemmas);
        // A participle that the spelling dictionary holds as an entry of its
        // own leads to its verb, where it knows the verb.
        std::vector<std::string> derived;
        DeriveRussianVerb(key, derived);
        for (std::string& strVerb : derived)
            if (SpelledInLowerCase(strVerb)) AddUnique(lemmas, std::move(strVerb));
        // A perfective verb, the word or the verb it is a form of, leads to
        // the imperfective of its pair last: a rule of our own, so only with
        // bGuess (a perfective with an entry of its own names no other
        // headword for it).
        nKnown = lemmas.size();
        if (bGuess) {
            std::vector<std::string> verbs = lemmas, imperfectives;
            verbs.push_back(key);
            for (const std::string& strVerb : verbs) RussianImperfectives(strVerb, imperfectives);
            for (std::string& strVerb : imperfectives)
                if (FoldYo(strVerb) != key && SpelledInLowerCase(strVerb)) AddUnique(lemmas, std::move(strVerb));
            // The neuter of an adjective stands for its noun only where
            // nothing before it is an entry (быстрее is no form of быстрое).
            AddRussianNeuters(lemmas);
        }
    }
    if (m_strLanguage == "GR") {
        // An inflected participle (angegebenen) is answered by the
        // participle where that is a word of its own (angegeben: stated)
        // before the verb.
        for (const char* pszEnding : {"en", "e", "er", "es", "em"}) {
            std::string_view ending = pszEnding;
            if (lower.size() < ending.size() + 6 || !lower.ends_with(ending)) continue;
            std::string strParticiple = lower.substr(0, lower.size() - ending.size());
            const bool bShape = (strParticiple.find("ge") != std::string::npos &&
                                 (strParticiple.ends_with("t") || strParticiple.ends_with("en"))) ||
                                strParticiple.ends_with("iert");
            if (!bShape || !SpelledInLowerCase(strParticiple)) continue;
            lemmas.erase(std::remove(lemmas.begin(), lemmas.end(), strParticiple), lemmas.end());
            lemmas.insert(lemmas.begin(), std::move(strParticiple));
            break;
        }
        DropVerbsOfNouns(key, lemmas);
        // An adjective in -bar is a word of its own, no form of its verb
        // (erreichbar is not erreichen).
        for (const char* pszEnding : {"bar", "bare", "baren", "barer", "bares", "barem"})
            if (lower.size() > 6 && lower.ends_with(pszEnding)) {
                lemmas.erase(std::remove_if(lemmas.begin(), lemmas.end(),
                                            [](const std::string& str) { return !str.ends_with("bar"); }),
                             lemmas.end());
                break;
            }
        // A capitalised word is a noun first: the plural Eingaben of
        // Eingabe before the past of eingeben, Teile of Teil before teilen.
        if (bCapitalised)
            std::stable_partition(lemmas.begin(), lemmas.end(),
                                  [](const std::string& str) { return IsUpper1251(static_cast<unsigned char>(str[0])); });
    }
    if (m_strLanguage == "FR" && (lower.ends_with("ee") || lower.ends_with("ees"))) {
        // A participle in -ée or -ées is the verb's, no form of the noun
        // of its letters (coupée of couper, not of coupe).
        std::stable_partition(lemmas.begin(), lemmas.end(), [](const std::string& str) { return str.ends_with("er"); });
    }
    // A German noun of its own is no form of a verb or an adjective: the
    // lower-case dictionary forms of its letters are another word's
    // (begriff of begreifen, linde of lind).
    if (bOwnNoun) {
        lemmas.erase(std::remove_if(
                         lemmas.begin(), lemmas.end(),
                         [](const std::string& s) { return !IsUpper1251(static_cast<unsigned char>(s[0])); }),
                     lemmas.end());
    }
    // Suffixes of our own only where nothing better knew the word: they
    // guess, and a guess must not hide what a dictionary said. A German
    // noun that the spelling dictionary has as it stands is no form of a
    // shorter word: the -e or -er of Linde, Schiller are its own letters.
    // A word it does not know at all is a name, a term or a misreading
    // (CATED, buildd), no form of anything; nor is one it led to stems that
    // the checks above turned away (oben -> ob). French words arrive without
    // their accents, which the spellings tried give back (partagee is asked
    // as partagée): a French word unknown in all of them is most often an
    // English one in French text (hope is no form of hop).
    if (m_strLanguage != "RU") nKnown = lemmas.size();
    // Rules of our own after what the dictionaries said, where they lead to
    // no entry: German participles with a separable prefix and adverbs in
    // -erweise (bereitgestellt, üblicherweise), also where the spelling
    // dictionary leads the word to the participle (bereitgestellten ->
    // bereitgestellt, bereitstellen).
    if (bGuess && m_strLanguage == "GR" && !bOwnNoun) {
        if (lemmas.empty()) {
            GermanDerivedLemmas(lower, lemmas);
        } else {
            for (size_t i = 0, n = lemmas.size(); i < n; ++i) {
                const std::string strLemma = lemmas[i];
                if (!strLemma.empty() && !IsUpper1251(static_cast<unsigned char>(strLemma[0])) &&
                    strLemma.find("ge", 2) != std::string::npos)
                    GermanDerivedLemmas(strLemma, lemmas);
            }
        }
    }
    const bool bOwnGermanNoun =
        m_strLanguage == "GR" && bOwnForm && IsUpper1251(static_cast<unsigned char>(word[0]));
    // A French word that the spelling dictionary does not know in any
    // spelling is a name (Torres) or a word of another language, no plural
    // of another. The Russian spelling dictionary lacks much of the
    // vocabulary of computing (сокеты, локалей, виджета): there a word in
    // lower case that it does not know still takes the suffixes, a
    // capitalised one is a name (Кащеев).
    // Asked last: the spellings of a French word cost a third of its miss.
    const bool bGuessed = lemmas.empty() && bGuess && !bOwnGermanNoun && !bStemmed &&
                          !(m_pStems && (m_strLanguage != "RU" || bCapitalised) && !Knows(word));
    if (bGuessed) SuffixLemmas(lower, lemmas);
    // The word itself is no dictionary form of its own (the tables never
    // give it).
    if (auto itWord = std::find(lemmas.begin(), lemmas.end(), word); itWord != lemmas.end()) {
        if (static_cast<size_t>(itWord - lemmas.begin()) < nKnown) --nKnown;
        lemmas.erase(itWord);
    }
    if (pSources) {
        pSources->nFromTables = std::min(nFromTables, nKnown);
        pSources->nKnown = nKnown;
        pSources->bGuessed = bGuessed;
    }
    return lemmas;
}

bool CMorphology::IsFormOnly(std::string_view word, std::vector<std::string>& lemmas) const {
    lemmas.clear();
    if (word.empty() || word.size() > kLongestWord) return false;
    const std::string key = FoldYo(word);
    if (auto it = m_exactForms.find(key); it != m_exactForms.end()) {
        lemmas = it->second;
        return !lemmas.empty();
    }
    if (auto it = m_irregular.find(key); it != m_irregular.end()) {
        lemmas = it->second;
        return true;
    }
    if (!m_pStems) return false;
    const std::string lower = ToLower1251(word);
    for (const std::string& strSpelling : Spellings(lower, word)) {
        std::vector<std::string> stems = m_pStems->Stems(strSpelling);
        if (stems.empty()) continue;
        for (const std::string& strStem : stems) {
            bool bOk = true;
            std::string str = Utf8ToCp1251Transliterated(strStem, '?', &bOk);
            if (!bOk) continue;
            // A stem that does not begin as the word does makes it a
            // derivation with a prefix ("resource", "detail", "request"),
            // an entry of its own as the lookups see it.
            // German participles put "ge" before the stem (gespielt).
            const bool bParticiple = m_strLanguage == "GR" && key.size() > 4 && key.starts_with("ge") &&
                                     SameBeginning(FoldYo(str), key.substr(2));
            if (FoldYo(str) == key || (!SameBeginning(FoldYo(str), key) && !bParticiple)) {
                lemmas.clear();
                return false;  // an entry of its own
            }
            AddUnique(lemmas, std::move(str));
        }
        return !lemmas.empty();
    }
    return false;
}

void CMorphology::HeadwordsOfForm(std::string_view word, std::vector<std::string>& lemmas,
                                  std::vector<std::string>& verbs) const {
    lemmas.clear();
    verbs.clear();
    if (word.empty() || word.size() > kLongestWord) return;
    const std::string lower = ToLower1251(word);
    const std::string key = FoldYo(word);
    if (auto it = m_exactForms.find(key); it != m_exactForms.end()) {
        lemmas = it->second;
        return;
    }
    if (m_strLanguage == "EN") {
        if (auto it = m_irregular.find(key); it != m_irregular.end()) lemmas = it->second;
        if (m_ownForms.count(key)) return;  // seed is no form of see
        std::vector<std::string> candidates;
        EnglishVerbsOf(lower, candidates);
        for (std::string& strVerb : candidates)
            if (!m_pStems || m_pStems->Spell(strVerb)) AddUnique(verbs, std::move(strVerb));
    } else if (m_strLanguage == "GR" && lower == word && SpelledInLowerCase(word)) {
        // A German word that is a word in lower case is no noun: "spielen"
        // is the verb, not a form of Spiel, and the spelling dictionary's
        // stems of it ("spiel") would lead to the noun.
        if (auto it = m_irregular.find(key); it != m_irregular.end()) lemmas = it->second;
    } else {
        lemmas = Lemmas(word, false);
    }
    if (m_strLanguage != "EN") {
        // The verb of a participle, where the spelling dictionary knows it.
        std::vector<std::string> derived;
        if (m_strLanguage == "RU") DeriveRussianVerb(key, derived);
        if (m_strLanguage == "GR") GermanParticipleVerbs(lower, derived);
        // Verbs are asked in lower case only: a noun is no verb of a
        // participle.
        for (std::string& strVerb : derived)
            if (SpelledInLowerCase(strVerb)) AddUnique(lemmas, std::move(strVerb));
    }
    auto isWord = [&](const std::string& s) { return FoldYo(s) == FoldYo(word); };
    lemmas.erase(std::remove_if(lemmas.begin(), lemmas.end(), isWord), lemmas.end());
    verbs.erase(std::remove_if(verbs.begin(), verbs.end(), isWord), verbs.end());
}

bool CMorphology::SpelledInLowerCase(std::string_view word) const {
    if (!m_pStems) return false;
    std::vector<std::string> spellings;
    if (m_strLanguage == "GR" && IsAscii(word)) {
        GermanSpellings(word, spellings);
    } else {
        spellings.push_back(Cp1251ToUtf8(word));
    }
    return std::any_of(spellings.begin(), spellings.end(),
                       [&](const std::string& str) { return m_pStems->Spell(str); });
}

bool CMorphology::IsIrregularVerbForm(std::string_view word) const {
    return !m_verbForms.empty() && word.size() <= kLongestWord && m_verbForms.count(FoldYo(word)) > 0;
}

bool CMorphology::Knows(std::string_view word) const {
    if (word.empty() || word.size() > kLongestWord) return false;
    const std::string key = FoldYo(word);
    if (m_irregular.count(key) || m_exactForms.count(key) || m_ownForms.count(key)) return true;
    if (m_strLanguage == "GR") {
        std::vector<std::string> prefixed;
        PrefixedIrregular(key, prefixed);
        if (!prefixed.empty()) return true;
    }
    if (!m_pStems) return false;
    const std::string lower = ToLower1251(word);
    for (const std::string& strSpelling : Spellings(lower, word))
        if (m_pStems->Spell(strSpelling)) return true;
    return false;
}
