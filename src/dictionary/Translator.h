#pragma once

#include <string>
#include <string_view>

#include "dictionary/DictionaryLoader.h"
#include "dictionary/WordMap.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

// The dictionary of one language pair and the translation of single words
// as the screen reader gives them: with a bracket or a punctuation mark at
// either end, capitalised, in the plural, with l read for i or L for I, or
// hyphenated.
class CTranslator {
public:
    // Loads the pair from strFrom to strTo (the settings "LanguageIn" and
    // "LanguageOut") with the warn-and-go-on policy: an unknown code ends the
    // process, a missing file leaves the dictionary empty. The files are
    // looked for in strFolder, the current directory when it is empty.
    CTranslator(const std::string& strFrom, const std::string& strTo, IMessageBox& messageBox,
                IProcessControl& process, const std::string& strFolder = std::string());
    // A translator over a dictionary that is already built (tools, tests).
    CTranslator(WordMap mapWords, const std::string& strFrom);
    virtual ~CTranslator() = default;

    CTranslator(const CTranslator&) = delete;
    CTranslator& operator=(const CTranslator&) = delete;

    // Puts the translation of the word (code page 1251) into strTranslation:
    // empty when nothing was found, "-" for a hyphenated word none of whose
    // parts was found. Always returns true.
    bool Translate(const std::string& strWord, std::string& strTranslation);

    const WordMap& GetWordMap() const { return m_mapWords; }

protected:
    // The value stored under exactly this key, or empty.
    virtual std::string Lookup(const std::string& strKey) const;

private:
    // The lookups of one word without splitting it at a hyphen: bFinal when
    // it was found as read or capitalised, which ends the translation.
    struct WholeWord {
        std::string strResult;
        bool bFinal = false;
    };
    WholeWord TranslateWhole(std::string_view word) const;
    std::string TranslateResolved(std::string_view word) const;
    void MeasureKeys();

    WordMap m_mapWords;
    std::string m_strFrom;
    size_t m_nLongestKey = 0;
};
