#pragma once

#include <memory>
#include <string>

#include "app/HovLexParts.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/WordStems.h"
#include "recognition/SymbolAsker.h"

// The program's own reader and translators: CScreenReader over the memory
// file, asking the user through the asker in training mode, and CTranslator
// over the dictionaries of the current directory, with the word stems of
// pStems (may be null).
class CHovLexFactory : public IHovLexFactory {
public:
    CHovLexFactory(ISymbolAsker& asker, IMessageBox& messageBox, IProcessControl& process,
                   IWordStemsProvider* pStems = nullptr)
        : m_asker(asker), m_messageBox(messageBox), m_process(process), m_pStems(pStems) {}

    std::unique_ptr<IWordReader> CreateReader(const std::string& strMemFile) override;
    std::unique_ptr<IWordTranslator> CreateTranslator(const std::string& strLangIn,
                                                      const std::string& strLangOut) override;

private:
    ISymbolAsker& m_asker;
    IMessageBox& m_messageBox;
    IProcessControl& m_process;
    IWordStemsProvider* m_pStems;
};
