#include "platform/hunspell/HunspellStems.h"

#include <hunspell/hunspell.hxx>
#include <sys/stat.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// A regular file only: a FIFO or a folder of the name would block or read
// nothing.
bool IsRegularFile(const std::string& strPath) {
    struct stat st{};
    return ::stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Hunspell keeps its state in the object and changes it while it looks a
// word up, so the const face of the interface holds it mutable.
class CHunspellStems : public IWordStems {
public:
    CHunspellStems(const std::string& strAff, const std::string& strDic)
        : m_strDic(strDic), m_hunspell(strAff.c_str(), strDic.c_str()) {}

    bool Spell(const std::string& strUtf8) const override {
        if (!Askable(strUtf8)) return false;
        return m_hunspell.spell(strUtf8);
    }
    std::vector<std::string> Stems(const std::string& strUtf8) const override {
        if (!Askable(strUtf8)) return {};
        return m_hunspell.stem(strUtf8);
    }
    std::vector<std::string> Entries() const override {
        // The .dic file: a first line with the count, then one entry a line,
        // "word/FLAGS" with the flags after an unescaped slash.
        std::vector<std::string> entries;
        std::ifstream in(m_strDic, std::ios::binary);
        std::string strLine;
        bool bFirst = true;
        while (std::getline(in, strLine)) {
            if (bFirst) {
                bFirst = false;
                continue;
            }
            std::string strWord;
            for (size_t i = 0; i < strLine.size(); ++i) {
                char c = strLine[i];
                if (c == '\\' && i + 1 < strLine.size()) {
                    strWord += strLine[++i];
                    continue;
                }
                if (c == '/' || c == '\t' || c == ' ' || c == '\r') break;
                strWord += c;
            }
            if (!strWord.empty()) entries.push_back(std::move(strWord));
        }
        return entries;
    }

private:
    // Hunspell refuses longer words itself; they are refused here before it
    // copies them. It splits a word at its apostrophes and hyphens and tries
    // the parts in every way, which takes minutes for a word of a few dozen
    // of them (the French dictionary's elisions): a word of more than a few
    // is no word of any language, and is not asked.
    static constexpr size_t kLongestWord = 100;
    static constexpr size_t kMostMarks = 3;
    static bool Askable(const std::string& strUtf8) {
        if (strUtf8.empty() || strUtf8.size() > kLongestWord) return false;
        size_t nMarks = 0;
        for (size_t i = 0; i < strUtf8.size(); ++i) {
            if (strUtf8[i] == '\'' || strUtf8[i] == '-' || strUtf8.compare(i, 3, "\xE2\x80\x99") == 0) ++nMarks;
        }
        return nMarks <= kMostMarks;
    }
    std::string m_strDic;
    mutable Hunspell m_hunspell;
};

// The dictionaries of a language, the first one installed wins.
std::vector<const char*> DictionaryNames(const std::string& strLanguage) {
    if (strLanguage == "EN") return {"en_US", "en_GB"};
    if (strLanguage == "RU") return {"ru_RU"};
    if (strLanguage == "GR") return {"de_DE", "de_DE_frami", "de_AT", "de_CH"};
    if (strLanguage == "FR") return {"fr", "fr_FR"};
    return {};
}

}  // namespace

CHunspellStemsProvider::CHunspellStemsProvider(std::string strHunspellFolder, std::string strWordNetFolder)
    : m_strHunspellFolder(std::move(strHunspellFolder)), m_strWordNetFolder(std::move(strWordNetFolder)) {}

std::unique_ptr<IWordStems> CHunspellStemsProvider::OpenStems(const std::string& strLanguage) {
    for (const char* pszName : DictionaryNames(strLanguage)) {
        std::string strBase = m_strHunspellFolder + "/" + pszName;
        if (IsRegularFile(strBase + ".aff") && IsRegularFile(strBase + ".dic"))
            return std::make_unique<CHunspellStems>(strBase + ".aff", strBase + ".dic");
    }
    return nullptr;
}

namespace {

// WordNet's exception lists, one after the other: "went go", "mice mouse",
// "better good well".
std::string ReadLists(const std::string& strFolder, std::initializer_list<const char*> lists) {
    std::string strText;
    for (const char* pszList : lists) {
        std::string strPath = strFolder + "/" + pszList;
        if (!IsRegularFile(strPath)) continue;
        std::ifstream in(strPath, std::ios::binary);
        strText.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!strText.empty() && strText.back() != '\n') strText += '\n';
    }
    return strText;
}

}  // namespace

std::string CHunspellStemsProvider::IrregularForms(const std::string& strLanguage) {
    if (strLanguage != "EN") return std::string();
    return ReadLists(m_strWordNetFolder, {"verb.exc", "noun.exc", "adj.exc", "adv.exc"});
}

std::string CHunspellStemsProvider::IrregularVerbForms(const std::string& strLanguage) {
    if (strLanguage != "EN") return std::string();
    return ReadLists(m_strWordNetFolder, {"verb.exc"});
}

std::string CHunspellStemsProvider::Adjectives(const std::string& strLanguage) {
    if (strLanguage != "EN") return std::string();
    // The index files: a header of lines that begin with spaces, then one
    // lemma a line with its part of speech and senses after it.
    return ReadLists(m_strWordNetFolder, {"index.adj", "index.adv"});
}
