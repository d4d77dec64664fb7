#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/openssl/FileDigest.h"

// Setup's record of what it installed: every file it wrote (installed files
// and shortcuts) with its size and SHA-256, and every folder it made. The
// uninstaller deletes a file only when it is still that file and removes a
// folder only when Setup made it. Kept in a file of its own beside the
// machine key's settings ("installed.lst"), one entry a line:
//
//   HOVERLEX-INSTALLED 1
//   folder	/home/u/.local/share/Hoverlex
//   file	<size>	<sha256>	/home/u/.local/share/Hoverlex/HovLex.exe
//
// Paths are the file system's bytes, with "%", control bytes and DEL written
// as %XX; they are kept in their normal form (see NormalisePath).
class CInstallManifest {
public:
    // Reads the record; a missing file is an empty record. False (with
    // strError) when the file is there but cannot be read; damaged lines are
    // skipped.
    bool Load(const std::string& strFile, std::string& strError);
    // Writes the record (ReplaceFileContents, mode 0600), making its folder;
    // an empty record deletes the file.
    bool Save(const std::string& strFile, std::string& strError) const;

    void AddFolder(const std::string& strPath);
    void AddFile(const std::string& strPath, const FileDigest& digest);
    void Forget(const std::string& strPath);

    bool MadeFolder(const std::string& strPath) const;
    const FileDigest* FindFile(const std::string& strPath) const;
    bool Empty() const { return m_folders.empty() && m_files.empty(); }

    std::string Format() const;
    void Parse(const std::string& strText);

private:
    std::set<std::string> m_folders;
    std::map<std::string, FileDigest> m_files;
};
