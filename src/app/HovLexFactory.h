#pragma once

#include <memory>
#include <string>

#include "app/HovLexParts.h"
#include "platform/GlyphRasteriser.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/WordStems.h"
#include "reader/WordJudge.h"
#include "recognition/SymbolAsker.h"

class CTranslator;

// The program's own reader and translators: the font path over the glyphs
// of pRasteriser with CScreenReader's memory beside it (CScreenReader alone
// when pRasteriser is null), asking the user through the asker in training
// mode, and CTranslator over the dictionaries of the current directory,
// with the word stems of pStems (may be null). The translator made last
// judges the reader's look-alike readings while it lives.
class CHovLexFactory : public IHovLexFactory {
public:
    CHovLexFactory(ISymbolAsker& asker, IMessageBox& messageBox, IProcessControl& process,
                   IWordStemsProvider* pStems = nullptr, IGlyphRasteriser* pRasteriser = nullptr)
        : m_asker(asker), m_messageBox(messageBox), m_process(process), m_pStems(pStems),
          m_pRasteriser(pRasteriser) {}

    std::unique_ptr<IWordReader> CreateReader(const std::string& strMemFile) override;
    std::unique_ptr<IWordTranslator> CreateTranslator(const std::string& strLangIn,
                                                      const std::string& strLangOut) override;

private:
    ISymbolAsker& m_asker;
    IMessageBox& m_messageBox;
    IProcessControl& m_process;
    IWordStemsProvider* m_pStems;
    IGlyphRasteriser* m_pRasteriser;

public:
    // The words of the current translator, for the reader.
    class CJudge : public IWordJudge {
    public:
        bool Knows(const std::string& strWord) const override;
        const CTranslator* m_pTranslator = nullptr;
    };

private:
    CJudge m_judge;
};
