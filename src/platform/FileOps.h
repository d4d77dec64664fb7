#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Joins two path pieces with one "/" between them.
std::string JoinPath(const std::string& strA, const std::string& strB);

// The names of a path between its slashes, without the empty and "." ones;
// ".." stays, for the caller to judge.
std::vector<std::string> SplitPath(const std::string& strPath);

// Writes every byte to the descriptor, going on after short writes and
// interruptions. On failure errno says why.
bool WriteAll(int fd, std::string_view bytes);

// Reads a whole regular file. It is opened without blocking, so a FIFO or a
// device named by mistake is refused at once instead of hanging. On failure
// strError says what failed and why ("cannot open /x/y.mem: Permission
// denied", "/x/y.mem is a folder") and errno holds the cause (ENOENT for a
// missing file, EISDIR for a folder, EINVAL for anything else that is not a
// regular file).
bool ReadWholeFile(const std::string& strPath, std::string& strData, std::string& strError);

// Replaces a file's contents so that a reader sees the old file or the new
// one and a crash at any moment loses neither: the bytes go to a new file
// beside the target (created exclusively, never through a link, under the
// name "<name>.tmp-<pid>-<n>"), are flushed to the disk, get the old file's
// permission bits and take its place by rename; the folder is flushed too.
// All of it works inside the one folder opened at the start, so a folder
// swapped for a link half-way is never followed.
//  - A target that is a symbolic link (of ours or root's) is written through:
//    the file it names is the one replaced and the link stays.
//  - A folder, a target that is not a regular file, a read-only file and a
//    link owned by another user are refused; the old file stays as it was
//    on every failure, and the temporary file is removed.
//  - Temporary files of the same target left by a process that has ended
//    (killed during a save) and owned by us are removed first.
// A new file gets nNewFileMode (less the umask). On failure strError says
// what failed and why, with the system's text for the error. Without
// bFlush the bytes and the new name are not flushed to the disk: a reader
// still sees the old file or the new one whole, but a crash of the system
// may leave the file empty or cut short (for caches, whose readers check
// what they read and may lose it).
bool ReplaceFileContents(const std::string& strPath, std::string_view bytes, std::string& strError,
                         unsigned nNewFileMode = 0666, bool bFlush = true);

// Creates a file that must be new, with the bytes whole (written under a
// temporary name and linked in place): an existing file or link at the name
// is never opened, followed or replaced. Fails with EEXIST (and says so in
// strError) when the name is taken.
bool CreateNewFile(const std::string& strPath, std::string_view bytes, unsigned nMode, std::string& strError);

// Opens a folder (O_DIRECTORY) after checking every folder on the way from
// "/" down: each must belong to root or to us and be closed to writes by
// anyone else, or be a sticky folder of root's (like /tmp, where only an
// entry's owner may rename or remove it), so that nobody else can swap any
// part of the path. A link on the way counts only when it belongs to root or
// to us (it lies in a folder already checked). With bCreate, missing folders
// are made with nCreateMode. The descriptor, or -1 with strError saying
// which folder failed and why.
int OpenTrustedFolder(const std::string& strPath, bool bCreate, unsigned nCreateMode, std::string& strError);

// A descriptor that is closed when the object goes.
class CFileHandle {
public:
    explicit CFileHandle(int fd = -1) : m_fd(fd) {}
    ~CFileHandle();
    CFileHandle(CFileHandle&& other) noexcept : m_fd(other.Release()) {}
    CFileHandle& operator=(CFileHandle&& other) noexcept;
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Opens a program file of ours to start it through its descriptor: a regular
// file, not a link, that belongs to us, that nobody else may write to, and
// whose bytes are exactly the expected ones. Closed (and strError says why)
// when any of that fails.
CFileHandle OpenOwnProgram(const std::string& strPath, std::string_view expected, std::string& strError);

// Opens the folder at an absolute path, one name at a time from "/"; a
// folder for which bMustBeReal(its path) holds is opened without following a
// link in its place (a link there fails with ELOOP or ENOTDIR). The
// descriptor, or -1 with strError.
int OpenFolderAlong(const std::string& strPath, const std::function<bool(const std::string&)>& bMustBeReal,
                    std::string& strError);

// Removes the empty folder at the path, never a link in its place; its parent
// is opened with OpenFolderAlong and the same rule.
bool RemoveEmptyFolder(const std::string& strPath, const std::function<bool(const std::string&)>& bMustBeReal,
                       std::string& strError);

// The installer's way to write a file: whatever is at the target (a file, or
// a link, which is replaced and not written through) gives way to a new
// regular file with exactly these permission bits, by the same temporary
// file and rename as above. A folder at the target is refused.
bool InstallFileContents(const std::string& strPath, std::string_view bytes, unsigned nMode,
                         std::string& strError);

// The file operations of the installer: copying with or without overwriting,
// deleting one file, removing an empty folder and making folders. Paths are
// file-system bytes. Each returns whether it succeeded; none follows a
// symbolic link at the place it writes or deletes.

// Copies the file's bytes and permission bits (without set-id bits). The copy
// is written beside the target under a temporary name and renamed over it,
// so a reader never sees half a file, a running program can be replaced, and
// a symbolic link at the target is replaced rather than written through.
// With bFailIfExists, an existing target is left alone and the call fails.
bool CopyFile(const std::string& strFrom, const std::string& strTo, bool bFailIfExists);

// Deletes one file (or symbolic link); never a folder.
bool DeleteFile(const std::string& strPath);

// Removes a folder, which succeeds only when it is empty.
bool RemoveDirectory(const std::string& strPath);

// Makes one folder; an existing folder counts as success.
bool CreateDirectory(const std::string& strPath);

// Makes the folder and every missing folder above it.
bool CreateDirectories(const std::string& strPath);

// Whether a file (of any kind but a folder) or a folder is there.
bool FileExists(const std::string& strPath);
bool DirectoryExists(const std::string& strPath);
