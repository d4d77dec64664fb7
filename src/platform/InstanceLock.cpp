/*
 * Takes a per-display lock with flock on a file in a folder the caller names. The display string
 * becomes the file name, and the descriptor kept in m_fd is the lock: it lasts until that is
 * closed or the process ends, so a leftover file blocks nobody.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileOps.h"

CInstanceLock::~CInstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string CInstanceLock::LockFileName(const std::string& strDisplay) {
    // "host:number.screen"; the host may itself hold colons (IPv6) or a path.
    std::string strHost, strNumber = strDisplay;
    if (const size_t nColon = strDisplay.rfind(':'); nColon != std::string::npos) {
        strHost = strDisplay.substr(0, nColon);
        strNumber = strDisplay.substr(nColon + 1);
        // The screen is dropped, so ":0.0" and ":0.1" share one lock.
        if (const size_t nDot = strNumber.find('.'); nDot != std::string::npos) strNumber.resize(nDot);
    }
    if (strHost == "unix") strHost.clear();
    std::string strName = "hovlex-display-" + (strHost.empty() ? std::string() : strHost + "-") + strNumber;
    for (char& ch : strName) {
        const bool bKeep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '.' || ch == '-';
        // Slashes go too, which keeps the name inside the folder: "[::1]:10.0" gives
        // "hovlex-display-___1_-10.lock".
        if (!bKeep) ch = '_';
    }
    return strName + ".lock";
}

CInstanceLock::EResult CInstanceLock::Acquire(const std::string& strFolder, const std::string& strDisplay,
                                              std::string& strError) {
    if (strFolder.empty()) {
        strError = "there is no private folder for the lock";
        return EResult::Unavailable;
    }
    const std::string strPath = JoinPath(strFolder, LockFileName(strDisplay));
    // Without O_TRUNC, a failed attempt leaves the holder's pid in place; O_NONBLOCK keeps a FIFO
    // at this name from hanging the open.
    int fd = ::open(strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        strError = "cannot open " + strPath + ": " + std::strerror(errno);
        return EResult::Unavailable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        strError = strPath + " is not a file of ours";
        return EResult::Unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved first because close may change errno.
        const int nErrno = errno;
        ::close(fd);
        if (nErrno == EWOULDBLOCK) return EResult::Taken;
        strError = "cannot lock " + strPath + ": " + std::strerror(nErrno);
        return EResult::Unavailable;
    }
    // Who holds it, for a person looking; nothing reads it.
    const std::string strPid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) WriteAll(fd, strPid);
    // An earlier lock is let go only once the new one is held; every failure above leaves it
    // untouched.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    return EResult::Held;
}
