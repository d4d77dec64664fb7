/*
 * Hashes bytes and regular files with SHA-256, and deletes a file only after finding that it still
 * has a known size and digest. DigestFile and DeleteFileIfSame open the file themselves and hand
 * the descriptor to DigestDescriptor, which reads it to the end, so type, size and contents come
 * from the file opened and not from a second look at its path. The deletion works relative to an
 * open folder and compares the name with that file once more before removing it.
 */
#include "platform/openssl/FileDigest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/FileOps.h"

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

// Two digits a byte, the high half first: 0xA7 gives "a7", so the 32 bytes of a SHA-256 give 64
// digits.
std::string Hex(const unsigned char* p, unsigned n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (unsigned i = 0; i < n; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

// The digest of what is left to read on the descriptor of a regular file.
bool DigestDescriptor(int fd, FileDigest& digest, std::string& strError) {
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        strError = "the SHA-256 digest is not available";
        return false;
    }
    // Cleared before reading: after a failed read strSha256 is empty, though nSize may hold the
    // bytes counted so far.
    digest = FileDigest{};
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            strError = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        // Counted from the bytes hashed, not taken from fstat, so size and digest describe the
        // same contents even if the file grows meanwhile.
        digest.nSize += static_cast<std::uint64_t>(n);
        EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(n));
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned nLength = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &nLength) != 1) {
        strError = "the SHA-256 digest failed";
        return false;
    }
    digest.strSha256 = Hex(md, nLength);
    return true;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned nLength = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &nLength, EVP_sha256(), nullptr) != 1) return {};
    return Hex(md, nLength);
}

bool DigestFile(const std::string& strPath, FileDigest& digest, std::string& strError) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the S_ISREG test below
    // then turns it away.
    CFileHandle fd(::open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0) {
        strError = "cannot open " + strPath + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        strError = strPath + " is not a regular file";
        return false;
    }
    std::string why;
    if (!DigestDescriptor(fd.Get(), digest, why)) {
        strError = "cannot read " + strPath + ": " + why;
        return false;
    }
    return true;
}

EDeleteResult DeleteFileIfSame(const std::string& strPath, const FileDigest& digest,
                               const std::function<bool(const std::string&)>& bMustBeReal,
                               std::string& strError) {
    // "/tmp/a" splits into "/tmp" and "a", and "/a" into "/" and "a"; a path without a slash or
    // ending in one names no file here.
    const size_t slash = strPath.rfind('/');
    if (slash == std::string::npos || slash + 1 >= strPath.size()) {
        strError = "cannot delete " + strPath + ": not an absolute file name";
        return EDeleteResult::Failed;
    }
    const std::string strName = strPath.substr(slash + 1);
    CFileHandle dir(OpenFolderAlong(slash == 0 ? "/" : strPath.substr(0, slash), bMustBeReal, strError));
    // A missing folder counts as a missing file. This reads errno as the failed open left it, so
    // no call may come between.
    if (!dir.IsOpen()) return errno == ENOENT ? EDeleteResult::Missing : EDeleteResult::Failed;
    CFileHandle fd(
        ::openat(dir.Get(), strName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        if (errno == ENOENT) return EDeleteResult::Missing;
        if (errno == ELOOP) return EDeleteResult::Changed;  // a link in its place
        strError = "cannot open " + strPath + ": " + std::strerror(errno);
        return EDeleteResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return EDeleteResult::Changed;
    FileDigest now;
    std::string why;
    // A different size settles it without reading the whole file.
    if (static_cast<std::uint64_t>(st.st_size) != digest.nSize) return EDeleteResult::Changed;
    if (!DigestDescriptor(fd.Get(), now, why)) {
        strError = "cannot read " + strPath + ": " + why;
        return EDeleteResult::Failed;
    }
    if (now != digest) return EDeleteResult::Changed;
    // The name must still be the file just read.
    struct stat again {};
    // Device and inode together identify a file: another one renamed into place during the read
    // shows up here and is left alone.
    if (::fstatat(dir.Get(), strName.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || again.st_ino != st.st_ino ||
        again.st_dev != st.st_dev)
        return EDeleteResult::Changed;
    if (::unlinkat(dir.Get(), strName.c_str(), 0) != 0) {
        strError = "cannot delete " + strPath + ": " + std::strerror(errno);
        return EDeleteResult::Failed;
    }
    return EDeleteResult::Deleted;
}
