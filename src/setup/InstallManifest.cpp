/*
 * Keeps the record of installed files and made folders in memory and turns it into text and back.
 * Paths are normalised when added and when looked up, so different spellings of one path meet in
 * one entry. Load replaces the whole record through Parse, and Save writes what Format gives; a
 * caller that wants to extend an existing record therefore loads it, adds to it and then saves.
 */
#include "setup/InstallManifest.h"

#include <cerrno>
#include <charconv>

#include "platform/FileOps.h"
#include "setup/SafeFolder.h"

namespace {

// Parse compares the first line with this exactly, so changing it makes every record already
// written read as empty.
const char kHeader[] = "HOVERLEX-INSTALLED 1";

// Tabs and newlines separate fields and entries, so a path must not contain them raw: a tab
// becomes "%09", and "%" itself "%25". The unsigned char keeps bytes from 0x80 up from giving a
// negative index into kHex.
std::string Escape(const std::string& strPath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : strPath) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// On false, strOut may hold the part decoded so far.
bool Unescape(const std::string& strText, std::string& strOut) {
    strOut.clear();
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != '%') {
            strOut += strText[i];
            continue;
        }
        // Both digits must be there: "%4" at the end has i + 2 equal to the size and fails.
        if (i + 2 >= strText.size()) return false;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(strText.data() + i + 1, strText.data() + i + 3, value, 16);
        // from_chars stops at the first character that is no hex digit, so "%4G" ends one short
        // and is refused.
        if (ec != std::errc() || end != strText.data() + i + 3) return false;
        strOut += static_cast<char>(value);
        i += 2;
    }
    return true;
}

// A SHA-256 is 32 bytes, hence 64 hex digits; upper-case digits are refused.
bool IsDigest(const std::string& str) {
    if (str.size() != 64) return false;
    for (char c : str)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// "/a/b.lst" gives "/a", and "/b.lst" gives "/".
std::string FolderOf(const std::string& strFile) {
    size_t slash = strFile.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : strFile.substr(0, slash);
}

}  // namespace

void CInstallManifest::AddFolder(const std::string& strPath) {
    m_folders.insert(NormalisePath(strPath));
}

// A path recorded before gets the new digest, so installing again over a file leaves one entry.
void CInstallManifest::AddFile(const std::string& strPath, const FileDigest& digest) {
    m_files[NormalisePath(strPath)] = digest;
}

void CInstallManifest::Forget(const std::string& strPath) {
    const std::string norm = NormalisePath(strPath);
    m_folders.erase(norm);
    m_files.erase(norm);
}

bool CInstallManifest::MadeFolder(const std::string& strPath) const {
    return m_folders.count(NormalisePath(strPath)) != 0;
}

// The pointer leads into the map and is valid until the entry is forgotten or the record is loaded
// or parsed anew.
const FileDigest* CInstallManifest::FindFile(const std::string& strPath) const {
    auto it = m_files.find(NormalisePath(strPath));
    return it == m_files.end() ? nullptr : &it->second;
}

std::string CInstallManifest::Format() const {
    std::string out = std::string(kHeader) + "\n";
    for (const std::string& folder : m_folders) out += "folder\t" + Escape(folder) + "\n";
    for (const auto& [path, digest] : m_files)
        out += "file\t" + std::to_string(digest.nSize) + "\t" + digest.strSha256 + "\t" + Escape(path) + "\n";
    return out;
}

void CInstallManifest::Parse(const std::string& strText) {
    m_folders.clear();
    m_files.clear();
    size_t pos = 0;
    bool bFirst = true;
    while (pos < strText.size()) {
        size_t end = strText.find('\n', pos);
        // A last line without a newline still counts; pos then passes the size and ends the loop.
        if (end == std::string::npos) end = strText.size();
        const std::string line = strText.substr(pos, end - pos);
        pos = end + 1;
        if (bFirst) {
            bFirst = false;
            if (line != kHeader) return;  // not a record of ours
            continue;
        }
        std::string path;
        if (line.rfind("folder\t", 0) == 0) {
            if (Unescape(line.substr(7), path) && !path.empty() && path[0] == '/') m_folders.insert(path);
            continue;
        }
        if (line.rfind("file\t", 0) != 0) continue;
        // The size starts at 5, after "file" and its tab; t1 and t2 are the tabs before and after
        // the digest.
        const size_t t1 = line.find('\t', 5);
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        FileDigest digest;
        auto [p, ec] = std::from_chars(line.data() + 5, line.data() + t1, digest.nSize);
        digest.strSha256 = line.substr(t1 + 1, t2 - t1 - 1);
        // The number must fill its whole field, so "12x" or an empty size drops the line.
        if (ec != std::errc() || p != line.data() + t1 || !IsDigest(digest.strSha256)) continue;
        if (Unescape(line.substr(t2 + 1), path) && !path.empty() && path[0] == '/') m_files[path] = digest;
    }
}

bool CInstallManifest::Load(const std::string& strFile, std::string& strError) {
    m_folders.clear();
    m_files.clear();
    std::string text;
    // errno has to be looked at before any other call can change it.
    if (!ReadWholeFile(strFile, text, strError)) return errno == ENOENT;
    Parse(text);
    return true;
}

bool CInstallManifest::Save(const std::string& strFile, std::string& strError) const {
    // With nothing recorded, a file that is already absent counts as success.
    if (Empty()) {
        if (FileExists(strFile) && !DeleteFile(strFile)) {
            strError = "cannot delete " + strFile;
            return false;
        }
        return true;
    }
    if (!CreateDirectories(FolderOf(strFile))) {
        strError = "cannot make the folder " + FolderOf(strFile);
        return false;
    }
    return ReplaceFileContents(strFile, Format(), strError, 0600);
}
