#include "dictionary/Translator.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/LookAlikes.h"
#include "platform/Cp1251.h"

CTranslator::CTranslator(const std::string& strFrom, const std::string& strTo, IMessageBox& messageBox,
                         IProcessControl& process, const std::string& strFolder)
    : m_strFrom(strFrom) {
    LoadDictionaries(m_mapWords, strFrom, strTo, LoadPolicy::WarnAndGoOn, messageBox, process, strFolder);
    MeasureKeys();
}

CTranslator::CTranslator(WordMap mapWords, const std::string& strFrom)
    : m_mapWords(std::move(mapWords)), m_strFrom(strFrom) {
    MeasureKeys();
}

void CTranslator::MeasureKeys() {
    m_nLongestKey = 0;
    for (const auto& entry : m_mapWords) m_nLongestKey = std::max(m_nLongestKey, entry.first.size());
}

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
