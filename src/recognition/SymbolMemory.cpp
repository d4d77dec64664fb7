#include "recognition/SymbolMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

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

bool ReadWholeFile(int fd, std::string& strText) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        strText.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& strText) {
    std::size_t nDone = 0;
    while (nDone < strText.size()) {
        ssize_t n = ::write(fd, strText.data() + nDone, strText.size() - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the text to a new file beside the target and renames it over the
// target, so that the old file stays whole until the new one is complete,
// and stays as it was when anything fails. A target that exists but may not
// be written (a read-only file) or is not a regular file is left alone, as
// opening it for writing would have failed. A symbolic link keeps pointing
// at its file, which is the one replaced.
bool ReplaceFile(std::string strPath, const std::string& strText) {
    if (strPath.empty()) return false;
    struct stat st {};
    if (::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* pszReal = ::realpath(strPath.c_str(), nullptr)) {
            strPath = pszReal;
            std::free(pszReal);
        }
    }
    bool bExists = ::stat(strPath.c_str(), &st) == 0;
    if (bExists && (!S_ISREG(st.st_mode) || ::access(strPath.c_str(), W_OK) != 0)) return false;

    static std::atomic<unsigned> s_nCounter{0};
    std::string strTemp;
    int fd = -1;
    for (int nTry = 0; nTry < 100 && fd < 0; ++nTry) {
        strTemp = strPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_nCounter++);
        fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool bOk = WriteAll(fd, strText);
    if (bOk && bExists) ::fchmod(fd, st.st_mode & 07777);
    bOk = bOk && ::fsync(fd) == 0;
    bOk = ::close(fd) == 0 && bOk;
    if (bOk && ::rename(strTemp.c_str(), strPath.c_str()) == 0) return true;
    ::unlink(strTemp.c_str());
    return false;
}

}  // namespace

CSymbolMemory::CSymbolMemory(std::string strPath) : m_strMemFile(std::move(strPath)) {
    LoadMemory(m_strMemFile);
}

CSymbolMemory::~CSymbolMemory() {
    if (m_nMode == 1) SaveMemory(m_strMemFile);
}

const char* CSymbolMemory::TableName(ETable table) {
    return kTableNames[static_cast<int>(table)];
}

int CSymbolMemory::LoadMemory(const std::string& strPath) {
    int fd = strPath.empty() ? -1 : ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that is not there is created with the current tables:
        // one that exists but cannot be read is somebody's memory, and
        // writing over it would lose it.
        if (errno == ENOENT || strPath.empty()) SaveMemory(strPath);
        return -1;
    }
    struct stat st {};
    std::string strText;
    bool bRead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadWholeFile(fd, strText);
    ::close(fd);
    if (!bRead) return -1;
    ReadSections(strText);
    return 1;
}

// Reads every section wherever it stands: a header line starts its table, an
// entry line (one with a bar) in a section sets the entry for its key, and
// any other line ends the section, so that the entry lines after it are
// skipped until the next header. A file written by this system reads exactly
// as the sections in their fixed order would; a missing, empty, repeated or
// out-of-order section costs nothing that follows it. Lines may be of any
// length; CR LF and a lone LF both end a line.
void CSymbolMemory::ReadSections(std::string_view strText) {
    int nTable = -1;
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
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        int nHeader = HeaderTable(line);
        if (nHeader >= 0) {
            nTable = nHeader;
            continue;
        }
        if (nTable < 0) continue;
        std::size_t nBar = line.find('|');
        if (nBar == std::string_view::npos) {
            nTable = -1;
            continue;
        }
        m_aTables[nTable][ParseKey(line.substr(0, nBar))] = std::string(line.substr(nBar + 1));
    }
    m_bVoteIndex = false;
}

void CSymbolMemory::WriteSection(std::string& strOut, ETable table) const {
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

int CSymbolMemory::SaveMemory(const std::string& strPath) {
    std::string strText;
    for (int i = 0; i < kTableCount; ++i) WriteSection(strText, static_cast<ETable>(i));
    return ReplaceFile(strPath, strText) ? 1 : -1;
}

int CSymbolMemory::SetMode(int nMode) {
    if (m_nMode == 1 && nMode != 1) SaveMemory(m_strMemFile);
    m_nMode = nMode;
    return 1;
}

int CSymbolMemory::ChangeMemoryFile(const std::string& strPath) {
    if (strPath.empty()) return -1;
    if (strPath != m_strMemFile) {
        SaveMemory(m_strMemFile);
        LoadMemory(strPath);
        m_strMemFile = strPath;
    }
    return 1;
}

void CSymbolMemory::LearnSymbol(ETable table, std::int32_t nKey, const std::string& strSymbol) {
    std::string& strList = m_aTables[static_cast<int>(table)][nKey];
    std::string strItem = strSymbol + '|';
    if (strList.find(strItem) != std::string::npos) return;
    strList += strItem;
    if (m_bVoteIndex) IndexEntry(static_cast<int>(table), nKey, strList);
}

void CSymbolMemory::IndexEntry(int nTable, std::int32_t nKey, const std::string& strList) const {
    std::vector<int>& numbers = m_aVoteLists[nTable][nKey];
    numbers.clear();
    std::string_view list = strList;
    for (size_t nStart = 0, nBar; (nBar = list.find('|', nStart)) != std::string_view::npos; nStart = nBar + 1) {
        std::string strCandidate(list.substr(nStart, nBar - nStart));
        auto [it, bNew] = m_symbolNumbers.try_emplace(strCandidate, static_cast<int>(m_symbols.size()));
        if (bNew) m_symbols.push_back(strCandidate);
        numbers.push_back(it->second);
    }
}

void CSymbolMemory::BuildVoteIndex() const {
    m_symbols.clear();
    m_symbolNumbers.clear();
    for (int i = 0; i < kTableCount; ++i) {
        m_aVoteLists[i].clear();
        for (const auto& [nKey, strList] : m_aTables[i]) IndexEntry(i, nKey, strList);
    }
    m_bVoteIndex = true;
}

const std::string* CSymbolMemory::LookUp(ETable table, std::int32_t nKey) const {
    const SymbolTable& map = Table(table);
    auto it = map.find(nKey);
    return it == map.end() ? nullptr : &it->second;
}
