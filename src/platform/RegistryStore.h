#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/RegFile.h"
#include "platform/Registry.h"

// The registry kept in REGEDIT4 text files:
//   HKEY_CURRENT_USER   ${XDG_CONFIG_HOME:-~/.config}/hoverlex/user.reg
//   HKEY_LOCAL_MACHINE  root reads and writes only /etc/hoverlex/machine.reg
//                       (a user's files never decide what root does); any
//                       other user writes their own ${XDG_DATA_HOME:-~/.local/
//                       share}/hoverlex/machine.reg and reads it first, then
//                       the system's.
// Every write takes an advisory lock, reads the file again, changes it and
// replaces the file (ReplaceFileContents): a crash leaves the old file or
// the new one, two processes writing at once lose neither's value, a link
// at the file is written through to the file it names and a read-only file
// is left alone. A file that cannot be read whole is reported once on
// stderr, read as far as it is sound, and kept as "<name>.damaged" (a new
// file, "<name>.damaged-2" ... when that name is taken) before it is first
// written again.
// A file is parsed once per change: reads are served from the parsed file
// while the file's identity (device, inode, size, times) stays the same and
// its last change is old enough for the times to tell a later one apart.
class CRegistryStore : public IRegistry {
public:
    bool CreateKey(HKEY hRoot, const std::string& strKey) override;
    bool KeyExists(HKEY hRoot, const std::string& strKey) const override;
    std::optional<RegValue> QueryValue(HKEY hRoot, const std::string& strKey,
                                       const std::string& strName) const override;
    bool SetValue(HKEY hRoot, const std::string& strKey, const std::string& strName,
                  const RegValue& value) override;
    bool DeleteValue(HKEY hRoot, const std::string& strKey, const std::string& strName) override;
    bool DeleteKey(HKEY hRoot, const std::string& strKey) override;
    std::vector<std::string> EnumSubKeys(HKEY hRoot, const std::string& strKey) const override;

    std::string LastError() const override;

    // The root's name in the files ("HKEY_CURRENT_USER").
    static const char* RootName(HKEY hRoot);

private:
    // The file a write of the root goes to, and the files a read looks in.
    static std::string WriteFile(HKEY hRoot);
    static std::vector<std::string> ReadFiles(HKEY hRoot);
    // One file as parsed (missing or unreadable: empty); reports damage and
    // a file that cannot be read once per file.
    static std::shared_ptr<const CRegFile> ReadFile(HKEY hRoot, const std::string& strFile);
    // Locks, re-reads, applies the change and, when it changed anything,
    // writes the file anew. The change returns whether it changed the file
    // and sets bResult to what the operation answers.
    bool Modify(HKEY hRoot, const std::function<bool(CRegFile&, bool& bResult)>& change);
    void SetLastError(const std::string& strError);

    mutable std::mutex m_mutex;
    std::string m_strLastError;
};
