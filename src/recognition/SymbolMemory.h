#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Types.h"
#include "recognition/GlyphImage.h"
#include "recognition/SymbolAsker.h"

// One table of the symbols memory: a measured key to the list of every symbol
// learned with that key, each followed by a vertical bar ("l|I|"), in the
// order learned.
using SymbolTable = std::map<std::int32_t, std::string>;

// The twelve tables, named after their sections in the memory file.
enum class ETable : int { P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12 };
inline constexpr int kTableCount = 12;

// The symbols memory: twelve tables that index learned symbols by twelve
// numbers measured on their glyphs, the *.mem file they live in, the reading
// or training mode, and the recognition of one glyph by votes over the
// tables. The screen reader derives from it.
class CSymbolMemory {
public:
    // Loads the memory file; a file that does not exist is created, empty.
    explicit CSymbolMemory(std::string strPath);
    // Writes the memory file when training mode is on and something learned
    // is not saved yet.
    virtual ~CSymbolMemory();

    CSymbolMemory(const CSymbolMemory&) = delete;
    CSymbolMemory& operator=(const CSymbolMemory&) = delete;

    // Adds the file's entries to the tables: 1 read, -1 not (a file that
    // does not exist is then written with the current tables; one that
    // cannot be read, or is no memory, is left alone and reported).
    int LoadMemory(const std::string& strPath);
    // Writes all twelve tables: 1 written, -1 not (the old file is kept as it
    // was; GetLastError says why). A file that is not empty and holds no
    // section of a memory is never written over. Before a file with damaged
    // lines is written for the first time, a copy of it is kept beside it.
    int SaveMemory(const std::string& strPath);
    // 0 reading, 1 training; leaving training writes what is not saved yet.
    int SetMode(int nMode);
    int GetMode() const { return m_nMode; }
    // Writes what is not saved yet to the current file, then loads the new
    // one and makes it current; 1. -1 for an empty path, and for a file that
    // cannot be used (unreadable, not a memory, or missing and impossible to
    // create): the current file then stays, and both files as they were.
    int ChangeMemoryFile(const std::string& strPath);
    const std::string& GetMemoryFile() const { return m_strMemFile; }

    // Whether a file's text is a memory: empty (a memory without symbols) or
    // holding at least one section header. Anything else is somebody else's
    // file, never written over.
    static bool IsMemoryText(std::string_view strText);
    // Whether the tables hold learned symbols that the current file lacks.
    bool IsDirty() const { return m_bDirty; }
    // Writes the current file when something learned is not saved yet: 1
    // written or nothing to write, -1 not written (the symbols stay and the
    // failure is reported, so that a later save can succeed). bFinal tells
    // that no later save will come (the program ends).
    int FlushMemory(bool bFinal = false);
    // Why the last load or save failed: the file and the system's reason.
    const std::string& GetLastError() const { return m_strLastError; }
    // Where the problems with the memory's files are told: a file that cannot
    // be read or written, one that is no memory, damaged lines. Each is told
    // once; what happened before a box was given is told when it is. Not
    // owned; nullptr tells nothing.
    void SetMessageBox(IMessageBox* pMessageBox);

    void LearnSymbol(ETable table, std::int32_t nKey, const std::string& strSymbol);
    // The candidate list of the table's entry for the key, or nullptr.
    const std::string* LookUp(ETable table, std::int32_t nKey) const;
    const SymbolTable& Table(ETable table) const { return m_aTables[static_cast<int>(table)]; }
    // "P1" to "P12".
    static const char* TableName(ETable table);

    // Who answers training's questions; without one a question counts as
    // cancelled. Not owned.
    void SetSymbolAsker(ISymbolAsker* pAsker) { m_pAsker = pAsker; }

    // The text of one glyph: a learned symbol, the user's answer in training
    // mode, the joined texts of a two-piece glyph, or "?".
    std::string RecogniseSymbol(const GlyphImage& glyph);

    // The measures of the glyph last analysed, in table order P1 to P12.
    std::array<std::int32_t, kTableCount> GlyphKeys() const;
    int GetPieces() const { return m_nPieces; }

    // The votes of one classification, by candidate text (compared byte by
    // byte, unsigned).
    using VoteMap = std::map<std::string, int>;
    static void CountVotes(std::string_view strList, VoteMap& votes);
    // The votes that the current measures collect from the tables.
    VoteMap CollectVotes() const;
    // The winner of the vote over the working image's keys, in strBest, and
    // its count; 0 when no table lists anything under the keys.
    int BestVote(std::string& strBest) const;

protected:
    // Copies a glyph into the working image and analyses it: 1 measured, 0
    // not measurable (fewer than two colours, ink on the border, or a size
    // out of range), -1 more than two colours.
    int LoadGlyph(const GlyphImage& glyph);
    int AnalyseGlyph();
    std::string ClassifyGlyph();

private:
    // Reads the sections into the tables (nullptr: only counts); the number
    // of damaged lines, whose entries are lost at the next save.
    static int ReadSections(std::string_view strText, std::array<SymbolTable, kTableCount>* pTables);
    // Reads a file to load or write over: false with the reason in
    // m_strLastError when it cannot be read or is no memory; bMissing when it
    // is not there.
    bool ReadMemoryText(const std::string& strPath, std::string& strText, bool& bMissing);
    // Keeps a copy of a damaged file's text beside it, once, and says so.
    void KeepDamagedCopy(const std::string& strPath, const std::string& strText, int nDamaged);
    void Report(const std::string& strText);
    void WriteSection(std::string& strOut, ETable table) const;
    void ResetMeasures();
    void FindHoles();
    void FindInkBox();
    void CountComponents();
    void CountPairs();
    void CountInkLines();
    bool IsInk(int c, int r) const;
    // Repaints the start cell and every cell of colour clrFrom joined to it
    // through such cells (eight neighbours) with clrNew, within the current
    // width and height.
    void EraseComponent(COLORREF* pGrid, int c, int r, COLORREF clrFrom, COLORREF clrNew) const;
    // The candidate lists as symbol numbers, for counting votes without
    // splitting and copying texts at every glyph.
    void BuildVoteIndex() const;
    void IndexEntry(int nTable, std::int32_t nKey, const std::string& strList) const;

    // The tables, P1 to P12.
    std::array<SymbolTable, kTableCount> m_aTables;
    // The vote index over the tables: every candidate text once, by number,
    // and each entry's list as numbers (a candidate listed twice counts
    // twice). Made again at the first vote after a file was read; kept up to
    // date by learning.
    mutable bool m_bVoteIndex = false;
    mutable std::vector<std::string> m_symbols;
    mutable std::unordered_map<std::string, int> m_symbolNumbers;
    mutable std::array<std::unordered_map<std::int32_t, std::vector<int>>, kTableCount> m_aVoteLists;
    mutable std::vector<int> m_aVoteCounts;
    int m_nMode = 0;
    std::string m_strMemFile;
    ISymbolAsker* m_pAsker = nullptr;
    // Learned symbols that the current file lacks.
    bool m_bDirty = false;
    std::string m_strLastError;
    IMessageBox* m_pMessageBox = nullptr;
    // What was told (each once), what waits for a message box, and the files
    // whose damaged text has been kept.
    std::set<std::string> m_reported;
    std::set<std::string> m_reportedSave;  // told again after a save succeeds
    std::vector<std::string> m_pending;
    std::set<std::string> m_damagedKept;

    // Working fields of recognition: the glyph being recognised and its
    // measures.
    COLORREF m_aImage[kGlyphCells] = {};
    int m_nWidth = 0;
    int m_nHeight = 0;
    COLORREF m_clrInk = 0;
    int m_nPieces = 0;
    int m_nAllPairs = 0;
    int m_nHorzPairs = 0;
    int m_nRisePairs = 0;
    int m_nVertPairs = 0;
    int m_nFallPairs = 0;
    int m_nInkTop = 0;
    int m_nInkBottom = 0;
    int m_nInkLeft = 0;
    int m_nInkRight = 0;
    int m_nInkWidth = 0;
    int m_nInkHeight = 0;
    int m_nHoles = 0;
    std::uint8_t m_aColumnCount[kGlyphColumns] = {};
    std::uint8_t m_aRowCount[kGlyphRows] = {};
    // The ink grid, laid out like the image: kInk where the image holds the
    // ink colour; the hole search marks the outside and the holes in it.
    COLORREF m_aInkGrid[kGlyphCells] = {};
};
