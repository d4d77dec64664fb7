/*
 * Joins the symbol tables to the recogniser and adds training: in mode 1 the memory passes itself
 * as the learner, so an uncertain glyph comes back to LearnGlyph, which asks for its text and
 * stores it under each key.
 */
#include "recognition/SymbolMemory.h"

#include <utility>

CSymbolMemory::CSymbolMemory(std::string strPath) : m_tables(std::move(strPath)) {
    m_tables.LoadMemory(m_tables.GetMemoryFile());
}

CSymbolMemory::~CSymbolMemory() {
    // The final flag changes only the report of a failed save, which then says the symbols are
    // lost.
    if (m_nMode == 1) m_tables.FlushMemory(true);
}

int CSymbolMemory::SetMode(int nMode) {
    if (m_nMode == 1 && nMode != 1) m_tables.FlushMemory();
    m_nMode = nMode;
    return 1;
}

void CSymbolMemory::LearnSymbol(ETable table, std::int32_t nKey, const std::string& strSymbol) {
    // False means the list was left as it was, so the vote index still matches it.
    if (m_tables.LearnSymbol(table, nKey, strSymbol)) m_recogniser.EntryLearned(table, nKey);
}

std::string CSymbolMemory::RecogniseSymbol(const GlyphImage& glyph) {
    return m_recogniser.RecogniseSymbol(glyph, m_nMode == 1 ? this : nullptr);
}

bool CSymbolMemory::LearnGlyph(const COLORREF* pImage, int nWidth, int nHeight,
                               const std::array<std::int32_t, kTableCount>& aKeys, std::string& strSymbol) {
    if (m_pAsker == nullptr || !m_pAsker->AskSymbol(pImage, nWidth, nHeight, strSymbol)) return false;
    for (int i = 0; i < kTableCount; ++i) LearnSymbol(static_cast<ETable>(i), aKeys[i], strSymbol);
    // Saved at once (a save takes about a millisecond), so that what was
    // taught survives however the program ends.
    m_tables.FlushMemory();
    return true;
}
