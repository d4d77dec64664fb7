#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/WordStems.h"

// The dictionary forms that an inflected word of one language may stand for
// ("went" -> "go", "Haeuser" -> "Haus", "окон" -> "окно"), as the dictionaries
// spell them: code page 1251, with the letters the code page lacks spelled
// out (ä -> ae, é -> e). Three sources, tried in this order:
// - tables of irregular forms: the system's (WordNet's lists for English)
//   and our own (German strong verbs, umlaut plurals and comparatives,
//   Russian suppletive forms and fleeting vowels, French irregular plurals
//   and verbs, common English forms);
// - the system's spelling dictionary (Hunspell), given the word with its
//   real letters: German ae/oe/ue/ss are turned back into ä/ö/ü/ß and French
//   letters without their accents are given back the accents of the
//   dictionary's own entries, each candidate tried;
// - a few suffixes of our own per language, for forms neither knows.
// Russian ё and е count alike everywhere.
class CMorphology {
public:
    // The morphology of the language (a code of the language table); the
    // provider may be null or know nothing of the language, which leaves
    // only the tables of our own.
    CMorphology(const std::string& strLanguage, IWordStemsProvider* pProvider);

    // The dictionary forms the word may be a form of, the likeliest first,
    // without the word itself; at most a handful. Case as the sources give
    // it (German nouns capitalised). Without bGuess, only what the tables
    // and the spelling dictionary know, no suffix of our own and no
    // imperfective of a Russian perfective verb.
    // Where they came from: the first nFromTables from the tables of
    // irregular forms, the first nKnown from them and the spelling
    // dictionary (the rest from rules of our own: the imperfectives of
    // Russian perfectives), all of them from suffixes of our own when
    // bGuessed.
    struct LemmaSources {
        size_t nFromTables = 0;
        size_t nKnown = 0;
        bool bGuessed = false;
    };
    std::vector<std::string> Lemmas(std::string_view word, bool bGuess = true,
                                    LemmaSources* pSources = nullptr) const;

    // Whether the word is only an inflected form: the tables list it as a
    // form, or the spelling dictionary leads it back to other dictionary
    // forms and not to itself ("files", "слова"; not "evening"). Those
    // dictionary forms go to lemmas.
    bool IsFormOnly(std::string_view word, std::vector<std::string>& lemmas) const;

    // The headwords that a word with an entry of its own may also be a form
    // of ("war" of sein, "Kinder" of Kind, "сделанный" of сделать, "making"
    // of make), to show beside that entry. Only what the tables and the
    // spelling dictionary give, no suffix of our own, and the verb of a
    // Russian participle where the spelling dictionary knows the verb.
    // English stems of the spelling dictionary are too loose for this
    // (writing -> writ, evening -> even): there the tables give lemmas, and
    // the verbs an -ing or -ed form may come from go to verbs, to be kept
    // only where their translation shows a verb.
    void HeadwordsOfForm(std::string_view word, std::vector<std::string>& lemmas,
                         std::vector<std::string>& verbs) const;

    // Whether the word is a word of the language as the tables and the
    // spelling dictionary know it, inflected forms included. Cheap enough
    // to judge the readings of a word: a few hash lookups and at most a few
    // calls of the spelling dictionary.
    bool Knows(std::string_view word) const;

    // Whether the lists of irregular forms give the word as a form of verbs
    // and of nothing else (stood, meant; not "better", not "saw" of the noun
    // lists).
    bool IsIrregularVerbForm(std::string_view word) const;

    // Adds lists of irregular forms: lines of a form followed by its
    // dictionary forms, separated by spaces or tabs, UTF-8 ("went go",
    // "better good well"); underscores stand for spaces. Lines that are not
    // of that shape are skipped. A line that names the form among its
    // dictionary forms ("seed seed", "feed feed fee") makes it a dictionary
    // form of its own that no rule of endings leads elsewhere, and adds
    // nothing else. Returns the number of forms added.
    size_t AddIrregularForms(std::string_view strUtf8);

    // Adds words that are adjectives or adverbs: the first field of each
    // line, UTF-8; lines that begin with a space, words of more than one
    // part and words of letters the code page lacks are skipped. Returns
    // the number of words added.
    size_t AddAdjectives(std::string_view strUtf8);

    // Whether the word is known to be no adjective and no adverb, so that
    // it has no comparative: false where no list of them was given.
    bool IsNoAdjective(std::string_view word) const;

    // Whether the spelling dictionary takes the word as it is written, in
    // its own letters (German: without turning it into a noun): a German
    // word in lower case that it takes is a verb or an adjective.
    bool SpelledInLowerCase(std::string_view word) const;

    // Whether the spelling dictionary of the system was found.
    bool HasStems() const { return m_pStems != nullptr; }

private:
    size_t AddForms(std::string_view strUtf8, bool bSelfIsOwnForm);
    std::vector<std::string> Spellings(std::string_view lower, std::string_view word) const;
    void PrefixedIrregular(const std::string& key, std::vector<std::string>& lemmas) const;
    void GermanDerivedLemmas(const std::string& lower, std::vector<std::string>& lemmas) const;
    void AddAccentedEntry(const std::string& strUtf8);
    void RestoreAccents(const std::string& strPlain, std::vector<std::string>& spellings) const;
    void ReflexiveLemmas(const std::string& key, std::vector<std::string>& lemmas) const;
    void SuffixLemmas(const std::string& lower, std::vector<std::string>& lemmas) const;
    bool IsEnglishFormOf(const std::string& lower, const std::string& stem) const;

    std::string m_strLanguage;
    std::unique_ptr<IWordStems> m_pStems;
    // Irregular forms by their lower-case spelling (ё as е), to their
    // dictionary forms.
    std::unordered_map<std::string, std::vector<std::string>> m_irregular;
    // Words that the lists give as dictionary forms of their own (seed,
    // coder): no rule of endings leads them to another word.
    std::unordered_set<std::string> m_ownForms;
    // The keys of m_irregular that are forms of verbs only.
    std::unordered_set<std::string> m_verbForms;
    // Words that are forms of exactly these headwords, of none where the
    // list is empty (by their lower-case spelling, ё as е).
    std::unordered_map<std::string, std::vector<std::string>> m_exactForms;
    // French: the entries of the spelling dictionary with accents, by their
    // lower-case spelling without them, sorted for the nearest match.
    std::vector<std::pair<std::string, std::string>> m_accented;
    // English adjectives and adverbs by their lower-case spelling, sorted.
    std::vector<std::string> m_adjectives;
};

// The lower-case form with ё as е: the key under which Russian words that
// differ only in these letters count as one.
std::string FoldYo(std::string_view word);
