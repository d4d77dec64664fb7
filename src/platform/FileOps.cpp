#include "platform/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// Closes a descriptor when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Opens a new file beside strTo under a name nobody else uses.
int OpenTemporaryBeside(const std::string& strTo, std::string& strTemp) {
    static thread_local std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".~%08x", static_cast<unsigned>(rng()));
        strTemp = strTo + suffix;
        int fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool CopyFile(const std::string& strFrom, const std::string& strTo, bool bFailIfExists) {
    if (strFrom.empty() || strTo.empty()) return false;
    CFd in(::open(strFrom.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) return false;
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct stat target {};
    if (::lstat(strTo.c_str(), &target) == 0) {
        if (bFailIfExists || S_ISDIR(target.st_mode)) return false;
    }

    std::string strTemp;
    CFd out(OpenTemporaryBeside(strTo, strTemp));
    if (out.Get() < 0) return false;
    bool bOk = true;
    char buffer[64 * 1024];
    while (bOk) {
        ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            bOk = n == 0;
            break;
        }
        bOk = WriteAll(out.Get(), buffer, static_cast<size_t>(n));
    }
    bOk = bOk && ::fchmod(out.Get(), st.st_mode & 0777) == 0;
    bOk = out.Close() && bOk;
    if (bOk && bFailIfExists) {
        // link() fails when the target exists, unlike rename().
        bOk = ::link(strTemp.c_str(), strTo.c_str()) == 0;
        ::unlink(strTemp.c_str());
        return bOk;
    }
    if (bOk) bOk = ::rename(strTemp.c_str(), strTo.c_str()) == 0;
    if (!bOk) ::unlink(strTemp.c_str());
    return bOk;
}

bool DeleteFile(const std::string& strPath) {
    struct stat st {};
    if (strPath.empty() || ::lstat(strPath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(strPath.c_str()) == 0;
}

bool RemoveDirectory(const std::string& strPath) {
    struct stat st {};
    // rmdir would not follow a link either, but a link to a folder must not
    // count as the folder.
    if (strPath.empty() || ::lstat(strPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return ::rmdir(strPath.c_str()) == 0;
}

bool CreateDirectory(const std::string& strPath) {
    if (strPath.empty()) return false;
    if (::mkdir(strPath.c_str(), 0755) == 0) return true;
    return errno == EEXIST && DirectoryExists(strPath);
}

bool CreateDirectories(const std::string& strPath) {
    if (strPath.empty()) return false;
    size_t pos = 0;
    while (true) {
        size_t next = strPath.find('/', pos + 1);
        std::string part = strPath.substr(0, next);
        bool bLast = next == std::string::npos;
        if (!part.empty() && part != "/" && !(part.back() == '/' && !bLast)) {
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (bLast) break;
        pos = next;
    }
    return DirectoryExists(strPath);
}

bool FileExists(const std::string& strPath) {
    struct stat st {};
    return !strPath.empty() && ::lstat(strPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& strPath) {
    struct stat st {};
    return !strPath.empty() && ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
