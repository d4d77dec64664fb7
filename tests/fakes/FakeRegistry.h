#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/RegFile.h"
#include "platform/Registry.h"

// An in-memory registry with the same key rules as the real store (it keeps
// each root in a CRegFile), and a log of the writes.
class CFakeRegistry : public IRegistry {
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

    // Every successful SetValue, in order: "Start", "LanguageIn", ...
    std::vector<std::string> m_writes;
    // The root as a REGEDIT4 text, for comparing whole states.
    std::string Dump(HKEY hRoot) const;

private:
    CRegFile& File(HKEY hRoot);
    const CRegFile& File(HKEY hRoot) const;
    CRegFile m_user{"HKEY_CURRENT_USER"};
    CRegFile m_machine{"HKEY_LOCAL_MACHINE"};
};
