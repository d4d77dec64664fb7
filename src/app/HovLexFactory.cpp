#include "app/HovLexFactory.h"

#include <cstdio>

#include "dictionary/Translator.h"
#include "reader/FontFirstReader.h"
#include "reader/PrototypeFinder.h"
#include "reader/ScreenReader.h"

namespace {

// A translator that stops judging readings when it goes.
class CJudgingTranslator : public CTranslator {
public:
    CJudgingTranslator(CHovLexFactory::CJudge& judge, const std::string& strFrom, const std::string& strTo,
                       IMessageBox& messageBox, IProcessControl& process, IWordStemsProvider* pStems)
        : CTranslator(strFrom, strTo, messageBox, process, std::string(), pStems), m_judge(judge) {
        m_judge.m_pTranslator = this;
    }
    ~CJudgingTranslator() override {
        if (m_judge.m_pTranslator == this) m_judge.m_pTranslator = nullptr;
    }

private:
    CHovLexFactory::CJudge& m_judge;
};

}  // namespace

bool CHovLexFactory::CJudge::Knows(const std::string& strWord) const {
    return m_pTranslator && m_pTranslator->Knows(strWord);
}

std::unique_ptr<IWordReader> CHovLexFactory::CreateReader(const std::string& strMemFile) {
    if (m_pRasteriser) {
        auto pReader = std::make_unique<CFontFirstReader>(*m_pRasteriser, strMemFile);
        pReader->Memory().SetSymbolAsker(&m_asker);
        pReader->Memory().SetMessageBox(&m_messageBox);
        pReader->SetJudge(&m_judge);
        // Web fonts are read by the prototypes, loaded when a line first
        // needs them, from the working folder as the other data.
        auto pPrototypes = std::make_unique<CPrototypeFinder>(kPrototypesFile);
        pPrototypes->SetReport([](const std::string& strWhy) { std::fprintf(stderr, "HovLex: %s\n", strWhy.c_str()); });
        pReader->FontPath().Finder().SetPrototypes(std::move(pPrototypes));
        // The desktop's fonts found before are tried first at the next start.
        pReader->FontPath().Finder().SetRecentKept(true);
        return pReader;
    }
    auto pReader = std::make_unique<CScreenReader>(strMemFile);
    pReader->Memory().SetSymbolAsker(&m_asker);
    pReader->Memory().SetMessageBox(&m_messageBox);
    return pReader;
}

std::unique_ptr<IWordTranslator> CHovLexFactory::CreateTranslator(const std::string& strLangIn,
                                                                  const std::string& strLangOut) {
    return std::make_unique<CJudgingTranslator>(m_judge, strLangIn, strLangOut, m_messageBox, m_process, m_pStems);
}
