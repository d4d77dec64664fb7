/*
 * Keeps keyed blobs of bytes as files in one folder and holds the folder near a size cap. Store
 * and Load both reach a file through PathOf, which turns the key into a hashed name, and Load
 * compares the key written in the file with the one asked for before it hands out bytes. Store and
 * Trim share a running total of the folder's size: Count fills it from the disk, Store adjusts it,
 * and Trim replaces it with a fresh sum. The modification time serves as the time of last use, so
 * Load sets it on a hit and Trim deletes by it.
 */
#include "platform/CacheFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/FileOps.h"
#include "platform/XdgPaths.h"

namespace {

// Four bytes with no terminating zero, so uses of it give its size explicitly.
constexpr char kMagic[4] = {'H', 'L', 'C', '1'};
// IsCacheFileName counts on these being four characters.
constexpr const char* kSuffix = ".hlc";

// FNV-1a in 64 bits. The loop takes unsigned bytes, since a negative char would be sign-extended
// and change the upper bits of h.
std::uint64_t Hash(const std::string& str) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : str) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Accepts 16 lower-case hex digits and the suffix, the form PathOf builds. The size is tested
// first, so position 16 exists for compare; the dot there is the first character that is no hex
// digit. A temporary file of a running save is longer and is left out of both counting and
// trimming.
bool IsCacheFileName(const char* pszName) {
    const std::string strName(pszName);
    return strName.size() == 16 + 4 && strName.compare(16, 4, kSuffix) == 0 &&
           strName.find_first_not_of("0123456789abcdef") == 16;
}

}  // namespace

// An XDG_CACHE_HOME that is empty or relative is ignored in favour of .cache in the home folder.
std::string CacheHome() {
    const char* psz = std::getenv("XDG_CACHE_HOME");
    const std::string strBase = psz && psz[0] == '/' ? std::string(psz) : JoinPath(HomeFolder(), ".cache");
    return JoinPath(strBase, "hoverlex");
}

std::string GlyphCacheFolder() {
    return JoinPath(CacheHome(), "glyphs");
}

CCacheFolder::CCacheFolder(std::string strFolder, std::uint64_t nMaxBytes)
    : m_strFolder(std::move(strFolder)), m_nMaxBytes(nMaxBytes) {}

std::string CCacheFolder::PathOf(const std::string& strKey) const {
    static const char kHex[] = "0123456789abcdef";
    std::string strName(16, '0');
    const std::uint64_t h = Hash(strKey);
    // The lowest four bits go to the last character: a hash of 0x1f gives fourteen zeros, then
    // "1f".
    for (int k = 0; k < 16; ++k) strName[15 - k] = kHex[(h >> (4 * k)) & 0xF];
    return JoinPath(m_strFolder, strName + kSuffix);
}

// Any failure is a plain miss, and strBytes is changed only on a hit.
bool CCacheFolder::Load(const std::string& strKey, std::string& strBytes) {
    const std::string strPath = PathOf(strKey);
    struct stat st {};
    if (::lstat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes)
        return false;
    std::string strData, strError;
    if (!ReadWholeFile(strPath, strData, strError)) return false;
    // The header: the magic, the key's length and the key itself.
    const std::size_t nHead = sizeof(kMagic) + 4;
    if (strData.size() < nHead || strData.compare(0, sizeof(kMagic), kMagic, sizeof(kMagic)) != 0)
        return false;
    std::uint32_t nKey = 0;
    // The length is stored lowest byte first, whatever the machine's byte order: 05 01 00 00 reads
    // as 5 + 256 = 261.
    for (int k = 0; k < 4; ++k)
        nKey |= static_cast<std::uint32_t>(static_cast<unsigned char>(strData[4 + k])) << (8 * k);
    // The subtraction cannot wrap, because a file shorter than the header was refused above.
    if (nKey != strKey.size() || strData.size() - nHead < nKey || strData.compare(nHead, nKey, strKey) != 0)
        return false;
    strBytes = strData.substr(nHead + nKey);
    // Used now: the last to go when the folder is trimmed.
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, strPath.c_str(), times, AT_SYMLINK_NOFOLLOW);
    // The result of utimensat is not looked at: if it fails, the entry merely keeps its older
    // place in the trimming order.
    return true;
}

bool CCacheFolder::Store(const std::string& strKey, std::string_view bytes) {
    // The 8 is the magic and the length field; the length must fit the field's 32 bits.
    if (strKey.size() > 0xFFFFFFFFu || bytes.size() + strKey.size() + 8 > kMaxFileBytes) return false;
    // The folder is made at the first store, so a cache that is only read creates nothing.
    if (!m_bMade) {
        if (!CreateDirectories(m_strFolder)) return false;
        m_bMade = true;
    }
    // Must come before the write: a first count made afterwards would include the new file, which
    // is then added again below.
    Count();
    const std::string strPath = PathOf(strKey);
    std::string strData(kMagic, sizeof(kMagic));
    for (int k = 0; k < 4; ++k) strData.push_back(static_cast<char>((strKey.size() >> (8 * k)) & 0xFF));
    strData += strKey;
    strData += bytes;
    struct stat st {};
    const std::uint64_t nOld = ::lstat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                                   ? static_cast<std::uint64_t>(st.st_size)
                                   : 0;
    std::string strError;
    // Not flushed to the disk: a file a crash cut short is refused by its
    // reader and written again, and a flush at every file would make the
    // first search of a new font slow.
    if (!ReplaceFileContents(strPath, strData, strError, 0600, false)) return false;
    // Replacing a 300-byte file by one of 500 in a total of 1000 gives 1200. The min keeps the
    // unsigned total from wrapping when the old file is larger than the total known here.
    m_nUsed = m_nUsed - std::min(m_nUsed, nOld) + strData.size();
    if (m_nUsed > m_nMaxBytes) Trim();
    return true;
}

// Changes when the file is edited or replaced; the inode number tells apart a replacement of equal
// size and time. Links are followed, and a file that cannot be examined gives an empty stamp.
std::string CCacheFolder::FileStamp(const std::string& strPath) {
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0) return {};
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
}

std::uint64_t CCacheFolder::UsedBytes() {
    // Forces a new scan, which also takes in what other processes stored or removed.
    m_bCounted = false;
    Count();
    return m_nUsed;
}

void CCacheFolder::Count() {
    if (m_bCounted) return;
    // Set before the folder is opened, so a missing folder counts as zero and is not tried again
    // at each store.
    m_bCounted = true;
    m_nUsed = 0;
    DIR* pDir = ::opendir(m_strFolder.c_str());
    if (!pDir) return;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (!IsCacheFileName(pEntry->d_name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            m_nUsed += static_cast<std::uint64_t>(st.st_size);
    }
    ::closedir(pDir);
}

// Scans the folder anew instead of relying on m_nUsed, which does not know of other processes'
// changes.
void CCacheFolder::Trim() {
    struct File {
        timespec when;
        std::string strName;
        std::uint64_t nBytes;
    };
    std::vector<File> files;
    DIR* pDir = ::opendir(m_strFolder.c_str());
    if (!pDir) return;
    std::uint64_t nUsed = 0;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (!IsCacheFileName(pEntry->d_name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back(File{st.st_mtim, pEntry->d_name, static_cast<std::uint64_t>(st.st_size)});
        nUsed += static_cast<std::uint64_t>(st.st_size);
    }
    // Oldest first; the name breaks ties, so that the order is the same on
    // every run.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
        if (a.when.tv_sec != b.when.tv_sec) return a.when.tv_sec < b.when.tv_sec;
        if (a.when.tv_nsec != b.when.tv_nsec) return a.when.tv_nsec < b.when.tv_nsec;
        return a.strName < b.strName;
    });
    // A cap of 64 MiB gives a goal of 48 MiB. The gap spares the next stores a scan and sort each.
    const std::uint64_t nGoal = m_nMaxBytes / 4 * 3;
    for (const File& f : files) {
        if (nUsed <= nGoal) break;
        // A file that could not be removed still counts, and the loop goes on to the next one.
        if (::unlinkat(::dirfd(pDir), f.strName.c_str(), 0) == 0) nUsed -= f.nBytes;
    }
    ::closedir(pDir);
    m_nUsed = nUsed;
}
