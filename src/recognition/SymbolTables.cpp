#include "recognition/SymbolTables.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "platform/FileOps.h"

namespace {

const char* const kTableNames[kTableCount] = {"P1", "P2", "P3", "P4",  "P5",  "P6",
                                              "P7", "P8", "P9", "P10", "P11", "P12"};

// The table whose section header the line is, or -1. A header compares
// exactly: "p1" or "P1 " are ordinary lines.
int HeaderTable(std::string_view line) {
    for (int i = 0; i < kTableCount; ++i) {
        if (line == kTableNames[i]) return i;
    }
    return -1;
}

// The key before an entry's first bar, read as a decimal integer: leading
// white space and one sign allowed, digits up to the first non-digit, 0 when
// there are none. A number beyond the 32-bit range is held at its limit.
std::int32_t ParseKey(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool bNegative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        bNegative = field[i] == '-';
        ++i;
    }
    long long nValue = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        nValue = nValue * 10 + (field[i] - '0');
        if (nValue > static_cast<long long>(INT_MAX) + 1) nValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT_MAX) nValue = INT_MAX;
    return static_cast<std::int32_t>(nValue);
}

constexpr const char* kCaption = "Hoverlex";

}  // namespace

bool CSymbolTables::IsMemoryText(std::string_view strText) {
    if (strText.empty()) return true;
    for (std::size_t nPos = 0; nPos <= strText.size();) {
        std::size_t nEnd = strText.find('\n', nPos);
        if (nEnd == std::string_view::npos) nEnd = strText.size();
        std::string_view line = strText.substr(nPos, nEnd - nPos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (HeaderTable(line) >= 0) return true;
        nPos = nEnd + 1;
    }
    return false;
}

CSymbolTables::CSymbolTables(std::string strPath) : m_strMemFile(std::move(strPath)) {}

const char* CSymbolTables::TableName(ETable table) {
    return kTableNames[static_cast<int>(table)];
}

void CSymbolTables::SetMessageBox(IMessageBox* pMessageBox) {
    m_pMessageBox = pMessageBox;
    if (!m_pMessageBox) return;
    std::vector<std::string> pending;
    pending.swap(m_pending);
    for (const std::string& strText : pending)
        m_pMessageBox->MessageBox(strText, kCaption, MessageStyle::Warning, MessageOwner::None);
}

void CSymbolTables::Report(const std::string& strText) {
    if (m_pMessageBox)
        m_pMessageBox->MessageBox(strText, kCaption, MessageStyle::Warning, MessageOwner::None);
    else
        m_pending.push_back(strText);
}

bool CSymbolTables::ReadMemoryText(const std::string& strPath, std::string& strText, bool& bMissing) {
    std::string strError;
    bMissing = false;
    if (ReadWholeFile(strPath, strText, strError)) {
        if (IsMemoryText(strText)) return true;
        m_strLastError =
            strPath + " is not a symbols memory file: it is not empty and holds no section of one";
        return false;
    }
    bMissing = errno == ENOENT;
    m_strLastError = strError;
    return false;
}

int CSymbolTables::LoadMemory(const std::string& strPath) {
    if (strPath.empty()) {
        // No file: the memory lives in no file (the teaching tool works so).
        m_strLastError = "no memory file is chosen";
        return -1;
    }
    std::string strText;
    bool bMissing = false;
    if (!ReadMemoryText(strPath, strText, bMissing)) {
        if (bMissing) {
            // Only a file that is not there is created with the current
            // tables: one that exists but cannot be read, or holds something
            // else, is somebody's, and writing over it would lose it.
            if (SaveMemory(strPath) == 1) return -1;
            const std::string strError = m_strLastError;
            if (m_reported.insert(strError).second)
                Report("The symbols memory file cannot be created: " + strError + ".");
            m_strLastError = strError;
            return -1;
        }
        const std::string strError = m_strLastError;
        if (m_reported.insert(strError).second)
            Report("The symbols memory file cannot be used: " + strError + ". It is left as it is.");
        return -1;
    }
    ReadSections(strText, &m_aTables);
    ++m_nReads;
    return 1;
}

// Reads every section wherever it stands: a header line starts its table and
// an entry line (one with a bar) in a section sets the entry for its key. A
// file written by this system reads exactly as the sections in their fixed
// order would; a missing, empty, repeated or out-of-order section costs
// nothing that follows it. Any other line is damage: it is skipped, and the
// entries after it still belong to the section they stand in, so that the
// damage costs no more than its own line. Lines may be of any length; CR LF
// and a lone LF both end a line. Empty lines lose nothing and are no damage.
int CSymbolTables::ReadSections(std::string_view strText, std::array<SymbolTable, kTableCount>* pTables) {
    int nTable = -1;
    int nDamaged = 0;
    std::size_t nPos = 0;
    while (nPos < strText.size()) {
        std::size_t nEnd = strText.find('\n', nPos);
        std::string_view line;
        if (nEnd == std::string_view::npos) {
            line = strText.substr(nPos);
            nPos = strText.size();
        } else {
            line = strText.substr(nPos, nEnd - nPos);
            nPos = nEnd + 1;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        int nHeader = HeaderTable(line);
        if (nHeader >= 0) {
            nTable = nHeader;
            continue;
        }
        if (line.empty()) continue;
        std::size_t nBar = line.find('|');
        if (nTable < 0 || nBar == std::string_view::npos) {
            ++nDamaged;
            continue;
        }
        if (pTables) (*pTables)[nTable][ParseKey(line.substr(0, nBar))] = std::string(line.substr(nBar + 1));
    }
    return nDamaged;
}

void CSymbolTables::WriteSection(std::string& strOut, ETable table) const {
    const SymbolTable& map = Table(table);
    if (map.empty()) return;
    strOut += TableName(table);
    strOut += "\r\n";
    for (const auto& [nKey, strList] : map) {
        strOut += std::to_string(nKey);
        strOut += '|';
        strOut += strList;
        strOut += "\r\n";
    }
}

void CSymbolTables::KeepDamagedCopy(const std::string& strPath, const std::string& strText, int nDamaged) {
    if (!m_damagedKept.insert(strPath).second) return;
    // An older copy is never written over: the next free name is taken.
    std::string strCopy = strPath + ".damaged";
    std::string strError;
    bool bKept = false;
    for (int n = 2; n <= 100; ++n) {
        struct stat st {};
        if (::lstat(strCopy.c_str(), &st) != 0) {
            bKept = CreateNewFile(strCopy, strText, 0600, strError);
            break;
        }
        strCopy = strPath + ".damaged-" + std::to_string(n);
    }
    const std::string strLines =
        std::to_string(nDamaged) + (nDamaged == 1 ? " damaged line" : " damaged lines");
    if (bKept)
        Report("The symbols memory file " + strPath + " had " + strLines +
               ", which the memory could not read. " + "The file as it was is kept in " + strCopy + ".");
    else
        Report("The symbols memory file " + strPath + " had " + strLines +
               ", which the memory could not read, " + "and no copy of it could be kept: " + strError + ".");
}

int CSymbolTables::SaveMemory(const std::string& strPath) {
    if (strPath.empty()) {
        m_strLastError = "no memory file is chosen";
        return -1;
    }
    // The file in its place must be a memory (or missing): a dictionary or
    // any other file named by mistake is never written over.
    std::string strOld;
    bool bMissing = false;
    if (!ReadMemoryText(strPath, strOld, bMissing)) {
        if (!bMissing) return -1;
    } else if (const int nDamaged = ReadSections(strOld, nullptr); nDamaged > 0) {
        KeepDamagedCopy(strPath, strOld, nDamaged);
    }

    std::string strText;
    for (int i = 0; i < kTableCount; ++i) WriteSection(strText, static_cast<ETable>(i));
    std::string strError;
    if (!ReplaceFileContents(strPath, strText, strError)) {
        m_strLastError = strError;
        return -1;
    }
    if (strPath == m_strMemFile) {
        m_bDirty = false;
        m_reportedSave.clear();
    }
    return 1;
}

int CSymbolTables::FlushMemory(bool bFinal) {
    if (!m_bDirty) return 1;
    if (m_strMemFile.empty()) m_strLastError = "no memory file is chosen";
    if (!m_strMemFile.empty() && SaveMemory(m_strMemFile) == 1) return 1;
    // Told once until a save succeeds; the end of the program is told again,
    // as what was learned is lost then.
    const std::string strText =
        "The symbols learned cannot be saved: " + m_strLastError +
        (bFinal
             ? ". The symbols learned since the last save are lost."
             : ". They are kept, and saved with the next symbol learned or when training is switched off.");
    if (m_reportedSave.insert(strText).second) Report(strText);
    return -1;
}

int CSymbolTables::ChangeMemoryFile(const std::string& strPath) {
    if (strPath.empty()) return -1;
    if (strPath == m_strMemFile) return 1;
    // The new file is looked at before anything is written: one that cannot
    // be used leaves the current file in use and both files as they were.
    std::string strText;
    bool bMissing = false;
    if (!ReadMemoryText(strPath, strText, bMissing) && !bMissing) {
        const std::string strError = m_strLastError;
        if (m_reported.insert(strError).second)
            Report("The symbols memory file is not changed: " + strError + ". " + m_strMemFile +
                   " stays in use.");
        return -1;
    }
    FlushMemory();
    if (bMissing) {
        // A new file receives the whole current memory.
        if (SaveMemory(strPath) != 1) {
            Report("The symbols memory file is not changed: " + m_strLastError + ". " + m_strMemFile +
                   " stays in use.");
            return -1;
        }
        m_strMemFile = strPath;
        m_bDirty = false;
        m_reportedSave.clear();
        return 1;
    }
    ReadSections(strText, &m_aTables);
    ++m_nReads;
    m_strMemFile = strPath;
    return 1;
}

bool CSymbolTables::LearnSymbol(ETable table, std::int32_t nKey, const std::string& strSymbol) {
    std::string& strList = m_aTables[static_cast<int>(table)][nKey];
    std::string strItem = strSymbol + '|';
    if (strList.find(strItem) != std::string::npos) return false;
    strList += strItem;
    m_bDirty = true;
    return true;
}

const std::string* CSymbolTables::LookUp(ETable table, std::int32_t nKey) const {
    const SymbolTable& map = Table(table);
    auto it = map.find(nKey);
    return it == map.end() ? nullptr : &it->second;
}
