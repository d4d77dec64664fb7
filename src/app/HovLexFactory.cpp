#include "app/HovLexFactory.h"

#include "dictionary/Translator.h"
#include "reader/ScreenReader.h"

std::unique_ptr<IWordReader> CHovLexFactory::CreateReader(const std::string& strMemFile) {
    auto pReader = std::make_unique<CScreenReader>(strMemFile);
    pReader->SetSymbolAsker(&m_asker);
    pReader->SetMessageBox(&m_messageBox);
    return pReader;
}

std::unique_ptr<IWordTranslator> CHovLexFactory::CreateTranslator(const std::string& strLangIn,
                                                                  const std::string& strLangOut) {
    return std::make_unique<CTranslator>(strLangIn, strLangOut, m_messageBox, m_process, std::string(), m_pStems);
}
