// "hoverlex mkdic": builds the four line-aligned dictionaries (en.dic,
// ru.dic, gr.dic, fr.dic) from the dictionary packages of Debian, with
// English as the pivot. Every row is one English headword; its Russian entry
// is the first sense of the English-Russian dictionary, and the German and
// French entries are chosen among the candidates of the English-German and
// English-French data so that they share that sense: the German-Russian,
// German-French, French-German and French-Russian dictionaries vote for the
// candidates that translate back to the picks of the other languages.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dictionary/Languages.h"
#include "dictionary/Morphology.h"
#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"
#include "platform/FileOps.h"
#include "platform/hunspell/HunspellStems.h"
#include "tools/Command.h"
#include "tools/MkdicOverrides.h"


namespace {

constexpr size_t kMaxLineBytes = 98;

// ---------------------------------------------------------------- text

char32_t LowerCodePoint(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
    if (cp >= 0x100 && cp <= 0x17F && cp % 2 == 0 && cp != 0x138) return cp + 1;
    return cp;
}

// The lower-case form that lookups between the sources use as their key.
std::string LowerKey(std::string_view strUtf8) {
    std::u32string cps = Utf8ToCodePoints(strUtf8);
    for (char32_t& cp : cps) cp = LowerCodePoint(cp);
    return CodePointsToUtf8(cps);
}

bool IsCyrillic(char32_t cp) {
    return cp >= 0x400 && cp <= 0x4FF;
}

bool IsLatinLetter(char32_t cp) {
    return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
           (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7);
}

// Removes the bracketed remarks ((...), [...], {...}, <...>), marks that are
// no letters of the entry (stress accents, soft hyphens) and typographic
// variants of the hyphen and the apostrophe, collapses white space and trims
// the ends of punctuation.
std::string CleanItem(std::string_view strUtf8) {
    std::u32string in = Utf8ToCodePoints(strUtf8);
    std::u32string out;
    int nDepth = 0;
    bool bInSlashes = false;  // an abbreviation between slashes: "Familie /Fam./"
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp == '/' && (bInSlashes || i == 0 || in[i - 1] == ' ')) {
            bInSlashes = !bInSlashes;
            continue;
        }
        if (bInSlashes) continue;
        if (cp == '(' || cp == '[' || cp == '{' || cp == '<') {
            ++nDepth;
            continue;
        }
        if (cp == ')' || cp == ']' || cp == '}' || cp == '>') {
            if (nDepth > 0) --nDepth;
            continue;
        }
        if (nDepth > 0) continue;
        if (cp == 0x301 || cp == 0x300 || cp == 0xAD || cp == 0x200B) continue;
        if (cp == 0x2010 || cp == 0x2011) cp = '-';
        if (cp == 0x2018 || cp == 0x2019 || cp == 0x2BC) cp = '\'';
        if (cp == 0xA0 || cp == '\t' || cp == '\n' || cp == '\r') cp = ' ';
        if (cp == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += cp;
    }
    auto isEdge = [](char32_t cp) {
        return cp == ' ' || cp == '.' || cp == ',' || cp == ';' || cp == ':' || cp == '!' || cp == '?' ||
               cp == '-' || cp == '\'' || cp == '"' || cp == '*';
    };
    while (!out.empty() && isEdge(out.back())) out.pop_back();
    size_t nStart = 0;
    while (nStart < out.size() && isEdge(out[nStart])) ++nStart;
    return CodePointsToUtf8(out.substr(nStart));
}

enum class Script { Latin, English, Cyrillic };

// Whether an item is a word or a short phrase of the language and nothing
// else: letters of its script, with spaces, hyphens and apostrophes between.
bool IsPlainEntry(std::string_view strUtf8, Script script) {
    if (strUtf8.empty()) return false;
    int nLetters = 0, nWords = 1;
    for (char32_t cp : Utf8ToCodePoints(strUtf8)) {
        if (cp == ' ') {
            ++nWords;
            continue;
        }
        if (cp == '-' || cp == '\'') continue;
        bool bLetter = false;
        switch (script) {
            case Script::Cyrillic:
                bLetter = IsCyrillic(cp);
                break;
            case Script::Latin:
                bLetter = IsLatinLetter(cp);
                break;
            case Script::English:
                bLetter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
                break;
        }
        if (!bLetter) return false;
        ++nLetters;
    }
    return nLetters > 0 && nWords <= 4;
}

std::vector<std::string_view> Split(std::string_view str, std::string_view sep) {
    std::vector<std::string_view> parts;
    size_t nStart = 0;
    for (;;) {
        size_t nPos = str.find(sep, nStart);
        if (nPos == std::string_view::npos) {
            parts.push_back(str.substr(nStart));
            return parts;
        }
        parts.push_back(str.substr(nStart, nPos - nStart));
        nStart = nPos + sep.size();
    }
}

// Splits at the separators that lie outside brackets.
std::vector<std::string> SplitOutsideBrackets(std::string_view str, std::string_view seps) {
    std::vector<std::string> parts(1);
    int nDepth = 0;
    for (char c : str) {
        if (c == '(' || c == '[' || c == '{') ++nDepth;
        if ((c == ')' || c == ']' || c == '}') && nDepth > 0) --nDepth;
        if (nDepth == 0 && seps.find(c) != std::string_view::npos) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

// ---------------------------------------------------------------- sources

// One headword's translations: its senses, in the dictionary's order, each a
// list of cleaned items (UTF-8).
using Senses = std::vector<std::vector<std::string>>;
// Headwords by their lower-case key.
using Lexicon = std::unordered_map<std::string, Senses>;

bool ReadCompressedFile(const std::string& strPath, std::string& strData) {
    // gzread passes a file that is not compressed through as it is, so a
    // plain .dict serves as well as the packages' dictzip files.
    gzFile pFile = gzopen(strPath.c_str(), "rb");
    if (!pFile) return false;
    strData.clear();
    char buffer[1 << 16];
    int n;
    while ((n = gzread(pFile, buffer, sizeof buffer)) > 0) strData.append(buffer, static_cast<size_t>(n));
    bool bOk = n == 0;
    gzclose(pFile);
    return bOk;
}

uint64_t DecodeBase64Number(std::string_view str, bool& bOk) {
    static const std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint64_t n = 0;
    for (char c : str) {
        size_t d = kDigits.find(c);
        if (d == std::string_view::npos || n > (UINT64_MAX >> 6)) {
            bOk = false;
            return 0;
        }
        n = n * 64 + d;
    }
    return n;
}

struct DictEntry {
    std::string strHeadword;  // as the index names it
    std::string_view text;    // into the data of the database
};

// A dictd database: NAME.index and NAME.dict.dz (or NAME.dict).
struct Database {
    std::string strData;
    std::vector<DictEntry> entries;
};

std::string DictPath(const std::string& strFolder, const std::string& strName, const char* pszExt) {
    return (std::filesystem::path(strFolder) / (strName + pszExt)).string();
}

bool LoadDatabase(const std::string& strFolder, const std::string& strName, Database& db,
                  std::string& strError) {
    std::string strIndex;
    std::string strIndexPath = DictPath(strFolder, strName, ".index");
    if (!ReadCompressedFile(strIndexPath, strIndex)) {
        strError = "cannot read " + strIndexPath;
        return false;
    }
    std::string strDataPath = DictPath(strFolder, strName, ".dict.dz");
    if (!std::filesystem::exists(strDataPath)) strDataPath = DictPath(strFolder, strName, ".dict");
    if (!ReadCompressedFile(strDataPath, db.strData)) {
        strError = "cannot read " + strDataPath;
        return false;
    }
    for (std::string_view line : Split(strIndex, "\n")) {
        std::vector<std::string_view> fields = Split(line, "\t");
        if (fields.size() < 3 || fields[0].starts_with("00database") || fields[0].starts_with("00-database"))
            continue;
        bool bOk = true;
        uint64_t nOffset = DecodeBase64Number(fields[1], bOk);
        uint64_t nLength = DecodeBase64Number(fields[2], bOk);
        // An entry outside the data is a damaged index line; it is skipped
        // rather than read past the end.
        if (!bOk || nOffset > db.strData.size() || nLength > db.strData.size() - nOffset) continue;
        db.entries.push_back({std::string(fields[0]), std::string_view(db.strData).substr(nOffset, nLength)});
    }
    return true;
}

// The FreeDict layout: a first line "headword /ipa/ <pos>", then lines
// "N. translation, translation" (or one unnumbered line), each followed by
// lines of definitions in the source language.
void ParseFreeDict(const Database& db, Script target, Lexicon& lexicon,
                   std::vector<std::string>* pHeadwords) {
    // Per key: whether only capitalised headwords and verbs put senses
    // there, and how many verb senses stand before the capitalised ones.
    struct FrontOfKey {
        bool bCapitalsOnly = true;
        size_t nVerbSenses = 0;
    };
    std::unordered_map<std::string, FrontOfKey> front;
    for (const DictEntry& entry : db.entries) {
        std::vector<std::string_view> lines = Split(entry.text, "\n");
        if (lines.empty()) continue;
        std::string_view first = lines[0];
        size_t nEnd = std::min(first.find(" /"), first.find(" <"));
        std::string strHead = CleanItem(first.substr(0, nEnd));
        // A plural with an entry of its own is a form, not a headword: the
        // lookup reaches it through the morphology.
        bool bPlural = first.find("<pl>") != std::string_view::npos || first.find("<pl,") != std::string_view::npos;
        if (pHeadwords && !bPlural) pHeadwords->push_back(strHead);
        const std::string strKey = LowerKey(strHead);
        Senses& allSenses = lexicon[strKey];
        // A verb's senses go before those of the noun that is its infinitive
        // written with a capital (laufen: go, before Laufen: operation):
        // both share one key, and the verb is the word a reader meets.
        const bool bVerb = first.find("<v") != std::string_view::npos && !strHead.empty() &&
                           strHead[0] >= 'a' && strHead[0] <= 'z';
        const bool bCapital = !strHead.empty() && strHead[0] >= 'A' && strHead[0] <= 'Z';
        auto [itFront, bNewKey] = front.emplace(strKey, FrontOfKey{});
        if (bNewKey) itFront->second.bCapitalsOnly = bCapital;
        if (!bCapital) itFront->second.bCapitalsOnly = itFront->second.bCapitalsOnly && bVerb;
        const bool bToFront = bVerb && itFront->second.bCapitalsOnly && !bNewKey;
        Senses entrySenses;
        Senses& senses = bToFront ? entrySenses : allSenses;
        for (size_t i = 1; i < lines.size(); ++i) {
            std::string_view line = lines[i];
            size_t nDigits = 0;
            while (nDigits < line.size() && line[nDigits] >= '0' && line[nDigits] <= '9') ++nDigits;
            std::string_view content;
            if (nDigits > 0 && nDigits + 1 < line.size() && line[nDigits] == '.' &&
                line[nDigits + 1] == ' ') {
                content = line.substr(nDigits + 2);
            } else if (i == 1 && !line.empty() && line[0] != ' ') {
                content = line;
            } else {
                continue;  // a definition, or the number of a definition
            }
            // A sense number of the definitions may trail the translations.
            size_t nSpace = content.rfind(' ');
            if (nSpace != std::string_view::npos && content.size() > nSpace + 1 && content.back() == '.') {
                std::string_view tail = content.substr(nSpace + 1, content.size() - nSpace - 2);
                if (!tail.empty() &&
                    std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    content = content.substr(0, nSpace);
            }
            std::vector<std::string> items;
            for (const std::string& part : SplitOutsideBrackets(content, ",;")) {
                std::string strItem = CleanItem(part);
                if (IsPlainEntry(strItem, target)) items.push_back(strItem);
            }
            if (!items.empty()) senses.push_back(std::move(items));
        }
        if (bToFront) {
            allSenses.insert(allSenses.begin() + static_cast<std::ptrdiff_t>(itFront->second.nVerbSenses),
                             entrySenses.begin(), entrySenses.end());
            itFront->second.nVerbSenses += entrySenses.size();
        }
    }
}

// A Russian item without the "and so on" after it; empty when the item
// describes the use of the word ("указывает на удаление") instead of
// translating it.
std::string CleanRussianItem(std::string strItem) {
    for (const char* pszTail : {" и пр", " и др", " и т п", " и т д"}) {
        std::string_view tail = pszTail;
        if (strItem.size() > tail.size() && std::string_view(strItem).ends_with(tail))
            strItem.erase(strItem.size() - tail.size());
    }
    static const char* const kDescriptions[] = {"указывает", "обозначает", "выражает", "употребляется",
                                                "употр",     "означает",   "служит",   "придаёт"};
    std::string strFirst = LowerKey(strItem.substr(0, strItem.find(' ')));
    for (const char* pszWord : kDescriptions)
        if (strFirst == pszWord) return std::string();
    return strItem;
}

// Whether a Russian word is a participle ("способствующее", "употребляемая",
// "начавший"): by its suffix and an adjective's ending.
bool IsRussianParticiple(std::string_view strLower) {
    // "ованн" ("загримированный"), not every -нн- ("полынный" is an
    // adjective); a bare "ш" only after a longer stem ("поросший", not
    // "высший").
    static const char* const kSuffixes[] = {"ющ", "ящ", "ущ", "ащ", "вш", "ем", "им", "ованн", "еванн"};
    static const char* const kEndings[] = {"ий", "ая", "ее", "ие", "ей", "его", "ему", "ую", "их", "им", "ими",
                                           "ым", "ый", "ое", "ые", "ого", "ому", "ых", "ыми"};
    for (const char* pszEnding : kEndings) {
        std::string_view ending = pszEnding;
        if (!strLower.ends_with(ending)) continue;
        std::string_view stem = strLower.substr(0, strLower.size() - ending.size());
        for (const char* pszSuffix : kSuffixes) {
            std::string_view suffix = pszSuffix;
            // A stem of a few letters before the suffix: "дающий", not "ящий".
            if (stem.ends_with(suffix) && stem.size() >= suffix.size() + 4) return true;
        }
        if (stem.ends_with("ш") && stem.size() >= 12) return true;
        // The passive participle in -тый ("покрытый снегом", "закрытый").
        if (stem.size() >= 12 && !ending.starts_with("и") && !ending.starts_with("е"))
            for (const char* pszSuffix : {"ыт", "ит", "ут", "ят", "ет", "от"})
                if (stem.ends_with(pszSuffix)) return true;
    }
    return false;
}

// Whether a Russian word (UTF-8) ends as an infinitive does.
bool IsRussianInfinitive(std::string_view strUtf8) {
    const std::string str = LowerKey(strUtf8);
    for (const char* pszEnding : {"ть", "ться", "ти", "тись", "чь", "чься"})
        if (str.ends_with(pszEnding)) return true;
    return false;
}

// Whether a Russian word has an adjective's ending.
bool HasAdjectiveEnding(std::string_view strLower) {
    for (const char* pszEnding : {"ый", "ий", "ой", "ая", "яя", "ое", "ее", "ые", "ие"})
        if (strLower.ends_with(pszEnding) && strLower.size() > 6) return true;
    return false;
}

// The items of one sense of the English-Russian dictionary that translate
// the headword on their own. The dictionary describes many words instead
// ("тот, кто встаёт" for riser, "вещество, способствующее закалке" for
// hardener, "ткань, употребляемая для занавесок"): split at its commas, the
// description would give "тот" or "вещество" as the translation. A
// demonstrative before a relative clause, a clause of "кто", "что",
// "который", and a participle's phrase with the word it describes go.
std::vector<std::string> RussianSenseItems(const std::vector<std::string>& parts) {
    static const std::unordered_set<std::string> kDemonstratives = {"тот", "та", "то", "те", "такой",
                                                                     "такая", "такое", "такие"};
    static const std::unordered_set<std::string> kRelatives = {
        "кто", "что", "который", "которая", "которое", "которые", "которого", "которой", "которым", "где", "куда",
        "когда", "чей", "чья", "чьё", "чьи"};
    // Pronouns that stand for the thing a description is about.
    static const std::unordered_set<std::string> kPlaceholders = {
        "что-л", "что-либо", "что-нибудь", "кто-л", "кто-либо", "кто-нибудь", "нечто", "некто", "чем-л", "кого-л",
        "чего-л", "кому-л", "чему-л", "кем-л"};
    // A phrase that a participle begins, or an adverb of the participle's
    // before it ("часто обедающий вне дома", "не имеющий друзей"; not
    // "небольшой открытый пирог", whose first word is an adjective).
    auto isParticiplePhrase = [](const std::string& strPart) {
        const size_t nSpace = strPart.find(' ');
        if (nSpace == std::string::npos) return false;
        const std::string strFirst = LowerKey(strPart.substr(0, nSpace));
        if (IsRussianParticiple(strFirst)) return true;
        const size_t nEnd = strPart.find(' ', nSpace + 1);
        const std::string strSecond = LowerKey(strPart.substr(nSpace + 1, nEnd == std::string::npos ? std::string::npos : nEnd - nSpace - 1));
        return !HasAdjectiveEnding(strFirst) && strFirst.size() <= 12 && IsRussianParticiple(strSecond);
    };
    std::vector<std::string> items;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string strFirst = LowerKey(parts[i].substr(0, parts[i].find(' ')));
        const bool bPhrase = parts[i].find(' ') != std::string::npos;
        // A clause after a word goes with the rest of the list, which
        // continues it ("тот, кто исправляет, чинит, штопает"), and the
        // demonstrative before it. First, it translates ("кто бы ни").
        if (i > 0 && kRelatives.count(strFirst)) {
            if (!items.empty() && kDemonstratives.count(LowerKey(items.back()))) items.pop_back();
            break;
        }
        if (bPhrase && isParticiplePhrase(parts[i])) {
            // First, the participle's phrase translates an adjective
            // ("подлежащий отмене"); after an adjective it is its synonym
            // ("важный, имеющий важное значение"); after a noun it says which
            // of a kind is meant, and the noun alone is another thing
            // ("вещество, способствующее закалке", "местность, поросшая
            // вереском"). What follows continues the phrase ("имеющий
            // разрешение, право, привилегию").
            if (i == 0)
                items.push_back(parts[i]);
            else if (!items.empty() && items.back().find(' ') == std::string::npos &&
                     !HasAdjectiveEnding(LowerKey(items.back())))
                items.pop_back();
            break;
        }
        if (kPlaceholders.count(LowerKey(parts[i]))) continue;
        // An adjective before a phrase that ends in its noun belongs to
        // that noun ("неприятный, резкий или дребезжащий звук" for jar).
        if (!bPhrase && HasAdjectiveEnding(strFirst) && i + 1 < parts.size()) {
            const std::string& next = parts[i + 1];
            const size_t nSpace = next.rfind(' ');
            if (nSpace != std::string::npos && !HasAdjectiveEnding(LowerKey(next.substr(nSpace + 1))) &&
                !isParticiplePhrase(next))
                continue;
        }
        items.push_back(parts[i]);
    }
    // A demonstrative left alone is no translation.
    if (!items.empty() && kDemonstratives.count(LowerKey(items.back()))) items.pop_back();
    return items;
}

// The English-Russian dictionary sends many headwords to another one instead
// of translating them: a spelling variant or a synonym ("connection =
// connexion", "swap = swop"), or an abbreviation ("photo: _сокр. _разг. от
// photograph 1"), at times to one sense or homonym of it ("disillusionize =
// disillusion 2", "chime II"). Gives the word sent to and the number or
// homonym named, or false where the entry translates the word itself or
// names it a grammatical form of another (mice: _pl. от mouse), which the
// morphology answers.
bool EnglishRussianReference(std::string_view body, std::string& strTarget, std::string& strSense) {
    std::string strPlain;
    int nDepth = 0;
    for (char c : body) {
        if (c == '[' || c == '(' || c == '{') ++nDepth;
        if (nDepth == 0) strPlain += (c == '\n' || c == '\t' || c == '\r') ? ' ' : c;
        if ((c == ']' || c == ')' || c == '}') && nDepth > 0) --nDepth;
    }
    std::vector<std::string_view> tokens;
    for (std::string_view t : Split(strPlain, " "))
        if (!t.empty()) tokens.push_back(t);
    size_t i = 0;
    bool bAbbreviation = false;
    for (; i < tokens.size() && tokens[i].starts_with('_'); ++i)
        if (tokens[i] == "_сокр.") bAbbreviation = true;
    if (i >= tokens.size() || !(tokens[i] == "=" || (tokens[i] == "от" && bAbbreviation))) return false;
    ++i;
    auto isRoman = [](std::string_view t) {
        return t == "I" || t == "II" || t == "III" || t == "IV" || t == "V" || t == "VI";
    };
    auto isNumber = [](std::string_view t) {
        return !t.empty() && t.size() <= 2 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    size_t nEnd = tokens.size();
    strSense.clear();
    if (nEnd > i + 1 && (isRoman(tokens[nEnd - 1]) || isNumber(tokens[nEnd - 1]))) strSense = tokens[--nEnd];
    if (nEnd == i || nEnd - i > 4) return false;
    strTarget.clear();
    for (size_t k = i; k < nEnd; ++k) {
        for (char c : tokens[k])
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '\'')) return false;
        if (!strTarget.empty()) strTarget += ' ';
        strTarget += tokens[k];
    }
    return true;
}

// The part of an English-Russian entry's body that one sense ("2": "2." or,
// without such numbers, "2)") or one homonym ("II": "_II") spans; empty
// where the entry has none of that name. Without a name, the whole body.
std::string EnglishRussianSense(std::string_view body, const std::string& strSense) {
    if (strSense.empty()) return std::string(body);
    std::vector<std::string_view> tokens;
    for (std::string_view line : Split(body, "\n"))
        for (std::string_view t : Split(line, " "))
            if (!t.empty()) tokens.push_back(t);
    // The tokens from the one that isStart names (without its mark) to the
    // one before the first that isEnd names.
    auto slice = [&](auto isStart, auto isEnd) {
        for (size_t i = 0; i < tokens.size(); ++i) {
            size_t nMark = isStart(tokens[i]);
            if (nMark == 0) continue;
            std::string strOut(tokens[i].substr(nMark));
            for (size_t k = i + 1; k < tokens.size() && !isEnd(tokens[k]); ++k) {
                if (!strOut.empty()) strOut += ' ';
                strOut += tokens[k];
            }
            return strOut;
        }
        return std::string();
    };
    auto isHomonym = [](std::string_view t) {
        return t == "_I" || t == "_II" || t == "_III" || t == "_IV" || t == "_V" || t == "_VI";
    };
    if (strSense[0] < '0' || strSense[0] > '9') {
        const std::string strMark = "_" + strSense;
        return slice([&](std::string_view t) { return t == strMark ? t.size() : 0; }, isHomonym);
    }
    const int nSense = std::stoi(strSense);
    // The number of a token "2." or "2)" (with what follows its mark), or -1.
    auto numbered = [](std::string_view t, char cMark) {
        size_t n = 0;
        while (n < t.size() && n < 3 && t[n] >= '0' && t[n] <= '9') ++n;
        return n > 0 && n < t.size() && t[n] == cMark ? std::stoi(std::string(t.substr(0, n))) : -1;
    };
    for (char cMark : {'.', ')'}) {
        std::string strOut = slice(
            [&](std::string_view t) { return numbered(t, cMark) == nSense ? strSense.size() + 1 : size_t{0}; },
            // A sense ends where the next one of its level, a homonym, or
            // (for a sub-sense) a sense of the level above begins.
            [&](std::string_view t) {
                return isHomonym(t) || numbered(t, cMark) > 0 || (cMark == ')' && numbered(t, '.') > 0);
            });
        if (!strOut.empty()) return strOut;
    }
    return std::string();
}

// Where a sense of the English-Russian dictionary stands: its place among
// the senses of its part of speech (or homonym), whether it gives the
// attributive use of a noun ("_attr. командный" of command), and whether a
// label restricts it to a field or a register ("_ам. _разг.", "_геом.").
struct SenseMark {
    uint8_t nRank = 0;
    bool bAttributive = false;
    bool bLabelled = false;
};
// Per headword, aligned with its senses in the lexicon.
using SenseMarks = std::unordered_map<std::string, std::vector<SenseMark>>;

// The English-Russian layout: the headword, then the senses numbered "1.",
// "1)", "а)", with labels that begin with "_" and English examples inside
// the Russian text. The Russian items of each sense are kept.
// The English headwords of the English-Russian dictionary that are words of
// their own, though a list of forms may take them for a form of another
// (offer, of off; feed, of fee): their first sense translates them instead
// of naming the word they are a form of ("tried: _p. и _p-p. от try"), with
// no label of a field or a register (media: "_фон. звонкий согласный" is
// mostly the plural of medium; footer: "_жарг. футбол"), and
// the other word's entry does not name them among its forms ("find: _v.
// (found)"). Lower case.
struct EnglishOwnEntries {
    std::unordered_set<std::string> heads;
    std::unordered_map<std::string, std::unordered_set<std::string>> listedForms;  // per headword

    // Whether an entry (code page 1251) that the morphology leads to these
    // lemmas is a word of its own.
    bool Keeps(const std::string& strEntry, const std::vector<std::string>& lemmas) const {
        const std::string strWord = ToLower1251(strEntry);
        if (!heads.count(strWord)) return false;
        for (const std::string& strLemma : lemmas)
            if (auto it = listedForms.find(ToLower1251(strLemma)); it != listedForms.end() && it->second.count(strWord))
                return false;
        return true;
    }
};

void ParseEnglishRussian(const Database& db, Lexicon& lexicon, std::vector<std::string>& headwords,
                         std::unordered_map<std::string, std::vector<std::string>>& homonymFirsts,
                         std::unordered_map<std::string, std::string>& verbFirsts, SenseMarks& marks,
                         EnglishOwnEntries& own) {
    // The bodies of the headwords, for the entries that send to another.
    std::unordered_map<std::string, std::string_view> bodies;
    for (const DictEntry& entry : db.entries) {
        size_t nLineEnd = entry.text.find('\n');
        if (nLineEnd == std::string_view::npos) continue;
        bodies.emplace(LowerKey(CleanItem(entry.text.substr(0, nLineEnd))), entry.text.substr(nLineEnd + 1));
    }
    for (const DictEntry& entry : db.entries) {
        size_t nLineEnd = entry.text.find('\n');
        if (nLineEnd == std::string_view::npos) continue;
        // A prefix or a suffix ("auto-", "-timer") is no word; cleaned, it
        // would add its senses to the word's ("timer" -> "занятый неполную
        // неделю", of part-timer).
        std::string_view rawHead = entry.text.substr(0, nLineEnd);
        while (!rawHead.empty() && (rawHead.back() == ' ' || rawHead.back() == '\r')) rawHead.remove_suffix(1);
        if (rawHead.starts_with('-') || rawHead.ends_with('-')) continue;
        std::string strHead = CleanItem(rawHead);
        std::string_view body = entry.text.substr(nLineEnd + 1);
        // An entry that sends to another word takes that word's senses (a
        // chain of a few at most: a variant of a variant).
        std::string strReferred;
        {
            std::string strTarget, strSense;
            std::string_view referred = body;
            for (int nHops = 0; nHops < 3 && EnglishRussianReference(referred, strTarget, strSense); ++nHops) {
                auto it = bodies.find(LowerKey(strTarget));
                if (it == bodies.end() || LowerKey(strTarget) == LowerKey(strHead)) break;
                strReferred = EnglishRussianSense(it->second, strSense);
                referred = strReferred;
                if (strReferred.empty()) break;
            }
            if (!strReferred.empty() && !EnglishRussianReference(strReferred, strTarget, strSense)) body = strReferred;
        }

        // Transcriptions and cross-references go first, so that their
        // letters do not look like text.
        std::string strBody;
        int nDepth = 0;
        for (char c : body) {
            if (c == '[' || c == '{') ++nDepth;
            if (nDepth == 0) strBody += (c == '\n' || c == '\t') ? ' ' : c;
            if ((c == ']' || c == '}') && nDepth > 0) --nDepth;
        }
        // The Latin words in brackets: the forms an entry names ("(found)").
        {
            auto& listed = own.listedForms[LowerKey(strHead)];
            int nParens = 0;
            std::string strWord;
            for (char c : body) {
                const bool bLatin = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                if (nParens > 0 && bLatin) {
                    strWord += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
                    continue;
                }
                if (!strWord.empty()) listed.insert(std::move(strWord));
                strWord.clear();
                if (c == '(') ++nParens;
                if (c == ')' && nParens > 0) --nParens;
            }
        }
        // Whether the entry begins by naming the word it is a form of.
        bool bTranslated = false, bFormFirst = false, bFirstLabelled = false;
        auto namesForm = [](const std::string& strText) {
            for (size_t nPos = strText.find("от "); nPos != std::string::npos; nPos = strText.find("от ", nPos + 1)) {
                const bool bWordStart = nPos == 0 || strText[nPos - 1] == ' ';
                const size_t nNext = nPos + std::string_view("от ").size();
                if (bWordStart && nNext < strText.size() && ((strText[nNext] >= 'a' && strText[nNext] <= 'z') ||
                                                             (strText[nNext] >= 'A' && strText[nNext] <= 'Z')))
                    return true;
            }
            return false;
        };
        Senses senses;
        std::vector<SenseMark> senseMarks;
        std::string strSense;
        // The place of the next sense in its part of speech or homonym, and
        // the labels before its text.
        uint8_t nRank = 0;
        bool bAttributive = false, bLabelled = false;
        // The first item of the first sense of every homonym ("_I", "_II"):
        // the first homonym is not always the common word (back: "_I" is a vat).
        std::vector<std::string> firsts;
        bool bHomonymStart = true;
        // Whether the senses are those of the word as a verb ("_v."), and the
        // first translation of the first of them.
        bool bVerbSenses = false;
        std::string strVerbFirst;
        auto flush = [&] {
            if (!bTranslated && namesForm(strSense)) bFormFirst = true;
            std::vector<std::string> items;
            // Commas join the parts of a description, semicolons separate
            // translations.
            // An English example ends the translations of the sense: what
            // follows translates the example ("from all sides со всех
            // сторон, отовсюду" is no translation of side).
            bool bExample = false;
            auto hasLatin = [](const std::string& str) {
                return std::any_of(str.begin(), str.end(),
                                   [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
            };
            for (const std::string& group : SplitOutsideBrackets(strSense, ";")) {
                std::vector<std::string> parts;
                for (const std::string& part : SplitOutsideBrackets(group, ",")) {
                    if (hasLatin(CleanItem(part))) bExample = true;
                    if (bExample) break;
                    parts.push_back(CleanRussianItem(CleanItem(part)));
                }
                for (std::string& strItem : RussianSenseItems(parts))
                    if (IsPlainEntry(strItem, Script::Cyrillic)) items.push_back(std::move(strItem));
                if (bExample) break;
            }
            if (!items.empty()) {
                if (!bTranslated) bFirstLabelled = bLabelled;
                bTranslated = true;
                if (bHomonymStart) firsts.push_back(items.front());
                // The first single word of the verb's first two senses that
                // is an infinitive (plan: "составлять план, планировать"
                // gives планировать).
                if (bVerbSenses && strVerbFirst.empty() && nRank < 2)
                    for (const std::string& strItem : items)
                        if (strItem.find(' ') == std::string::npos && IsRussianInfinitive(strItem)) {
                            strVerbFirst = strItem;
                            break;
                        }
                bHomonymStart = false;
                senses.push_back(std::move(items));
                senseMarks.push_back({nRank, bAttributive, bLabelled});
                if (nRank < 255) ++nRank;
            }
            strSense.clear();
            bAttributive = bLabelled = false;
        };
        for (std::string_view token : Split(strBody, " ")) {
            if (token.empty()) continue;
            size_t nDigits = 0;
            while (nDigits < token.size() && token[nDigits] >= '0' && token[nDigits] <= '9') ++nDigits;
            if (nDigits > 0 && nDigits < token.size() && (token[nDigits] == '.' || token[nDigits] == ')')) {
                flush();
                token = token.substr(nDigits + 1);
            } else if (token.size() >= 3 && static_cast<unsigned char>(token[0]) >= 0xD0 &&
                       static_cast<unsigned char>(token[0]) <= 0xD1 && token[2] == ')') {
                flush();  // "а)", a sub-sense
                token = token.substr(3);
            }
            if (token == "_I" || token == "_II" || token == "_III" || token == "_IV" || token == "_V" ||
                token == "_VI") {
                flush();
                bHomonymStart = true;
                nRank = 0;
                continue;
            }
            // A label: _n. _разг. _pl.; those of a part of speech say whether
            // the senses that follow are the verb's.
            if (!token.empty() && token[0] == '_') {
                static const std::unordered_set<std::string_view> kPartsOfSpeech = {
                    "_n.", "_a.", "_adv.", "_prep.", "_conj.", "_int.", "_pron.", "_num.", "_part."};
                if (token == "_v.") {
                    flush();
                    bVerbSenses = true;
                    nRank = 0;
                } else if (kPartsOfSpeech.count(token)) {
                    flush();
                    bVerbSenses = false;
                    nRank = 0;
                } else if (strSense.empty()) {
                    // Before the text of a sense: "_attr." gives the
                    // Russian adjective of the noun (command: командный);
                    // a label in Russian restricts the sense to a field or
                    // a register (_ам. _разг. _геом.).
                    if (token == "_attr.")
                        bAttributive = true;
                    else if (token.size() >= 3 && static_cast<unsigned char>(token[1]) >= 0xD0 &&
                             static_cast<unsigned char>(token[1]) <= 0xD1)
                        bLabelled = true;
                }
                continue;
            }
            if (token.empty()) continue;
            // The language a word is borrowed from, written without the
            // underscore of a label ("douceur: фр. _n. чаевые").
            if (strSense.empty() && (token == "фр." || token == "фр")) continue;
            if (!strSense.empty()) strSense += ' ';
            strSense += token;
        }
        flush();
        if (bTranslated && !bFormFirst && !bFirstLabelled) own.heads.insert(LowerKey(strHead));
        if (!strVerbFirst.empty()) verbFirsts.emplace(LowerKey(strHead), strVerbFirst);
        headwords.push_back(strHead);
        auto& targetFirsts = homonymFirsts[LowerKey(strHead)];
        targetFirsts.insert(targetFirsts.end(), firsts.begin(), firsts.end());
        Senses& target = lexicon[LowerKey(strHead)];
        for (auto& sense : senses) target.push_back(std::move(sense));
        auto& targetMarks = marks[LowerKey(strHead)];
        targetMarks.insert(targetMarks.end(), senseMarks.begin(), senseMarks.end());
    }
}

// Counts the words of a text (letters of any script, lower case). The text
// is decoded in place: the sources are tens of megabytes.
void CountWords(std::string_view strUtf8, std::unordered_map<std::string, int>& counts) {
    std::string strWord;
    size_t i = 0;
    auto take = [&] {
        if (strWord.empty()) return;
        ++counts[strWord];
        strWord.clear();
    };
    while (i < strUtf8.size()) {
        unsigned char c = static_cast<unsigned char>(strUtf8[i]);
        if (c < 0x80) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                strWord += static_cast<char>(c | 0x20);
            else
                take();
            ++i;
            continue;
        }
        // Two-byte sequences hold the accented Latin and the Cyrillic letters.
        if ((c >> 5) == 0x6 && i + 1 < strUtf8.size() &&
            (static_cast<unsigned char>(strUtf8[i + 1]) & 0xC0) == 0x80) {
            char32_t cp =
                (static_cast<char32_t>(c & 0x1F) << 6) | (static_cast<unsigned char>(strUtf8[i + 1]) & 0x3F);
            if (IsLatinLetter(cp) || IsCyrillic(cp))
                AppendUtf8(strWord, LowerCodePoint(cp));
            else
                take();
            i += 2;
            continue;
        }
        take();
        ++i;
        while (i < strUtf8.size() && (static_cast<unsigned char>(strUtf8[i]) & 0xC0) == 0x80) ++i;
    }
    take();
}

// One English synonym of the German-English data: which German synonyms
// stand beside it, in which sub-entry of the line and at which place.
struct GermanCandidates {
    uint32_t nGroup;     // into the pool of German synonym lists
    uint16_t nSubentry;  // 0: the headword's own sense; later: forms and phrases
    uint16_t nPosition;  // the English synonym's place in its list
};

struct GermanEnglish {
    std::vector<std::vector<std::string>> groups;
    std::unordered_map<std::string, std::vector<GermanCandidates>> byEnglish;
    std::vector<std::string> headwords;  // the English synonyms of the headword senses
    // The German words of the headword senses, in the list's order, with the
    // first English synonym of their sense.
    std::vector<std::pair<std::string, std::string>> germanHeads;
    // Per German word (lower case), the English words of the headword
    // senses of the lines it stands first in.
    std::unordered_map<std::string, std::unordered_set<std::string>> ownEnglish;
};

bool ParseGermanEnglish(const std::string& strPath, GermanEnglish& de,
                        std::unordered_map<std::string, int>& counts,
                        std::unordered_map<std::string, int>& germanCounts, std::string& strError) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        strError = "cannot read " + strPath;
        return false;
    }
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        size_t nSep = strLine.find(" :: ");
        if (nSep == std::string::npos) continue;
        std::string_view line(strLine);
        std::vector<std::string_view> left = Split(line.substr(0, nSep), " | ");
        std::vector<std::string_view> right = Split(line.substr(nSep + 4), " | ");

        // The English side is also the corpus that tells how common a word is.
        std::string strWord;
        for (char c : line.substr(nSep + 4)) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'') {
                strWord += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            } else if (!strWord.empty()) {
                ++counts[strWord];
                strWord.clear();
            }
        }
        if (!strWord.empty()) ++counts[strWord];

        CountWords(line.substr(0, nSep), germanCounts);
        if (left.size() != right.size()) continue;  // the sub-entries do not pair up
        for (size_t k = 0; k < left.size() && k < 0xFFFF; ++k) {
            std::vector<std::string> german;
            for (std::string_view g : Split(left[k], "; ")) {
                std::string strItem = CleanItem(g);
                if (IsPlainEntry(strItem, Script::Latin)) german.push_back(strItem);
            }
            if (german.empty()) continue;
            uint32_t nGroup = static_cast<uint32_t>(de.groups.size());
            de.groups.push_back(std::move(german));
            std::vector<std::string_view> english = Split(right[k], "; ");
            bool bFirstEnglish = true;
            for (size_t i = 0; i < english.size() && i < 0xFFFF; ++i) {
                std::string strItem = CleanItem(english[i]);
                if (!IsPlainEntry(strItem, Script::English)) continue;
                if (k == 0 && bFirstEnglish)
                    for (const std::string& g : de.groups[nGroup]) de.germanHeads.emplace_back(g, strItem);
                bFirstEnglish = false;
                if (k == 0) {
                    de.headwords.push_back(strItem);
                    auto& own = de.ownEnglish[LowerKey(de.groups[nGroup].front())];
                    own.insert(LowerKey(strItem));
                    if (LowerKey(strItem).starts_with("to ")) own.insert(LowerKey(strItem.substr(3)));
                }
                de.byEnglish[LowerKey(strItem)].push_back(
                    {nGroup, static_cast<uint16_t>(k), static_cast<uint16_t>(i)});
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- choice

// Whether two words of Latin letters are the same word borrowed between
// the languages (maréchal, marshal; Epilierer, epilator): their letters, in
// lower case and without accents, differ in at most three of ten (or as
// many tenths as given).
bool AreCognates(const std::string& strA, const std::string& strB, size_t nTenths = 3) {
    auto letters = [](const std::string& strUtf8) {
        std::string str;
        for (char c : ToLower1251(Utf8ToCp1251Transliterated(strUtf8)))
            if (c >= 'a' && c <= 'z') str += c;
        return str;
    };
    const std::string a = letters(strA), b = letters(strB);
    const size_t nLonger = std::max(a.size(), b.size());
    if (std::min(a.size(), b.size()) < 4 || a.size() * 10 < b.size() * 7 || b.size() * 10 < a.size() * 7) return false;
    // A borrowed word keeps its first letter, or writes a c as k (Kamera,
    // camera); tipper and kipper are two words.
    auto isCk = [](char c) { return c == 'c' || c == 'k'; };
    if (a[0] != b[0] && !(isCk(a[0]) && isCk(b[0]))) return false;
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[b.size()] * 10 <= nLonger * nTenths;
}


// Whether a French infinitive and an English one ("to specify") are the same
// verb borrowed: their roots without the endings of the infinitive (-iser,
// -er, -ir, -re; -ize, -ise, -ate, -y, -e) differ in at most two letters of
// ten (contrarier is no "to contrast").
bool AreVerbCognates(const std::string& strFrench, const std::string& strEnglish) {
    std::string f = LowerKey(strFrench), e = LowerKey(strEnglish);
    if (!e.starts_with("to ") || e.find(' ', 3) != std::string::npos) return false;
    e.erase(0, 3);
    auto strip = [](std::string& str, std::initializer_list<const char*> endings) {
        for (const char* pszEnding : endings) {
            std::string_view ending = pszEnding;
            if (str.size() > ending.size() + 3 && str.ends_with(ending)) {
                str.erase(str.size() - ending.size());
                return true;
            }
        }
        return false;
    };
    if (strip(f, {"iser"})) {
        if (!strip(e, {"ize", "ise"})) return false;
    } else if (strip(f, {"er", "ir", "re"})) {
        strip(e, {"ate", "y", "e"});
    } else {
        return false;
    }
    return AreCognates(f, e, 2);
}

bool SensesContain(const Lexicon& lexicon, const std::string& strHead, const std::string& strItem,
                   bool bFirstOnly) {
    auto it = lexicon.find(LowerKey(strHead));
    if (it == lexicon.end()) return false;
    std::string strKey = LowerKey(strItem);
    for (const auto& sense : it->second) {
        for (const std::string& item : sense) {
            if (LowerKey(item) == strKey) return true;
            if (bFirstOnly) return false;
        }
    }
    return false;
}

const std::vector<std::string>* AllItems(const Lexicon& lexicon, const std::string& strHead,
                                         std::vector<std::string>& storage) {
    storage.clear();
    auto it = lexicon.find(LowerKey(strHead));
    if (it == lexicon.end()) return &storage;
    for (const auto& sense : it->second)
        for (const std::string& item : sense) storage.push_back(item);
    return &storage;
}

// Candidates with their scores, in the order first seen (the tie-break).
class CScores {
public:
    void Add(const std::string& strItem, double dScore) {
        std::string strKey = LowerKey(strItem);
        auto [it, bNew] = m_index.emplace(strKey, m_items.size());
        if (bNew) m_items.push_back({strItem, 0.0});
        m_items[it->second].dScore += dScore;
    }
    void Bonus(const std::function<double(const std::string&)>& fn) {
        for (auto& item : m_items) item.dScore += fn(item.strText);
    }
    std::string Best() const {
        const Item* pBest = nullptr;
        for (const Item& item : m_items)
            if (!pBest || item.dScore > pBest->dScore) pBest = &item;
        return pBest ? pBest->strText : std::string();
    }
    std::string BestAtLeast(double dLeast) const {
        const Item* pBest = nullptr;
        for (const Item& item : m_items)
            if (!pBest || item.dScore > pBest->dScore) pBest = &item;
        return pBest && pBest->dScore >= dLeast ? pBest->strText : std::string();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Item& item : m_items) texts.push_back(item.strText);
        return texts;
    }
    bool Empty() const { return m_items.empty(); }
    bool Has(const std::string& strItem) const { return m_index.count(LowerKey(strItem)) > 0; }
    void Dump(FILE* pOut, const char* pszWhat) const {
        std::fprintf(pOut, "  %s:", pszWhat);
        for (const Item& item : m_items) std::fprintf(pOut, " %s=%.1f", item.strText.c_str(), item.dScore);
        std::fprintf(pOut, "\n");
    }

private:
    struct Item {
        std::string strText;
        double dScore;
    };
    std::vector<Item> m_items;
    std::unordered_map<std::string, size_t> m_index;
};

struct Sources {
    Lexicon enRu, enFr, frEn, deRu, deFr, frDe, frRu;
    Lexicon enRuFree, deEnFree, enDe;  // FreeDict's English-Russian, German-English, English-German
    std::vector<std::string> deRuHeads, deFrHeads, frDeHeads, frRuHeads, deEnFreeHeads, enRuFreeHeads, enDeHeads;
    std::unordered_map<std::string, std::vector<std::pair<std::string, size_t>>>
        frByEnglish;  // reverse of fr-en
    GermanEnglish deEn;
    std::vector<std::string> enRuHeads, enFrHeads, frEnHeads;
    std::unordered_map<std::string, std::vector<std::string>> enRuFirsts;  // per homonym
    std::unordered_map<std::string, std::string> enRuVerbFirsts;           // of the verb's senses
    SenseMarks enRuMarks;                                                  // aligned with enRu's senses
    EnglishOwnEntries enRuOwn;
    std::unordered_map<std::string, int> counts;                           // English words
    std::unordered_map<std::string, int> germanCounts, frenchCounts;
};

struct Row {
    std::string strEnglish;  // UTF-8 as found
    double dFrequency = 0;
    size_t nOrder = 0;
    std::array<std::string, 4> values;  // code page 1251: en, ru, gr, fr
};

// The entry as it goes into a file: code page 1251, letters the code page
// lacks spelled out, a capital first letter, at most 98 bytes; empty when it
// cannot be written.
std::string ToEntry(const std::string& strUtf8) {
    bool bOk = true;
    std::string str = Utf8ToCp1251Transliterated(strUtf8, '?', &bOk);
    if (!bOk || str.empty() || str.size() > kMaxLineBytes) return std::string();
    str[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(str[0])));
    return str;
}

// Whether an English headword makes a row: a word of two letters or more (a
// single letter is a name of the letter, not a word one reads), or a phrase
// of at most three words where phrases are allowed; never an infinitive with
// "to" (the verb has its own row) nor a pattern with a placeholder.
bool IsPivotWord(const std::string& strHead, bool bPhraseAllowed) {
    static const std::unordered_set<std::string> kPlaceholders = {
        "sb", "sth", "smb", "smth", "sb's", "sth's", "smb's", "smth's", "one's", "oneself", "etc"};
    std::vector<std::string_view> words = Split(strHead, " ");
    if (words.size() > 3 || (words.size() > 1 && !bPhraseAllowed)) return false;
    if (words.size() == 1 && strHead.size() < 2) return false;
    if (words.size() > 1 && LowerKey(words[0]) == "to") return false;
    // A phrase of grammatical words only ("of the", "to it") is no entry.
    static const std::unordered_set<std::string> kGrammatical = {
        "the", "a",  "an", "of", "to",   "in",   "on",  "at", "for", "by",  "with", "from", "it",
        "is",  "be", "as", "so", "that", "this", "and", "or", "up",  "out", "off",  "into"};
    bool bAllGrammatical = words.size() > 1;
    for (std::string_view w : words) {
        if (w.empty()) return false;
        std::string strWord = LowerKey(w);
        if (words.size() > 1 && kPlaceholders.count(strWord)) return false;
        if (!kGrammatical.count(strWord)) bAllGrammatical = false;
    }
    return !bAllGrammatical;
}

// The weights of the choice of a row's picks: what each piece of evidence
// adds to a candidate's score.
struct ChoiceWeights {
    // French candidates: the English-French senses in their order, and the
    // French words of the French-English data that give the English word.
    double dFrenchRankStart = 6.0, dFrenchRankFloor = 1.0;
    double dFrenchReverseFirst = 5.0, dFrenchReverseLater = 2.0;
    // German candidates: the sub-entry (the headword's own sense or a form),
    // the English word's place in its list, the German word's in its group.
    double dGermanHeadSense = 3.0, dGermanLaterSense = 0.5, dGermanFirstPlace = 2.0, dGermanFirstOfGroup = 1.0;
    // German bonuses: the French lead translates to it (anywhere, first),
    // it translates to a Russian homonym's first sense (anywhere, first),
    // it translates to one of the first French candidates.
    double dGermanFrenchLead = 5.0, dGermanFrenchLeadFirst = 3.0;
    double dGermanRussian = 8.0, dGermanRussianFirst = 4.0, dGermanFrench = 3.0;
    size_t nGermanFrenchCandidates = 6;
    // French from the German pick's translations.
    double dFrenchFromGermanAlone = 3.0, dFrenchFromGermanFirst = 1.0, dFrenchFromGermanLater = 0.5;
    // French bonuses: Russian agreement, the German pick both ways.
    double dFrenchRussian = 8.0, dFrenchGermanBack = 4.0, dFrenchGermanForward = 2.0;
    // French bonus: the same word as the English one, borrowed.
    double dFrenchCognate = 3.0;
    // French penalty: the French-English dictionary knows the word and
    // gives it other English words only; it takes the word out.
    double dFrenchContradicted = 1000.0;
    // German penalty: the word's own entries give it other English words
    // only; it takes the word out.
    double dGermanContradicted = 1000.0;
    // Russian: the first homonym, each pick that translates back to it; and,
    // without an English-Russian entry, the picks' translations.
    double dRussianFirstHomonym = 0.5, dRussianVote = 1.0;
    double dRussianFromPickFirst = 2.0, dRussianFromPickLater = 0.5;
    // Without an English-Russian entry, a Russian word only when both picks
    // lead to it (one pick's guess gave "driven -> делать").
    double dRussianWithoutEnglishLeast = 2.5;
    // How much a common word is preferred (times log2 of its count).
    double dCommonness = 1.2;
};
constexpr ChoiceWeights kWeights;

// How common a word of the language is in the text of its sources, as a
// bonus that grows slowly: between two candidates of one sense, the common
// word is the better translation (air: Luft, not Aussehen).
double CommonnessBonus(const std::unordered_map<std::string, int>& counts, const std::string& strItem) {
    double dMin = -1;
    std::string strWord;
    auto take = [&] {
        if (strWord.empty()) return;
        auto it = counts.find(strWord);
        double d = it == counts.end() ? 0.0 : static_cast<double>(it->second);
        dMin = dMin < 0 ? d : std::min(dMin, d);
        strWord.clear();
    };
    for (char c : LowerKey(strItem) + " ") {
        if (c == ' ' || c == '-' || c == '\'')
            take();
        else
            strWord += c;
    }
    return dMin <= 0 ? 0.0 : kWeights.dCommonness * std::log2(1.0 + dMin);
}

// Whether a dictionary into Russian gives a word a Russian translation that
// the English-Russian dictionaries give the English word (in any sense).
bool SharesRussian(const Sources& src, const Lexicon& lexicon, const std::string& strWord,
                   const std::string& strEnglish) {
    std::vector<std::string> items;
    AllItems(lexicon, strWord, items);
    if (items.empty()) return false;
    std::unordered_set<std::string> wanted;
    for (const std::string& r : items) wanted.insert(LowerKey(r));
    for (const Lexicon* pEnglish : {&src.enRu, &src.enRuFree}) {
        AllItems(*pEnglish, strEnglish, items);
        for (const std::string& r : items)
            if (wanted.count(LowerKey(r))) return true;
    }
    return false;
}

bool HasRussian(const Sources& src, const std::string& strEnglish) {
    std::string strKey = LowerKey(strEnglish);
    return src.enRu.count(strKey) > 0 || src.enRuFree.count(strKey) > 0;
}

// Every German word (lower case) that the German-English sources give an
// English word, also as a verb.
std::unordered_set<std::string> GermanOfEnglish(const Sources& src, const std::string& strEnglish) {
    std::unordered_set<std::string> german;
    std::vector<std::string> items;
    const std::string strKey = LowerKey(strEnglish);
    for (const std::string& e : {strKey, "to " + strKey}) {
        if (auto it = src.deEn.byEnglish.find(e); it != src.deEn.byEnglish.end())
            for (const GermanCandidates& c : it->second)
                for (const std::string& g : src.deEn.groups[c.nGroup]) german.insert(LowerKey(g));
        for (const std::string& g : *AllItems(src.enDe, e, items)) german.insert(LowerKey(g));
    }
    return german;
}

// Whether the French-Russian and French-German dictionaries, where they
// know a French word, lead to no translation of an English word: none of
// its Russian translations is one of the English word's, none of its
// German ones is among the given German words of the English word.
bool FrenchDisagrees(const Sources& src, const std::string& strFrench, const std::string& strEnglish,
                     const std::unordered_set<std::string>& germanOfEnglish) {
    bool bKnown = false;
    if (src.frRu.count(LowerKey(strFrench)) && HasRussian(src, strEnglish)) {
        if (SharesRussian(src, src.frRu, strFrench, strEnglish)) return false;
        bKnown = true;
    }
    if (!germanOfEnglish.empty()) {
        std::vector<std::string> items;
        AllItems(src.frDe, strFrench, items);
        if (!items.empty()) bKnown = true;
        for (const std::string& g : items)
            if (germanOfEnglish.count(LowerKey(g))) return false;
        for (const std::string& g : germanOfEnglish)
            if (SensesContain(src.deFr, g, strFrench, false)) return false;
    }
    return bKnown;
}

void ChooseRow(const Sources& src, const std::string& strEnglish, std::array<std::string, 3>& picks,
               FILE* pExplain = nullptr) {
    const ChoiceWeights& w = kWeights;
    std::vector<std::string> storage;
    const std::string strKey = LowerKey(strEnglish);

    // Russian: the first sense of one of the homonyms of the English-Russian
    // dictionary, the first homonym unless the German and French picks
    // agree on another.
    std::vector<std::string> russianFirsts;
    if (auto it = src.enRuFirsts.find(strKey); it != src.enRuFirsts.end()) russianFirsts = it->second;
    auto agreesWithRussian = [&](const Lexicon& lexicon, const std::string& strHead, bool bFirstOnly) {
        for (const std::string& r : russianFirsts)
            if (SensesContain(lexicon, strHead, r, bFirstOnly)) return true;
        return false;
    };

    // French candidates, for the German vote below.
    CScores french;
    if (auto it = src.enFr.find(strKey); it != src.enFr.end()) {
        size_t nRank = 0;
        for (const auto& sense : it->second)
            for (const std::string& item : sense)
                french.Add(item, std::max(w.dFrenchRankFloor, w.dFrenchRankStart - static_cast<double>(nRank++)));
    }
    if (auto it = src.frByEnglish.find(strKey); it != src.frByEnglish.end())
        for (const auto& [strFrench, nPlace] : it->second)
            french.Add(strFrench, nPlace == 0 ? w.dFrenchReverseFirst : w.dFrenchReverseLater);

    // German: the synonyms that stand beside the English word, the nearer
    // the front the better, and those whose Russian and French translations
    // agree with the other languages.
    CScores german;
    if (auto it = src.deEn.byEnglish.find(strKey); it != src.deEn.byEnglish.end()) {
        for (const GermanCandidates& c : it->second) {
            const auto& group = src.deEn.groups[c.nGroup];
            for (size_t j = 0; j < group.size(); ++j) {
                double dScore = (c.nSubentry == 0 ? w.dGermanHeadSense : w.dGermanLaterSense) +
                                (c.nPosition == 0 ? w.dGermanFirstPlace : 0.0) + (j == 0 ? w.dGermanFirstOfGroup : 0.0);
                german.Add(group[j], dScore);
            }
        }
    }
    const std::vector<std::string> frenchTexts = french.Texts();
    const std::string strFrenchLead = french.Best();
    german.Bonus([&](const std::string& g) {
        double dBonus = CommonnessBonus(src.germanCounts, g);
        // The French word that leads so far, translated into German.
        if (!strFrenchLead.empty() && SensesContain(src.frDe, strFrenchLead, g, false)) dBonus += w.dGermanFrenchLead;
        if (!strFrenchLead.empty() && SensesContain(src.frDe, strFrenchLead, g, true))
            dBonus += w.dGermanFrenchLeadFirst;
        if (agreesWithRussian(src.deRu, g, false)) dBonus += w.dGermanRussian;
        if (agreesWithRussian(src.deRu, g, true)) dBonus += w.dGermanRussianFirst;
        for (size_t i = 0; i < frenchTexts.size() && i < w.nGermanFrenchCandidates; ++i)
            if (SensesContain(src.deFr, g, frenchTexts[i], false)) {
                dBonus += w.dGermanFrench;
                break;
            }
        return dBonus;
    });
    // A German word whose own lines in the word list (where it stands
    // first) give other English words and never this one is another sense, taken from a line of a
    // compound or a trade (furnish: Eintrag, from papermaking; caucus:
    // Plattform), unless its Russian or French translations confirm it.
    german.Bonus([&](const std::string& g) {
        auto it = src.deEn.ownEnglish.find(LowerKey(g));
        if (it == src.deEn.ownEnglish.end() || it->second.count(strKey) || AreCognates(g, strEnglish) ||
            SharesRussian(src, src.deRu, g, strEnglish))
            return 0.0;
        for (size_t i = 0; i < frenchTexts.size() && i < w.nGermanFrenchCandidates; ++i)
            if (SensesContain(src.deFr, g, frenchTexts[i], false)) return 0.0;
        return -w.dGermanContradicted;
    });
    std::string strGerman = german.BestAtLeast(0.0);
    if (pExplain) german.Dump(pExplain, "German");

    // Every German word the German-English sources give the English word,
    // for the check of the French candidates.
    const std::unordered_set<std::string> germanOfEnglish = GermanOfEnglish(src, strEnglish);

    // French: the English-French senses and the French words whose first
    // English translation this is, voted on by their Russian and German
    // translations; the German pick's French translations where the
    // English-French data have none.
    // A French word reached only through the German pick is two steps from
    // the English word and often in another sense (neckline -> Ausschnitt ->
    // extrait); it is taken only where the French-English dictionary leads
    // it back to the English word, or, lacking the French word, where it
    // agrees with the Russian.
    const bool bFrenchDirect = !french.Empty();
    if (!strGerman.empty()) {
        size_t nRank = 0;
        for (const std::string& item : *AllItems(src.deFr, strGerman, storage)) {
            double dScore = nRank++ == 0 ? (bFrenchDirect ? w.dFrenchFromGermanFirst : w.dFrenchFromGermanAlone)
                                         : w.dFrenchFromGermanLater;
            // Beside the English-French candidates, a word of the German
            // pick's only adds to theirs, or joins where the French-English
            // dictionary leads it back or it is the same word borrowed (splash
            // -> Furore -> fureur, chuck -> Hülse -> cosse were other senses).
            bool bKnown = src.frEn.count(LowerKey(item)) > 0;
            bool bBack = SensesContain(src.frEn, item, strEnglish, false) || AreCognates(item, strEnglish);
            if (bFrenchDirect ? !(bBack || french.Has(item))
                              : !(bBack || (!bKnown && agreesWithRussian(src.frRu, item, false))))
                continue;
            french.Add(item, dScore);
        }
    }
    french.Bonus([&](const std::string& f) {
        double dBonus = CommonnessBonus(src.frenchCounts, f);
        // The same word borrowed is the sense the English word has
        // (brutal: brutal, not maussade, whose later senses include it).
        if (AreCognates(f, strEnglish)) dBonus += w.dFrenchCognate;
        if (agreesWithRussian(src.frRu, f, false)) dBonus += w.dFrenchRussian;
        if (!strGerman.empty() && SensesContain(src.frDe, f, strGerman, false)) dBonus += w.dFrenchGermanBack;
        if (!strGerman.empty() && SensesContain(src.deFr, strGerman, f, false)) dBonus += w.dFrenchGermanForward;
        // A French word whose own entry in the French-English dictionary
        // gives other English words and not this one is another word (the
        // English-French data give "cubain" for cubic: Cuban), unless the
        // same word borrowed or the Russian or German pick confirms it.
        if (auto it = src.frEn.find(LowerKey(f)); it != src.frEn.end() && !it->second.empty() &&
            !SensesContain(src.frEn, f, strEnglish, false) && !AreCognates(f, strEnglish) &&
            !agreesWithRussian(src.frRu, f, false) &&
            !(!strGerman.empty() &&
              (SensesContain(src.frDe, f, strGerman, false) || SensesContain(src.deFr, strGerman, f, false))))
            dBonus -= w.dFrenchContradicted;
        // FreeDict's English-French and French-English dictionaries share
        // their errors (dissolve: résoudre, hindmost: suivant): a French
        // word that only they give is dropped where the French-Russian or
        // the French-German dictionary knows it and neither leads to a
        // translation of the English word.
        else if (!AreCognates(f, strEnglish) && !AreVerbCognates(f, strEnglish) &&
                 FrenchDisagrees(src, f, strEnglish, germanOfEnglish))
            dBonus -= w.dFrenchContradicted;
        return dBonus;
    });
    std::string strFrench = french.BestAtLeast(0.0);
    if (pExplain) french.Dump(pExplain, "French");

    CScores russian;
    if (!russianFirsts.empty()) {
        // One vote for each pick that translates back to the homonym.
        for (const std::string& r : russianFirsts) {
            double dScore = &r == &russianFirsts.front() ? w.dRussianFirstHomonym : 0.0;
            if (!strGerman.empty() && SensesContain(src.deRu, strGerman, r, false)) dScore += w.dRussianVote;
            if (!strFrench.empty() && SensesContain(src.frRu, strFrench, r, false)) dScore += w.dRussianVote;
            russian.Add(r, dScore);
        }
    } else {
        // The English-Russian dictionary lacks the word: the Russian that the
        // German and French picks agree on.
        // FreeDict's English-Russian dictionary first, where it has the word.
        if (auto it = src.enRuFree.find(strKey); it != src.enRuFree.end() && !it->second.empty())
            russian.Add(it->second.front().front(), w.dRussianWithoutEnglishLeast + w.dRussianFromPickFirst);
        if (!strGerman.empty()) {
            size_t nRank = 0;
            for (const std::string& item : *AllItems(src.deRu, strGerman, storage))
                russian.Add(item, nRank++ == 0 ? w.dRussianFromPickFirst : w.dRussianFromPickLater);
        }
        if (!strFrench.empty()) {
            size_t nRank = 0;
            for (const std::string& item : *AllItems(src.frRu, strFrench, storage))
                russian.Add(item, nRank++ == 0 ? w.dRussianFromPickFirst : w.dRussianFromPickLater);
        }
    }
    std::string strRussian =
        russianFirsts.empty() ? russian.BestAtLeast(w.dRussianWithoutEnglishLeast) : russian.Best();
    if (pExplain) russian.Dump(pExplain, "Russian");
    picks = {strRussian, strGerman, strFrench};
}

struct SourceFile {
    const char* pszKind;  // "dictd" or "trans"
    const char* pszName;
    const char* pszPackage;
};

constexpr SourceFile kSources[] = {
    {"dictd", "mueller7", "mueller7-dict"},
    {"trans", "de-en", "trans-de-en"},
    {"dictd", "freedict-eng-fra", "dict-freedict-eng-fra"},
    {"dictd", "freedict-fra-eng", "dict-freedict-fra-eng"},
    {"dictd", "freedict-deu-rus", "dict-freedict-deu-rus"},
    {"dictd", "freedict-deu-fra", "dict-freedict-deu-fra"},
    {"dictd", "freedict-fra-deu", "dict-freedict-fra-deu"},
    {"dictd", "freedict-fra-rus", "dict-freedict-fra-rus"},
    {"dictd", "freedict-eng-rus", "dict-freedict-eng-rus"},
    {"dictd", "freedict-deu-eng", "dict-freedict-deu-eng"},
    {"dictd", "freedict-eng-deu", "dict-freedict-eng-deu"},
};

// The columns of the files, in the order of the language table.
enum Column : size_t { kEnglish = 0, kRussian = 1, kGerman = 2, kFrench = 3, kColumns = 4 };

void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: hoverlex mkdic [--dictd DIR] [--trans FILE] [--out DIR] [--quiet] [--explain WORD]...\n"
        "  --dictd DIR   folder of the dictd databases (default /usr/share/dictd)\n"
        "  --trans FILE  the German-English word list (default /usr/share/trans/de-en)\n"
        "  --out DIR     where en.dic, ru.dic, gr.dic and fr.dic are written (default .)\n"
        "  --explain W   print the candidates and scores for the English word W; writes nothing\n");
}

struct Options {
    std::string strDictd = "/usr/share/dictd";
    std::string strTrans = "/usr/share/trans/de-en";
    std::string strOut = ".";
    bool bQuiet = false;
    std::vector<std::string> explain;
};

// -1 to go on, otherwise the exit status.
int ParseArguments(const std::vector<std::string>& args, Options& opt) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--dictd" || a == "--trans" || a == "--out") && i + 1 < args.size()) {
            (a == "--dictd" ? opt.strDictd : a == "--trans" ? opt.strTrans : opt.strOut) = args[++i];
        } else if (a == "--explain" && i + 1 < args.size()) {
            opt.explain.push_back(args[++i]);
        } else if (a == "--quiet") {
            opt.bQuiet = true;
        } else if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "hoverlex mkdic: unexpected argument '%s'\n", a.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    return -1;
}

// Every source must be there: a set built from some of them would pair
// other senses than the full set, and a user would not know why.
bool CheckSources(const Options& opt) {
    std::vector<std::string> missing;
    for (const SourceFile& s : kSources) {
        std::vector<std::string> paths;
        if (std::strcmp(s.pszKind, "trans") == 0) {
            paths.push_back(opt.strTrans);
        } else {
            paths.push_back(DictPath(opt.strDictd, s.pszName, ".index"));
            std::string strDz = DictPath(opt.strDictd, s.pszName, ".dict.dz");
            paths.push_back(std::filesystem::exists(DictPath(opt.strDictd, s.pszName, ".dict"))
                                ? DictPath(opt.strDictd, s.pszName, ".dict")
                                : strDz);
        }
        for (const std::string& p : paths)
            if (!std::filesystem::is_regular_file(p)) missing.push_back(p + " (package " + s.pszPackage + ")");
    }
    if (missing.empty()) return true;
    std::fprintf(stderr, "hoverlex mkdic: the dictionary sources are not installed:\n");
    for (const std::string& m : missing) std::fprintf(stderr, "  missing %s\n", m.c_str());
    std::fprintf(stderr, "install them with: apt-get install");
    for (const SourceFile& s : kSources) std::fprintf(stderr, " %s", s.pszPackage);
    std::fprintf(stderr, "\n");
    return false;
}

bool LoadSources(const Options& opt, Sources& src) {
    std::string strError;
    auto load = [&](const char* pszName, Database& db) {
        if (LoadDatabase(opt.strDictd, pszName, db, strError)) return true;
        std::fprintf(stderr, "hoverlex mkdic: %s\n", strError.c_str());
        return false;
    };
    {
        Database db;
        if (!load("mueller7", db)) return false;
        ParseEnglishRussian(db, src.enRu, src.enRuHeads, src.enRuFirsts, src.enRuVerbFirsts, src.enRuMarks, src.enRuOwn);
        // The examples of the English-Russian dictionary are English text
        // too: they count towards how common a word is.
        std::string strWord;
        for (char c : db.strData) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'') {
                strWord += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            } else if (!strWord.empty()) {
                ++src.counts[strWord];
                strWord.clear();
            }
        }
    }
    struct FreeDictSource {
        const char* pszName;
        Script target;
        Lexicon* pLexicon;
        std::vector<std::string>* pHeads;
    };
    const FreeDictSource kFreeDict[] = {
        {"freedict-eng-fra", Script::Latin, &src.enFr, &src.enFrHeads},
        {"freedict-fra-eng", Script::English, &src.frEn, &src.frEnHeads},
        {"freedict-deu-rus", Script::Cyrillic, &src.deRu, &src.deRuHeads},
        {"freedict-deu-fra", Script::Latin, &src.deFr, &src.deFrHeads},
        {"freedict-fra-deu", Script::Latin, &src.frDe, &src.frDeHeads},
        {"freedict-fra-rus", Script::Cyrillic, &src.frRu, &src.frRuHeads},
        {"freedict-eng-rus", Script::Cyrillic, &src.enRuFree, &src.enRuFreeHeads},
        {"freedict-deu-eng", Script::English, &src.deEnFree, &src.deEnFreeHeads},
        {"freedict-eng-deu", Script::Latin, &src.enDe, &src.enDeHeads},
    };
    for (const FreeDictSource& f : kFreeDict) {
        Database db;
        if (!load(f.pszName, db)) return false;
        ParseFreeDict(db, f.target, *f.pLexicon, f.pHeads);
        // The definitions of the French-German and French-Russian data are
        // French text: they tell how common a French word is.
        if (f.pLexicon == &src.frDe || f.pLexicon == &src.frRu) CountWords(db.strData, src.frenchCounts);
    }
    if (!ParseGermanEnglish(opt.strTrans, src.deEn, src.counts, src.germanCounts, strError)) {
        std::fprintf(stderr, "hoverlex mkdic: %s\n", strError.c_str());
        return false;
    }
    return true;
}

// The French-English dictionary read backwards: for an English word, the
// French headwords that give it, with its place among their translations,
// in the dictionary's order so that the result does not depend on a hash.
// Gives the English words in the order first seen.
std::vector<std::string> ReverseFrenchEnglish(Sources& src) {
    std::vector<std::string> frenchEnglishWords;
    std::unordered_set<std::string> done;
    for (const std::string& strFrench : src.frEnHeads) {
        std::string strKey = LowerKey(strFrench);
        if (!done.insert(strKey).second) continue;
        size_t nPlace = 0;
        for (const auto& sense : src.frEn[strKey])
            for (const std::string& item : sense) {
                auto& list = src.frByEnglish[LowerKey(item)];
                if (list.empty()) frenchEnglishWords.push_back(item);
                list.push_back({strFrench, nPlace++});
            }
    }
    return frenchEnglishWords;
}

// How common an English headword is: the count of a single word in the
// English text of the sources; a phrase counts as its rarest word, halved
// for every word.
double EnglishFrequency(const Sources& src, const std::string& strHead) {
    double dFrequency = 1e18;
    int nWords = 0;
    std::string strWord;
    for (char c : LowerKey(strHead) + " ") {
        if (c == ' ' || c == '-') {
            if (!strWord.empty()) {
                auto it = src.counts.find(strWord);
                dFrequency = std::min(dFrequency, it == src.counts.end() ? 0.0 : static_cast<double>(it->second));
                ++nWords;
            }
            strWord.clear();
        } else {
            strWord += c;
        }
    }
    for (int i = 1; i < nWords; ++i) dFrequency /= 50;
    return nWords ? dFrequency : 0;
}

// Whether an English word of the German-English or French-English data is an
// inflected form of a headword of the English dictionaries ("driven",
// "aligning", "heftily"): the lookup finds those through the morphology,
// while a row of their own took the pick of a wrong sense.
bool IsInflectedHeadword(const Sources& src, const std::string& strHead) {
    std::string str = LowerKey(strHead);
    if (str.find(' ') != std::string::npos || str.size() < 4) return false;
    auto known = [&](const std::string& strBase) {
        return strBase.size() >= 2 && (src.enRu.count(strBase) || src.enFr.count(strBase));
    };
    struct Ending {
        const char* pszEnding;
        const char* pszBase;
    };
    static const Ending kEndings[] = {
        {"ies", "y"}, {"ied", "y"}, {"ily", "y"}, {"ier", "y"}, {"iest", "y"}, {"es", ""}, {"s", ""},
        {"ed", ""},   {"ed", "e"},  {"ing", ""},  {"ing", "e"}, {"ly", ""},    {"en", ""}, {"en", "e"},
        {"n", ""},    {"er", ""},   {"est", ""},  {"ness", ""}, {"ably", "able"},
    };
    for (const Ending& e : kEndings) {
        std::string_view ending = e.pszEnding;
        if (!std::string_view(str).ends_with(ending) || str.size() < ending.size() + 3) continue;
        std::string strBase = str.substr(0, str.size() - ending.size());
        if (known(strBase + e.pszBase)) return true;
        // A doubled consonant: running, stopped.
        if (strBase.size() >= 3 && strBase.back() == strBase[strBase.size() - 2] && known(strBase.substr(0, strBase.size() - 1)))
            return true;
    }
    return false;
}

// The English headwords and the fixed rows, the most common first: the
// overrides (rows even where a source would not make one: "a", "I"), the
// headwords of the English-Russian and English-French dictionaries, the
// English words of the French-English one and the English synonyms of the
// German-English headword senses.
std::vector<Row> CollectPivotRows(const Sources& src, const std::vector<std::string>& frenchEnglishWords,
                                  std::unordered_map<std::string, const MkdicOverride*>& overrides) {
    std::vector<Row> rows;
    std::unordered_set<std::string> seen;
    auto addHead = [&](const std::string& strHead, bool bPhraseAllowed, bool bInflectedAllowed) {
        if (!IsPlainEntry(strHead, Script::English) || !IsPivotWord(strHead, bPhraseAllowed)) return;
        if (!bInflectedAllowed && IsInflectedHeadword(src, strHead)) return;
        std::string strEntry = ToEntry(strHead);
        if (strEntry.empty() || !seen.insert(strEntry).second) return;
        Row row;
        row.strEnglish = strHead;
        row.nOrder = rows.size();
        row.dFrequency = EnglishFrequency(src, strHead);
        rows.push_back(std::move(row));
    };
    for (const MkdicOverride& o : MkdicOverrides()) {
        std::string strEntry = ToEntry(o.pszEnglish);
        overrides[strEntry] = &o;
        if (!seen.insert(strEntry).second) continue;
        Row row;
        row.strEnglish = o.pszEnglish;
        row.nOrder = rows.size();
        auto it = src.counts.find(LowerKey(o.pszEnglish));
        row.dFrequency = it == src.counts.end() ? 0.0 : static_cast<double>(it->second);
        rows.push_back(std::move(row));
    }
    // Phrases come only from the headwords of dictionaries, where they are
    // lexical units; the translations of the other sources are full of
    // phrases made for one sense.
    for (const std::string& h : src.enRuHeads) addHead(h, true, true);
    for (const std::string& h : src.enFrHeads) addHead(h, true, true);
    for (const std::string& h : frenchEnglishWords) addHead(h, false, false);
    for (const std::string& h : src.deEn.headwords) addHead(h, false, false);
    for (const std::string& h : src.enRuFreeHeads) addHead(h, true, true);

    // The most common first; the first of equal keys is the one that counts
    // in the reverse direction too.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.dFrequency != b.dFrequency) return a.dFrequency > b.dFrequency;
        return a.nOrder < b.nOrder;
    });
    return rows;
}

struct Statistics {
    size_t nChosenFour = 0, nOnePair = 0, nAllPairs = 0, nFilled = 0;
};

// The first item of the first sense of a headword, or empty.
std::string FirstItem(const Lexicon& lexicon, const std::string& strHead) {
    auto it = lexicon.find(LowerKey(strHead));
    if (it == lexicon.end() || it->second.empty() || it->second.front().empty()) return std::string();
    return it->second.front().front();
}

// The English word of a French headword by the French-English dictionary:
// of its translations, the one that other sources confirm most (the same
// word borrowed, a shared Russian or German translation; the English-French
// dictionary breaks ties), the first one where none is confirmed, none
// where the Russian or German translations lead elsewhere. The dictionary lists
// a sense's words in the order of the alphabet and its first word is often
// a rare sense (finir: accommodate, suivre: act on).
std::string SupportedFrenchEnglish(const Sources& src, const std::string& strFrench) {
    auto it = src.frEn.find(LowerKey(strFrench));
    if (it == src.frEn.end()) return std::string();
    std::vector<std::string> russian, german, english;
    AllItems(src.frRu, strFrench, russian);
    AllItems(src.frDe, strFrench, german);
    std::unordered_set<std::string> russianKeys;
    for (const std::string& r : russian) russianKeys.insert(LowerKey(r));
    const std::string* pBest = nullptr;
    int nBest = 0;
    double dBest = 0;
    for (const auto& sense : it->second)
        for (const std::string& e : sense) {
            int nSupport = 0;
            if (AreCognates(strFrench, e) || AreVerbCognates(strFrench, e)) nSupport += 2;
            bool bRussian = false;
            for (const Lexicon* pEnglish : {&src.enRu, &src.enRuFree}) {
                AllItems(*pEnglish, e, english);
                for (const std::string& r : english) bRussian = bRussian || russianKeys.count(LowerKey(r)) > 0;
            }
            if (bRussian) ++nSupport;
            for (const std::string& g : german)
                if (SensesContain(src.deEnFree, g, e, false) || SensesContain(src.enDe, e, g, false)) {
                    ++nSupport;
                    break;
                }
            // The English-French dictionary is FreeDict's partner of this one
            // and shares its errors: it ranks, it does not confirm.
            const double dScore = nSupport + (SensesContain(src.enFr, e, strFrench, false) ? 0.5 : 0.0);
            if (!pBest || dScore > dBest) {
                pBest = &e;
                dBest = dScore;
                nBest = nSupport;
            }
        }
    // Unconfirmed, and the Russian or German translations lead elsewhere:
    // the two dictionaries share an error (résoudre: dissolve).
    if (!pBest || (nBest == 0 && FrenchDisagrees(src, strFrench, *pBest, GermanOfEnglish(src, *pBest))))
        return std::string();
    return *pBest;
}

// The picks of every pivot row that is not an override; a German cell the
// choice leaves empty takes the first translation of FreeDict's
// English-German dictionary where it has the word (a French cell is not
// filled from the German pick: two steps land in another sense too often).
void ChoosePivotRows(const Sources& src, std::vector<Row>& rows,
                     const std::unordered_map<std::string, const MkdicOverride*>& overrides, Statistics& stats) {
    for (Row& row : rows) {
        row.values[kEnglish] = ToEntry(row.strEnglish);
        auto itOverride = overrides.find(row.values[kEnglish]);
        if (itOverride != overrides.end()) {
            const MkdicOverride& o = *itOverride->second;
            row.values[kRussian] = ToEntry(o.pszRussian);
            row.values[kGerman] = ToEntry(o.pszGerman);
            row.values[kFrench] = ToEntry(o.pszFrench);
            continue;
        }
        std::array<std::string, 3> picks;
        ChooseRow(src, row.strEnglish, picks);
        if (picks[1].empty() && (picks[1] = FirstItem(src.enDe, row.strEnglish), !picks[1].empty())) ++stats.nFilled;
        for (size_t i = 0; i < 3; ++i) row.values[i + 1] = picks[i].empty() ? std::string() : ToEntry(picks[i]);
        // How often the cross dictionaries confirm that the three picks
        // share one sense: Russian-German, Russian-French, German-French.
        if (!row.values[kRussian].empty() && !row.values[kGerman].empty() && !row.values[kFrench].empty()) {
            const auto& [r, g, f] = picks;
            int nPairs = (SensesContain(src.deRu, g, r, false) ? 1 : 0) + (SensesContain(src.frRu, f, r, false) ? 1 : 0) +
                         (SensesContain(src.deFr, g, f, false) || SensesContain(src.frDe, f, g, false) ? 1 : 0);
            ++stats.nChosenFour;
            if (nPairs >= 1) ++stats.nOnePair;
            if (nPairs == 3) ++stats.nAllPairs;
        }
    }
}

// The keys of each column of the rows written so far.
using ColumnKeys = std::array<std::unordered_set<std::string>, kColumns>;

// Whether an English entry ends in a suffix that makes another word of its
// stem (solution of solute, creation, active, payment): the spelling
// dictionary leads such words to their stems as it does forms, but the
// lookup needs their own rows (solution: раствор, not solute's).
bool IsEnglishDerivation(const std::string& strEntry) {
    const std::string str = ToLower1251(strEntry);
    for (const char* pszSuffix : {"ion", "ions", "ive", "ives", "ment", "ments", "ness", "able", "ible", "ity", "ities",
                                  "ance", "ence", "ancy", "ency", "ism", "ure", "ures", "ful", "less", "ship"})
        if (str.size() > std::strlen(pszSuffix) + 2 && str.ends_with(pszSuffix)) return true;
    return false;
}

// The German words (as entries in lower case) that the German text of the
// sources uses often: the nouns made of verbs among them get rows of their
// own; a rare one is left to the morphology, which leads it to the verb.
constexpr int kCommonGermanCount = 8;
std::unordered_set<std::string> CommonGermanWords(const Sources& src) {
    std::unordered_set<std::string> common;
    for (const auto& [strWord, nCount] : src.germanCounts)
        if (nCount >= kCommonGermanCount)
            if (std::string str = ToEntry(strWord); !str.empty()) common.insert(ToLower1251(str));
    return common;
}

// Whether a German entry is a noun made of a verb that the spelling
// dictionary leads to the verb as it does the verb's forms (Erfahrung of
// erfahren, Entwicklungen of entwickeln, Unterschied of unterscheiden): it
// needs its own rows, the verb's translation is another part of speech.
bool IsGermanDerivation(const std::string& strEntry, const std::vector<std::string>& lemmas,
                        const std::unordered_set<std::string>& common) {
    const std::string str = ToLower1251(strEntry);
    if (!common.count(str) && !(str.ends_with("ungen") && common.count(str.substr(0, str.size() - 2)))) return false;
    auto anyLemma = [&](auto&& fn) { return std::any_of(lemmas.begin(), lemmas.end(), fn); };
    if ((str.ends_with("ung") || str.ends_with("ungen")) &&
        !anyLemma([](const std::string& l) { return ToLower1251(l).ends_with("ung"); }))
        return true;
    // Of a verb, a form ends as its forms do (-e, -t, -n, -st, -nd and their
    // endings) or is a participle with ge-; a long word that does neither is
    // a noun of its own.
    const bool bVerbLemma = anyLemma([](const std::string& l) {
        const std::string x = ToLower1251(l);
        return x.size() > 3 && (x.ends_with("en") || x.ends_with("ern") || x.ends_with("eln"));
    });
    if (!bVerbLemma || str.size() < 7 || str.starts_with("ge")) return false;
    for (const char* pszEnding : {"e", "t", "n", "st", "nd", "ndem", "nder", "ndes", "s"})
        if (str.ends_with(pszEnding)) return false;
    return true;
}

// Whether an entry is only an inflected form of another entry that is a key
// of its column.
bool IsFormOfKey(const CMorphology& morphology, const std::string& strEntry,
                 const std::unordered_set<std::string>& keys, const EnglishOwnEntries* pOwn = nullptr,
                 const std::unordered_set<std::string>* pCommonGerman = nullptr) {
    std::vector<std::string> lemmas;
    if (!morphology.IsFormOnly(strEntry, lemmas)) return false;
    if (pOwn && pOwn->Keeps(strEntry, lemmas)) return false;
    if (pCommonGerman && IsGermanDerivation(strEntry, lemmas, *pCommonGerman)) {
        // The plural of such a noun is a form of the noun where it has a row.
        return ToLower1251(strEntry).ends_with("ungen") && keys.count(strEntry.substr(0, strEntry.size() - 2));
    }
    // A word that the lists give as its own headword besides a form of
    // another ("offer" of off, "feed" of fee) is an entry of its own.
    for (const std::string& strLemma : lemmas)
        if (ToLower1251(strLemma) == ToLower1251(strEntry)) return false;
    for (std::string strKey : lemmas) {
        if (strKey.empty()) continue;
        strKey[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(strKey[0])));
        if (strKey != strEntry && keys.count(strKey)) return true;
    }
    return false;
}

// The pivot rows that are inflected forms of another pivot row's English
// word go ("files", "tried": their own rows give another sense, "archive",
// while the lookup finds the headword through the morphology), and so do
// the German and French picks that are forms of another pick ("gegangen",
// "lebend" for dwelling), which would answer the lookup in their direction
// with the wrong row. The hand-written rows stay as they are.
void DropInflectedForms(std::vector<Row>& pivots,
                        const std::unordered_map<std::string, const MkdicOverride*>& overrides,
                        const EnglishOwnEntries& own, const std::unordered_set<std::string>& commonGerman,
                        IWordStemsProvider* pStems, size_t& nRowsDropped,
                        size_t& nCellsEmptied) {
    static constexpr const char* kCodes[kColumns] = {"EN", "RU", "GR", "FR"};
    ColumnKeys keys;
    for (const Row& row : pivots)
        for (size_t c = 0; c < kColumns; ++c)
            if (!row.values[c].empty()) keys[c].insert(row.values[c]);
    std::array<std::unique_ptr<CMorphology>, kColumns> morphology;
    for (size_t c = 0; c < kColumns; ++c) morphology[c] = std::make_unique<CMorphology>(kCodes[c], pStems);
    std::vector<Row> kept;
    for (Row& row : pivots) {
        if (overrides.count(row.values[kEnglish])) {
            kept.push_back(std::move(row));
            continue;
        }
        if (!IsEnglishDerivation(row.values[kEnglish]) &&
            IsFormOfKey(*morphology[kEnglish], row.values[kEnglish], keys[kEnglish], &own)) {
            ++nRowsDropped;
            continue;
        }
        // A Russian pick that the spelling dictionary takes for a form is
        // mostly a word of its own that translates the English one: an
        // adverb (вероятно: probably), a noun made of an adjective (целое:
        // whole, животное: animal), a noun of the plural only (часы:
        // timepiece). It stays; the last pass looks at it again.
        for (size_t c = kGerman; c < kColumns; ++c)
            if (!row.values[c].empty() &&
                IsFormOfKey(*morphology[c], row.values[c], keys[c], nullptr, c == kGerman ? &commonGerman : nullptr)) {
                row.values[c].clear();
                ++nCellsEmptied;
            }
        kept.push_back(std::move(row));
    }
    pivots = std::move(kept);
}

// Rows for the headwords of the German, French and Russian sources that no
// pivot row carries, after the pivot rows so that the rows the lookup finds
// first stay those of the pivot: each gets its translations from the
// dictionaries of its own language, and where they have none, the cells of
// the pivot row of its English translation (the English cell may repeat a
// pivot row's).
void AddSourceRows(const Sources& src, const std::vector<Row>& pivots, const std::vector<Row>& taken,
                   ColumnKeys& keys, std::vector<Row>& extra, const std::unordered_set<std::string>& commonGerman,
                   IWordStemsProvider* pStems) {
    // An inflected form whose dictionary form has a row of its own gets no
    // row: the lookup reaches it through the morphology, and the sources'
    // rows for forms ("sieht", "Buecher") give another sense than the
    // headword's.
    static constexpr const char* kCodes[kColumns] = {"EN", "RU", "GR", "FR"};
    std::array<std::unique_ptr<CMorphology>, kColumns> morphology;
    for (size_t c = 1; c < kColumns; ++c) morphology[c] = std::make_unique<CMorphology>(kCodes[c], pStems);
    const ColumnKeys pivotKeys = keys;
    auto isForm = [&](Column column, const std::string& strEntry) {
        return IsFormOfKey(*morphology[column], strEntry, pivotKeys[column], nullptr,
                           column == kGerman ? &commonGerman : nullptr);
    };

    std::unordered_map<std::string, const Row*> pivotByEnglish;
    for (const Row& row : pivots)
        if (!row.values[kEnglish].empty()) pivotByEnglish.emplace(row.values[kEnglish], &row);
    // The German words of the word list with their first English word. A
    // verb goes before the noun that is its infinitive written with a
    // capital (laufen: to run, before Laufen: running), as the dictionaries
    // keep both under one key and a reader meets the verb far more often.
    auto isGermanVerb = [](const std::string& g, const std::string& e) {
        return !g.empty() && g[0] >= 'a' && g[0] <= 'z' && LowerKey(e).starts_with("to ");
    };
    std::vector<std::pair<std::string, std::string>> germanHeads;
    for (const auto& pair : src.deEn.germanHeads)
        if (isGermanVerb(pair.first, pair.second)) germanHeads.push_back(pair);
    for (const auto& pair : src.deEn.germanHeads)
        if (!isGermanVerb(pair.first, pair.second)) germanHeads.push_back(pair);
    std::unordered_map<std::string, std::string> germanToEnglish;
    for (const auto& [strGerman, strEnglish] : germanHeads) germanToEnglish.emplace(LowerKey(strGerman), strEnglish);

    // Per column, the languages each key already has a translation into:
    // the lookup of a pair takes the first row where both cells are there.
    std::array<std::unordered_map<std::string, unsigned>, kColumns> pairedWith;
    auto notePairs = [&](const Row& row) {
        for (size_t c = 0; c < kColumns; ++c) {
            if (row.values[c].empty()) continue;
            unsigned& nMask = pairedWith[c][row.values[c]];
            for (size_t d = 0; d < kColumns; ++d)
                if (d != c && !row.values[d].empty()) nMask |= 1u << d;
        }
    };
    for (const Row& row : taken) notePairs(row);
    // The languages a row seeded by the word may still give it, as a mask:
    // none for a phrase (the reader looks up one word at a time, and a
    // phrase would only make the dictionaries larger), for an entry that
    // cannot be written, or for an inflected form of another key; otherwise
    // those it has no translation into yet.
    auto missingPairs = [&](const std::string& strSeedWord, Column seed) -> unsigned {
        if (strSeedWord.find(' ') != std::string::npos) return 0;
        std::string strSeed = ToEntry(strSeedWord);
        if (strSeed.empty()) return 0;
        const unsigned nAll = ((1u << kColumns) - 1) & ~(1u << seed);
        auto it = pairedWith[seed].find(strSeed);
        if (it != pairedWith[seed].end()) return nAll & ~it->second;
        return isForm(seed, strSeed) ? 0 : nAll;
    };
    // Appends a row of the cells that has at least two; with bFill, the
    // empty cells take those of the pivot row of the English cell.
    auto appendRow = [&](std::array<std::string, kColumns> cells, bool bFill) {
        if (bFill && !cells[kEnglish].empty()) {
            auto it = pivotByEnglish.find(ToEntry(cells[kEnglish]));
            if (it != pivotByEnglish.end())
                for (size_t c = 1; c < kColumns; ++c)
                    if (cells[c].empty() && !it->second->values[c].empty()) cells[c] = Cp1251ToUtf8(it->second->values[c]);
        }
        Row row;
        size_t nPresent = 0;
        for (size_t c = 0; c < kColumns; ++c) {
            row.values[c] = cells[c].empty() ? std::string() : ToEntry(cells[c]);
            if (!row.values[c].empty()) ++nPresent;
        }
        if (nPresent < 2) return;
        for (size_t c = 0; c < kColumns; ++c)
            if (!row.values[c].empty()) keys[c].insert(row.values[c]);
        notePairs(row);
        extra.push_back(std::move(row));
    };
    // A row of a word and its English translation, with the other languages
    // from the English word's pivot row, where the word has no English yet.
    auto addRow = [&](const std::array<std::string, kColumns>& cells, Column seed) {
        if (missingPairs(cells[seed], seed) & (1u << kEnglish)) appendRow(cells, true);
    };

    // Where each sense of an English headword stands in its part of speech.
    auto markOf = [&](const std::string& h, size_t nSense) {
        auto it = src.enRuMarks.find(LowerKey(h));
        return it != src.enRuMarks.end() && nSense < it->second.size() ? it->second[nSense] : SenseMark{};
    };
    // The Russian words that the English-Russian dictionary gives for an
    // English word, in its first two senses.
    std::unordered_map<std::string, std::vector<std::string>> englishOfRussian;
    for (const std::string& h : src.enRuHeads)
        if (auto it = src.enRu.find(LowerKey(h)); it != src.enRu.end() && IsPivotWord(h, false))
            for (size_t nSense = 0; nSense < it->second.size() && nSense < 2; ++nSense)
                for (const std::string& r : it->second[nSense]) englishOfRussian[LowerKey(r)].push_back(LowerKey(h));

    // Whether a dictionary between the two languages pairs the words: the
    // cells of a row that come from different dictionaries of the seed's
    // language may be of different senses (umgehen: to be rife, contourner,
    // избегать), and a row pairs every cell with every other.
    // The English word as a headword: without the "to" of an infinitive and
    // the placeholders of the object ("to escort sb" -> escort).
    auto bareEnglish = [](const std::string& e) {
        std::string str = e;
        if (LowerKey(str.substr(0, 3)) == "to ") str.erase(0, 3);
        for (const char* pszTail : {" sb", " sth", " smb", " smth", " oneself", " sb's", " sth's", " one's"}) {
            std::string_view tail = pszTail;
            if (str.size() > tail.size() && std::string_view(str).ends_with(tail)) str.erase(str.size() - tail.size());
        }
        return str;
    };
    // The French and German words of each Russian word, by the French- and
    // German-Russian dictionaries.
    std::unordered_map<std::string, std::vector<const std::string*>> frenchOfRussianWord, germanOfRussianWord;
    for (const auto* pHeads : {&src.frRuHeads, &src.deRuHeads}) {
        const bool bFrench = pHeads == &src.frRuHeads;
        for (const std::string& w : *pHeads) {
            auto it = (bFrench ? src.frRu : src.deRu).find(LowerKey(w));
            if (it == (bFrench ? src.frRu : src.deRu).end()) continue;
            for (const auto& sense : it->second)
                for (const std::string& r : sense) (bFrench ? frenchOfRussianWord : germanOfRussianWord)[LowerKey(r)].push_back(&w);
        }
    }
    // Whether a Russian word translates an English one: the English-Russian
    // dictionaries say so, or a French or German word other than the row's
    // own seed has both as its translations (Byte: byte, and octet: байт,
    // byte).
    auto russianOfEnglish = [&](const std::string& r, const std::string& strEnglish, const std::string& strSeed) {
        const std::string e = bareEnglish(strEnglish);
        if (r.empty() || e.empty()) return false;
        if (auto it = englishOfRussian.find(LowerKey(r)); it != englishOfRussian.end())
            for (const std::string& x : it->second)
                if (x == LowerKey(e)) return true;
        if (SensesContain(src.enRu, e, r, false) || SensesContain(src.enRuFree, e, r, false)) return true;
        const std::string strSeedKey = LowerKey(strSeed);
        if (auto it = frenchOfRussianWord.find(LowerKey(r)); it != frenchOfRussianWord.end())
            for (const std::string* pFrench : it->second)
                if (LowerKey(*pFrench) != strSeedKey &&
                    (SensesContain(src.frEn, *pFrench, e, false) || SensesContain(src.enFr, e, *pFrench, false)))
                    return true;
        if (auto it = germanOfRussianWord.find(LowerKey(r)); it != germanOfRussianWord.end())
            for (const std::string* pGerman : it->second)
                if (LowerKey(*pGerman) != strSeedKey &&
                    (SensesContain(src.deEnFree, *pGerman, e, false) || SensesContain(src.enDe, e, *pGerman, false)))
                    return true;
        return false;
    };
    // Two words of different languages also belong together where both
    // have the same Russian translation (maréchal and marshal: маршал), or
    // are the same word borrowed.
    auto shareRussian = [&](const Lexicon& lexicon, const std::string& w, const std::string& e) {
        std::vector<std::string> russian, english;
        AllItems(lexicon, w, russian);
        if (russian.empty()) return false;
        std::unordered_set<std::string> wanted;
        for (const std::string& r : russian) wanted.insert(LowerKey(r));
        for (const Lexicon* pEnglish : {&src.enRu, &src.enRuFree}) {
            AllItems(*pEnglish, e, english);
            for (const std::string& r : english)
                if (wanted.count(LowerKey(r))) return true;
        }
        return false;
    };
    auto englishKnownToRussian = [&](const std::string& strEnglish) {
        const std::string e = LowerKey(bareEnglish(strEnglish));
        return src.enRu.count(e) > 0 || src.enRuFree.count(e) > 0 || src.enRu.count(LowerKey(strEnglish)) > 0;
    };
    // Whether the seed's dictionary into English gives it more than one
    // sense, where its English is a phrase that says nothing against the
    // Russian word (the word list: several lines): its first English word may then
    // be of another sense than its first Russian one (Pension: civil
    // servants' pension, boarding house; пансионат).
    std::unordered_map<std::string, std::unordered_set<std::string>> englishOfGermanHead;
    for (const auto& [strGerman, strEnglish] : src.deEn.germanHeads)
        englishOfGermanHead[LowerKey(strGerman)].insert(LowerKey(strEnglish));
    auto seedHasSenses = [&](const std::string& strSeed, Column seed) {
        if (seed == kGerman)
            if (auto it = englishOfGermanHead.find(LowerKey(strSeed)); it != englishOfGermanHead.end() && it->second.size() > 1)
                return true;
        const Lexicon* pLexicon = seed == kGerman ? &src.deEnFree : seed == kFrench ? &src.frEn : nullptr;
        if (!pLexicon) return false;
        auto it = pLexicon->find(LowerKey(strSeed));
        return it != pLexicon->end() && it->second.size() > 1;
    };
    auto frenchOfEnglish = [&](const std::string& f, const std::string& strEnglish) {
        const std::string e = bareEnglish(strEnglish);
        if (f.empty() || e.empty()) return false;
        return SensesContain(src.frEn, f, strEnglish, false) || SensesContain(src.frEn, f, e, false) || SensesContain(src.enFr, e, f, false) || AreCognates(f, e) ||
               AreVerbCognates(f, strEnglish) || shareRussian(src.frRu, f, e);
    };
    auto germanOfEnglish = [&](const std::string& g, const std::string& strEnglish) {
        if (g.empty() || strEnglish.empty()) return false;
        if (auto it = germanToEnglish.find(LowerKey(g)); it != germanToEnglish.end() && LowerKey(it->second) == LowerKey(strEnglish))
            return true;
        const std::string e = bareEnglish(strEnglish);
        if (e.empty()) return false;
        if (SensesContain(src.deEnFree, g, strEnglish, false) || SensesContain(src.deEnFree, g, e, false) || SensesContain(src.enDe, e, g, false)) return true;
        if (auto it = germanToEnglish.find(LowerKey(g)); it != germanToEnglish.end() && LowerKey(it->second) == LowerKey(e))
            return true;
        if (auto it = src.deEn.byEnglish.find(LowerKey(e)); it != src.deEn.byEnglish.end())
            for (const GermanCandidates& c : it->second)
                for (const std::string& x : src.deEn.groups[c.nGroup])
                    if (LowerKey(x) == LowerKey(g)) return true;
        return AreCognates(g, e) || shareRussian(src.deRu, g, e);
    };
    auto frenchOfRussian = [&](const std::string& f, const std::string& r) {
        return !f.empty() && !r.empty() && SensesContain(src.frRu, f, r, false);
    };
    auto germanOfRussian = [&](const std::string& g, const std::string& r) {
        return !g.empty() && !r.empty() && SensesContain(src.deRu, g, r, false);
    };
    auto germanOfFrench = [&](const std::string& g, const std::string& f) {
        return !g.empty() && !f.empty() && (SensesContain(src.deFr, g, f, false) || SensesContain(src.frDe, f, g, false));
    };
    // A row seeded by a German or French headword: its translations into
    // each language are that language's dictionary's own, but two of them
    // share a row only where a dictionary between their languages pairs
    // them. A translation that agrees with the English one joins the row of
    // the English word; the others go into rows of their own with the seed,
    // before it, so that the lookup from the seed into their language finds
    // them and no lookup pairs them with the English word.
    auto addSeedRow = [&](std::array<std::string, kColumns> cells, Column seed) {
        const unsigned nMissing = missingPairs(cells[seed], seed);
        if (nMissing == 0) return;
        // Only the translations the seed has none into yet: an earlier row
        // answers for the others.
        for (size_t c = 1; c < kColumns; ++c)
            if (c != seed && !(nMissing & (1u << c))) cells[c].clear();
        // A single letter is the name of a letter or a note, no translation
        // of a word (Ges: G).
        if (Utf8ToCodePoints(cells[kEnglish]).size() < 2) cells[kEnglish].clear();
        auto pairs = [&](size_t a, size_t b) {
            if (a > b) std::swap(a, b);
            const std::string& x = cells[a];
            const std::string& y = cells[b];
            // An English word that the English-Russian dictionaries do not
            // know (a compound, a term: "white bread", "recombinant") says
            // nothing against the Russian one; a phrase only where the seed
            // has a single sense.
            if (a == kEnglish && b == kRussian)
                return russianOfEnglish(y, x, cells[seed]) ||
                       (!englishKnownToRussian(x) &&
                        (x.find(' ') == std::string::npos || !seedHasSenses(cells[seed], seed)));
            if (a == kEnglish && b == kGerman) return germanOfEnglish(y, x);
            if (a == kEnglish && b == kFrench) return frenchOfEnglish(y, x);
            if (a == kRussian && b == kGerman) return germanOfRussian(y, x);
            if (a == kRussian && b == kFrench) return frenchOfRussian(y, x);
            return germanOfFrench(x, y);
        };
        std::array<std::string, kColumns> main{};
        main[seed] = cells[seed];
        main[kEnglish] = cells[kEnglish];
        std::vector<size_t> apart;
        // The cells of the English word's row that a dictionary confirms, not
        // only nothing speaks against.
        std::array<bool, kColumns> confirmed{};
        for (size_t c = 1; c < kColumns; ++c) {
            if (c == seed || cells[c].empty()) continue;
            if (!cells[kEnglish].empty() && pairs(kEnglish, c)) {
                main[c] = cells[c];
                confirmed[c] = c != kRussian || russianOfEnglish(cells[c], cells[kEnglish], cells[seed]);
            } else {
                apart.push_back(c);
            }
        }
        // Of the translations apart, those that a dictionary pairs with a
        // confirmed one in the English word's row join it too (a link that
        // only nothing speaks against would carry a third word into another
        // sense: Saufen, drinking binge, пить, boire).
        for (auto it = apart.begin(); it != apart.end();) {
            bool bJoins = false;
            for (size_t c = 1; c < kColumns; ++c)
                if (c != seed && c != *it && !main[c].empty() && confirmed[c] && pairs(c, *it)) bJoins = true;
            if (bJoins) {
                main[*it] = cells[*it];
                it = apart.erase(it);
            } else {
                ++it;
            }
        }
        if (apart.size() == 2 && pairs(apart[0], apart[1])) {
            std::array<std::string, kColumns> side{};
            side[seed] = cells[seed];
            side[apart[0]] = cells[apart[0]];
            side[apart[1]] = cells[apart[1]];
            appendRow(side, false);
        } else {
            for (size_t c : apart) {
                std::array<std::string, kColumns> side{};
                side[seed] = cells[seed];
                side[c] = cells[c];
                appendRow(side, false);
            }
        }
        // Without an English word the seed's rows of its own are all it
        // has; where it has one already, only the translations that agree
        // with it are new.
        if (!main[kEnglish].empty() && (nMissing & (1u << kEnglish)))
            appendRow(main, true);
        else if (!main[kEnglish].empty() &&
                 std::any_of(main.begin() + 1, main.end(), [&](const std::string& v) { return !v.empty() && &v != &main[seed]; }))
            appendRow(main, false);
    };

    // Russian words first: those of the senses of the English-Russian
    // dictionaries, with the English headword they translate, so that a
    // Russian word that a German or French headword's row also gives is
    // paired with the English word whose translation it is.
    // The senses that stand on their own: the first two of the entry and
    // the first of each later part of speech (cache: "_v. прятать"); the
    // later ones of the English-Russian dictionary are idioms and uses
    // ("all" -> кончиться, "way" -> попутно), which the last pass takes
    // where another dictionary confirms them. A Russian word that several
    // headwords give is paired with the one whose translation it is most
    // plainly: the first sense of a part of speech before a second one and
    // the attributive use of a noun (command: командный) last; then a pair
    // that another dictionary confirms (FreeDict's English-Russian one, or a
    // French or German word that translates into both: создавать: create,
    // not frame, whose verb's first item it is); then a sense without a
    // label of a field or a register ("_ам. _разг." admire: желать;
    // "_книж." desiderate); then the sense's first item; then the commoner
    // English word (желать: wish, not admire; планировать: plan, not
    // prearrange; супруга: spouse, not helpmate).
    auto confirmedElsewhere = [&](const std::string& h, const std::string& r) {
        if (SensesContain(src.enRuFree, h, r, false)) return true;
        if (auto it = frenchOfRussianWord.find(LowerKey(r)); it != frenchOfRussianWord.end())
            for (const std::string* pFrench : it->second)
                if (SensesContain(src.frEn, *pFrench, h, false) || SensesContain(src.enFr, h, *pFrench, false)) return true;
        if (auto it = germanOfRussianWord.find(LowerKey(r)); it != germanOfRussianWord.end())
            for (const std::string* pGerman : it->second) {
                if (SensesContain(src.deEnFree, *pGerman, h, false) || SensesContain(src.enDe, h, *pGerman, false))
                    return true;
                if (auto itEnglish = germanToEnglish.find(LowerKey(*pGerman));
                    itEnglish != germanToEnglish.end() && LowerKey(itEnglish->second) == LowerKey(h))
                    return true;
            }
        return false;
    };
    struct RussianCandidate {
        const std::string* pEnglish = nullptr;
        std::array<int, 4> rank{};
        double dFrequency = 0;
    };
    std::unordered_map<std::string, RussianCandidate> bestEnglishOf;
    std::vector<std::string> russianOrder;
    for (const std::string& h : src.enRuHeads) {
        auto it = src.enRu.find(LowerKey(h));
        if (it == src.enRu.end() || !IsPivotWord(h, false)) continue;
        const double dFrequency = EnglishFrequency(src, h);
        for (size_t nSense = 0; nSense < it->second.size(); ++nSense) {
            const SenseMark mark = markOf(h, nSense);
            int nTier;
            if (mark.bAttributive)
                nTier = 2;
            else if (mark.nRank == 0)
                nTier = 0;
            else if (nSense < 2)
                nTier = 1;
            else
                continue;
            const auto& items = it->second[nSense];
            for (size_t i = 0; i < items.size(); ++i) {
                const std::string& r = items[i];
                if (r.find(' ') != std::string::npos) continue;
                if (mark.bAttributive && !HasAdjectiveEnding(LowerKey(r))) continue;
                auto [itBest, bNew] = bestEnglishOf.try_emplace(LowerKey(r));
                if (bNew) russianOrder.push_back(r);
                RussianCandidate& best = itBest->second;
                std::array<int, 4> rank = {nTier, 0, mark.bLabelled ? 1 : 0, i == 0 ? 0 : 1};
                // The dictionaries are asked only where the pair may win.
                if (best.pEnglish && rank[0] > best.rank[0]) continue;
                rank[1] = confirmedElsewhere(h, r) ? 0 : 1;
                if (!best.pEnglish || rank < best.rank || (rank == best.rank && dFrequency > best.dFrequency))
                    best = {&h, rank, dFrequency};
            }
        }
    }
    for (const std::string& r : russianOrder) addRow({*bestEnglishOf[LowerKey(r)].pEnglish, r, "", ""}, kRussian);
    std::vector<std::string> storage;
    for (const std::string& h : src.enRuFreeHeads)
        for (const std::string& r : *AllItems(src.enRuFree, h, storage)) addRow({h, r, "", ""}, kRussian);

    // German headwords: the word list's headword senses, then the FreeDict
    // dictionaries.
    // An English word that no dictionary gives for a German or French word,
    // but that is the same word borrowed (Cursor, curseur: cursor; Tutorial,
    // tutoriel: tutorial): a pivot row's English word spelled as the word or
    // as one of its translations into the other language, and a cognate of
    // a word of the other language, so that two languages agree on the
    // borrowing (Gift, poison: no gift; Taste, bouton-poussoir: no taste). A
    // French infinitive in -er is no English noun in -er (exploiter).
    std::unordered_map<std::string, std::string> pivotEnglishBySpelling;
    for (const Row& row : pivots)
        if (!row.values[kEnglish].empty() && row.values[kEnglish].find(' ') == std::string::npos)
            pivotEnglishBySpelling.emplace(ToLower1251(row.values[kEnglish]), row.strEnglish);
    auto spelledAsEnglish = [&](const std::string& w, bool bFrench) -> const std::string* {
        if (w.empty() || (bFrench && LowerKey(w).ends_with("er"))) return nullptr;
        auto it = pivotEnglishBySpelling.find(ToLower1251(ToEntry(w)));
        return it == pivotEnglishBySpelling.end() ? nullptr : &it->second;
    };
    auto borrowedEnglish = [&](const std::string& strSeed, bool bFrenchSeed,
                               const std::vector<std::string>& others) -> std::string {
        if (const std::string* pEnglish = spelledAsEnglish(strSeed, bFrenchSeed))
            for (const std::string& o : others)
                if (!o.empty() && AreCognates(o, *pEnglish)) return *pEnglish;
        for (const std::string& o : others)
            if (const std::string* pEnglish = spelledAsEnglish(o, !bFrenchSeed))
                if (AreCognates(strSeed, *pEnglish)) return *pEnglish;
        return std::string();
    };
    auto germanRow = [&](const std::string& g, std::string strEnglish) {
        if (!IsPlainEntry(g, Script::Latin)) return;
        if (strEnglish.empty()) {
            auto it = germanToEnglish.find(LowerKey(g));
            strEnglish = it != germanToEnglish.end() ? it->second : FirstItem(src.deEnFree, g);
        }
        const std::string f = FirstItem(src.deFr, g);
        if (strEnglish.empty()) strEnglish = borrowedEnglish(g, false, {f});
        addSeedRow({strEnglish, FirstItem(src.deRu, g), g, f}, kGerman);
    };
    for (const auto& [g, e] : germanHeads) germanRow(g, e);
    for (const auto* pHeads : {&src.deRuHeads, &src.deFrHeads})
        for (const std::string& g : *pHeads) germanRow(g, std::string());

    // French headwords. The French-English dictionary is small; for a word
    // it lacks, the English word is one that its German and Russian
    // translations lead to and that two routes agree on: the same word
    // borrowed (invalide, invalid), the English-French dictionary, or both
    // the German and the Russian translations.
    std::vector<std::string> germanItems, russianItems, englishItems;
    auto englishOfFrench = [&](const std::string& f) -> std::string {
        std::string strEnglish = SupportedFrenchEnglish(src, f);
        if (!strEnglish.empty()) return strEnglish;
        std::vector<std::pair<std::string, unsigned>> candidates;  // with the routes that give it
        auto add = [&](const std::string& e, unsigned nRoute) {
            if (e.empty()) return;
            for (auto& [strCandidate, nRoutes] : candidates)
                if (LowerKey(strCandidate) == LowerKey(e)) {
                    nRoutes |= nRoute;
                    return;
                }
            candidates.emplace_back(e, nRoute);
        };
        AllItems(src.frDe, f, germanItems);
        for (const std::string& g : germanItems) {
            if (auto it = germanToEnglish.find(LowerKey(g)); it != germanToEnglish.end()) add(it->second, 1);
            AllItems(src.deEnFree, g, englishItems);
            for (const std::string& e : englishItems) add(e, 1);
        }
        AllItems(src.frRu, f, russianItems);
        for (const std::string& r : russianItems)
            if (auto it = englishOfRussian.find(LowerKey(r)); it != englishOfRussian.end())
                for (const std::string& e : it->second) add(e, 2);
        for (const auto& [e, nRoutes] : candidates)
            if (AreCognates(f, bareEnglish(e))) return e;
        for (const auto& [e, nRoutes] : candidates)
            if (nRoutes == 3 || SensesContain(src.enFr, bareEnglish(e), f, false)) return e;
        // A French verb and an English one that its German translation
        // gives, of one root without their endings (spécifier, to specify;
        // générer, to generate; personnaliser, to personalize).
        for (const auto& [e, nRoutes] : candidates)
            if (AreVerbCognates(f, e)) return e;
        return borrowedEnglish(f, true, germanItems);
    };
    for (const auto* pHeads : {&src.frEnHeads, &src.frDeHeads, &src.frRuHeads})
        for (const std::string& f : *pHeads) {
            if (!IsPlainEntry(f, Script::Latin)) continue;
            addSeedRow({englishOfFrench(f), FirstItem(src.frRu, f), FirstItem(src.frDe, f), f}, kFrench);
        }

    // Then those of the German- and French-Russian dictionaries. Such a
    // word reaches English in two steps, which often land in another sense
    // ("Bach" gave Бах -> brook): its row is made only where the
    // English-Russian dictionary confirms the English word, or gives one of
    // its own; the third language only where a dictionary pairs it with the
    // English or the Russian word.
    auto confirmedEnglish = [&](const std::string& r, const std::string& strEnglish) -> std::string {
        auto it = englishOfRussian.find(LowerKey(r));
        if (it == englishOfRussian.end()) return std::string();
        for (const std::string& e : it->second)
            if (e == LowerKey(strEnglish)) return strEnglish;
        // The word's own English translation and the English-Russian
        // dictionary disagree: the English word of the Russian one is of
        // another sense (oxyder -> окислиться -> decarburization).
        if (!strEnglish.empty()) return std::string();
        return it->second.front();
    };
    for (const std::string& g : src.deRuHeads)
        if (auto it = src.deRu.find(LowerKey(g)); it != src.deRu.end())
            for (const auto& sense : it->second)
                for (const std::string& r : sense) {
                    auto itEnglish = germanToEnglish.find(LowerKey(g));
                    std::string strEnglish = confirmedEnglish(
                        r, itEnglish != germanToEnglish.end() ? itEnglish->second : FirstItem(src.deEnFree, g));
                    if (strEnglish.empty()) continue;
                    std::string f = FirstItem(src.deFr, g);
                    if (!frenchOfEnglish(f, strEnglish) && !frenchOfRussian(f, r)) f.clear();
                    addRow({strEnglish, r, g, f}, kRussian);
                }
    for (const std::string& f : src.frRuHeads)
        if (auto it = src.frRu.find(LowerKey(f)); it != src.frRu.end())
            for (const auto& sense : it->second)
                for (const std::string& r : sense) {
                    std::string strEnglish = confirmedEnglish(r, FirstItem(src.frEn, f));
                    if (strEnglish.empty()) continue;
                    std::string g = FirstItem(src.frDe, f);
                    if (!germanOfEnglish(g, strEnglish) && !germanOfRussian(g, r)) g.clear();
                    addRow({strEnglish, r, g, f}, kRussian);
                }

    // An English word that is a noun and a verb, whose row gives the noun
    // (fail: неудача; cache: тайник), gets a later row with the first
    // translation of its verb's senses: the lookup of the word finds its
    // first row still, while its verb forms (failed, caching) and the
    // Russian verb find the verb.
    const auto isInfinitive = [](const std::string& str) { return IsRussianInfinitive(str); };
    for (const std::string& h : src.enRuHeads) {
        auto itVerb = src.enRuVerbFirsts.find(LowerKey(h));
        if (itVerb == src.enRuVerbFirsts.end() || !IsPivotWord(h, false)) continue;
        const std::string& v = itVerb->second;
        if (v.find(' ') != std::string::npos || !isInfinitive(v)) continue;
        auto itPivot = pivotByEnglish.find(ToEntry(h));
        if (itPivot == pivotByEnglish.end()) continue;
        const std::string& strRussian = itPivot->second->values[kRussian];
        if (!strRussian.empty() && isInfinitive(Cp1251ToUtf8(strRussian))) continue;
        appendRow({h, v, "", ""}, false);
    }

    // Last, the Russian words of the later senses of the English-Russian
    // dictionary that have no row yet (column: столбец), where a French or
    // German word both translates into the Russian word and is a translation
    // of the English headword by a dictionary of its own language: the later
    // senses alone are often idioms and uses (all: кончиться). The row pairs
    // the three words.
    for (const std::string& h : src.enRuHeads) {
        auto it = src.enRu.find(LowerKey(h));
        if (it == src.enRu.end() || !IsPivotWord(h, false)) continue;
        for (size_t nSense = 0; nSense < it->second.size(); ++nSense) {
            const SenseMark mark = markOf(h, nSense);
            if (nSense < 2 || mark.nRank == 0 || mark.bAttributive) continue;
            for (const std::string& r : it->second[nSense]) {
                if (r.find(' ') != std::string::npos || !(missingPairs(r, kRussian) & (1u << kEnglish))) continue;
                // FreeDict's English-Russian dictionary gives the pair too.
                if (SensesContain(src.enRuFree, h, r, false)) {
                    appendRow({h, r, "", ""}, true);
                    continue;
                }
                std::string f, g;
                if (auto itFrench = frenchOfRussianWord.find(LowerKey(r)); itFrench != frenchOfRussianWord.end())
                    for (const std::string* pFrench : itFrench->second)
                        if (SensesContain(src.frEn, *pFrench, h, false) || SensesContain(src.enFr, h, *pFrench, false)) {
                            f = *pFrench;
                            break;
                        }
                if (auto itGerman = germanOfRussianWord.find(LowerKey(r)); itGerman != germanOfRussianWord.end())
                    for (const std::string* pGerman : itGerman->second)
                        if (SensesContain(src.deEnFree, *pGerman, h, false) || SensesContain(src.enDe, h, *pGerman, false)) {
                            g = *pGerman;
                            break;
                        }
                if (!f.empty() || !g.empty()) appendRow({h, r, g, f}, false);
            }
        }
    }
}

// The German word's answer is its first row with an English cell; where
// that row is of a rare English word that took the German word for a sense
// of a trade (drag-in: Eintrag, from electroplating) while a later row
// gives a far more common English word that the word's own lines give
// (Eintrag: entry), the German cell of the earlier rows goes, so that the
// common sense answers. The hand-written rows stay as they are.
void PreferCommonGermanSenses(std::vector<Row>& rows, const Sources& src, size_t nHandWrittenRows, size_t nGapFrom,
                              size_t nGapTo, size_t& nCellsEmptied) {
    std::unordered_map<std::string, std::unordered_set<std::string>> own;  // entries in lower case
    for (const auto& [strGerman, english] : src.deEn.ownEnglish) {
        std::string strKey = ToLower1251(ToEntry(strGerman));
        if (strKey.empty()) continue;
        auto& set = own[strKey];
        for (const std::string& e : english)
            if (std::string strEntry = ToEntry(e); !strEntry.empty()) set.insert(ToLower1251(strEntry));
    }
    auto count = [&](const std::string& strEntry) {
        std::string strWord = LowerKey(Cp1251ToUtf8(strEntry));
        if (strWord.starts_with("to ")) strWord.erase(0, 3);
        if (strWord.find(' ') != std::string::npos) return 0;
        auto it = src.counts.find(strWord);
        return it == src.counts.end() ? 0 : it->second;
    };
    std::unordered_map<std::string, std::vector<size_t>> rowsOf;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].values[kGerman].empty() && !rows[i].values[kEnglish].empty())
            rowsOf[rows[i].values[kGerman]].push_back(i);
    auto handWritten = [&](size_t i) { return i < nHandWrittenRows || (i >= nGapFrom && i < nGapTo); };
    for (const auto& [strGerman, indices] : rowsOf) {
        if (indices.size() < 2 || handWritten(indices.front())) continue;
        auto itOwn = own.find(ToLower1251(strGerman));
        if (itOwn == own.end()) continue;
        const std::string strFirst = ToLower1251(rows[indices.front()].values[kEnglish]);
        size_t nBest = indices.front();
        int nBestCount = count(rows[nBest].values[kEnglish]);
        for (size_t i : indices) {
            const std::string strEnglish = ToLower1251(rows[i].values[kEnglish]);
            if (!itOwn->second.count(strEnglish)) continue;
            const int n = count(rows[i].values[kEnglish]);
            if (n > 4 * std::max(nBestCount, 1)) {
                nBest = i;
                nBestCount = n;
            }
        }
        if (nBest == indices.front()) continue;
        for (size_t i : indices) {
            if (i >= nBest) break;
            if (handWritten(i)) break;
            rows[i].values[kGerman].clear();
            ++nCellsEmptied;
        }
    }
}

// The last pass over all rows, in every column: a cell that is only an
// inflected form of another key of its column ("keys", "tried", "Kinder",
// "были") is emptied, so that the lookup of the form reaches its headword
// through the morphology instead of a row of the form itself, whose
// translation is of another sense or only of the form ("keys" ->
// нащупывать). The headword must keep a key of its own that is no form in
// turn, answering in every column the form's row does. A cell of the rows
// before the sources' own headwords stays where it is the answer that the
// lookup of another column's word finds and that word keeps its row (was ->
// war: the German word stays the answer to the English one); in the later
// rows it becomes the form's headword. The English
// cells of the hand-written rows of the first list stay: those rows are
// there for their English word ("data", not "datum"). A row left with fewer
// than two cells goes.
void EmptyFormCells(std::vector<Row>& rows, size_t nKeptRows, size_t nGapFrom, size_t nPivotRows,
                    const EnglishOwnEntries& own, const std::unordered_set<std::string>& commonGerman,
                    IWordStemsProvider* pStems, size_t& nCellsEmptied,
                    size_t& nRowsDropped) {
    static constexpr const char* kCodes[kColumns] = {"EN", "RU", "GR", "FR"};
    auto mask = [](const Row& row, size_t c) {
        unsigned nMask = 0;
        for (size_t d = 0; d < kColumns; ++d)
            if (d != c && !row.values[d].empty()) nMask |= 1u << d;
        return nMask;
    };
    // Per column, the forms with their headwords that are keys and no forms.
    std::array<std::unordered_map<std::string, std::vector<std::string>>, kColumns> forms;
    std::array<std::unordered_map<std::string, unsigned>, kColumns> columnsOf;
    for (size_t c = 0; c < kColumns; ++c) {
        for (const Row& row : rows)
            if (!row.values[c].empty()) columnsOf[c][row.values[c]] |= mask(row, c);
        CMorphology morphology(kCodes[c], pStems);
        for (const auto& [strKey, nMask] : columnsOf[c]) {
            if (c == kEnglish && IsEnglishDerivation(strKey)) continue;
            std::vector<std::string> lemmas;
            if (!morphology.IsFormOnly(strKey, lemmas)) continue;
            if (std::any_of(lemmas.begin(), lemmas.end(),
                            [&](const std::string& l) { return ToLower1251(l) == ToLower1251(strKey); }))
                continue;  // its own headword too
            if (c == kEnglish && own.Keeps(strKey, lemmas)) continue;
            if (c == kGerman && IsGermanDerivation(strKey, lemmas, commonGerman)) {
                std::string strSingular = strKey.substr(0, strKey.size() - 2);
                if (ToLower1251(strKey).ends_with("ungen") && columnsOf[c].count(strSingular))
                    forms[c].emplace(strKey, std::vector<std::string>{strSingular});
                continue;
            }
            std::vector<std::string> known;
            for (std::string strLemma : lemmas) {
                if (strLemma.empty()) continue;
                strLemma[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(strLemma[0])));
                if (strLemma != strKey && columnsOf[c].count(strLemma)) known.push_back(std::move(strLemma));
            }
            if (!known.empty()) forms[c].emplace(strKey, std::move(known));
        }
        std::erase_if(forms[c], [&](const auto& entry) {
            for (const std::string& strLemma : entry.second)
                if (!forms[c].count(strLemma)) return false;
            return true;
        });
    }
    // Whether a cell goes: a form whose headword answers in every column of
    // its row, in a row where no word that stays has it as its answer.
    auto goes = [&](size_t i, size_t c) {
        const Row& row = rows[i];
        auto it = forms[c].find(row.values[c]);
        if (it == forms[c].end() || (i < nKeptRows && c == kEnglish) || (i >= nGapFrom && i < nPivotRows)) return false;
        const unsigned nNeeded = mask(row, c);
        bool bAnswered = false;
        for (const std::string& strLemma : it->second)
            if (!forms[c].count(strLemma) && (columnsOf[c][strLemma] & nNeeded) == nNeeded) bAnswered = true;
        return bAnswered;
    };
    std::array<std::vector<bool>, kColumns> going;
    for (size_t c = 0; c < kColumns; ++c) {
        going[c].resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) going[c][i] = !rows[i].values[c].empty() && goes(i, c);
    }
    // The answers the lookups of the words that stay find first.
    std::array<std::vector<bool>, kColumns> answer;
    for (size_t c = 0; c < kColumns; ++c) {
        answer[c].assign(rows.size(), false);
        for (size_t d = 0; d < kColumns; ++d) {
            if (d == c) continue;
            std::unordered_set<std::string> seen;
            for (size_t i = 0; i < rows.size(); ++i) {
                const Row& row = rows[i];
                if (row.values[d].empty() || row.values[c].empty() || !seen.insert(row.values[d]).second) continue;
                if (!going[d][i]) answer[c][i] = true;
            }
        }
    }
    // In the rows of the sources' own headwords, such an answer becomes the
    // form's headword (нащупывать -> key, not keys), which the lookup of the
    // headword does not reach first: its earlier rows come first.
    for (size_t c = 0; c < kColumns; ++c)
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!going[c][i] || (i < nPivotRows && answer[c][i])) continue;
            std::string& strCell = rows[i].values[c];
            // A headword of the English-Russian dictionary with a sense of
            // its own was translated as itself, not as the word it resembles
            // a form of (кормить: feed, not fee; основывать: found, not
            // find): it goes instead.
            if (answer[c][i] && !(c == kEnglish && own.heads.count(ToLower1251(strCell)))) {
                for (const std::string& strLemma : forms[c].find(strCell)->second)
                    if (!forms[c].count(strLemma)) {
                        strCell = strLemma;
                        break;
                    }
            } else {
                strCell.clear();
            }
            ++nCellsEmptied;
        }
    size_t nBefore = rows.size();
    std::erase_if(rows, [](const Row& row) {
        size_t nPresent = 0;
        for (const std::string& v : row.values) nPresent += v.empty() ? 0 : 1;
        return nPresent < 2;
    });
    nRowsDropped += nBefore - rows.size();
}

// The perfective verbs a Russian imperfective infinitive may pair with by
// the regular changes of its suffix (сравнивать: сравнить, обновлять:
// обновить, отправлять: отправить, обрабатывать: обработать, создавать:
// создать, заменять: заменить, решать: решить, выражать: выразить,
// сокращать: сократить, убеждать: убедить), the reflexive ones kept
// reflexive, lower case, UTF-8. They are only candidates: the spelling
// dictionary decides which are words. The changes that would give another
// verb (купать: купить, стоять: стоить, давать: давить, выбрать: выбрить)
// are not tried, or only after a prefix.
std::vector<std::string> RussianPerfectiveCandidates(std::string_view strInfinitive) {
    std::string_view word = strInfinitive;
    std::string_view reflexive;
    if (word.ends_with("ться")) {
        reflexive = "ся";
        word.remove_suffix(std::string_view("ся").size());
    }
    if (!word.ends_with("ть")) return {};
    static const char* const kPrefixes[] = {"вы",  "за",  "на",  "об", "от",  "по",  "под", "пере", "при", "про",
                                            "раз", "рас", "со",  "из", "ис",  "вз",  "вс",  "до",   "пре", "воз",
                                            "вос", "о",   "с",   "у",  "в"};
    auto hasPrefix = [&](std::string_view stem) {
        for (const char* pszPrefix : kPrefixes) {
            std::string_view prefix = pszPrefix;
            // The prefix and at least two letters of a root after it.
            if (stem.starts_with(prefix) && stem.size() >= prefix.size() + 2 * 2) return true;
        }
        return false;
    };
    auto endsWithConsonant = [](std::string_view stem) {
        static const std::string_view kVowels[] = {"а", "е", "ё", "и", "о", "у", "ы", "э", "ю", "я", "ь", "ъ", "й"};
        for (std::string_view v : kVowels)
            if (stem.ends_with(v)) return false;
        return !stem.empty();
    };
    // The last "а" of a stem as "о": обрабат- -> обработ-, заканч- -> законч-.
    auto withO = [](std::string_view stem) {
        std::string str(stem);
        size_t nPos = str.rfind("а");
        if (nPos == std::string::npos) return std::string();
        str.replace(nPos, std::string_view("а").size(), "о");
        return str;
    };
    // A labial before "л" loses the "л": отправл- -> отправ-, установл- -> установ-.
    auto withoutL = [](std::string_view stem) {
        if (!stem.ends_with("л")) return std::string();
        std::string_view before = stem.substr(0, stem.size() - std::string_view("л").size());
        for (const char* pszLabial : {"б", "в", "м", "п", "ф"})
            if (before.ends_with(pszLabial)) return std::string(before);
        return std::string();
    };
    std::vector<std::string> stems;  // with the infinitive's ending
    auto add = [&](std::string str, std::string_view ending) {
        if (str.empty()) return;
        str += ending;
        if (std::find(stems.begin(), stems.end(), str) == stems.end()) stems.push_back(std::move(str));
    };
    auto strip = [&](std::string_view suffix, std::string_view& stem) {
        if (!word.ends_with(suffix)) return false;
        stem = word.substr(0, word.size() - suffix.size());
        return true;
    };
    // A stem that is only a prefix makes a perfective of a verb of its own
    // (нажать of жать, начать, понять), which the changes would turn into
    // another verb (нажить).
    auto isBarePrefix = [&](std::string_view stem) {
        for (const char* pszPrefix : kPrefixes)
            if (stem == pszPrefix) return true;
        return stem.empty();
    };
    std::string_view stem;
    if (strip("ывать", stem) || strip("ивать", stem)) {
        const bool bHard = word.ends_with("ывать");  // after a hard consonant
        // The stem's own length keeps out the verbs of one root letter
        // (бывать, which is no form of быть's perfective). The -рывать
        // verbs have a perfective of another root (вырывать: вырвать,
        // распарывать: распороть), but for -крывать: -крыть (открывать).
        if (word.ends_with("крывать")) {
            add(std::string(stem), "ыть");
        } else if (stem.ends_with("б") && bHard) {
            if (stem.size() >= 3 * 2) add(std::string(stem), "ыть");  // прибывать: прибыть
        } else if (stem.size() >= 3 * 2 && !word.ends_with("рывать")) {
            if (bHard) add(std::string(stem), "ыть");  // застывать: застыть
            // -ать (показывать: показать) or -ить (сравнивать: сравнить),
            // also with the root's "о" (обрабатывать: обработать) and its
            // consonant changed back (пересаживать: пересадить,
            // подслащивать: подсластить, останавливать: остановить).
            for (const std::string& s : {std::string(stem), withO(stem)}) {
                if (s.empty()) continue;
                add(s, "ать");
                add(s, "ить");
                for (const auto& [pszFrom, pszTo] : {std::pair{"ж", "д"}, std::pair{"ж", "з"}, std::pair{"щ", "ст"}})
                    if (std::string_view(s).ends_with(pszFrom))
                        add(s.substr(0, s.size() - std::string_view(pszFrom).size()) + pszTo, "ить");
                add(withoutL(s), "ить");
            }
        }
    } else if (strip("авать", stem)) {
        if (!stem.empty()) add(std::string(stem), "ать");
    } else if (strip("евать", stem)) {
        if (hasPrefix(stem)) add(std::string(stem), "еть");
    } else if (strip("ять", stem)) {
        const bool bPrefixedNyat = stem.ends_with("н") && isBarePrefix(stem.substr(0, stem.size() - std::string_view("н").size()));
        if (endsWithConsonant(stem) && !bPrefixedNyat) {
            add(std::string(stem), "ить");
            add(withoutL(stem), "ить");
        }
    } else if (strip("ждать", stem)) {
        if (hasPrefix(stem)) add(std::string(stem), "дить");
    } else if (strip("щать", stem)) {
        if (hasPrefix(stem)) {
            add(std::string(stem), "стить");
            add(std::string(stem), "тить");
        }
    } else if (strip("жать", stem)) {
        if (!isBarePrefix(stem) && stem.size() >= 3 * 2) {
            add(std::string(stem), "жить");
            if (hasPrefix(stem)) add(std::string(stem), "зить");
        }
    } else if (strip("шать", stem) || strip("чать", stem)) {
        if (!isBarePrefix(stem)) add(std::string(word.substr(0, word.size() - std::string_view("ать").size())), "ить");
    }
    std::vector<std::string> candidates;
    for (std::string& s : stems) candidates.push_back(s + std::string(reflexive));
    return candidates;
}

// An English compound that the dictionaries spell with a hyphen
// ("worth-while", "boy-friend", "pony-tail") is mostly written solid in
// today's text: where the spelling dictionary knows the solid word and no
// row of it gives a language that the hyphenated row gives, a later row of
// the solid word carries those cells. A solid word that the English-Russian
// dictionary has is a word of its own ("recover" beside "re-cover", "coop"
// beside "co-op") and keeps its rows alone.
void AddSolidSpellingRows(std::vector<Row>& rows, const Lexicon& englishRussian, IWordStemsProvider* pStems,
                          size_t& nAdded) {
    std::unique_ptr<IWordStems> stems = pStems ? pStems->OpenStems("EN") : nullptr;
    if (!stems) return;
    // The languages each English key has a row of, as bits.
    std::unordered_map<std::string, unsigned> present;
    for (const Row& row : rows) {
        if (row.values[kEnglish].empty()) continue;
        unsigned& bits = present[row.values[kEnglish]];
        for (size_t c = 0; c < kColumns; ++c)
            if (!row.values[c].empty()) bits |= 1u << c;
    }
    std::vector<Row> added;
    for (const Row& row : rows) {
        const std::string& strEnglish = row.values[kEnglish];
        const size_t nHyphen = strEnglish.find('-');
        if (nHyphen == std::string::npos || nHyphen == 0 || nHyphen + 1 >= strEnglish.size() ||
            strEnglish.find_first_of("- '", nHyphen + 1) != std::string::npos ||
            strEnglish.find_first_of(" '") != std::string::npos)
            continue;
        std::string strSolid = strEnglish.substr(0, nHyphen) + strEnglish.substr(nHyphen + 1);
        for (size_t i = 1; i < strSolid.size(); ++i)
            if (strSolid[i] >= 'A' && strSolid[i] <= 'Z') strSolid.clear();  // a name, or letters of one
        if (strSolid.empty() || englishRussian.count(LowerKey(strSolid)) || !stems->Spell(LowerKey(strSolid))) continue;
        unsigned& bits = present[strSolid];
        Row solid;
        solid.values[kEnglish] = strSolid;
        bool bAny = false;
        for (size_t c = 0; c < kColumns; ++c) {
            if (c == kEnglish || row.values[c].empty() || (bits & (1u << c))) continue;
            solid.values[c] = row.values[c];
            bAny = true;
        }
        if (!bAny) continue;
        for (size_t c = 0; c < kColumns; ++c)
            if (!solid.values[c].empty()) bits |= 1u << c;
        added.push_back(std::move(solid));
        ++nAdded;
    }
    rows.insert(rows.end(), added.begin(), added.end());
}


// Rows for the perfective partners of the Russian imperfective verbs that
// the sources give (the English-Russian dictionary translates most verbs by
// their imperfective only: avoid -> избегать, compare -> сравнивать), where
// the partner has no row of its own: the same cells as the imperfective's
// first row, the one its lookup finds, so that the perfective answers as
// its partner does. A candidate counts only where the spelling dictionary
// holds it as an entry of its own, and only where it is the one candidate
// that is a word.
void AddPerfectiveRows(std::vector<Row>& rows, IWordStemsProvider* pStems, size_t& nAdded) {
    std::unique_ptr<IWordStems> stems = pStems ? pStems->OpenStems("RU") : nullptr;
    if (!stems) return;
    std::unordered_set<std::string> russianKeys;
    for (const Row& row : rows)
        if (!row.values[kRussian].empty()) russianKeys.insert(row.values[kRussian]);
    std::unordered_set<std::string> seen;
    std::vector<Row> added;
    for (const Row& row : rows) {
        const std::string& strRussian = row.values[kRussian];
        if (strRussian.empty() || row.values[kEnglish].empty() || !seen.insert(strRussian).second) continue;
        if (strRussian.find(' ') != std::string::npos) continue;
        const std::string strLower = Cp1251ToUtf8(ToLower1251(strRussian));
        // The one candidate that is a word; where two are (смешивать:
        // смешать, смешить; помещать: поместить, пометить) the changes
        // cannot tell which is the partner, and the verb gets none.
        std::string strPartner;
        size_t nWords = 0;
        for (const std::string& strCandidate : RussianPerfectiveCandidates(strLower)) {
            if (!stems->Spell(strCandidate)) continue;
            const std::vector<std::string> lemmas = stems->Stems(strCandidate);
            if (std::find(lemmas.begin(), lemmas.end(), strCandidate) == lemmas.end()) continue;
            ++nWords;
            strPartner = strCandidate;
        }
        if (nWords != 1) continue;
        const std::string strEntry = ToEntry(strPartner);
        if (strEntry.empty() || russianKeys.count(strEntry)) continue;
        Row partner = row;
        partner.values[kRussian] = strEntry;
        russianKeys.insert(strEntry);
        added.push_back(std::move(partner));
        ++nAdded;
    }
    rows.insert(rows.end(), added.begin(), added.end());
}

// How many distinct headwords of each source are keys of their language's
// column.
struct Reach {
    const char* pszSource;
    Column column;
    const std::vector<std::string>* pHeads;
};

size_t CountReachable(const std::vector<std::string>& heads, const std::unordered_set<std::string>& keys,
                      size_t& nDistinct) {
    std::unordered_set<std::string> distinct;
    size_t nReachable = 0;
    for (const std::string& h : heads) {
        std::string strEntry = ToEntry(h);
        if (strEntry.empty() || !distinct.insert(strEntry).second) continue;
        if (keys.count(strEntry)) ++nReachable;
    }
    nDistinct = distinct.size();
    return nReachable;
}

int RunMkdic(const std::vector<std::string>& args) {
    Options opt;
    if (int nStatus = ParseArguments(args, opt); nStatus >= 0) return nStatus;
    if (!CheckSources(opt)) return 2;
    std::error_code ec;
    if (!std::filesystem::is_directory(opt.strOut, ec)) {
        std::fprintf(stderr, "hoverlex mkdic: the output folder %s does not exist\n", opt.strOut.c_str());
        return 2;
    }

    Sources src;
    if (!LoadSources(opt, src)) return 2;
    const std::vector<std::string> frenchEnglishWords = ReverseFrenchEnglish(src);

    // Explaining the choice for some words writes no files.
    if (!opt.explain.empty()) {
        for (const std::string& strWord : opt.explain) {
            std::array<std::string, 3> picks;
            std::printf("%s\n", strWord.c_str());
            ChooseRow(src, strWord, picks, stdout);
            std::printf("  -> %s | %s | %s\n", picks[0].c_str(), picks[1].c_str(), picks[2].c_str());
        }
        return 0;
    }

    std::unordered_map<std::string, const MkdicOverride*> overrides;
    std::vector<Row> pivots = CollectPivotRows(src, frenchEnglishWords, overrides);
    Statistics stats;
    ChoosePivotRows(src, pivots, overrides, stats);
    CHunspellStemsProvider stems;
    size_t nRowsDropped = 0, nCellsEmptied = 0;
    const std::unordered_set<std::string> commonGerman = CommonGermanWords(src);
    DropInflectedForms(pivots, overrides, src.enRuOwn, commonGerman, &stems, nRowsDropped, nCellsEmptied);

    // The rows in file order: the hand-written rows first (the overrides,
    // then the function words), so that their keys come first in every
    // language; the other pivot rows, the most common first; then the rows
    // of the sources' own headwords.
    std::vector<Row> rows;
    ColumnKeys keys;
    auto take = [&](const Row& row) {
        size_t nPresent = 0;
        for (const std::string& v : row.values) nPresent += v.empty() ? 0 : 1;
        if (nPresent < 2) return;  // a row with no translation is no pair at all
        for (size_t c = 0; c < kColumns; ++c)
            if (!row.values[c].empty()) keys[c].insert(row.values[c]);
        rows.push_back(row);
    };
    auto isOverride = [&](const Row& row) { return overrides.count(row.values[kEnglish]) > 0; };
    for (const Row& row : pivots)
        if (isOverride(row)) take(row);
    const size_t nOverrideRows = rows.size();
    for (const MkdicOverride& o : MkdicFunctionWords()) {
        Row row;
        row.values = {ToEntry(o.pszEnglish), ToEntry(o.pszRussian), ToEntry(o.pszGerman), ToEntry(o.pszFrench)};
        take(row);
    }
    const size_t nHandWrittenRows = rows.size();
    for (const Row& row : pivots)
        if (!isOverride(row)) take(row);
    const size_t nGapFrom = rows.size();
    for (const MkdicOverride& o : MkdicGapWords()) {
        Row row;
        row.values = {ToEntry(o.pszEnglish), ToEntry(o.pszRussian), ToEntry(o.pszGerman), ToEntry(o.pszFrench)};
        take(row);
    }
    const size_t nGapTo = rows.size();

    const Reach kReach[] = {
        {"mueller7 (English)", kEnglish, &src.enRuHeads},
        {"freedict-eng-fra (English)", kEnglish, &src.enFrHeads},
        {"freedict-eng-rus (English)", kEnglish, &src.enRuFreeHeads},
        {"de-en (German)", kGerman, nullptr},
        {"freedict-deu-eng (German)", kGerman, &src.deEnFreeHeads},
        {"freedict-deu-rus (German)", kGerman, &src.deRuHeads},
        {"freedict-deu-fra (German)", kGerman, &src.deFrHeads},
        {"freedict-fra-eng (French)", kFrench, &src.frEnHeads},
        {"freedict-fra-deu (French)", kFrench, &src.frDeHeads},
        {"freedict-fra-rus (French)", kFrench, &src.frRuHeads},
    };
    std::vector<std::string> germanHeads;
    for (const auto& [g, e] : src.deEn.germanHeads) germanHeads.push_back(g);
    std::vector<size_t> before;
    for (const Reach& r : kReach) {
        size_t nDistinct = 0;
        before.push_back(CountReachable(r.pHeads ? *r.pHeads : germanHeads, keys[r.column], nDistinct));
    }
    const size_t nPivotRows = rows.size();
    std::array<size_t, kColumns> keysBefore;
    for (size_t c = 0; c < kColumns; ++c) keysBefore[c] = keys[c].size();

    std::vector<Row> extra;
    AddSourceRows(src, pivots, rows, keys, extra, commonGerman, &stems);
    rows.insert(rows.end(), extra.begin(), extra.end());
    size_t nSenseCells = 0;
    PreferCommonGermanSenses(rows, src, nHandWrittenRows, nGapFrom, nGapTo, nSenseCells);
    size_t nFormCells = 0, nFormRows = 0;
    EmptyFormCells(rows, nOverrideRows, nGapFrom, nPivotRows, src.enRuOwn, commonGerman, &stems, nFormCells,
                   nFormRows);
    size_t nPerfectiveRows = 0;
    AddPerfectiveRows(rows, &stems, nPerfectiveRows);
    size_t nSolidRows = 0;
    AddSolidSpellingRows(rows, src.enRu, &stems, nSolidRows);
    for (const MkdicOverride& o : MkdicLateWords()) {
        Row row;
        row.values = {ToEntry(o.pszEnglish), ToEntry(o.pszRussian), ToEntry(o.pszGerman), ToEntry(o.pszFrench)};
        take(row);
    }

    std::array<std::string, kColumns> files;
    std::array<size_t, kColumns> perLanguage{};
    size_t nAllFour = 0;
    for (const Row& row : rows) {
        size_t nPresent = 0;
        for (size_t c = 0; c < kColumns; ++c) {
            if (!row.values[c].empty()) {
                ++perLanguage[c];
                ++nPresent;
            }
            files[c] += row.values[c];
            files[c] += '\n';
        }
        if (nPresent == kColumns) ++nAllFour;
    }
    for (size_t c = 0; c < kColumns; ++c) {
        std::string strError;
        std::string strPath = JoinPath(opt.strOut, LanguageTable()[c].pszFileName);
        if (!ReplaceFileContents(strPath, files[c], strError, 0644)) {
            std::fprintf(stderr, "hoverlex mkdic: %s\n", strError.c_str());
            return 2;
        }
    }
    if (!opt.bQuiet) {
        std::printf("hoverlex mkdic: %zu rows written to %s (%zu with all four languages; %zu pivot rows, %zu rows "
                    "of the sources' own headwords, before the last pass)\n",
                    rows.size(), opt.strOut.c_str(), nAllFour, nPivotRows, extra.size());
        std::printf("  English %zu, Russian %zu, German %zu, French %zu entries\n", perLanguage[0], perLanguage[1],
                    perLanguage[2], perLanguage[3]);
        std::printf("  distinct keys before / after the rows of the sources' own headwords: English %zu/%zu, "
                    "Russian %zu/%zu, German %zu/%zu, French %zu/%zu\n",
                    keysBefore[0], keys[0].size(), keysBefore[1], keys[1].size(), keysBefore[2], keys[2].size(),
                    keysBefore[3], keys[3].size());
        std::printf("  of %zu chosen four-language rows, %zu have a pair of picks that the cross dictionaries "
                    "confirm, %zu all three pairs; %zu empty cells filled from a dictionary of the pair\n",
                    stats.nChosenFour, stats.nOnePair, stats.nAllPairs, stats.nFilled);
        std::printf("  %zu pivot rows of inflected English forms left to the morphology, %zu picks that were "
                    "inflected forms of another pick emptied\n",
                    nRowsDropped, nCellsEmptied);
        std::printf("  %zu cells of inflected forms of another key emptied or given their headword in the last pass, %zu rows left "
                    "with fewer than two cells dropped\n",
                    nFormCells, nFormRows);
        std::printf("  %zu German cells of rare English words emptied, so that the German word's common sense "
                    "answers\n",
                    nSenseCells);
        std::printf("  %zu rows of Russian perfective verbs that answer as their imperfective partner's first row\n",
                    nPerfectiveRows);
        std::printf("  %zu rows of English compounds written solid that the sources hyphenate\n", nSolidRows);
        std::printf("  headwords of each source reachable in their own language, before / after:\n");
        for (size_t i = 0; i < std::size(kReach); ++i) {
            size_t nDistinct = 0;
            size_t nAfter = CountReachable(kReach[i].pHeads ? *kReach[i].pHeads : germanHeads, keys[kReach[i].column],
                                           nDistinct);
            std::printf("    %-28s %7zu of %7zu before (%5.1f %%), %7zu after (%5.1f %%)\n", kReach[i].pszSource,
                        before[i], nDistinct, nDistinct ? 100.0 * before[i] / nDistinct : 0.0, nAfter,
                        nDistinct ? 100.0 * nAfter / nDistinct : 0.0);
        }
        std::printf("  (inflected English words of the German- and French-English data have no row of their "
                    "own: the lookup reaches them through the morphology)\n");
    }
    return 0;
}

const CommandRegistrar s_mkdic(
    {"mkdic", "mkdic [--dictd DIR] [--trans FILE] [--out DIR] [--quiet]",
     "Builds en.dic, ru.dic, gr.dic and fr.dic from the installed dictionary packages.", &RunMkdic});

}  // namespace
