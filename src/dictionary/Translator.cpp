#include "dictionary/Translator.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dictionary/Languages.h"
#include "dictionary/LookAlikes.h"
#include "platform/Cp1251.h"

namespace {

// Whether a translation is a verb, where the target language shows it.
bool IsVerbTranslation(const std::string& strTo, const std::string& strValue);
// Whether a Russian translation holds an adjective.
bool HasAdjective(const std::string& strValue);
// Whether a translation plainly shows a verb: a Russian infinitive, an
// English "to ..." or a single English word with the ending of a verb
// (utilize, deteriorate).
bool ShowsVerb(const std::string& strTo, std::string_view value);
// Whether a single English word is the verb of the gerund that ends an
// English translation ("write" of "writing", "stop" of "stopping").
bool IsVerbOfGerund(const std::string& strGerund, std::string_view verb);
// What part of speech a translation plainly shows, where it shows one.
enum class Shown { Unknown, Noun, Adjective, Verb };
Shown ShownPartOfSpeech(const std::string& strTo, const std::string& strValue);

}  // namespace

CTranslator::CTranslator(const std::string& strFrom, const std::string& strTo, IMessageBox& messageBox,
                         IProcessControl& process, const std::string& strFolder, IWordStemsProvider* pStems)
    : m_strFrom(strFrom), m_strTo(strTo), m_pStemsProvider(pStems) {
    StartMorphologyLoad();
    StartEnglishLoad(strTo, strFolder);
    // English headwords whose first row translates as a noun (Call:
    // звонок) may have a later row that gives the verb (Call: назвать): that
    // one answers the verb's forms (called).
    LaterRowFunction laterRow;
    if ((strFrom == "GR" || strFrom == "FR") && (strTo == "EN" || strTo == "RU")) {
        // German and French verbs share their key with the noun or the
        // adjective of the same letters (Nutzen: utility, nutzen: utilize;
        // Verfallen: ruinous, verfallen: deteriorate): a later row that shows
        // a verb answers the verb's forms where the first row shows none.
        // The later rows of a key come one after the other: its first row
        // is looked up once.
        laterRow = [this, strTo, strKey = std::string(), pFirst = static_cast<const std::string*>(nullptr)](
                       std::string_view key, std::string_view value) mutable {
            if (key != strKey) {
                strKey.assign(key);
                auto itFirst = m_mapWords.find(strKey);
                pFirst = itFirst == m_mapWords.end() ? nullptr : &itFirst->second;
            }
            if (!pFirst || m_verbRows.count(strKey)) return;
            // "Write" beside "Writing": the verb of the first row's gerund.
            if (!ShowsVerb(strTo, value) && !(strTo == "EN" && IsVerbOfGerund(*pFirst, value))) return;
            const Shown first = ShownPartOfSpeech(strTo, *pFirst);
            if (first == Shown::Noun || first == Shown::Adjective) m_verbRows.emplace(strKey, value);
        };
    } else if (strFrom == "EN" && strTo == "RU") {
        // A later row comes after its key's first one is in the map: only the
        // headwords whose first row lacks the kind are kept.
        laterRow = [this](std::string_view key, std::string_view value) {
            const std::string strValue(value);
            const bool bVerb = IsVerbTranslation("RU", strValue), bAdjective = HasAdjective(strValue);
            if (!bVerb && !bAdjective) return;
            auto itFirst = m_mapWords.find(std::string(key));
            if (itFirst == m_mapWords.end()) return;
            if (bVerb && !IsVerbTranslation("RU", itFirst->second)) m_verbRows.emplace(key, value);
            // Not where the first row is a verb: the adjective rows of a verb
            // are its participles (Close: запертый), no sense of an adverb.
            if (bAdjective && !HasAdjective(itFirst->second) && !IsVerbTranslation("RU", itFirst->second))
                m_adjectiveRows.emplace(key, value);
        };
    }
    LoadDictionaries(m_mapWords, strFrom, strTo, LoadPolicy::WarnAndGoOn, messageBox, process, strFolder,
                     LoadKeys::SingleWords, laterRow);
    MeasureKeys();
}

CTranslator::CTranslator(WordMap mapWords, const std::string& strFrom, IWordStemsProvider* pStems,
                         const std::string& strTo)
    : m_mapWords(std::move(mapWords)), m_strFrom(strFrom), m_strTo(strTo), m_pStemsProvider(pStems) {
    StartMorphologyLoad();
    MeasureKeys();
}

CTranslator::~CTranslator() {
    // The load holds the provider; it ends before the translator goes.
    if (m_morphologyLoad.valid()) m_morphologyLoad.wait();
    if (m_englishLoad.valid()) m_englishLoad.wait();
}

namespace {

// The English dictionary is a help beside the pair: what is wrong with its
// files is not told (the pair's own load tells of the target's file).
class CQuietMessageBox : public IMessageBox {
public:
    void MessageBox(const std::string&, const std::string&, MessageStyle, MessageOwner) override {}
};
class CNoExit : public IProcessControl {
public:
    void ExitProcess(int) override {}
};

}  // namespace

void CTranslator::StartEnglishLoad(const std::string& strTo, const std::string& strFolder) {
    if (m_strFrom == "EN" || strTo == "EN" || !FindLanguage(m_strFrom) || !FindLanguage(strTo)) return;
    try {
        m_englishLoad = std::async(std::launch::async, [strTo, strFolder]() -> std::unique_ptr<CTranslator> {
            CQuietMessageBox messageBox;
            CNoExit process;
            WordMap map;
            LoadDictionaries(map, "EN", strTo, LoadPolicy::WarnAndGoOn, messageBox, process, strFolder,
                             LoadKeys::SingleWords);
            if (map.empty()) return nullptr;
            return std::make_unique<CTranslator>(std::move(map), "EN", nullptr, strTo);
        });
    } catch (const std::system_error&) {
        m_englishLoad = {};  // no thread: no English beside the pair
    }
}

const CTranslator* CTranslator::English() const {
    if (m_englishLoad.valid()) m_pEnglish = m_englishLoad.get();
    return m_pEnglish.get();
}

void CTranslator::StartMorphologyLoad() {
    // The load touches nothing of the translator: it gets the language and
    // the provider by value, and hands the morphology back through the
    // future, which orders everything it wrote before the first use.
    // Where no thread can be had, it is loaded at the first word that needs it.
    try {
        m_morphologyLoad = std::async(std::launch::async, [strFrom = m_strFrom, pProvider = m_pStemsProvider] {
            return std::make_unique<CMorphology>(strFrom, pProvider);
        });
    } catch (const std::system_error&) {
        m_morphologyLoad = {};
    }
}

void CTranslator::MeasureKeys() {
    m_nLongestKey = 0;
    m_yoKeys.clear();
    for (const auto& entry : m_mapWords) {
        m_nLongestKey = std::max(m_nLongestKey, entry.first.size());
        // Russian text mostly writes ё as е: a key with ё is found either way.
        if (entry.first.find_first_of("\xA8\xB8") != std::string::npos)
            m_yoKeys.emplace(FoldYo(entry.first), entry.first);
    }
}

std::string CTranslator::Lookup(const std::string& strKey) const {
    auto it = m_mapWords.find(strKey);
    return it == m_mapWords.end() ? std::string() : it->second;
}

bool CTranslator::Translate(const std::string& strWord, std::string& strTranslation) {
    // The letters the recogniser may have taken from the other script are
    // settled first, so that every lookup below sees one script.
    const std::string strResolved = ResolveLookAlikes(strWord, m_strFrom);
    strTranslation = TranslateResolved(strResolved);
    // What the lookups and repairs above found stands as it is; the further
    // lookups answer only where they found nothing ("" or hyphens, which the
    // watch loop does not show).
    if (strTranslation.find_first_not_of('-') == std::string::npos) {
        std::string strFurther = TranslateFurther(strResolved);
        if (!strFurther.empty()) strTranslation = std::move(strFurther);
    } else {
        // A word with an entry of its own that is also a form of another
        // headword (war of sein, люди of человек, making of make) keeps its
        // answer, and the headword's follows it: "was; sein: be".
        strTranslation += OtherHeadword(strResolved, strTranslation);
    }
    return true;
}

namespace {

// A bracket or a punctuation mark around the word, each at most once.
std::string_view Strip(std::string_view word) {
    if (!word.empty() && word.front() == '(') word.remove_prefix(1);
    if (!word.empty() && (word.back() == '.' || word.back() == ':' || word.back() == ','))
        word.remove_suffix(1);
    if (!word.empty() && word.back() == ')') word.remove_suffix(1);
    return word;
}

// Words read off the screen are far shorter; a longer one is looked up
// whole only when some key is that long.
constexpr size_t kShortWord = 64;

// Code page 1251's typographic quotes and apostrophes, the ellipsis.
constexpr char kLeftSingleQuote = '\x91';
constexpr char kRightSingleQuote = '\x92';
constexpr std::string_view kOpening = "([{<\"'\xAB\x84\x93\x91";
constexpr std::string_view kClosing = ")]}>\"'\xBB\x93\x94\x92.,:;!?\x85";

// Quotes, brackets and punctuation around a word of running text, as many
// as there are.
std::string_view StripAround(std::string_view word) {
    while (!word.empty() && kOpening.find(word.front()) != std::string_view::npos) word.remove_prefix(1);
    while (!word.empty() && kClosing.find(word.back()) != std::string_view::npos) word.remove_suffix(1);
    return word;
}

bool HasLowerCase(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return IsLower1251(static_cast<unsigned char>(c)); });
}

bool HasUpperCase(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return IsUpper1251(static_cast<unsigned char>(c)); });
}

std::string Capitalised(std::string str) {
    if (!str.empty()) str[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(str[0])));
    return str;
}

// The parts of an elided or contracted word, and the word that the part
// before or after the apostrophe stands for.
struct Elision {
    const char* pszPart;
    const char* pszWord;
};
constexpr Elision kFrenchElisions[] = {
    {"l", "le"}, {"d", "de"}, {"n", "ne"}, {"s", "se"}, {"j", "je"}, {"c", "ce"}, {"m", "me"}, {"t", "te"},
    {"qu", "que"}, {"jusqu", "jusque"}, {"lorsqu", "lorsque"}, {"puisqu", "puisque"}, {"quoiqu", "quoique"},
};
constexpr Elision kEnglishContractions[] = {
    {"s", "is"}, {"re", "are"}, {"ve", "have"}, {"ll", "will"}, {"d", "would"}, {"m", "am"},
};
constexpr Elision kEnglishNegations[] = {
    {"ca", "can"}, {"wo", "will"}, {"sha", "shall"},
};

const char* FindElision(std::string_view part, const Elision* pBegin, const Elision* pEnd) {
    for (const Elision* p = pBegin; p != pEnd; ++p)
        if (part == p->pszPart) return p->pszWord;
    return nullptr;
}

// Hyphenated parts that the further lookups try one by one; a word of more
// parts is no word of running text.
constexpr size_t kMostParts = 8;

}  // namespace

CTranslator::WholeWord CTranslator::TranslateWhole(std::string_view word) const {
    WholeWord whole;
    if (word.size() > kShortWord && word.size() > m_nLongestKey + 1) return whole;  // no key can match

    std::string strKey(word);
    whole.strResult = Lookup(strKey);

    // A word read without capitals may stand in the dictionary capitalised
    // (every entry begins with a capital); it is then given in lower case,
    // as it was read.
    if (ToLower1251(word) == word) {
        if (whole.strResult.empty() && !word.empty()) {
            strKey[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(strKey[0])));
            whole.strResult = Lookup(strKey);
        }
        whole.strResult = ToLower1251(whole.strResult);
    }
    if (!whole.strResult.empty()) {
        whole.bFinal = true;
        return whole;
    }

    // The repairs, in order; each changes the key for the ones after it. A
    // repair that finds nothing keeps what an earlier one found: "lists"
    // found as List must not be lost again to the lookup of "Iist".
    auto tryKey = [&] {
        std::string strFound = Lookup(strKey);
        if (!strFound.empty()) whole.strResult = std::move(strFound);
    };
    if (!strKey.empty() && strKey.back() == 's') {
        strKey.pop_back();
        tryKey();
    }
    if (!strKey.empty() && strKey.front() == 'l') {
        strKey[0] = 'i';
        tryKey();
    } else if (!strKey.empty() && strKey.front() == 'L') {
        strKey[0] = 'I';
        tryKey();
    }
    return whole;
}

std::string CTranslator::TranslateResolved(std::string_view read) const {
    // A hyphenated word is translated as its part before the first hyphen
    // and the rest, which is a word of its own and may be split again. The
    // rest is followed in a loop, not by recursion, so that a word of many
    // hyphens needs neither a deep stack nor quadratic copying.
    struct Level {
        std::string strResult;  // the whole word's own translation
        std::string strFirst;   // the translation of the part before the hyphen
    };
    std::vector<Level> splits;
    std::string strTail;
    for (std::string_view word = read;;) {
        word = Strip(word);
        WholeWord whole = TranslateWhole(word);
        size_t nHyphen = word.find('-');
        if (whole.bFinal || nHyphen == std::string_view::npos) {
            strTail = std::move(whole.strResult);
            break;
        }
        // The part before the first hyphen has none, so it is not split.
        splits.push_back(
            {std::move(whole.strResult), TranslateWhole(Strip(word.substr(0, nHyphen))).strResult});
        word = word.substr(nHyphen + 1);
    }

    // A split whose parts were both not found gives "-", which the watch
    // loop does not show; it replaces only an empty result. Once a split has
    // given "first-second", every split above it joins too.
    size_t nJoined = splits.size();
    while (nJoined > 0) {
        const Level& level = splits[nJoined - 1];
        if (!level.strFirst.empty() || !strTail.empty() || level.strResult.empty()) break;
        strTail = level.strResult;
        --nJoined;
    }
    std::string strResult;
    for (size_t i = 0; i < nJoined; ++i) {
        strResult += splits[i].strFirst;
        strResult += '-';
    }
    strResult += strTail;
    return strResult;
}

// ---------------------------------------------------------------- further lookups

const CMorphology& CTranslator::Morphology() const {
    if (!m_pMorphology) {
        m_pMorphology = m_morphologyLoad.valid() ? m_morphologyLoad.get()
                                                 : std::make_unique<CMorphology>(m_strFrom, m_pStemsProvider);
    }
    return *m_pMorphology;
}

bool CTranslator::FindPlain(std::string_view word, Found& found) const {
    if (word.empty() || word.size() > kShortWord) return false;
    // A word in capitals is also looked up in lower case and capitalised;
    // one of mixed case only as it is and capitalised: "MaшинA" is no
    // spelling of Машина.
    const std::string strLower = HasLowerCase(word) ? std::string() : ToLower1251(word);
    const std::string candidates[] = {std::string(word), Capitalised(std::string(word)), strLower,
                                      Capitalised(strLower)};
    for (const std::string& strKey : candidates) {
        if (strKey.empty()) continue;
        auto it = m_mapWords.find(strKey);
        if (it != m_mapWords.end()) {
            found = {it->first, it->second, false, {}};
            return true;
        }
    }
    if (!m_yoKeys.empty()) {
        auto itYo = m_yoKeys.find(FoldYo(word));
        if (itYo != m_yoKeys.end()) {
            auto it = m_mapWords.find(itYo->second);
            if (it != m_mapWords.end()) {
                found = {it->first, it->second, false, {}};
                return true;
            }
        }
    }
    return false;
}

bool CTranslator::FindElided(std::string_view word, Found& found, int nDepth) const {
    size_t nApostrophe = word.find('\'');
    std::string_view head = word.substr(0, nApostrophe);
    std::string_view tail = word.substr(nApostrophe + 1);
    const std::string strHead = ToLower1251(head), strTail = ToLower1251(tail);
    auto tryWord = [&](std::string_view part) {
        return !part.empty() && FindWord(part, found, nDepth + 1);
    };
    // The word first, then the part that was shortened.
    if (strTail == "t" && strHead.size() >= 2 && strHead.back() == 'n') {  // don't, isn't, can't
        std::string strBase = strHead.substr(0, strHead.size() - 1);
        if (const char* pszWord = FindElision(strBase, std::begin(kEnglishNegations), std::end(kEnglishNegations)))
            strBase = pszWord;
        return tryWord(strBase) || tryWord("not");
    }
    if (const char* pszWord =
            FindElision(strTail, std::begin(kEnglishContractions), std::end(kEnglishContractions));
        pszWord && !strHead.empty()) {
        // Older texts drop the e of a past: curs'd, kill'd, lov'd (a
        // pronoun's 'd is would: he'd, we'd; they are too short for it).
        if (strTail == "d" && m_strFrom == "EN" && strHead.size() >= 3 && tryWord(std::string(head) + "ed"))
            return true;
        return tryWord(head) || tryWord(pszWord);
    }
    if (const char* pszWord = FindElision(strHead, std::begin(kFrenchElisions), std::end(kFrenchElisions)))
        return tryWord(tail) || tryWord(pszWord);
    return tryWord(tail) || tryWord(head);
}

bool CTranslator::FindWord(std::string_view word, Found& found, int nDepth) const {
    if (word.empty() || word.size() > kShortWord || nDepth > 2) return false;
    if (FindPlain(word, found)) return true;
    if (word.find('\'') != std::string_view::npos) return FindElided(word, found, nDepth);

    if (FindThroughLemma(word, found, true)) return true;
    // A German compound that no entry holds: its parts. A word in lower case
    // that the spelling dictionary takes as it is written is a verb or an
    // adjective, most often with a prefix (vereinfachen is no Verein-fachen,
    // kennengelernt no kennen-gelernt); a noun read without its capital is
    // still split.
    if (m_strFrom != "GR" || nDepth != 0) return false;
    if (!HasUpperCase(word) && Morphology().SpelledInLowerCase(word)) return false;
    return FindCompound(word, found, 1);
}

bool CTranslator::FindThroughLemma(std::string_view word, Found& found, bool bGuess) const {
    CMorphology::LemmaSources sources;
    const std::vector<std::string> lemmas = Morphology().Lemmas(word, bGuess, &sources);
    std::vector<std::string> refused;
    for (size_t i = 0; i < lemmas.size(); ++i) {
        if (!FindPlain(lemmas[i], found)) continue;
        // A key turned away for a verb form is no answer through a noun of
        // the same letters either (senden, then Senden: broadcasting).
        if (std::find(refused.begin(), refused.end(), found.strKey) != refused.end()) continue;
        if (!FitsVerbForm(word, lemmas[i], found)) {
            refused.push_back(found.strKey);
            continue;
        }
        if (!FitsEnglishDerivation(word, lemmas[i], found.strValue)) {
            // A later row of the headword may give the sense that fits
            // (called: call, назвать; faster: fast, быстрый).
            bool bLater = false;
            for (const auto* pRows : {&m_verbRows, &m_adjectiveRows}) {
                auto itRow = pRows->find(found.strKey);
                if (itRow != pRows->end() && FitsEnglishDerivation(word, lemmas[i], itRow->second)) {
                    found.strValue = itRow->second;
                    bLater = true;
                    break;
                }
            }
            if (!bLater) continue;
        }
        found.bThroughLemma = true;
        // The other headwords the word may be a form of, for the answer to
        // name: not guesses, and of English only the tables' (the spelling
        // dictionary's English stems are too loose: writing -> writ).
        const size_t nKnown = sources.bGuessed ? 0 : m_strFrom == "EN" ? sources.nFromTables : sources.nKnown;
        if (i + 1 < nKnown) found.otherLemmas.assign(lemmas.begin() + i + 1, lemmas.begin() + nKnown);
        return true;
    }
    return false;
}

namespace {

// Common Russian nouns that end as infinitives do (рукоять, часть, путь,
// ночь), and every noun in -ость.
const std::unordered_set<std::string>& NounsLikeVerbs() {
    static const std::unordered_set<std::string> s_nouns = [] {
        std::unordered_set<std::string> nouns;
        for (const char* psz :
             {"рукоять",   "память", "опять",  "пять",    "часть",  "власть",  "страсть", "снасть",  "масть",
              "сласть",    "честь",  "весть",  "месть",   "лесть",  "совесть", "повесть", "жесть",   "шерсть",
              "шесть",     "смерть", "треть",  "сеть",    "плеть",  "клеть",   "мать",    "кровать", "печать",
              "благодать", "рать",   "нить",   "путь",    "суть",   "ртуть",   "плоть",   "ломоть",  "локоть",
              "ноготь",    "коготь", "деготь", "копоть",  "похоть", "ночь",    "дочь",    "речь",    "мелочь",
              "горечь",    "желчь",  "дичь",   "сволочь", "полночь"})
            nouns.insert(Utf8ToCp1251(psz));
        return nouns;
    }();
    return s_nouns;
}

// Whether one Russian word (lower case) is an infinitive: it ends in -ть,
// -ти or -чь (with -ся or -сь after them), as a few nouns do too, which are
// told apart.
bool IsInfinitive(std::string str) {
    if (NounsLikeVerbs().count(str) || str.ends_with("\xEE\xF1\xF2\xFC")) return false;  // -ость
    for (const char* pszReflexive : {"\xF1\xFF", "\xF1\xFC"})                            // ся, сь
        if (str.size() > 4 && str.ends_with(pszReflexive)) str.resize(str.size() - 2);
    for (const char* pszEnding : {"\xF2\xFC", "\xF2\xE8", "\xF7\xFC"})  // ть, ти, чь
        if (str.size() > 3 && str.ends_with(pszEnding)) return true;
    return false;
}

// Whether a translation is a verb, where the target language shows it: in
// Russian, its first or its last word is an infinitive ("Потерпеть
// неудачу", "Заново создать").
bool IsVerbTranslation(const std::string& strTo, const std::string& strValue) {
    if (strTo != "RU") return false;
    const std::string str = ToLower1251(strValue);
    const size_t nFirstEnd = str.find_first_of(" ,;(");
    if (nFirstEnd == std::string::npos) return IsInfinitive(str);
    const size_t nLastStart = str.find_last_of(" ,;(") + 1;
    return IsInfinitive(str.substr(0, nFirstEnd)) || IsInfinitive(str.substr(nLastStart));
}

bool EndsWithAny(std::string_view str, std::initializer_list<const char*> endings) {
    return std::any_of(endings.begin(), endings.end(), [&](const char* psz) { return str.ends_with(psz); });
}

// Whether a Russian translation holds an adjective: a word of it ends as
// Russian adjectives do (-ый -ий -ой -ая -яя -ое -ее).
bool HasAdjective(const std::string& strValue) {
    const std::string str = ToLower1251(strValue);
    size_t nStart = 0;
    while (nStart < str.size()) {
        size_t nEnd = str.find_first_of(" ,;()-", nStart);
        if (nEnd == std::string::npos) nEnd = str.size();
        std::string_view part(str.data() + nStart, nEnd - nStart);
        if (part.size() > 3 && EndsWithAny(part, {"\xFB\xE9", "\xE8\xE9", "\xEE\xE9", "\xE0\xFF", "\xFF\xFF",
                                                  "\xEE\xE5", "\xE5\xE5"}))
            return true;
        nStart = nEnd + 1;
    }
    return false;
}

// The words of an English translation in lower case, split at spaces and
// punctuation.
std::vector<std::string> EnglishWords(const std::string& strValue) {
    std::vector<std::string> parts;
    const std::string str = ToLower1251(strValue);
    size_t nStart = 0;
    while (nStart < str.size()) {
        size_t nEnd = str.find_first_of(" ,;()", nStart);
        if (nEnd == std::string::npos) nEnd = str.size();
        if (nEnd > nStart) parts.push_back(str.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return parts;
}

// Common English adjectives in -ate that are no verbs (delicate, private):
// the ending shows a verb in the other words (activate, translate).
bool IsAdjectiveInAte(std::string_view word) {
    static const std::unordered_set<std::string_view> s_words = {
        "accurate",   "inaccurate", "adequate",  "inadequate",   "delicate",      "desperate", "fortunate",
        "unfortunate", "immediate", "private",   "ultimate",     "obstinate",     "passionate", "affectionate",
        "compassionate", "considerate", "inconsiderate", "intricate", "literate", "illiterate", "innate",
        "ornate",     "obdurate",   "inanimate", "proportionate", "disproportionate", "immaculate", "inappropriate",
        "intermediate", "legitimate", "illegitimate", "consummate"};
    return s_words.count(word) > 0;
}

// English verbs that end as adjectives do (enable, archive, survive).
bool IsVerbLikeAdjective(std::string_view word) {
    static const std::unordered_set<std::string_view> s_words = {
        "enable",  "disable", "archive", "arrive",  "derive",   "drive",   "survive",  "revive",
        "deprive", "receive", "perceive", "conceive", "deceive", "forgive", "strive",   "thrive",
        "contrive", "outlive", "relive"};
    return s_words.count(word) > 0;
}

Shown ShownPartOfSpeech(const std::string& strTo, const std::string& strValue) {
    if (strTo == "RU") {
        if (IsVerbTranslation("RU", strValue)) return Shown::Verb;
        if (HasAdjective(strValue)) return Shown::Adjective;
        // A noun by its ending (полезность, радиовещание, должность); a
        // word of another kind (надо) shows nothing.
        const std::string str = ToLower1251(strValue);
        const std::string strLast = str.substr(str.find_last_of(" ,;(") + 1);
        for (const char* pszEnding : {"ость", "ние", "тие", "ция", "ство", "тель", "изм"})
            if (strLast.size() > 5 && strLast.ends_with(Utf8ToCp1251(pszEnding))) return Shown::Noun;
        return Shown::Unknown;
    }
    if (strTo != "EN") return Shown::Unknown;
    const std::vector<std::string> parts = EnglishWords(strValue);
    if (parts.empty()) return Shown::Unknown;
    if ((parts[0] == "to" || parts[0] == "be") && parts.size() > 1) return Shown::Verb;
    // The word that tells: the first of "position of employment", the last
    // of other phrases ("memory partitioning").
    auto itOf = std::find(parts.begin(), parts.end(), "of");
    const std::string& strHead = itOf != parts.end() && itOf != parts.begin() ? parts.front() : parts.back();
    if (strHead.size() < 6) return Shown::Unknown;
    // Endings of nouns that verbs do not have (a gerund of a long word, such
    // as "broadcasting", stands for the noun; "bring", "cling" are short;
    // -ment and -ance are also verbs': implement, advance).
    if (EndsWithAny(strHead, {"ity", "tion", "sion", "ness", "ship", "ism", "ing"})) return Shown::Noun;
    if ((EndsWithAny(strHead, {"ous", "ive", "able", "ible", "ful", "less"}) && !IsVerbLikeAdjective(strHead)) ||
        IsAdjectiveInAte(strHead))
        return Shown::Adjective;
    if (parts.size() == 1 && EndsWithAny(strHead, {"ize", "ise", "ify", "ate"})) return Shown::Verb;
    return Shown::Unknown;
}

bool IsVerbOfGerund(const std::string& strGerund, std::string_view verb) {
    if (verb.size() < 2 || verb.size() + 3 > strGerund.size() + 1 ||
        verb.find_first_of(" ,;()") != std::string_view::npos)
        return false;
    const size_t nStart = strGerund.find_last_of(" ,;(") + 1;
    const std::string strLast = ToLower1251(std::string_view(strGerund).substr(nStart));
    if (strLast.size() < 6 || !strLast.ends_with("ing")) return false;
    const std::string strStem = strLast.substr(0, strLast.size() - 3), strVerb = ToLower1251(verb);
    if (strVerb == strStem || strVerb == strStem + "e") return true;
    return strStem.size() >= 3 && strStem.back() == strStem[strStem.size() - 2] &&
           strVerb == strStem.substr(0, strStem.size() - 1);
}

bool ShowsVerb(const std::string& strTo, std::string_view value) {
    if (strTo != "EN") return ShownPartOfSpeech(strTo, std::string(value)) == Shown::Verb;
    // As ShownPartOfSpeech judges it, without a copy: the later rows of a
    // large pair are many, and few of them are verbs.
    auto startsWith = [&](std::string_view word) {
        return value.size() > word.size() + 1 && value[word.size()] == ' ' &&
               ToLower1251(value.substr(0, word.size())) == word;
    };
    if (startsWith("to") || startsWith("be")) return true;
    if (value.size() < 6 || value.find_first_of(" ,;()") != std::string_view::npos) return false;
    const std::string strEnding = ToLower1251(value.substr(value.size() - 3));
    return strEnding == "ize" || strEnding == "ise" || strEnding == "ify" ||
           (strEnding == "ate" && !IsAdjectiveInAte(ToLower1251(value)));
}

// Whether a German or French word is a form of the verb that the lemma
// names: a German word in lower case with the ending of a person, a past or
// a weak participle (nutzt, stellte, gesendet), an inflected participle
// (geschriebenen) or an infinitive with zu (zuzulassen), of a lower-case
// infinitive; a French word of an infinitive
// in -er or -ir.
bool IsVerbFormOf(const std::string& strFrom, std::string_view word, const std::string& strLemma) {
    if (word.size() <= 2 || strLemma.empty() || ToLower1251(word) != word) return false;
    if (strFrom == "GR") {
        if (IsUpper1251(static_cast<unsigned char>(strLemma[0])) || !strLemma.ends_with("n")) return false;
        if (EndsWithAny(word, {"t", "st", "te", "ten", "tet", "test"})) return true;
        // An inflected participle (geschriebenen, angegebene).
        if (word.find("ge") != std::string_view::npos && EndsWithAny(word, {"en", "ene", "ener", "enes", "enem"}) &&
            word.size() > strLemma.size())
            return true;
        const size_t nZu = word.find("zu", 2);
        return nZu != std::string_view::npos && word.size() == strLemma.size() + 2 &&
               strLemma == std::string(word.substr(0, nZu)) + std::string(word.substr(nZu + 2));
    }
    if (strFrom == "FR") {
        const std::string strLower = ToLower1251(strLemma);
        return EndsWithAny(strLower, {"er", "ir", "re"});
    }
    return false;
}

// Whether a French word is the lemma itself or its feminine or plural
// (claire, derniers, tendres), as an adjective's forms are: a French
// adjective ends as an infinitive may (clair, dernier, tendre), and its own
// forms take its adjective row, while a form of the verb of the same
// letters (tend of tendre) does not.
bool IsFrenchAdjectiveForm(std::string_view word, const std::string& strLemma) {
    const std::string strWord = ToLower1251(word), strLower = ToLower1251(strLemma);
    if (!strWord.starts_with(strLower)) return false;
    const std::string_view rest = std::string_view(strWord).substr(strLower.size());
    return rest.empty() || rest == "s" || rest == "e" || rest == "es";
}

}  // namespace

bool CTranslator::FitsVerbForm(std::string_view word, const std::string& strLemma, Found& found) const {
    if ((m_strFrom != "GR" && m_strFrom != "FR") || !IsVerbFormOf(m_strFrom, word, strLemma)) return true;
    const Shown shown = ShownPartOfSpeech(m_strTo, found.strValue);
    // French adjectives end as infinitives do (clair, dernier, tendre): an
    // adjective's row stands for their own forms.
    const bool bFrenchAdjective = m_strFrom == "FR" && IsFrenchAdjectiveForm(word, strLemma);
    if (shown != Shown::Noun && (shown != Shown::Adjective || bFrenchAdjective)) return true;
    // A later row of the headword that shows the verb answers it (nutzt:
    // nutzen, utilize; not Nutzen, utility).
    if (auto it = m_verbRows.find(found.strKey); it != m_verbRows.end()) {
        found.strValue = it->second;
        return true;
    }
    // An adjective may be the German participle's own sense; a noun never
    // answers a form of the verb (gesendet is no "broadcasting"), nor does
    // the adjective of a French verb's letters (tend is no "delicate").
    return shown == Shown::Adjective && m_strFrom == "GR";
}

bool CTranslator::FitsEnglishDerivation(std::string_view word, const std::string& strLemma,
                                        const std::string& strValue) const {
    if (m_strFrom != "EN" || m_strTo != "RU") return true;
    const std::string strWord = ToLower1251(word), strHead = ToLower1251(strLemma);
    // A past or an -ing form led to its verb, and a form that the lists give
    // as a verb's only (stood, meant, lit), is answered only by a translation
    // that shows a verb: "called" is no "звонок", "stood" no "остановка".
    const bool bVerbForm = (EndsWithAny(strWord, {"ed", "ing"}) && strWord.size() > strHead.size()) ||
                           Morphology().IsIrregularVerbForm(strWord);
    if (bVerbForm && !IsVerbTranslation(m_strTo, strValue)) return false;
    if (strHead.size() >= strWord.size()) return true;
    // The spelling dictionary leads a noun of the doer to its verb
    // (maintainer, committer): a word in -er whose headword translates as
    // a verb is no comparative of it, and no form of the verb.
    if (EndsWithAny(strWord, {"er", "ers"}) && IsVerbTranslation(m_strTo, strValue)) return false;
    // A comparative or superlative names an adjective: a headword in -er or
    // -est that translates as no adjective is another word that begins
    // alike (center, cent: a coin; issuer, issue: an outflow).
    if (EndsWithAny(strWord, {"er", "est"}) && !EndsWithAny(strHead, {"er", "est"}) && !HasAdjective(strValue))
        return false;
    // An adverb in -ly names its adjective: a headword that translates as
    // no adjective is another word spelled alike (merely, mere: a lake).
    if (strWord.ends_with("ly") && !strHead.ends_with("ly") && !HasAdjective(strValue)) return false;
    return true;
}

namespace {

// The parts of a compound are at least this long: shorter ones are found
// inside too many words by chance.
constexpr size_t kShortestHead = 4;
constexpr size_t kShortestFront = 3;
// A capitalised word at least this long that the spelling dictionary does
// not know is still split: names are shorter, as a rule.
constexpr size_t kLongCompound = 10;
// The letters that join the parts of a German compound: -n- and -en- are
// tried before the part as it stands (Zeile-n-nummer, Taste-n-kombination,
// not the verb tasten), -s-, -es-, -e- and -er- after it (Kurs-buch is no
// Kur-s-buch, Meister-werk no Meist-er-werk; Arbeit-s-platz).
constexpr const char* kLinksFirst[] = {"en", "n"};
constexpr const char* kLinksAfter[] = {"es", "s", "er", "e"};
// The endings of plurals and cases of German nouns.
constexpr const char* kNounEndings[] = {"en", "n", "e", "es", "s", "er", "ern"};

// Prefixes of verbs and of the nouns made from them: Ein-stellung and
// Aus-gabe are derivations, no compounds of "ein" and "aus".
constexpr const char* kPrefixes[] = {"ab",    "an",   "auf",  "aus",   "bei",    "durch", "ein",
                                     "mit",   "nach", "vor",  "zu",    "um",     "ueber", "unter",
                                     "wider", "wieder", "gegen", "hinter", "zer", "ver",   "ent",
                                     "emp",   "miss", "dar",  "her",   "hin",    "los",   "weg"};

bool IsPrefix(std::string_view part) {
    const std::string strLower = ToLower1251(part);
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&](const char* psz) { return strLower == psz; });
}

// Whether a part of a compound has a vowel: a bare letter sequence (Sch,
// Str) is an abbreviation or an interjection, no part of a word.
bool HasVowel(std::string_view part) {
    return ToLower1251(part).find_first_of("aeiouy") != std::string::npos;
}

}  // namespace

bool CTranslator::FindCompoundFront(std::string_view front, Found& found, int nLevels) const {
    if (IsPrefix(front) || !HasVowel(front)) return false;
    // The part as it may stand in the dictionary: without its linking
    // letters, or as it is.
    std::vector<std::string_view> spellings;
    auto addLinked = [&](const char* pszLink) {
        std::string_view link = pszLink;
        if (front.size() < kShortestFront + link.size() || !front.ends_with(link)) return;
        std::string_view stem = front.substr(0, front.size() - link.size());
        // A linking -n- follows an e (Zeile-n-nummer); after another letter
        // the n is the next part's (Paket-namen is no Paket-n-amen).
        if (link == "n" && !stem.ends_with("e")) return;
        if (!IsPrefix(stem)) spellings.push_back(stem);
    };
    for (const char* pszLink : kLinksFirst) addLinked(pszLink);
    spellings.push_back(front);
    for (const char* pszLink : kLinksAfter) addLinked(pszLink);
    for (std::string_view spelling : spellings)
        if (FindPlain(spelling, found)) return true;
    // A front part of its own parts: Handbuch-seite-n-zahl.
    if (nLevels > 0)
        for (std::string_view spelling : spellings)
            if (FindCompound(spelling, found, nLevels - 1)) return true;
    return false;
}

bool CTranslator::FindCompound(std::string_view word, Found& found, int nLevels) const {
    if (word.size() < kShortestFront + kShortestHead || word.size() > kShortWord) return false;
    // A capitalised compound is a noun: a last part whose row shows a verb
    // (Punkten: to score in Satzpunkten) is taken only where no noun of it or
    // of its inflected form (Punkt-en) is found, in a last pass. A compound
    // in lower case may be a verb (wach-halten).
    const bool bNoun = IsUpper1251(static_cast<unsigned char>(word[0]));
    // The spelling dictionary's compound rules tell a compound from a name
    // or a word misread, where it is there. They miss many a long noun of
    // computing (Bytereihenfolge, Paketskripte), which is still split.
    const CMorphology& morphology = Morphology();
    if (nLevels > 0 && morphology.HasStems() && !(bNoun && word.size() >= kLongCompound) && !morphology.Knows(word))
        return false;
    // German compounds take the meaning of their last part: the longest
    // known one wins, as it stands or without the ending of a plural or a
    // case (Handbuch-seiten, Dienst-programme, Kode-namen: not Koden-amen).
    // Map lookups only: the whole is a word already.
    auto findInflected = [&](const std::string& strHead, Found& head) {
        for (const char* pszEnding : kNounEndings) {
            std::string_view ending = pszEnding;
            if (strHead.size() >= kShortestHead + ending.size() && strHead.ends_with(ending) &&
                FindPlain(std::string_view(strHead).substr(0, strHead.size() - ending.size()), head)) {
                head.bThroughLemma = true;
                return true;
            }
        }
        return false;
    };
    for (int nPass = 0; nPass < (bNoun ? 2 : 1); ++nPass) {
        for (size_t nAt = kShortestFront; nAt + kShortestHead <= word.size(); ++nAt) {
            const std::string strHead = Capitalised(std::string(word.substr(nAt)));
            if (!HasVowel(strHead)) continue;
            Found head;
            bool bHead = false;
            if (nPass == 0) {
                bHead = FindPlain(strHead, head) && !(bNoun && ShowsVerb(m_strTo, head.strValue));
                if (!bHead) bHead = findInflected(strHead, head);
            } else {
                bHead = FindPlain(strHead, head) && ShowsVerb(m_strTo, head.strValue);
            }
            if (!bHead) continue;
            Found front;
            if (!FindCompoundFront(word.substr(0, nAt), front, nLevels)) continue;
            found.strKey = front.strKey + "-" + head.strKey;
            found.strValue = front.strValue + "-" + head.strValue;
            found.bThroughLemma = true;
            found.otherLemmas.clear();
            return true;
        }
    }
    return false;
}

std::string CTranslator::TranslateFurther(std::string_view read) const {
    std::string strWord(read);
    for (char& c : strWord)
        if (c == kLeftSingleQuote || c == kRightSingleQuote) c = '\'';
    std::string_view word = StripAround(strWord);
    if (word.empty() || word.size() > kShortWord) return std::string();

    // A word in lower case, or in capitals, is answered in lower case; one
    // with a capital keeps the dictionary's spelling.
    const bool bLower = !HasUpperCase(word) || !HasLowerCase(word);
    auto format = [&](const Found& found) {
        std::string strText = found.bThroughLemma ? found.strKey + ": " + found.strValue : found.strValue;
        return bLower ? ToLower1251(strText) : strText;
    };
    Found found;
    if (FindWord(word, found, 0)) {
        // A form answered through its headword names the next one too where
        // it has one (active: activer, actif); a word found as it stands,
        // the headword it may be a form of.
        if (found.bThroughLemma) return format(found) + OtherHeadword(word, found.strValue, &found.otherLemmas);
        return format(found) + OtherHeadword(word, found.strValue);
    }
    if (const CTranslator* pEnglish = English(); pEnglish && pEnglish->FindWord(word, found, 0)) {
        found.bThroughLemma = true;  // another language's entry: named
        return format(found);
    }

    // A hyphenated word: each part found by itself.
    if (word.find('-') == std::string_view::npos) return std::string();
    std::string strResult;
    bool bAny = false;
    size_t nParts = 0;
    for (size_t nStart = 0; nStart <= word.size(); ++nParts) {
        if (nParts == kMostParts) return std::string();
        size_t nEnd = word.find('-', nStart);
        if (nEnd == std::string_view::npos) nEnd = word.size();
        std::string_view part = StripAround(word.substr(nStart, nEnd - nStart));
        if (nStart > 0) strResult += '-';
        Found foundPart;
        if (FindWord(part, foundPart, 0)) {
            strResult += format(foundPart);
            bAny = true;
        }
        nStart = nEnd + 1;
    }
    return bAny ? strResult : std::string();
}

std::string CTranslator::OtherHeadword(std::string_view read, const std::string& strShown,
                                       const std::vector<std::string>* pLemmas) const {
    std::string strWord(read);
    for (char& c : strWord)
        if (c == kLeftSingleQuote || c == kRightSingleQuote) c = '\'';
    std::string_view word = StripAround(Strip(strWord));
    // Hyphenated and elided words are answered by their parts.
    if (word.empty() || word.size() > kShortWord || word.find_first_of("-'") != std::string_view::npos)
        return std::string();
    std::vector<std::string> lemmas, verbs;
    if (pLemmas) {
        lemmas = *pLemmas;
    } else {
        Morphology().HeadwordsOfForm(word, lemmas, verbs);
    }
    const std::string strShownLower = ToLower1251(strShown);
    const bool bLower = !HasUpperCase(word) || !HasLowerCase(word);
    auto answer = [&](const std::string& strLemma, bool bVerb, std::string& strOut) {
        Found found;
        if (!FindPlain(strLemma, found) || found.strValue.empty()) return false;
        const std::string strValueLower = ToLower1251(found.strValue);
        // Nothing new for the reader: the same translation, or one the
        // answer already holds.
        if (strValueLower == strShownLower || strShownLower.ends_with(": " + strValueLower)) return false;
        if (bVerb && !IsVerbTranslation(m_strTo, found.strValue)) return false;
        // A list's form spelled as its headword with an ending answers as
        // the morphology's do: "offer" is no comparative of "off" (прочь);
        // "better" of "well" is none of those.
        if (ToLower1251(word).starts_with(ToLower1251(strLemma)) &&
            !FitsEnglishDerivation(word, strLemma, found.strValue))
            return false;
        strOut = "; " + found.strKey + ": " + found.strValue;
        if (bLower) strOut = ToLower1251(strOut);
        return true;
    };
    std::string strOut;
    for (const std::string& strLemma : lemmas)
        if (answer(strLemma, false, strOut)) return strOut;
    for (const std::string& strVerb : verbs)
        if (answer(strVerb, true, strOut)) return strOut;
    return std::string();
}

bool CTranslator::Knows(const std::string& strWord) const {
    std::string strResolved = ResolveLookAlikes(strWord, m_strFrom);
    for (char& c : strResolved)
        if (c == kLeftSingleQuote || c == kRightSingleQuote) c = '\'';
    std::string_view word = StripAround(strResolved);
    if (word.empty() || word.size() > kShortWord) return false;
    Found found;
    if (FindPlain(word, found)) return true;
    // A contracted or elided word is a word when its longer part is.
    size_t nApostrophe = word.find('\'');
    if (nApostrophe != std::string_view::npos) {
        auto knowsPart = [&](std::string_view part) {
            return part.size() >= 2 && part.find('\'') == std::string_view::npos &&
                   (FindPlain(part, found) || Morphology().Knows(part));
        };
        return knowsPart(word.substr(nApostrophe + 1)) || knowsPart(word.substr(0, nApostrophe));
    }
    return Morphology().Knows(word);
}
