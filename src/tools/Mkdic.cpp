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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"
#include "tools/Command.h"

// The hand-written rows of the most common words (MkdicOverrides.cpp).
struct MkdicOverride {
    const char* pszEnglish;
    const char* pszRussian;
    const char* pszGerman;
    const char* pszFrench;
};
const std::vector<MkdicOverride>& MkdicOverrides();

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

bool ReadWholeFile(const std::string& strPath, std::string& strData) {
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
    if (!ReadWholeFile(strIndexPath, strIndex)) {
        strError = "cannot read " + strIndexPath;
        return false;
    }
    std::string strDataPath = DictPath(strFolder, strName, ".dict.dz");
    if (!std::filesystem::exists(strDataPath)) strDataPath = DictPath(strFolder, strName, ".dict");
    if (!ReadWholeFile(strDataPath, db.strData)) {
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
    for (const DictEntry& entry : db.entries) {
        std::vector<std::string_view> lines = Split(entry.text, "\n");
        if (lines.empty()) continue;
        std::string_view first = lines[0];
        size_t nEnd = std::min(first.find(" /"), first.find(" <"));
        std::string strHead = CleanItem(first.substr(0, nEnd));
        if (pHeadwords) pHeadwords->push_back(strHead);
        Senses& senses = lexicon[LowerKey(strHead)];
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

// The English-Russian layout: the headword, then the senses numbered "1.",
// "1)", "а)", with labels that begin with "_" and English examples inside
// the Russian text. The Russian items of each sense are kept.
void ParseEnglishRussian(const Database& db, Lexicon& lexicon, std::vector<std::string>& headwords,
                         std::unordered_map<std::string, std::vector<std::string>>& homonymFirsts) {
    for (const DictEntry& entry : db.entries) {
        size_t nLineEnd = entry.text.find('\n');
        if (nLineEnd == std::string_view::npos) continue;
        std::string strHead = CleanItem(entry.text.substr(0, nLineEnd));
        std::string_view body = entry.text.substr(nLineEnd + 1);

        // Transcriptions and cross-references go first, so that their
        // letters do not look like text.
        std::string strBody;
        int nDepth = 0;
        for (char c : body) {
            if (c == '[' || c == '{') ++nDepth;
            if (nDepth == 0) strBody += (c == '\n' || c == '\t') ? ' ' : c;
            if ((c == ']' || c == '}') && nDepth > 0) --nDepth;
        }
        Senses senses;
        std::string strSense;
        // The first item of the first sense of every homonym ("_I", "_II"):
        // the first homonym is not always the common word (back: "_I" is a vat).
        std::vector<std::string> firsts;
        bool bHomonymStart = true;
        auto flush = [&] {
            std::vector<std::string> items;
            for (const std::string& part : SplitOutsideBrackets(strSense, ",;")) {
                std::string strItem = CleanRussianItem(CleanItem(part));
                if (IsPlainEntry(strItem, Script::Cyrillic)) items.push_back(strItem);
            }
            if (!items.empty()) {
                if (bHomonymStart) firsts.push_back(items.front());
                bHomonymStart = false;
                senses.push_back(std::move(items));
            }
            strSense.clear();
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
                continue;
            }
            if (token.empty() || token[0] == '_') continue;  // a label: _n. _разг. _pl.
            if (!strSense.empty()) strSense += ' ';
            strSense += token;
        }
        flush();
        headwords.push_back(strHead);
        auto& targetFirsts = homonymFirsts[LowerKey(strHead)];
        targetFirsts.insert(targetFirsts.end(), firsts.begin(), firsts.end());
        Senses& target = lexicon[LowerKey(strHead)];
        for (auto& sense : senses) target.push_back(std::move(sense));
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
            for (size_t i = 0; i < english.size() && i < 0xFFFF; ++i) {
                std::string strItem = CleanItem(english[i]);
                if (!IsPlainEntry(strItem, Script::English)) continue;
                if (k == 0) de.headwords.push_back(strItem);
                de.byEnglish[LowerKey(strItem)].push_back(
                    {nGroup, static_cast<uint16_t>(k), static_cast<uint16_t>(i)});
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- choice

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
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Item& item : m_items) texts.push_back(item.strText);
        return texts;
    }
    bool Empty() const { return m_items.empty(); }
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
    std::unordered_map<std::string, std::vector<std::pair<std::string, size_t>>>
        frByEnglish;  // reverse of fr-en
    GermanEnglish deEn;
    std::vector<std::string> enRuHeads, enFrHeads, frEnHeads;
    std::unordered_map<std::string, std::vector<std::string>> enRuFirsts;  // per homonym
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
    return dMin <= 0 ? 0.0 : 1.2 * std::log2(1.0 + dMin);
}

void ChooseRow(const Sources& src, const std::string& strEnglish, std::array<std::string, 3>& picks,
               FILE* pExplain = nullptr) {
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
                french.Add(item, std::max(1.0, 6.0 - static_cast<double>(nRank++)));
    }
    if (auto it = src.frByEnglish.find(strKey); it != src.frByEnglish.end())
        for (const auto& [strFrench, nPlace] : it->second) french.Add(strFrench, nPlace == 0 ? 5.0 : 2.0);

    // German: the synonyms that stand beside the English word, the nearer
    // the front the better, and those whose Russian and French translations
    // agree with the other languages.
    CScores german;
    if (auto it = src.deEn.byEnglish.find(strKey); it != src.deEn.byEnglish.end()) {
        for (const GermanCandidates& c : it->second) {
            const auto& group = src.deEn.groups[c.nGroup];
            for (size_t j = 0; j < group.size(); ++j) {
                double dScore =
                    (c.nSubentry == 0 ? 3.0 : 0.5) + (c.nPosition == 0 ? 2.0 : 0.0) + (j == 0 ? 1.0 : 0.0);
                german.Add(group[j], dScore);
            }
        }
    }
    const std::vector<std::string> frenchTexts = french.Texts();
    const std::string strFrenchLead = french.Best();
    german.Bonus([&](const std::string& g) {
        double dBonus = CommonnessBonus(src.germanCounts, g);
        // The French word that leads so far, translated into German.
        if (!strFrenchLead.empty() && SensesContain(src.frDe, strFrenchLead, g, false)) dBonus += 5;
        if (!strFrenchLead.empty() && SensesContain(src.frDe, strFrenchLead, g, true)) dBonus += 3;
        if (agreesWithRussian(src.deRu, g, false)) dBonus += 8;
        if (agreesWithRussian(src.deRu, g, true)) dBonus += 4;
        for (size_t i = 0; i < frenchTexts.size() && i < 6; ++i)
            if (SensesContain(src.deFr, g, frenchTexts[i], false)) {
                dBonus += 3;
                break;
            }
        return dBonus;
    });
    std::string strGerman = german.Best();
    if (pExplain) german.Dump(pExplain, "German");

    // French: the English-French senses and the French words whose first
    // English translation this is, voted on by their Russian and German
    // translations; the German pick's French translations where the
    // English-French data have none.
    if (!strGerman.empty()) {
        size_t nRank = 0;
        for (const std::string& item : *AllItems(src.deFr, strGerman, storage))
            french.Add(item, nRank++ == 0 ? (french.Empty() ? 3.0 : 1.0) : 0.5);
    }
    french.Bonus([&](const std::string& f) {
        double dBonus = CommonnessBonus(src.frenchCounts, f);
        if (agreesWithRussian(src.frRu, f, false)) dBonus += 8;
        if (!strGerman.empty() && SensesContain(src.frDe, f, strGerman, false)) dBonus += 4;
        if (!strGerman.empty() && SensesContain(src.deFr, strGerman, f, false)) dBonus += 2;
        return dBonus;
    });
    std::string strFrench = french.Best();
    if (pExplain) french.Dump(pExplain, "French");

    CScores russian;
    if (!russianFirsts.empty()) {
        // One vote for each pick that translates back to the homonym.
        for (const std::string& r : russianFirsts) {
            double dScore = &r == &russianFirsts.front() ? 0.5 : 0.0;
            if (!strGerman.empty() && SensesContain(src.deRu, strGerman, r, false)) dScore += 1;
            if (!strFrench.empty() && SensesContain(src.frRu, strFrench, r, false)) dScore += 1;
            russian.Add(r, dScore);
        }
    } else {
        // The English-Russian dictionary lacks the word: the Russian that the
        // German and French picks agree on.
        if (!strGerman.empty()) {
            size_t nRank = 0;
            for (const std::string& item : *AllItems(src.deRu, strGerman, storage))
                russian.Add(item, nRank++ == 0 ? 2.0 : 0.5);
        }
        if (!strFrench.empty()) {
            size_t nRank = 0;
            for (const std::string& item : *AllItems(src.frRu, strFrench, storage))
                russian.Add(item, nRank++ == 0 ? 2.0 : 0.5);
        }
    }
    std::string strRussian = russian.Best();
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
};

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& strData,
                         std::string& strError) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << strData;
        out.close();
        if (!out) {
            strError = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        strError = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: hoverlex mkdic [--dictd DIR] [--trans FILE] [--out DIR] [--quiet] [--explain WORD]...\n"
        "  --dictd DIR   folder of the dictd databases (default /usr/share/dictd)\n"
        "  --trans FILE  the German-English word list (default /usr/share/trans/de-en)\n"
        "  --out DIR     where en.dic, ru.dic, gr.dic and fr.dic are written (default .)\n"
        "  --explain W   print the candidates and scores for the English word W; writes nothing\n");
}

int RunMkdic(const std::vector<std::string>& args) {
    std::string strDictd = "/usr/share/dictd";
    std::string strTrans = "/usr/share/trans/de-en";
    std::string strOut = ".";
    bool bQuiet = false;
    std::vector<std::string> explain;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--dictd" || a == "--trans" || a == "--out") && i + 1 < args.size()) {
            (a == "--dictd" ? strDictd : a == "--trans" ? strTrans : strOut) = args[++i];
        } else if (a == "--explain" && i + 1 < args.size()) {
            explain.push_back(args[++i]);
        } else if (a == "--quiet") {
            bQuiet = true;
        } else if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "hoverlex mkdic: unexpected argument '%s'\n", a.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }

    // Every source must be there: a set built from some of them would pair
    // other senses than the full set, and a user would not know why.
    std::vector<std::string> missing;
    for (const SourceFile& s : kSources) {
        std::vector<std::string> paths;
        if (std::strcmp(s.pszKind, "trans") == 0) {
            paths.push_back(strTrans);
        } else {
            paths.push_back(DictPath(strDictd, s.pszName, ".index"));
            std::string strDz = DictPath(strDictd, s.pszName, ".dict.dz");
            paths.push_back(std::filesystem::exists(DictPath(strDictd, s.pszName, ".dict"))
                                ? DictPath(strDictd, s.pszName, ".dict")
                                : strDz);
        }
        for (const std::string& p : paths)
            if (!std::filesystem::is_regular_file(p))
                missing.push_back(p + " (package " + s.pszPackage + ")");
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "hoverlex mkdic: the dictionary sources are not installed:\n");
        for (const std::string& m : missing) std::fprintf(stderr, "  missing %s\n", m.c_str());
        std::fprintf(stderr, "install them with: apt-get install");
        for (const SourceFile& s : kSources) std::fprintf(stderr, " %s", s.pszPackage);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(strOut, ec)) {
        std::fprintf(stderr, "hoverlex mkdic: the output folder %s does not exist\n", strOut.c_str());
        return 2;
    }

    Sources src;
    std::string strError;
    auto load = [&](const char* pszName, Database& db) {
        if (LoadDatabase(strDictd, pszName, db, strError)) return true;
        std::fprintf(stderr, "hoverlex mkdic: %s\n", strError.c_str());
        return false;
    };
    {
        Database db;
        if (!load("mueller7", db)) return 2;
        ParseEnglishRussian(db, src.enRu, src.enRuHeads, src.enRuFirsts);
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
        {"freedict-deu-rus", Script::Cyrillic, &src.deRu, nullptr},
        {"freedict-deu-fra", Script::Latin, &src.deFr, nullptr},
        {"freedict-fra-deu", Script::Latin, &src.frDe, nullptr},
        {"freedict-fra-rus", Script::Cyrillic, &src.frRu, nullptr},
    };
    for (const FreeDictSource& f : kFreeDict) {
        Database db;
        if (!load(f.pszName, db)) return 2;
        ParseFreeDict(db, f.target, *f.pLexicon, f.pHeads);
        // The definitions of the French-German and French-Russian data are
        // French text: they tell how common a French word is.
        if (f.pLexicon == &src.frDe || f.pLexicon == &src.frRu) CountWords(db.strData, src.frenchCounts);
    }
    if (!ParseGermanEnglish(strTrans, src.deEn, src.counts, src.germanCounts, strError)) {
        std::fprintf(stderr, "hoverlex mkdic: %s\n", strError.c_str());
        return 2;
    }
    // The French-English dictionary read backwards: for an English word, the
    // French headwords that give it, with its place among their translations,
    // in the dictionary's order so that the result does not depend on a hash.
    std::vector<std::string> frenchEnglishWords;
    {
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
    }

    // Explaining the choice for some words writes no files.
    if (!explain.empty()) {
        for (const std::string& strWord : explain) {
            std::array<std::string, 3> picks;
            std::printf("%s\n", strWord.c_str());
            ChooseRow(src, strWord, picks, stdout);
            std::printf("  -> %s | %s | %s\n", picks[0].c_str(), picks[1].c_str(), picks[2].c_str());
        }
        return 0;
    }

    // The English headwords: those of the English-Russian and English-French
    // dictionaries, the English words of the French-English one and the
    // English synonyms of the German-English headword senses.
    std::vector<Row> rows;
    std::unordered_set<std::string> seen;
    auto addHead = [&](const std::string& strHead, bool bPhraseAllowed) {
        if (!IsPlainEntry(strHead, Script::English) || !IsPivotWord(strHead, bPhraseAllowed)) return;
        std::string strEntry = ToEntry(strHead);
        if (strEntry.empty() || !seen.insert(strEntry).second) return;
        Row row;
        row.strEnglish = strHead;
        row.nOrder = rows.size();
        // How common: the count of a single word in the English text of the
        // sources; a phrase counts as its rarest word, halved for every word.
        double dFrequency = 1e18;
        int nWords = 0;
        std::string strWord;
        std::string strLower = LowerKey(strHead) + " ";
        for (char c : strLower) {
            if (c == ' ' || c == '-') {
                if (!strWord.empty()) {
                    auto it = src.counts.find(strWord);
                    dFrequency =
                        std::min(dFrequency, it == src.counts.end() ? 0.0 : static_cast<double>(it->second));
                    ++nWords;
                }
                strWord.clear();
            } else {
                strWord += c;
            }
        }
        for (int i = 1; i < nWords; ++i) dFrequency /= 50;
        row.dFrequency = nWords ? dFrequency : 0;
        rows.push_back(std::move(row));
    };
    // The overrides go first: they are rows even where a source would not
    // make one ("a", "I").
    std::unordered_map<std::string, const MkdicOverride*> overrides;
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
    for (const std::string& h : src.enRuHeads) addHead(h, true);
    for (const std::string& h : src.enFrHeads) addHead(h, true);
    for (const std::string& h : frenchEnglishWords) addHead(h, false);
    for (const std::string& h : src.deEn.headwords) addHead(h, false);

    // The most common first; the first of equal keys is the one that counts
    // in the reverse direction too.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.dFrequency != b.dFrequency) return a.dFrequency > b.dFrequency;
        return a.nOrder < b.nOrder;
    });

    std::array<std::string, 4> files;
    size_t nRows = 0, nAllFour = 0, nChosenFour = 0, nOnePair = 0, nAllPairs = 0;
    std::array<size_t, 4> perLanguage{};
    for (Row& row : rows) {
        row.values[0] = ToEntry(row.strEnglish);
        auto itOverride = overrides.find(row.values[0]);
        if (itOverride != overrides.end()) {
            const MkdicOverride& o = *itOverride->second;
            row.values[1] = ToEntry(o.pszRussian);
            row.values[2] = ToEntry(o.pszGerman);
            row.values[3] = ToEntry(o.pszFrench);
        } else {
            std::array<std::string, 3> picks;
            ChooseRow(src, row.strEnglish, picks);
            for (size_t i = 0; i < 3; ++i)
                row.values[i + 1] = picks[i].empty() ? std::string() : ToEntry(picks[i]);
            // How often the cross dictionaries confirm that the three picks
            // share one sense: Russian-German, Russian-French, German-French.
            if (!row.values[1].empty() && !row.values[2].empty() && !row.values[3].empty()) {
                const auto& [r, g, f] = picks;
                int nPairs =
                    (SensesContain(src.deRu, g, r, false) ? 1 : 0) +
                    (SensesContain(src.frRu, f, r, false) ? 1 : 0) +
                    (SensesContain(src.deFr, g, f, false) || SensesContain(src.frDe, f, g, false) ? 1 : 0);
                ++nChosenFour;
                if (nPairs >= 1) ++nOnePair;
                if (nPairs == 3) ++nAllPairs;
            }
        }
        size_t nPresent = 0;
        for (const std::string& v : row.values) nPresent += v.empty() ? 0 : 1;
        if (nPresent < 2) continue;  // a row with no translation is no pair at all
        ++nRows;
        if (nPresent == 4) ++nAllFour;
        for (size_t i = 0; i < 4; ++i) {
            if (!row.values[i].empty()) ++perLanguage[i];
            files[i] += row.values[i];
            files[i] += '\n';
        }
    }

    const char* kNames[4] = {"en.dic", "ru.dic", "gr.dic", "fr.dic"};
    for (size_t i = 0; i < 4; ++i) {
        if (!WriteFileAtomically(std::filesystem::path(strOut) / kNames[i], files[i], strError)) {
            std::fprintf(stderr, "hoverlex mkdic: %s\n", strError.c_str());
            return 2;
        }
    }
    if (!bQuiet) {
        std::printf("hoverlex mkdic: %zu rows written to %s (%zu with all four languages)\n", nRows,
                    strOut.c_str(), nAllFour);
        std::printf("  English %zu, Russian %zu, German %zu, French %zu entries\n", perLanguage[0],
                    perLanguage[1], perLanguage[2], perLanguage[3]);
        std::printf(
            "  of %zu chosen four-language rows, %zu have a pair of picks that the cross dictionaries "
            "confirm, %zu all three pairs\n",
            nChosenFour, nOnePair, nAllPairs);
    }
    return 0;
}

const CommandRegistrar s_mkdic(
    {"mkdic", "mkdic [--dictd DIR] [--trans FILE] [--out DIR] [--quiet]",
     "Builds en.dic, ru.dic, gr.dic and fr.dic from the installed dictionary packages.", &RunMkdic});

}  // namespace
