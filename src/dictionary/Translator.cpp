#include "dictionary/Translator.h"

#include <utility>

#include "dictionary/LookAlikes.h"
#include "platform/Cp1251.h"

CTranslator::CTranslator(const std::string& strFrom, const std::string& strTo, IMessageBox& messageBox,
                         IProcessControl& process, const std::string& strFolder)
    : m_strFrom(strFrom) {
    LoadDictionaries(m_mapWords, strFrom, strTo, LoadPolicy::WarnAndGoOn, messageBox, process, strFolder);
}

CTranslator::CTranslator(WordMap mapWords, const std::string& strFrom)
    : m_mapWords(std::move(mapWords)), m_strFrom(strFrom) {}

std::string CTranslator::Lookup(const std::string& strKey) const {
    auto it = m_mapWords.find(strKey);
    return it == m_mapWords.end() ? std::string() : it->second;
}

bool CTranslator::Translate(const std::string& strWord, std::string& strTranslation) {
    // The letters the recogniser may have taken from the other script are
    // settled first, so that every lookup below sees one script.
    strTranslation = TranslateResolved(ResolveLookAlikes(strWord, m_strFrom));
    return true;
}

std::string CTranslator::TranslateResolved(const std::string& strRead) {
    // A bracket or a punctuation mark around the word, each at most once.
    std::string strWord = strRead;
    if (!strWord.empty() && strWord.front() == '(') strWord.erase(0, 1);
    if (!strWord.empty() && (strWord.back() == '.' || strWord.back() == ':' || strWord.back() == ','))
        strWord.pop_back();
    if (!strWord.empty() && strWord.back() == ')') strWord.pop_back();

    std::string strKey = strWord;
    std::string strResult = Lookup(strKey);

    // A word read without capitals may stand in the dictionary capitalised
    // (every entry begins with a capital); it is then given in lower case,
    // as it was read.
    if (ToLower1251(strWord) == strWord) {
        if (strResult.empty() && !strWord.empty()) {
            strKey[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(strKey[0])));
            strResult = Lookup(strKey);
        }
        strResult = ToLower1251(strResult);
    }
    if (!strResult.empty()) return strResult;

    // The repairs, in order; each changes the key for the ones after it. A
    // repair that finds nothing keeps what an earlier one found: "lists"
    // found as List must not be lost again to the lookup of "Iist".
    auto tryKey = [&] {
        std::string strFound = Lookup(strKey);
        if (!strFound.empty()) strResult = std::move(strFound);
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
    size_t nHyphen = strWord.find('-');
    if (nHyphen != std::string::npos) {
        std::string strFirst = TranslateResolved(strWord.substr(0, nHyphen));
        std::string strSecond = TranslateResolved(strWord.substr(nHyphen + 1));
        // A split whose parts were both not found gives "-", which the watch
        // loop does not show; it replaces only an empty result.
        if (!strFirst.empty() || !strSecond.empty() || strResult.empty()) strResult = strFirst + "-" + strSecond;
    }
    return strResult;
}
