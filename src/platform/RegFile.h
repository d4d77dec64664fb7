#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Registry.h"

// One registry file in memory: the keys of one root with their values, as a
// REGEDIT4 text that a person can read and edit:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Pelorin\Hoverlex\2.0]
//   "Start"=hex:01
//   "LanguageIn"="EN"
//   "X"=dword:ffffdcd8
//
// Strings of printable ASCII are written in quotes; any other string as
// hex(1): bytes with their terminating zero, so that every byte (code page
// 1251 text, file-system paths) comes back exactly.
class CRegFile {
public:
    explicit CRegFile(std::string strRootName) : m_strRootName(std::move(strRootName)) {}

    // Reads the text; lines that cannot be read are skipped and described in
    // Errors(), every sound line is kept.
    void Parse(const std::string& strText);
    std::string Format() const;
    const std::vector<std::string>& Errors() const { return m_errors; }

    // Key paths are relative to the root, with backslashes; compared without
    // regard to ASCII case. Creating a key creates the keys above it.
    bool KeyExists(const std::string& strKey) const;
    void CreateKey(const std::string& strKey);
    const RegValue* FindValue(const std::string& strKey, const std::string& strName) const;
    void SetValue(const std::string& strKey, const std::string& strName, const RegValue& value);
    bool DeleteValue(const std::string& strKey, const std::string& strName);
    // Deletes a key that has no subkeys; false when missing or it has one.
    bool DeleteKey(const std::string& strKey);
    std::vector<std::string> SubKeys(const std::string& strKey) const;

    // The key path in its normal form: no empty pieces, no leading or
    // trailing backslash.
    static std::string NormaliseKey(const std::string& strKey);

private:
    struct Key {
        std::string strName;  // as first written
        // In the order they were first set, with an index by folded name.
        std::vector<std::pair<std::string, RegValue>> values;
        std::unordered_map<std::string, size_t> index;
    };
    static std::string Fold(const std::string& str);
    static void SetValueIn(Key& key, const std::string& strName, const RegValue& value);
    Key* Find(const std::string& strKey);
    const Key* Find(const std::string& strKey) const;

    std::string m_strRootName;
    std::map<std::string, Key> m_keys;  // by folded path
    std::vector<std::string> m_errors;
};
