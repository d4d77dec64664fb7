/*
 * Each call picks one of two in-memory stores by its root handle and passes the key on to it.
 * Creating a key or setting a value first refuses a key that normalises to nothing, so such a call
 * returns false and leaves both stores as they were.
 */
#include "fakes/FakeRegistry.h"

// Every root but HKEY_LOCAL_MACHINE falls through to the user store.
CRegFile& CFakeRegistry::File(HKEY hRoot) {
    return hRoot == HKEY_LOCAL_MACHINE ? m_machine : m_user;
}

const CRegFile& CFakeRegistry::File(HKEY hRoot) const {
    return hRoot == HKEY_LOCAL_MACHINE ? m_machine : m_user;
}

bool CFakeRegistry::CreateKey(HKEY hRoot, const std::string& strKey) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    File(hRoot).CreateKey(strKey);
    return true;
}

bool CFakeRegistry::KeyExists(HKEY hRoot, const std::string& strKey) const {
    return File(hRoot).KeyExists(strKey);
}

std::optional<RegValue> CFakeRegistry::QueryValue(HKEY hRoot, const std::string& strKey,
                                                  const std::string& strName) const {
    const RegValue* v = File(hRoot).FindValue(strKey, strName);
    // A missing value becomes nullopt, which callers can tell from a stored empty string.
    if (!v) return std::nullopt;
    return *v;
}

bool CFakeRegistry::SetValue(HKEY hRoot, const std::string& strKey, const std::string& strName,
                             const RegValue& value) {
    if (CRegFile::NormaliseKey(strKey).empty()) return false;
    File(hRoot).SetValue(strKey, strName, value);
    // Reached only once the key is accepted; the name is logged without its key or root.
    m_writes.push_back(strName);
    return true;
}

bool CFakeRegistry::DeleteValue(HKEY hRoot, const std::string& strKey, const std::string& strName) {
    return File(hRoot).DeleteValue(strKey, strName);
}

bool CFakeRegistry::DeleteKey(HKEY hRoot, const std::string& strKey) {
    return File(hRoot).DeleteKey(strKey);
}

std::vector<std::string> CFakeRegistry::EnumSubKeys(HKEY hRoot, const std::string& strKey) const {
    return File(hRoot).SubKeys(strKey);
}

std::string CFakeRegistry::Dump(HKEY hRoot) const {
    return File(hRoot).Format();
}
