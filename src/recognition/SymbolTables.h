#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageBox.h"

// One table of the symbols memory: a measured key to the list of every symbol
// learned with that key, each followed by a vertical bar ("l|I|"), in the
// order learned.
using SymbolTable = std::map<std::int32_t, std::string>;

// The twelve tables, named after their sections in the memory file.
enum class ETable : int { P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12 };
inline constexpr int kTableCount = 12;

// The twelve tables of learned symbols and the *.mem file they live in: what
// is read from it and written to it, whether something learned is not saved
// yet, the copy kept of a damaged file, and the messages about its files.
class CSymbolTables {
public:
    // Names the current file; nothing is read until LoadMemory.
    explicit CSymbolTables(std::string strPath);

    CSymbolTables(const CSymbolTables&) = delete;
    CSymbolTables& operator=(const CSymbolTables&) = delete;

    // Adds the file's entries to the tables: 1 read, -1 not (a file that
    // does not exist is then written with the current tables; one that
    // cannot be read, or is no memory, is left alone and reported).
    int LoadMemory(const std::string& strPath);
    // Writes all twelve tables: 1 written, -1 not (the old file is kept as it
    // was; GetLastError says why). A file that is not empty and holds no
    // section of a memory is never written over. Before a file with damaged
    // lines is written for the first time, a copy of it is kept beside it.
    int SaveMemory(const std::string& strPath);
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

    // Adds the symbol to the entry's list; false when it is listed already.
    bool LearnSymbol(ETable table, std::int32_t nKey, const std::string& strSymbol);
    // The candidate list of the table's entry for the key, or nullptr.
    const std::string* LookUp(ETable table, std::int32_t nKey) const;
    const SymbolTable& Table(ETable table) const { return m_aTables[static_cast<int>(table)]; }
    // "P1" to "P12".
    static const char* TableName(ETable table);
    // How many times a file's sections were read into the tables: what was
    // built over the tables before is stale when it changes.
    std::uint64_t Reads() const { return m_nReads; }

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

    // The tables, P1 to P12.
    std::array<SymbolTable, kTableCount> m_aTables;
    std::uint64_t m_nReads = 0;
    std::string m_strMemFile;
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
};
