#pragma once

#include <memory>
#include <string>
#include <vector>

// What a spelling dictionary of the system knows about the words of one
// language: whether a word is spelled right and the dictionary forms it may
// be a form of ("houses" -> "house"). Words go in and come out in UTF-8 with
// their real letters (Häuser, entrée), not in code page 1251: the system's
// dictionaries know nothing of the transliteration of our own.
class IWordStems {
public:
    virtual ~IWordStems() = default;
    // Whether the word, as it stands or as a form of one of its entries, is
    // a word of the language.
    virtual bool Spell(const std::string& strUtf8) const = 0;
    // The dictionary forms the word may be a form of, the likeliest first;
    // empty when it knows none. The word itself may be among them.
    virtual std::vector<std::string> Stems(const std::string& strUtf8) const = 0;
    // The dictionary's own entries (its stems, without inflections), UTF-8,
    // in its order; empty when it cannot list them.
    virtual std::vector<std::string> Entries() const = 0;
};

// Opens the system's linguistic data of a language, by the language code of
// the dictionaries ("EN", "RU", "GR", "FR").
class IWordStemsProvider {
public:
    virtual ~IWordStemsProvider() = default;
    // The spelling dictionary of the language, or null when none is installed.
    virtual std::unique_ptr<IWordStems> OpenStems(const std::string& strLanguage) = 0;
    // The system's lists of irregular forms of the language as text, one form
    // per line followed by its dictionary forms, separated by spaces
    // ("went go", "mice mouse"), UTF-8; empty when there are none.
    virtual std::string IrregularForms(const std::string& strLanguage) = 0;
    // Of those lists, the ones of verbs' forms ("went go", "stood stand"),
    // in the same shape; empty where the lists do not tell verbs apart.
    virtual std::string IrregularVerbForms(const std::string& /*strLanguage*/) { return std::string(); }
    // The words that the system's lexical database lists as adjectives or
    // adverbs of the language ("fast", "happy", "soon"), one a line as the
    // first field of the line (UTF-8); empty where it has none. They tell a
    // comparative (faster) from a noun of the doer (matcher).
    virtual std::string Adjectives(const std::string& /*strLanguage*/) { return std::string(); }
};
