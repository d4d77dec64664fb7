#include "app/HovLexFactory.h"

#include "dictionary/Translator.h"
#include "reader/ScreenReader.h"

namespace {

class CReaderAdapter : public IWordReader {
public:
    CReaderAdapter(const std::string& strMemFile, ISymbolAsker& asker, IMessageBox& messageBox)
        : m_reader(strMemFile) {
        m_reader.SetSymbolAsker(&asker);
        m_reader.SetMessageBox(&messageBox);
    }
    std::string ReadWordAt(IScreenDC& dc, int x, int y) override { return m_reader.ReadWordAt(dc, x, y); }
    int GetMode() const override { return m_reader.GetMode(); }
    int SetMode(int nMode) override { return m_reader.SetMode(nMode); }
    int ChangeMemoryFile(const std::string& strPath) override { return m_reader.ChangeMemoryFile(strPath); }
    const std::string& GetMemoryFile() const override { return m_reader.GetMemoryFile(); }
    int FlushMemory(bool bFinal) override { return m_reader.FlushMemory(bFinal); }

private:
    CScreenReader m_reader;
};

}  // namespace

std::unique_ptr<IWordReader> CHovLexFactory::CreateReader(const std::string& strMemFile) {
    return std::make_unique<CReaderAdapter>(strMemFile, m_asker, m_messageBox);
}

std::unique_ptr<IWordTranslator> CHovLexFactory::CreateTranslator(const std::string& strLangIn,
                                                                  const std::string& strLangOut) {
    return std::make_unique<CTranslator>(strLangIn, strLangOut, m_messageBox, m_process, std::string(), m_pStems);
}
