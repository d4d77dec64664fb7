#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What tells one file's contents from another's: its size and its SHA-256.
struct FileDigest {
    std::uint64_t nSize = 0;
    std::string strSha256;  // 64 lower-case hex digits
    friend bool operator==(const FileDigest&, const FileDigest&) = default;
};

std::string Sha256Hex(std::string_view bytes);

// The digest of the regular file at the path, opened without following a
// link at its own name and without blocking. False with strError otherwise.
bool DigestFile(const std::string& strPath, FileDigest& digest, std::string& strError);

enum class EDeleteResult { Deleted, Missing, Changed, Failed };

// Deletes the file only when it is the one described: a regular file (a link
// in its place is left alone) with exactly this size and digest. Its folder
// is opened with OpenFolderAlong and bMustBeReal; the name is removed
// relative to that folder, so a folder swapped half-way is never followed.
// Missing: nothing there; Changed: something else is there (left alone);
// Failed: strError says why.
EDeleteResult DeleteFileIfSame(const std::string& strPath, const FileDigest& digest,
                               const std::function<bool(const std::string&)>& bMustBeReal,
                               std::string& strError);
