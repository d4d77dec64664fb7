#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/MessageBox.h"
#include "platform/Types.h"
#include "recognition/GlyphImage.h"
#include "recognition/GlyphRecogniser.h"
#include "recognition/SymbolAsker.h"
#include "recognition/SymbolTables.h"

// The symbols memory: its tables and their file, the reading or training
// mode, and the recognition of one glyph by votes over the tables, which in
// training mode asks about what it is not certain of and learns the answer.
// The tables and the recogniser are its parts; the screen reader holds one.
class CSymbolMemory : private IGlyphLearner {
public:
    using VoteMap = CGlyphRecogniser::VoteMap;

    // Loads the memory file; a file that does not exist is created, empty.
    explicit CSymbolMemory(std::string strPath);
    // Writes the memory file when training mode is on and something learned
    // is not saved yet.
    ~CSymbolMemory() override;

    CSymbolMemory(const CSymbolMemory&) = delete;
    CSymbolMemory& operator=(const CSymbolMemory&) = delete;

    // The file and its tables (see CSymbolTables).
    int LoadMemory(const std::string& strPath) { return m_tables.LoadMemory(strPath); }
    int SaveMemory(const std::string& strPath) { return m_tables.SaveMemory(strPath); }
    // 0 reading, 1 training; leaving training writes what is not saved yet.
    int SetMode(int nMode);
    int GetMode() const { return m_nMode; }
    int ChangeMemoryFile(const std::string& strPath) { return m_tables.ChangeMemoryFile(strPath); }
    const std::string& GetMemoryFile() const { return m_tables.GetMemoryFile(); }
    static bool IsMemoryText(std::string_view strText) { return CSymbolTables::IsMemoryText(strText); }
    bool IsDirty() const { return m_tables.IsDirty(); }
    int FlushMemory(bool bFinal = false) { return m_tables.FlushMemory(bFinal); }
    const std::string& GetLastError() const { return m_tables.GetLastError(); }
    void SetMessageBox(IMessageBox* pMessageBox) { m_tables.SetMessageBox(pMessageBox); }

    void LearnSymbol(ETable table, std::int32_t nKey, const std::string& strSymbol);
    const std::string* LookUp(ETable table, std::int32_t nKey) const { return m_tables.LookUp(table, nKey); }
    const SymbolTable& Table(ETable table) const { return m_tables.Table(table); }
    static const char* TableName(ETable table) { return CSymbolTables::TableName(table); }
    const CSymbolTables& Tables() const { return m_tables; }

    // Who answers training's questions; without one a question counts as
    // cancelled. Not owned.
    void SetSymbolAsker(ISymbolAsker* pAsker) { m_pAsker = pAsker; }

    // The text of one glyph: a learned symbol, the user's answer in training
    // mode, the joined texts of a two-piece glyph, or "?".
    std::string RecogniseSymbol(const GlyphImage& glyph);

    // The recogniser and what it measured last (see CGlyphRecogniser).
    CGlyphRecogniser& Recogniser() { return m_recogniser; }
    const CGlyphRecogniser& Recogniser() const { return m_recogniser; }
    std::array<std::int32_t, kTableCount> GlyphKeys() const { return m_recogniser.GlyphKeys(); }
    int GetPieces() const { return m_recogniser.GetPieces(); }
    static void CountVotes(std::string_view strList, VoteMap& votes) {
        CGlyphRecogniser::CountVotes(strList, votes);
    }
    VoteMap CollectVotes() const { return m_recogniser.CollectVotes(); }
    int BestVote(std::string& strBest) const { return m_recogniser.BestVote(strBest); }

private:
    // Training's question about a glyph the tables are not certain of: the
    // answer is learned under all twelve keys and saved at once.
    bool LearnGlyph(const COLORREF* pImage, int nWidth, int nHeight,
                    const std::array<std::int32_t, kTableCount>& aKeys, std::string& strSymbol) override;

    CSymbolTables m_tables;
    CGlyphRecogniser m_recogniser{m_tables};
    int m_nMode = 0;
    ISymbolAsker* m_pAsker = nullptr;
};
