#pragma once

#include <functional>
#include <string>

#include "platform/RegFile.h"
#include "platform/Registry.h"

// The registry kept in REGEDIT4 text files:
//   HKEY_CURRENT_USER   ${XDG_CONFIG_HOME:-~/.config}/hoverlex/user.reg
//   HKEY_LOCAL_MACHINE  written to /etc/hoverlex/machine.reg by root, else to
//                       the user's own ${XDG_DATA_HOME:-~/.local/share}/
//                       hoverlex/machine.reg; read from the user's file first,
//                       then the system's.
// Every write takes an advisory lock, reads the file again, changes it,
// writes a temporary file and renames it over the old one: a crash leaves
// the old file or the new one, and two processes writing at once lose
// neither's value. A file that cannot be read whole is reported once on
// stderr, read as far as it is sound, and kept as "<name>.damaged" before
// it is first written again.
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

    // The root's name in the files ("HKEY_CURRENT_USER").
    static const char* RootName(HKEY hRoot);

private:
    // The file a write of the root goes to.
    static std::string WriteFile(HKEY hRoot);
    // Reads one file (missing: empty); reports damage once per file.
    static CRegFile ReadFile(HKEY hRoot, const std::string& strFile);
    // Locks, re-reads, applies the change and, when it changed anything,
    // writes the file anew. The change returns whether it changed the file
    // and sets bResult to what the operation answers.
    static bool Modify(HKEY hRoot, const std::function<bool(CRegFile&, bool& bResult)>& change);
};
