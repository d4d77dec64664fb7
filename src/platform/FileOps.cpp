/*
 * Reads, replaces, copies and removes files and folders, working relative to opened folder
 * descriptors where a path could change under it. ReplaceFileContents, CreateNewFile,
 * InstallFileContents and CopyFile first settle the target's folder and name, then hand a writer
 * to ReplaceInFolder, which fills a temporary file and gives it the final name. The first of them
 * follows a link at the target; the others treat the link itself as the target. OpenTrustedFolder
 * and OpenFolderAlong walk an absolute path one name at a time and return a descriptor that the
 * caller must close.
 */
#include "platform/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Closes a descriptor when it goes out of scope.
class CFd {
public:
    // Takes ownership of the descriptor; a negative value means there is none, so the result of a
    // failed open can be passed in directly.
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    // The new descriptor is opened by the caller before the old one is closed here, so it may be
    // opened relative to the old one.
    void Reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Reports the result of close, since some file systems announce a failed write only then. The
    // member is cleared first, so the destructor does not close the same number again, which by
    // then may belong to another file.
    bool Close() {
        int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string ErrnoText(int nErrno) {
    return std::strerror(nErrno);
}

// Splits a path into its folder and its last name ("a/b" -> "a", "b";
// "b" -> ".", "b"; "/b" -> "/", "b").
void SplitPath(const std::string& strPath, std::string& strFolder, std::string& strName) {
    // A path that ends in a slash gives an empty name, which the callers refuse. Repeated slashes
    // before the name are dropped: "a//b" gives "a" and "b".
    size_t slash = strPath.rfind('/');
    if (slash == std::string::npos) {
        strFolder = ".";
        strName = strPath;
        return;
    }
    strName = strPath.substr(slash + 1);
    size_t end = slash;
    while (end > 0 && strPath[end - 1] == '/') --end;
    // Nothing but slashes before the name means the root folder.
    strFolder = end == 0 ? "/" : strPath.substr(0, end);
}

constexpr const char* kTempInfix = ".tmp-";

// Whether the name is "<strTarget>.tmp-<pid>-<n>"; the pid when it is.
bool ParseTemporaryName(const std::string& strEntry, const std::string& strTarget, long& nPid) {
    // For the target "a.txt" the name "a.txt.tmp-812-3" gives 812, while "a.txt.tmp-812-" and
    // "a.txt.tmp-812-x" are refused. nPid may have been changed even when the result is false.
    const std::string prefix = strTarget + kTempInfix;
    if (strEntry.size() <= prefix.size() || strEntry.compare(0, prefix.size(), prefix) != 0) return false;
    const char* p = strEntry.c_str() + prefix.size();
    char* end = nullptr;
    // strtol reports an overflow only through errno, which it does not clear on success.
    errno = 0;
    nPid = std::strtol(p, &end, 10);
    // Zero and negative numbers must not get through: kill, which the caller uses to test the
    // process, takes them as process groups.
    if (errno != 0 || end == p || *end != '-' || nPid <= 0) return false;
    const char* n = end + 1;
    if (*n == '\0') return false;
    for (; *n; ++n)
        if (*n < '0' || *n > '9') return false;
    return true;
}

// Removes temporary files of the target that a process which has ended left
// behind (a save that was killed): only regular files of our own, of our
// own naming, and never one of a process that still runs.
void RemoveStaleTemporaries(int dirFd, const std::string& strTarget) {
    // Opens the folder a second time, because closedir closes the descriptor it was given and the
    // caller still needs dirFd. A dup would share the read position with it.
    int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    // Names are collected first and removed after the reading ends, so the folder does not change
    // under readdir.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        long nPid = 0;
        std::string strEntry = e->d_name;
        if (!ParseTemporaryName(strEntry, strTarget, nPid)) continue;
        if (nPid == ::getpid()) continue;  // perhaps a save of another thread of ours
        // Signal 0 sends nothing and only tests for the process. ESRCH alone proves that it has
        // ended; EPERM, for one, means that it runs under another user.
        if (::kill(static_cast<pid_t>(nPid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(dirFd, strEntry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        stale.push_back(strEntry);
    }
    ::closedir(dir);
    // The results are ignored: a leftover that stays does not hinder the save, whose own temporary
    // name is different.
    for (const std::string& strEntry : stale) ::unlinkat(dirFd, strEntry.c_str(), 0);
}

// Creates a new file in the folder under a temporary name of the target's
// that nobody else uses, never through a link.
int CreateTemporary(int dirFd, const std::string& strTarget, unsigned nMode, std::string& strTemp) {
    // Shared by all threads, so two saves of one target in this process get different names.
    static std::atomic<unsigned> s_nCounter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        strTemp = strTarget + kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(s_nCounter++);
        int fd = ::openat(dirFd, strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, nMode);
        // Only a name already taken is worth another try; any other error would come back with the
        // next name too.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // The caller builds its message from errno, so it is set again for this way out.
    errno = EEXIST;
    return -1;
}

// The one way a file is replaced: a temporary file in the same folder gets
// the bytes the writer gives it, the mode, a flush to the disk, and then
// the target's name. With bNoReplace the target must not exist (link()
// refuses an existing name where rename() would replace it). On any
// failure the temporary file goes and the target is untouched.
bool ReplaceInFolder(int dirFd, const std::string& strName, const std::string& strShown, unsigned nCreateMode,
                     const struct stat* pKeep, unsigned nMode, bool bNoReplace,
                     const std::function<bool(int fd)>& writer, std::string& strError, bool bFlush = true) {
    // nCreateMode is the mode at creation, narrowed by the umask. Afterwards the mode of pKeep
    // applies when it is given, otherwise nMode, where ~0u leaves the file as it was created.
    RemoveStaleTemporaries(dirFd, strName);
    std::string strTemp;
    CFd out(CreateTemporary(dirFd, strName, nCreateMode, strTemp));
    if (out.Get() < 0) {
        strError = "cannot create a temporary file beside " + strShown + ": " + ErrnoText(errno);
        return false;
    }
    // Keeps errno before close and unlinkat can overwrite it, then restores it for the caller.
    // Closing twice does no harm, as CFd forgets a closed descriptor.
    auto fail = [&](const std::string& strWhat) {
        int nErrno = errno;
        out.Close();
        ::unlinkat(dirFd, strTemp.c_str(), 0);
        strError = strWhat + strShown + ": " + ErrnoText(nErrno);
        errno = nErrno;
        return false;
    };
    if (!writer(out.Get())) return fail("cannot write ");
    if (pKeep) {
        // Root replacing somebody's file keeps it theirs.
        if ((pKeep->st_uid != ::geteuid() || pKeep->st_gid != ::getegid()) &&
            ::fchown(out.Get(), pKeep->st_uid, pKeep->st_gid) != 0 && ::geteuid() == 0)
            return fail("cannot keep the owner of ");
        // The mask drops the set-user, set-group and sticky bits; the nine permission bits carry
        // over.
        nMode = pKeep->st_mode & 0777;
    }
    // Comes after the bytes and the owner, so a file created with 0600 opens up to others only
    // when it is complete. fchmod is not subject to the umask.
    if (nMode != ~0u && ::fchmod(out.Get(), nMode) != 0) return fail("cannot set the permissions of ");
    // The bytes must be on the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (bFlush && ::fsync(out.Get()) != 0) return fail("cannot write ");
    // A failed close is treated as a failed write while the target is still untouched.
    if (!out.Close()) return fail("cannot write ");
    if (bNoReplace) {
        bool bOk = ::linkat(dirFd, strTemp.c_str(), dirFd, strName.c_str(), 0) == 0;
        // Saved at once, because the removal of the temporary name below may change errno. That
        // name goes in both cases: after a successful link the file has two names.
        int nErrno = errno;
        ::unlinkat(dirFd, strTemp.c_str(), 0);
        if (!bOk) {
            strError = "cannot create " + strShown + ": " + ErrnoText(nErrno);
            errno = nErrno;
            return false;
        }
    } else if (::renameat(dirFd, strTemp.c_str(), dirFd, strName.c_str()) != 0) {
        return fail("cannot replace ");
    }
    // The new name must reach the disk too, or a crash could bring back
    // the old file (or none).
    if (bFlush) ::fsync(dirFd);
    return true;
}

// Whether we may write a file with these attributes: the permissions say
// so (root too respects a file nobody may write).
bool MayWrite(int dirFd, const std::string& strName, const struct stat& st) {
    // For root the access test would succeed whatever the write bits say, so the bits are looked
    // at directly. Other users are tested with their effective ids, the ones the write itself runs
    // under.
    if (::geteuid() == 0) return (st.st_mode & 0222) != 0;
    return ::faccessat(dirFd, strName.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

// Puts one slash at the joint: "a/" and "/b" give "a/b". An empty side returns the other one
// unchanged, so an absolute strB stays absolute after an empty strA.
std::string JoinPath(const std::string& strA, const std::string& strB) {
    if (strA.empty()) return strB;
    if (strB.empty()) return strA;
    bool bSlashA = strA.back() == '/';
    bool bSlashB = strB.front() == '/';
    if (bSlashA && bSlashB) return strA + strB.substr(1);
    if (bSlashA || bSlashB) return strA + strB;
    return strA + "/" + strB;
}

// Drops empty parts and ".": "/a//./b/" gives "a" and "b". A ".." is kept for the caller to judge,
// and whether the path was absolute is no longer visible.
std::vector<std::string> SplitPath(const std::string& strPath) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= strPath.size()) {
        size_t next = strPath.find('/', pos);
        if (next == std::string::npos) next = strPath.size();
        std::string part = strPath.substr(pos, next - pos);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        pos = next + 1;
    }
    return parts;
}

// write may take fewer bytes than offered, so the loop continues from where it stopped. On failure
// errno tells why, and part of the bytes may already be written.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Without this a write that takes nothing would repeat forever; errno is set because such
        // a write does not set it.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadWholeFile(const std::string& strPath, std::string& strData, std::string& strError) {
    strData.clear();
    if (strPath.empty()) {
        strError = "no file name given";
        errno = ENOENT;
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe; O_NOCTTY keeps
    // a terminal from becoming the controlling one. Both are then refused as not regular.
    CFd fd(::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Building the message may change errno, so it is kept and put back for the caller.
        int nErrno = errno;
        strError = "cannot open " + strPath + ": " + ErrnoText(nErrno);
        errno = nErrno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        int nErrno = errno;
        strError = "cannot read " + strPath + ": " + ErrnoText(nErrno);
        errno = nErrno;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        strError = strPath + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a regular file");
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // The size is a hint for the memory. Reading goes on to the end of the file, so one that
    // grows, or reports a size of 0, is still read whole.
    if (st.st_size > 0) strData.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int nErrno = errno;
            strError = "cannot read " + strPath + ": " + ErrnoText(nErrno);
            // A caller does not get half a file together with a failure.
            strData.clear();
            errno = nErrno;
            return false;
        }
        if (n == 0) break;
        strData.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool ReplaceFileContents(const std::string& strPath, std::string_view bytes, std::string& strError,
                         unsigned nNewFileMode, bool bFlush) {
    strError.clear();
    std::string strFolder, strName;
    SplitPath(strPath, strFolder, strName);
    // Such names stand for folders, or for nothing, as with a path ending in a slash.
    if (strName.empty() || strName == "." || strName == "..") {
        strError = "cannot write " + strPath + ": not a file name";
        return false;
    }
    CFd dir(::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
        strError = "cannot write " + strPath + ": the folder " + strFolder + ": " + ErrnoText(errno);
        return false;
    }
    // A link at the target is written through, to the file it names: the
    // folder of that file is opened once and everything after works in it.
    std::string strShown = strPath;
    struct stat st {};
    bool bExists = false;
    for (int nHops = 0;; ++nHops) {
        if (::fstatat(dir.Get(), strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing name is no error: the file is created there, also when a link pointed to
            // it.
            if (errno != ENOENT) {
                strError = "cannot write " + strShown + ": " + ErrnoText(errno);
                return false;
            }
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            bExists = true;
            break;
        }
        // Stops links that lead in a circle: forty are followed and the next one is refused.
        if (nHops >= 40) {
            strError = "cannot write " + strPath + ": " + ErrnoText(ELOOP);
            return false;
        }
        // Only a link of our own (or root's) decides where we write: one of
        // another user's would let them choose which of our files is
        // replaced.
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            strError = "cannot write " + strShown + ": it is a link owned by another user";
            return false;
        }
        // Some file systems report a size of 0 for a link, hence the extra room. A result that
        // fills the buffer may have been cut short and is refused below.
        std::string strLink(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        ssize_t n = ::readlinkat(dir.Get(), strName.c_str(), strLink.data(), strLink.size());
        if (n < 0 || static_cast<size_t>(n) >= strLink.size()) {
            strError = "cannot read the link " + strShown + ": " + ErrnoText(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        strLink.resize(static_cast<size_t>(n));
        std::string strLinkFolder;
        // strName now becomes the name within the link's folder, and the next round examines it
        // there.
        SplitPath(strLink, strLinkFolder, strName);
        if (strName.empty() || strName == "." || strName == "..") {
            strError = "cannot write " + strShown + ": the link names a folder";
            return false;
        }
        // A target without a slash lies in the same folder. Otherwise a relative folder is
        // resolved from the one holding the link: "../d/y" opens "../d" and goes on with "y". An
        // absolute one makes openat ignore the descriptor.
        int next = strLink.find('/') == std::string::npos
                       ? ::dup(dir.Get())
                       : ::openat(dir.Get(), strLinkFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            strError = "cannot write " + strShown + " (a link to " + strLink + "): " + ErrnoText(errno);
            return false;
        }
        dir.Reset(next);
        strShown = strPath + " (a link to " + strLink + ")";
    }
    if (bExists) {
        if (S_ISDIR(st.st_mode)) {
            strError = "cannot write " + strShown + ": it is a folder";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            strError = "cannot write " + strShown + ": it is not a regular file";
            return false;
        }
        // The rename needs write permission for the folder, not for the file, so without this test
        // a read-only file would be replaced.
        if (!MayWrite(dir.Get(), strName, st)) {
            strError = "cannot write " + strShown + ": the file is read-only";
            return false;
        }
    }
    // An existing file passes its owner and mode on through st, and its temporary is private until
    // then. A new file gets nNewFileMode, narrowed by the umask.
    return ReplaceInFolder(
        dir.Get(), strName, strShown, bExists ? 0600 : nNewFileMode, bExists ? &st : nullptr, ~0u, false,
        [&](int fd) { return WriteAll(fd, bytes); }, strError, bFlush);
}

namespace {

// Opens the folder of an installer's target and checks what is there now:
// nothing, a file or a link may be replaced, a folder may not.
bool OpenInstallTarget(const std::string& strTo, bool bFailIfExists, CFd& dir, std::string& strName,
                       std::string& strError) {
    // On failure errno is set for the later checks as well as strError, so a caller can tell an
    // existing target from other errors.
    std::string strFolder;
    SplitPath(strTo, strFolder, strName);
    if (strName.empty() || strName == "." || strName == "..") {
        strError = "cannot write " + strTo + ": not a file name";
        return false;
    }
    dir.Reset(::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
        int nErrno = errno;
        strError = "cannot write " + strTo + ": the folder " + strFolder + ": " + ErrnoText(nErrno);
        errno = nErrno;
        return false;
    }
    struct stat target {};
    if (::fstatat(dir.Get(), strName.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(target.st_mode)) {
            strError = "cannot write " + strTo + ": it is a folder";
            errno = EISDIR;
            return false;
        }
        // An early answer before anything is written. A file that appears after this check is
        // still caught by the link step of ReplaceInFolder.
        if (bFailIfExists) {
            strError = "cannot create " + strTo + ": " + ErrnoText(EEXIST);
            errno = EEXIST;
            return false;
        }
    }
    return true;
}

}  // namespace

// Fails with EEXIST when the name is taken, be it by a file or by a link. The mode is set exactly
// as given, without the umask.
bool CreateNewFile(const std::string& strPath, std::string_view bytes, unsigned nMode, std::string& strError) {
    CFd dir;
    std::string strName;
    if (!OpenInstallTarget(strPath, true, dir, strName, strError)) return false;
    return ReplaceInFolder(
        dir.Get(), strName, strPath, 0600, nullptr, nMode & 0777, true,
        [&](int fd) { return WriteAll(fd, bytes); }, strError);
}

// Replaces what stands at the path without keeping its owner or mode. A link there is itself
// replaced, and the file it names stays as it was.
bool InstallFileContents(const std::string& strPath, std::string_view bytes, unsigned nMode,
                         std::string& strError) {
    CFd dir;
    std::string strName;
    if (!OpenInstallTarget(strPath, false, dir, strName, strError)) return false;
    return ReplaceInFolder(
        dir.Get(), strName, strPath, 0600, nullptr, nMode & 0777, false,
        [&](int fd) { return WriteAll(fd, bytes); }, strError);
}

// Copies the bytes and the permission bits, not the owner or the times. Details of a failure stay
// in the local strError; the caller learns only that it failed.
bool CopyFile(const std::string& strFrom, const std::string& strTo, bool bFailIfExists) {
    if (strFrom.empty() || strTo.empty()) return false;
    CFd in(::open(strFrom.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.Get() < 0) return false;
    // Examined through the open descriptor, so the check and the mode concern the very file that
    // is read.
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    CFd dir;
    std::string strName, strError;
    if (!OpenInstallTarget(strTo, bFailIfExists, dir, strName, strError)) return false;
    return ReplaceInFolder(
        dir.Get(), strName, strTo, 0600, nullptr, st.st_mode & 0777, bFailIfExists,
        [&](int fd) {
            // Passes the file on in pieces, so a large one is not held in memory.
            char buffer[64 * 1024];
            while (true) {
                ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                // End of file is success; a read error makes ReplaceInFolder drop the temporary
                // file.
                if (n <= 0) return n == 0;
                if (!WriteAll(fd, std::string_view(buffer, static_cast<size_t>(n)))) return false;
            }
        },
        strError);
}

CFileHandle::~CFileHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept {
    // Without this test a handle assigned to itself would close the descriptor it goes on holding.
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

namespace {

bool TrustedOwner(uid_t uid) {
    return uid == 0 || uid == ::geteuid();
}

// Why a folder cannot be trusted, or empty when it can.
std::string Untrusted(const struct stat& st) {
    if (!TrustedOwner(st.st_uid)) return "it belongs to another user (" + std::to_string(st.st_uid) + ")";
    // Write permission for group or others is refused: 0775 fails on 020. A sticky folder of
    // root's, such as a /tmp with mode 1777, passes, because there users cannot rename or remove
    // each other's entries.
    if ((st.st_mode & 022) != 0 && !((st.st_mode & S_ISVTX) && st.st_uid == 0))
        return "others may write to it";
    return {};
}

}  // namespace

// Checks the owner and the mode of each folder on the way, from the root down, since whoever can
// change a parent can swap what lies below it. With bCreate missing folders are made with
// nCreateMode, narrowed by the umask.
int OpenTrustedFolder(const std::string& strPath, bool bCreate, unsigned nCreateMode, std::string& strError) {
    if (strPath.empty() || strPath[0] != '/') {
        strError = "the folder \"" + strPath + "\" is not an absolute path";
        return -1;
    }
    // The names still to be walked. The parts of a link's target go in at the front, so they pass
    // the same checks as the rest of the path.
    std::deque<std::string> parts;
    auto push = [&](const std::string& strRest, bool bFront) {
        const std::vector<std::string> pieces = SplitPath(strRest);
        if (bFront)
            parts.insert(parts.begin(), pieces.begin(), pieces.end());
        else
            parts.insert(parts.end(), pieces.begin(), pieces.end());
    };
    push(strPath, false);
    std::string strShown = "/";
    CFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (dir.Get() < 0 || ::fstat(dir.Get(), &st) != 0) {
        strError = "cannot open /: " + ErrnoText(errno);
        return -1;
    }
    if (std::string why = Untrusted(st); !why.empty()) {
        strError = "the folder / is not safe: " + why;
        return -1;
    }
    int nLinks = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        const std::string strNext = strShown == "/" ? "/" + part : strShown + "/" + part;
        // Applies to the parts of a link's target too, as they come through the same queue.
        if (part == "..") {
            strError = "the folder " + strPath + " goes up with \"..\"";
            return -1;
        }
        if (::fstatat(dir.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // EEXIST from mkdirat is accepted, since another process may have made the folder in
            // between. The entry is then examined again, so st describes what is really there.
            if (errno != ENOENT || !bCreate ||
                (::mkdirat(dir.Get(), part.c_str(), nCreateMode) != 0 && errno != EEXIST) ||
                ::fstatat(dir.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                strError = "cannot open the folder " + strNext + ": " + ErrnoText(errno);
                return -1;
            }
        }
        if (S_ISLNK(st.st_mode)) {
            if (!TrustedOwner(st.st_uid)) {
                strError = "the folder " + strNext + " is not safe: it is a link of another user (" +
                           std::to_string(st.st_uid) + ")";
                return -1;
            }
            if (++nLinks > 40) {
                strError = "cannot open the folder " + strPath + ": " + ErrnoText(ELOOP);
                return -1;
            }
            std::string strLink(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
            ssize_t n = ::readlinkat(dir.Get(), part.c_str(), strLink.data(), strLink.size());
            if (n < 0 || static_cast<size_t>(n) >= strLink.size()) {
                strError = "cannot read the link " + strNext + ": " + ErrnoText(n < 0 ? errno : ENAMETOOLONG);
                return -1;
            }
            strLink.resize(static_cast<size_t>(n));
            // With "c" still to go, a link to "x/y" leaves x, y, c.
            push(strLink, true);
            // An absolute target starts again at the root. A relative one goes on from the folder
            // that holds the link, so dir and strShown stay as they are.
            if (!strLink.empty() && strLink[0] == '/') {
                dir.Reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                strShown = "/";
            }
            continue;
        }
        // O_NOFOLLOW makes the open fail if a link has taken the name since it was examined. The
        // owner and mode are then read from the opened folder itself.
        CFd next(::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0 || ::fstat(next.Get(), &st) != 0) {
            strError = "cannot open the folder " + strNext + ": " + ErrnoText(errno);
            return -1;
        }
        if (std::string why = Untrusted(st); !why.empty()) {
            strError = "the folder " + strNext + " is not safe: " + why;
            return -1;
        }
        // next closes its own descriptor at the end of the round, so dir needs a duplicate.
        dir.Reset(::dup(next.Get()));
        strShown = strNext;
    }
    // dir closes its descriptor on return; the duplicate belongs to the caller.
    int fd = ::dup(dir.Get());
    if (fd < 0) strError = "cannot open the folder " + strPath + ": " + ErrnoText(errno);
    return fd;
}

// Returns the same descriptor whose owner, mode and bytes were checked, so a later change of what
// the path names does not affect the caller. On failure the handle is empty.
CFileHandle OpenOwnProgram(const std::string& strPath, std::string_view expected, std::string& strError) {
    CFileHandle file(::open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0) {
        strError = "cannot open " + strPath + ": " + ErrnoText(errno);
        return CFileHandle();
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        strError = strPath + " is not a program file of ours that only we may change";
        return CFileHandle();
    }
    std::string data;
    char buffer[64 * 1024];
    while (true) {
        // pread leaves the file position at the start for whoever uses the handle next.
        ssize_t n = ::pread(file.Get(), buffer, sizeof buffer, static_cast<off_t>(data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            strError = "cannot read " + strPath + ": " + ErrnoText(errno);
            return CFileHandle();
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
        // Once the file is longer than expected it cannot match, so the rest is not read.
        if (data.size() > expected.size()) break;
    }
    if (data != expected) {
        strError = strPath + " is not the copy that was just written";
        return CFileHandle();
    }
    return file;
}

// Follows links except where bMustBeReal says that the folder must be a real one. It is asked with
// the path so far: for "/a/b" first "/a", then "/a/b".
int OpenFolderAlong(const std::string& strPath, const std::function<bool(const std::string&)>& bMustBeReal,
                    std::string& strError) {
    if (strPath.empty() || strPath[0] != '/') {
        strError = "the folder \"" + strPath + "\" is not an absolute path";
        return -1;
    }
    CFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string strShown;
    size_t pos = 1;
    while (dir.Get() >= 0 && pos <= strPath.size()) {
        size_t next = strPath.find('/', pos);
        if (next == std::string::npos) next = strPath.size();
        const std::string part = strPath.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            strError = "the folder " + strPath + " goes up with \"..\"";
            return -1;
        }
        strShown += "/" + part;
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (bMustBeReal(strShown) ? O_NOFOLLOW : 0);
        int fd = ::openat(dir.Get(), part.c_str(), flags);
        if (fd < 0) {
            int nErrno = errno;
            struct stat st {};
            // Opening a link with both O_NOFOLLOW and O_DIRECTORY may fail with either error, and
            // ENOTDIR also means a plain file. The entry is examined to choose the right message.
            const bool bLink = (flags & O_NOFOLLOW) && (nErrno == ELOOP || nErrno == ENOTDIR) &&
                               ::fstatat(dir.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                               S_ISLNK(st.st_mode);
            strError = "cannot open the folder " + strShown + ": " +
                       (bLink ? std::string("it is a link in place of the folder") : ErrnoText(nErrno));
            errno = bLink ? ELOOP : nErrno;
            return -1;
        }
        dir.Reset(fd);
    }
    // Reached with no descriptor only when the root could not be opened, as the loop is then not
    // entered.
    if (dir.Get() < 0) {
        strError = "cannot open /: " + ErrnoText(errno);
        return -1;
    }
    int fd = ::dup(dir.Get());
    if (fd < 0) strError = "cannot open the folder " + strPath + ": " + ErrnoText(errno);
    return fd;
}

// The path must be absolute, as OpenFolderAlong requires, and must not end in a slash, which would
// leave an empty name.
bool RemoveEmptyFolder(const std::string& strPath, const std::function<bool(const std::string&)>& bMustBeReal,
                       std::string& strError) {
    std::string strFolder, strName;
    SplitPath(strPath, strFolder, strName);
    if (strName.empty() || strName == "." || strName == "..") {
        strError = "cannot remove " + strPath + ": not a folder's name";
        return false;
    }
    CFd dir(OpenFolderAlong(strFolder, bMustBeReal, strError));
    if (dir.Get() < 0) return false;
    struct stat st {};
    if (::fstatat(dir.Get(), strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        strError = "cannot remove " + strPath + ": " + ErrnoText(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        strError = "cannot remove " + strPath +
                   (S_ISLNK(st.st_mode) ? ": it is a link in place of the folder" : ": it is not a folder");
        return false;
    }
    // Fails when the folder still has entries, so nothing inside is lost.
    if (::unlinkat(dir.Get(), strName.c_str(), AT_REMOVEDIR) != 0) {
        int nErrno = errno;
        strError = "cannot remove " + strPath + ": " + ErrnoText(nErrno);
        errno = nErrno;
        return false;
    }
    return true;
}

// Removes a link itself, not the file it names.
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
    // A folder already there counts as success, also through a link; a file of that name does not.
    return errno == EEXIST && DirectoryExists(strPath);
}

// Makes the missing folders from the top down: "/a/b" tries "/a", then "/a/b". Folders made before
// a failure stay.
bool CreateDirectories(const std::string& strPath) {
    if (strPath.empty()) return false;
    size_t pos = 0;
    while (true) {
        size_t next = strPath.find('/', pos + 1);
        std::string part = strPath.substr(0, next);
        bool bLast = next == std::string::npos;
        // Skips the root and the empty steps of doubled slashes: in "a//b" the prefix "a/" names
        // the folder just made.
        if (!part.empty() && part != "/" && !(part.back() == '/' && !bLast)) {
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (bLast) break;
        pos = next;
    }
    // EEXIST was accepted above without a look at what exists, so this settles whether the path
    // ends in a folder.
    return DirectoryExists(strPath);
}

// Anything but a folder counts, including a link whose target is missing or is a folder, since
// links are not followed.
bool FileExists(const std::string& strPath) {
    struct stat st {};
    return !strPath.empty() && ::lstat(strPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Follows links, so a link to a folder counts here, while RemoveDirectory refuses it.
bool DirectoryExists(const std::string& strPath) {
    struct stat st {};
    return !strPath.empty() && ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
