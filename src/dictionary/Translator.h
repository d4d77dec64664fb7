#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary/DictionaryLoader.h"
#include "dictionary/Morphology.h"
#include "dictionary/WordMap.h"
#include "dictionary/WordTranslator.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/WordStems.h"

// The dictionary of one language pair and the translation of single words
// as the screen reader gives them: with a bracket or a punctuation mark at
// either end, capitalised, in the plural, with l read for i or L for I, or
// hyphenated. Where those lookups find nothing, the word is tried further:
// in lower case when it is written in capitals, split at an apostrophe
// (l'entree, don't), and through the morphology of the source language
// (went, Haeuser, окон), whose answer names the entry that gave it
// ("go: идти"); a German compound that no entry holds is answered by its
// parts, the longest known last part first ("Handbuch-Seite:
// руководство-страница"). Where neither side of the pair is English, a
// word of the source language that nothing finds is looked up as English
// ("install: установить" in German text). A word found with an entry of its own that is also a form
// of another headword shows that headword's translation after its own
// ("was; sein: be" for war), the answer found first unchanged.
class CTranslator : public IWordTranslator {
public:
    // Loads the pair from strFrom to strTo (the settings "LanguageIn" and
    // "LanguageOut") with the warn-and-go-on policy: an unknown code ends the
    // process, a missing file leaves the dictionary empty. The files are
    // looked for in strFolder, the current directory when it is empty. The
    // morphology of the source language comes from pStems (may be null: then
    // only our own tables and suffixes serve). It is loaded on a thread of its
    // own, beside the dictionary files, so that the caller (the watch loop)
    // never waits the tenth of a second that a spelling dictionary takes; a
    // word translated before it is there waits for the rest of the load (the
    // watch loop reads its first word a second after it made the translator).
    // pStems is asked from that thread, once, while no other translator
    // of the same provider loads.
    CTranslator(const std::string& strFrom, const std::string& strTo, IMessageBox& messageBox,
                IProcessControl& process, const std::string& strFolder = std::string(),
                IWordStemsProvider* pStems = nullptr);
    // A translator over a dictionary that is already built (tools, tests),
    // its morphology loaded in the same way; strTo names the language of its
    // values where it is known.
    CTranslator(WordMap mapWords, const std::string& strFrom, IWordStemsProvider* pStems = nullptr,
                const std::string& strTo = std::string());
    // Waits for a load of the morphology that is still running.
    ~CTranslator() override;

    CTranslator(const CTranslator&) = delete;
    CTranslator& operator=(const CTranslator&) = delete;

    // Puts the translation of the word (code page 1251) into strTranslation:
    // empty when nothing was found, "-" for a hyphenated word none of whose
    // parts was found. Always returns true.
    bool Translate(const std::string& strWord, std::string& strTranslation) override;

    // Whether the word (code page 1251, as read) is a word of the source
    // language: an entry of the dictionary in any of the forms Translate
    // tries, or a word the morphology knows, inflected forms included,
    // whether or not the dictionary has it. Meant for judging readings: a
    // few map lookups and at most a few calls of the spelling dictionary,
    // no allocation of a translation.
    bool Knows(const std::string& strWord) const;

    const WordMap& GetWordMap() const { return m_mapWords; }

private:
    // The lookups of one word without splitting it at a hyphen: bFinal when
    // it was found as read or capitalised, which ends the translation.
    struct WholeWord {
        std::string strResult;
        bool bFinal = false;
    };
    // An entry found by the further lookups: its key and its value.
    struct Found {
        std::string strKey;
        std::string strValue;
        bool bThroughLemma = false;
        // Through a lemma: the further headwords the word may be a form of.
        std::vector<std::string> otherLemmas;
    };
    std::string Lookup(const std::string& strKey) const;
    WholeWord TranslateWhole(std::string_view word) const;
    std::string TranslateResolved(std::string_view word) const;
    std::string TranslateFurther(std::string_view word) const;
    std::string OtherHeadword(std::string_view word, const std::string& strShown,
                              const std::vector<std::string>* pLemmas = nullptr) const;
    bool FindPlain(std::string_view word, Found& found) const;
    bool FindWord(std::string_view word, Found& found, int nDepth) const;
    bool FindElided(std::string_view word, Found& found, int nDepth) const;
    bool FindThroughLemma(std::string_view word, Found& found, bool bGuess) const;
    // Whether an English word may be answered by the entry of a shorter
    // headword with that translation: no noun of the doer by its verb, no
    // adverb by a word that is no adjective.
    bool FitsEnglishDerivation(std::string_view word, const std::string& strLemma,
                               const std::string& strValue) const;
    // Whether a German or French verb form may be answered by the row found
    // for its infinitive: a row that shows a noun gives way to a later row
    // of the key that shows the verb (found takes its value), else it is no
    // answer; one that shows an adjective only gives way.
    bool FitsVerbForm(std::string_view word, const std::string& strLemma, Found& found) const;
    bool FindCompound(std::string_view word, Found& found, int nLevels) const;
    bool FindCompoundFront(std::string_view front, Found& found, int nLevels) const;
    const CMorphology& Morphology() const;
    void StartMorphologyLoad();
    void StartEnglishLoad(const std::string& strTo, const std::string& strFolder);
    const CTranslator* English() const;
    void MeasureKeys();

    WordMap m_mapWords;
    std::string m_strFrom;
    std::string m_strTo;
    size_t m_nLongestKey = 0;
    IWordStemsProvider* m_pStemsProvider = nullptr;
    // The morphology once it is taken from the load; until then the load.
    mutable std::unique_ptr<CMorphology> m_pMorphology;
    mutable std::future<std::unique_ptr<CMorphology>> m_morphologyLoad;
    // English words inside text of another language (install, the, Package
    // in German) are looked up in the English dictionary of the target
    // language, loaded beside the pair where neither side is English.
    mutable std::unique_ptr<CTranslator> m_pEnglish;
    mutable std::future<std::unique_ptr<CTranslator>> m_englishLoad;
    // English into Russian: a later row's verb for the headwords whose first
    // row translates as no verb (Call: назвать beside звонок); German and
    // French: a later row that plainly shows a verb for the keys whose first
    // row does not (Nutzen: utilize beside utility).
    std::unordered_map<std::string, std::string> m_verbRows;
    // English into Russian: a later row's adjective for the headwords whose
    // first row translates as none (Fast: быстрый beside пост), for their
    // comparatives and adverbs (faster, fastest).
    std::unordered_map<std::string, std::string> m_adjectiveRows;
    // Russian keys written with ё, by their spelling with е.
    std::unordered_map<std::string, std::string> m_yoKeys;
};
