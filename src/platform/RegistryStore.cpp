/*
 * Keeps the registry in text files, with one or two files behind a root. Reads go through the
 * files in order, taking each parse from a cache shared by the whole process as long as the file's
 * stamp is unchanged. Changes all go through one routine, which locks, reads the file anew,
 * applies the caller's change and replaces the file, so that programs changing it at once do not
 * undo each other's work. A damaged file is copied aside before it is written over.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

#include "platform/FileOps.h"
#include "platform/XdgPaths.h"

namespace {

// Creates the folder and those above it.
bool MakeFolders(const std::string& strDir) {
    if (strDir.empty()) return false;
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // The search starts past the current slash, so for /a/b the folders tried are /a and then
        // /a/b, never the empty name before the first slash.
        size_t next = strDir.find('/', pos + 1);
        path = strDir.substr(0, next);
        if (!path.empty() && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
        pos = next;
    }
    struct stat st {};
    // mkdir also reports EEXIST when a plain file has the name, so the end result is checked to be
    // a folder.
    return ::stat(strDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A bare name lies in the current folder, and /x lies in /, where cutting at the slash would leave
// an empty path.
std::string FolderOf(const std::string& strFile) {
    size_t slash = strFile.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : strFile.substr(0, slash));
}

// A problem with a file is reported once per file and process, not at
// every read.
bool FirstReport(const std::string& strWhat) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    // insert tells whether the text was new, so the set itself answers the question. The callers
    // put the kind of problem before the file name, so different problems with one file are
    // reported separately.
    return reported.insert(strWhat).second;
}

void ReportDamage(const std::string& strFile, const CRegFile& file) {
    if (!FirstReport("damaged " + strFile)) return;
    std::fprintf(stderr, "hoverlex: the settings file %s is damaged; it is read as far as it is sound:\n",
                 strFile.c_str());
    for (const std::string& e : file.Errors()) std::fprintf(stderr, "  %s\n", e.c_str());
}

// What tells one state of a file from another without reading it.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    // Inode and ctime count as well as size and mtime: a replaced file has another inode, and
    // ctime moves even when a program sets mtime back.
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file changed this recently may change again within the same tick of the
// file system's clock (or its coarser times) without its stamp showing it,
// so its parse is not kept.
constexpr int kSettledSeconds = 2;

struct CachedFile {
    FileStamp stamp;
    std::shared_ptr<const CRegFile> file;
};

// Guards g_cache, which is keyed by path. It is held for the lookup and for the store, not while a
// file is read and parsed.
std::mutex g_cacheMutex;
std::map<std::string, CachedFile> g_cache;

bool Settled(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The newer of the two times counts. A file changed at second 100 is not settled at 101 but is
    // at 102; one dated in the future is not settled either.
    const time_t newest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return now.tv_sec - newest >= kSettledSeconds;
}

}  // namespace

const char* CRegistryStore::RootName(HKEY hRoot) {
    return hRoot == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string CRegistryStore::WriteFile(HKEY hRoot) {
    if (hRoot == HKEY_CURRENT_USER) return UserRegistryFile();
    return WritesSystemMachineKey() ? SystemMachineRegistryFile() : UserMachineRegistryFile();
}

// The order is the order of precedence: the user's machine file comes before the system's, so its
// values hide those of the same name there.
std::vector<std::string> CRegistryStore::ReadFiles(HKEY hRoot) {
    if (hRoot == HKEY_CURRENT_USER) return {UserRegistryFile()};
    // Root reads only the system's file: a user's own machine file (found
    // through a HOME that sudo kept) must not choose what root does.
    if (WritesSystemMachineKey()) return {SystemMachineRegistryFile()};
    return {UserMachineRegistryFile(), SystemMachineRegistryFile()};
}

// Never returns null: a missing or unreadable file reads as one without keys. The shared pointer
// keeps a parse alive for its reader even after the cache has replaced it.
std::shared_ptr<const CRegFile> CRegistryStore::ReadFile(HKEY hRoot, const std::string& strFile) {
    struct stat st {};
    if (::stat(strFile.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        g_cache.erase(strFile);
        return std::make_shared<const CRegFile>(RootName(hRoot));
    }
    // Taken before the file is read. If the file is replaced in between, the new contents are kept
    // under the old stamp, and the next call sees a mismatch and parses again.
    const FileStamp stamp = StampOf(st);
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        auto it = g_cache.find(strFile);
        if (it != g_cache.end() && it->second.stamp == stamp) return it->second.file;
    }
    auto file = std::make_shared<CRegFile>(RootName(hRoot));
    std::string text, strError;
    if (!ReadWholeFile(strFile, text, strError)) {
        if (FirstReport("unreadable " + strFile))
            std::fprintf(stderr, "hoverlex: the settings file cannot be read: %s\n", strError.c_str());
        // The empty result is not cached, so the next call tries the file again.
        return file;
    }
    file->Parse(text);
    if (!file->Errors().empty()) ReportDamage(strFile, *file);
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (Settled(st))
        g_cache[strFile] = CachedFile{stamp, file};
    else
        g_cache.erase(strFile);
    return file;
}

std::string CRegistryStore::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLastError;
}

void CRegistryStore::SetLastError(const std::string& strError) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strLastError = strError;
}

// The callback gets the parsed file, sets its second argument to whether the request succeeded,
// and returns whether the file must be written. The result is true only when that success is set
// and no step of reading, keeping a copy or writing failed.
bool CRegistryStore::Modify(HKEY hRoot, const std::function<bool(CRegFile&, bool&)>& change) {
    const std::string strFile = WriteFile(hRoot);
    const std::string strFolder = FolderOf(strFile);
    if (!MakeFolders(strFolder)) {
        SetLastError("cannot make the folder " + strFolder + ": " + std::strerror(errno));
        return false;
    }

    // The lock lives in a file of its own: the data file is replaced by each
    // write, and a lock on a replaced file would guard nothing. It is never
    // opened through a link.
    const std::string strLock = strFile + ".lock";
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, and with
    // it the lock.
    int lockFd = ::open(strLock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lockFd < 0) {
        SetLastError("cannot lock " + strFile + " (" + strLock + "): " + std::strerror(errno));
        return false;
    }
    while (::flock(lockFd, LOCK_EX) != 0) {
        // A signal can interrupt the wait for another holder; that is no failure, so the wait
        // starts again.
        if (errno != EINTR) {
            SetLastError("cannot lock " + strFile + ": " + std::strerror(errno));
            ::close(lockFd);
            return false;
        }
    }

    bool bResult = false;
    bool bOk = false;
    std::string text, strError;
    CRegFile file(RootName(hRoot));
    // Read after the lock is held and past the cache, so the change builds on what the last writer
    // left.
    bool bRead = ReadWholeFile(strFile, text, strError);
    if (!bRead && errno != ENOENT) {
        // A file that is there but cannot be read is never written over.
        SetLastError(strError);
    } else {
        bOk = true;
        // A file that does not exist yet starts out empty and is made by the first write.
        if (bRead) file.Parse(text);
        if (!file.Errors().empty()) {
            ReportDamage(strFile, file);
            // What could not be read is kept, in a new file of its own,
            // before the sound part is written back.
            bOk = false;
            // Tries .damaged, then .damaged-2 up to .damaged-100, so earlier copies are not
            // written over. Only a name already taken leads to the next; another error ends the
            // search, and the change is then not made.
            for (int n = 1; n <= 100 && !bOk; ++n) {
                const std::string strKeep = strFile + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
                bOk = CreateNewFile(strKeep, text, 0600, strError);
                if (!bOk && errno != EEXIST) break;
            }
            if (!bOk) SetLastError("cannot keep a copy of the damaged " + strFile + ": " + strError);
        }
        // With bOk false the callback does not run at all, so the damaged file stays as it is.
        if (bOk && change(file, bResult)) {
            bOk = ReplaceFileContents(strFile, file.Format(), strError, 0600);
            if (!bOk) {
                SetLastError(strError);
                if (FirstReport("unwritable " + strFile))
                    std::fprintf(stderr, "hoverlex: the settings cannot be saved: %s\n", strError.c_str());
            }
        }
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return bOk && bResult;
}

bool CRegistryStore::CreateKey(HKEY hRoot, const std::string& strKey) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    // The shortcut is for the user root, which has a single file. A machine key may exist only in
    // the system's file, so there Modify must look in the file that gets written.
    if (KeyExists(hRoot, strKey) && hRoot == HKEY_CURRENT_USER) return true;
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        bResult = true;
        // False here means that nothing needs writing; the call still succeeds through bResult.
        if (file.KeyExists(strKey)) return false;
        file.CreateKey(strKey);
        return true;
    });
}

bool CRegistryStore::KeyExists(HKEY hRoot, const std::string& strKey) const {
    for (const std::string& f : ReadFiles(hRoot))
        if (ReadFile(hRoot, f)->KeyExists(strKey)) return true;
    return false;
}

std::optional<RegValue> CRegistryStore::QueryValue(HKEY hRoot, const std::string& strKey,
                                                   const std::string& strName) const {
    for (const std::string& f : ReadFiles(hRoot)) {
        std::shared_ptr<const CRegFile> file = ReadFile(hRoot, f);
        // Precedence goes value by value: a key in the first file does not hide other values of
        // that key in the second. The value is copied out, as the parse may go once file does.
        if (const RegValue* v = file->FindValue(strKey, strName)) return *v;
    }
    return std::nullopt;
}

bool CRegistryStore::SetValue(HKEY hRoot, const std::string& strKey, const std::string& strName,
                              const RegValue& value) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        bResult = true;
        const RegValue* old = file.FindValue(strKey, strName);
        // Setting the same type and data again succeeds without rewriting the file.
        if (old && *old == value) return false;
        file.SetValue(strKey, strName, value);
        return true;
    });
}

// Acts on the file that WriteFile names. For a user's machine root, a value of the same name in
// the system's file stays and is what queries then find.
bool CRegistryStore::DeleteValue(HKEY hRoot, const std::string& strKey, const std::string& strName) {
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        bResult = file.DeleteValue(strKey, strName);
        return bResult;
    });
}

bool CRegistryStore::DeleteKey(HKEY hRoot, const std::string& strKey) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        // Subkeys are looked for in the written file alone. A refusal leaves the file untouched,
        // since the same flag says whether to write.
        bResult = file.DeleteKey(strKey);
        return bResult;
    });
}

std::vector<std::string> CRegistryStore::EnumSubKeys(HKEY hRoot, const std::string& strKey) const {
    // The first file's names come first; a later file adds the names the
    // earlier ones lack (compared without regard to ASCII case).
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& f : ReadFiles(hRoot)) {
        for (const std::string& s : ReadFile(hRoot, f)->SubKeys(strKey)) {
            std::string folded = s;
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            // The folded name serves for the comparison only; the caller gets the spelling from
            // the first file that has the key.
            if (seen.insert(folded).second) out.push_back(s);
        }
    }
    return out;
}
