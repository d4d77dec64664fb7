#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/XdgPaths.h"

namespace {

// Reads a whole file; false when it cannot be opened (missing included).
bool ReadWhole(const std::string& strFile, std::string& strOut, bool& bMissing) {
    strOut.clear();
    bMissing = false;
    int fd = ::open(strFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        bMissing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    char buf[8192];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        strOut.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates the folder and those above it.
bool MakeFolders(const std::string& strDir) {
    if (strDir.empty()) return false;
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        size_t next = strDir.find('/', pos + 1);
        path = strDir.substr(0, next);
        if (!path.empty() && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
        pos = next;
    }
    struct stat st {};
    return ::stat(strDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& strFile) {
    size_t slash = strFile.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : strFile.substr(0, slash));
}

// Damage is reported once per file and process, not at every read.
void ReportDamage(const std::string& strFile, const CRegFile& file) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    if (!reported.insert(strFile).second) return;
    std::fprintf(stderr, "hoverlex: the settings file %s is damaged; it is read as far as it is sound:\n",
                 strFile.c_str());
    for (const std::string& e : file.Errors()) std::fprintf(stderr, "  %s\n", e.c_str());
}

}  // namespace

const char* CRegistryStore::RootName(HKEY hRoot) {
    return hRoot == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string CRegistryStore::WriteFile(HKEY hRoot) {
    if (hRoot == HKEY_CURRENT_USER) return UserRegistryFile();
    return WritesSystemMachineKey() ? SystemMachineRegistryFile() : UserMachineRegistryFile();
}

CRegFile CRegistryStore::ReadFile(HKEY hRoot, const std::string& strFile) {
    CRegFile file(RootName(hRoot));
    std::string text;
    bool bMissing = false;
    if (!ReadWhole(strFile, text, bMissing)) {
        if (!bMissing) {
            static std::once_flag once;
            std::call_once(once, [&] {
                std::fprintf(stderr, "hoverlex: the settings file %s cannot be read: %s\n", strFile.c_str(),
                             std::strerror(errno));
            });
        }
        return file;
    }
    file.Parse(text);
    if (!file.Errors().empty()) ReportDamage(strFile, file);
    return file;
}

bool CRegistryStore::Modify(HKEY hRoot, const std::function<bool(CRegFile&, bool&)>& change) {
    const std::string strFile = WriteFile(hRoot);
    if (!MakeFolders(FolderOf(strFile))) return false;

    // The lock lives in a file of its own: the data file is replaced by each
    // write, and a lock on a replaced file would guard nothing.
    const std::string strLock = strFile + ".lock";
    int lockFd = ::open(strLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) return false;
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lockFd);
            return false;
        }
    }

    bool bResult = false;
    bool bOk = false;
    std::string text;
    bool bMissing = false;
    bool bRead = ReadWhole(strFile, text, bMissing);
    CRegFile file(RootName(hRoot));
    if (bRead || bMissing) {
        if (bRead) file.Parse(text);
        if (!file.Errors().empty()) {
            ReportDamage(strFile, file);
            // Keep what could not be read before the sound part is written back.
            const std::string strKeep = strFile + ".damaged";
            int keepFd = ::open(strKeep.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (keepFd >= 0) {
                WriteAll(keepFd, text);
                ::close(keepFd);
            }
        }
        if (!change(file, bResult)) {
            bOk = true;  // nothing to write
        } else {
            const std::string strTemp = strFile + ".tmp" + std::to_string(::getpid());
            int fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                bool bWritten = WriteAll(fd, file.Format()) && ::fsync(fd) == 0;
                // The new file keeps the old one's permissions (0600 when new).
                struct stat st {};
                if (bRead && ::stat(strFile.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
                ::close(fd);
                if (bWritten && ::rename(strTemp.c_str(), strFile.c_str()) == 0) {
                    bOk = true;
                    int dirFd = ::open(FolderOf(strFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    if (dirFd >= 0) {
                        ::fsync(dirFd);
                        ::close(dirFd);
                    }
                } else {
                    ::unlink(strTemp.c_str());
                }
            }
        }
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return bOk && bResult;
}

bool CRegistryStore::CreateKey(HKEY hRoot, const std::string& strKey) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    if (KeyExists(hRoot, strKey) && hRoot == HKEY_CURRENT_USER) return true;
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        bResult = true;
        if (file.KeyExists(strKey)) return false;
        file.CreateKey(strKey);
        return true;
    });
}

bool CRegistryStore::KeyExists(HKEY hRoot, const std::string& strKey) const {
    if (hRoot == HKEY_CURRENT_USER) return ReadFile(hRoot, UserRegistryFile()).KeyExists(strKey);
    return ReadFile(hRoot, UserMachineRegistryFile()).KeyExists(strKey) ||
           ReadFile(hRoot, SystemMachineRegistryFile()).KeyExists(strKey);
}

std::optional<RegValue> CRegistryStore::QueryValue(HKEY hRoot, const std::string& strKey,
                                                   const std::string& strName) const {
    std::vector<std::string> files;
    if (hRoot == HKEY_CURRENT_USER) {
        files = {UserRegistryFile()};
    } else {
        files = {UserMachineRegistryFile(), SystemMachineRegistryFile()};
    }
    for (const std::string& f : files) {
        CRegFile file = ReadFile(hRoot, f);
        if (const RegValue* v = file.FindValue(strKey, strName)) return *v;
    }
    return std::nullopt;
}

bool CRegistryStore::SetValue(HKEY hRoot, const std::string& strKey, const std::string& strName,
                              const RegValue& value) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        bResult = true;
        const RegValue* old = file.FindValue(strKey, strName);
        if (old && *old == value) return false;
        file.SetValue(strKey, strName, value);
        return true;
    });
}

bool CRegistryStore::DeleteValue(HKEY hRoot, const std::string& strKey, const std::string& strName) {
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        bResult = file.DeleteValue(strKey, strName);
        return bResult;
    });
}

bool CRegistryStore::DeleteKey(HKEY hRoot, const std::string& strKey) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    return Modify(hRoot, [&](CRegFile& file, bool& bResult) {
        bResult = file.DeleteKey(strKey);
        return bResult;
    });
}

std::vector<std::string> CRegistryStore::EnumSubKeys(HKEY hRoot, const std::string& strKey) const {
    std::vector<std::string> out = ReadFile(hRoot, hRoot == HKEY_CURRENT_USER ? UserRegistryFile()
                                                                               : UserMachineRegistryFile())
                                       .SubKeys(strKey);
    if (hRoot == HKEY_LOCAL_MACHINE) {
        for (const std::string& s : ReadFile(hRoot, SystemMachineRegistryFile()).SubKeys(strKey)) {
            bool bHave = false;
            for (const std::string& o : out)
                if (CRegFile::NormaliseKey(o).size() == s.size() &&
                    std::equal(o.begin(), o.end(), s.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) ==
                               std::tolower(static_cast<unsigned char>(b));
                    }))
                    bHave = true;
            if (!bHave) out.push_back(s);
        }
    }
    return out;
}
