#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/WordStems.h"

// A spelling dictionary with canned answers (UTF-8): the words it spells,
// the stems it gives, its entries. Every word asked is recorded.
class CFakeWordStems : public IWordStems {
public:
    bool Spell(const std::string& strUtf8) const override {
        m_asked.push_back(strUtf8);
        if (m_unspelled.count(strUtf8)) return false;
        return m_spelled.count(strUtf8) > 0 || m_stems.count(strUtf8) > 0;
    }
    std::vector<std::string> Stems(const std::string& strUtf8) const override {
        m_asked.push_back(strUtf8);
        auto it = m_stems.find(strUtf8);
        return it == m_stems.end() ? std::vector<std::string>() : it->second;
    }
    std::vector<std::string> Entries() const override { return m_entries; }

    std::set<std::string> m_spelled;
    // Words it gives stems for but does not take (as Hunspell stems "main").
    std::set<std::string> m_unspelled;
    std::map<std::string, std::vector<std::string>> m_stems;
    std::vector<std::string> m_entries;
    mutable std::vector<std::string> m_asked;
};

// Hands out one fake dictionary for one language, and lists of irregular
// forms by language.
class CFakeWordStemsProvider : public IWordStemsProvider {
public:
    std::unique_ptr<IWordStems> OpenStems(const std::string& strLanguage) override {
        ++m_nOpened;
        if (strLanguage != m_strLanguage || !m_pStems) return nullptr;
        m_pLast = m_pStems.get();
        return std::move(m_pStems);
    }
    std::string IrregularForms(const std::string& strLanguage) override {
        auto it = m_irregular.find(strLanguage);
        return it == m_irregular.end() ? std::string() : it->second;
    }
    std::string IrregularVerbForms(const std::string& strLanguage) override {
        auto it = m_verbForms.find(strLanguage);
        return it == m_verbForms.end() ? std::string() : it->second;
    }

    std::string Adjectives(const std::string& strLanguage) override {
        auto it = m_adjectives.find(strLanguage);
        return it == m_adjectives.end() ? std::string() : it->second;
    }

    std::string m_strLanguage = "EN";
    std::unique_ptr<CFakeWordStems> m_pStems = std::make_unique<CFakeWordStems>();
    CFakeWordStems* m_pLast = nullptr;  // the dictionary handed out, owned by its taker
    std::map<std::string, std::string> m_irregular;
    std::map<std::string, std::string> m_verbForms;  // of those, the forms of verbs
    std::map<std::string, std::string> m_adjectives;  // adjectives and adverbs, one a line
    int m_nOpened = 0;
};
