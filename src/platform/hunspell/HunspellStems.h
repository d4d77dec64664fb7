#pragma once

#include <memory>
#include <string>

#include "platform/WordStems.h"

// The word stems of the spelling dictionaries that Debian installs for
// Hunspell (hunspell-en-us, hunspell-ru, hunspell-de-de,
// hunspell-fr-classical) and, for English, the lists of irregular forms of
// WordNet (wordnet-base) and its index of adjectives and adverbs.
class CHunspellStemsProvider : public IWordStemsProvider {
public:
    // The folders where the dictionaries and the lists are looked for; the
    // system's own by default.
    explicit CHunspellStemsProvider(std::string strHunspellFolder = "/usr/share/hunspell",
                                    std::string strWordNetFolder = "/usr/share/wordnet");

    std::unique_ptr<IWordStems> OpenStems(const std::string& strLanguage) override;
    std::string IrregularForms(const std::string& strLanguage) override;
    std::string IrregularVerbForms(const std::string& strLanguage) override;
    std::string Adjectives(const std::string& strLanguage) override;

private:
    std::string m_strHunspellFolder;
    std::string m_strWordNetFolder;
};
