/*
 * Converts numbers to and from a value's bytes, and lets an open key pass reads and writes on to
 * the store. An open key holds just the root, the path and two flags; no data is cached, so each
 * query asks the store afresh.
 */
#include "platform/Registry.h"

RegValue RegValue::DWord(std::uint32_t n) {
    std::string bytes(4, '\0');
    // Least significant byte first, whatever the machine's own order: 0x12345678 is stored as 78
    // 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return {REG_DWORD, bytes};
}

std::uint32_t RegValue::AsDWord() const {
    std::uint32_t n = 0;
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended and setting
    // the higher bits.
    for (size_t i = 0; i < 4 && i < data.size(); ++i)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    return n;
}

bool CRegKey::Create(HKEY hRoot, const std::string& strKey) {
    // Closing first means that a failed call leaves the object closed, not still on its former
    // key.
    Close();
    if (!m_registry.CreateKey(hRoot, strKey)) return false;
    m_hRoot = hRoot;
    m_strKey = strKey;
    m_bOpen = true;
    m_bWritable = true;
    return true;
}

bool CRegKey::Open(HKEY hRoot, const std::string& strKey) {
    Close();
    if (!m_registry.KeyExists(hRoot, strKey)) return false;
    m_hRoot = hRoot;
    m_strKey = strKey;
    m_bOpen = true;
    // The setters test this flag alone; it is set only together with m_bOpen, so a closed key
    // refuses writes too.
    m_bWritable = false;
    return true;
}

void CRegKey::Close() {
    m_bOpen = false;
    m_bWritable = false;
    m_strKey.clear();
}

bool CRegKey::QueryString(const std::string& strName, std::string& strOut) const {
    if (!m_bOpen) return false;
    auto value = m_registry.QueryValue(m_hRoot, m_strKey, strName);
    // On failure strOut keeps what it held, so a caller can fill in a default beforehand.
    if (!value) return false;
    strOut = value->AsString();
    return true;
}

bool CRegKey::QueryBinary(const std::string& strName, std::string& strOut) const {
    if (!m_bOpen) return false;
    auto value = m_registry.QueryValue(m_hRoot, m_strKey, strName);
    if (!value) return false;
    strOut = value->data;
    return true;
}

bool CRegKey::QueryDWord(const std::string& strName, std::uint32_t& nOut) const {
    if (!m_bOpen) return false;
    auto value = m_registry.QueryValue(m_hRoot, m_strKey, strName);
    if (!value) return false;
    nOut = value->AsDWord();
    return true;
}

bool CRegKey::SetString(const std::string& strName, const std::string& strValue) {
    return m_bWritable && m_registry.SetValue(m_hRoot, m_strKey, strName, RegValue::String(strValue));
}

bool CRegKey::SetBinary(const std::string& strName, const std::string& bytes) {
    return m_bWritable && m_registry.SetValue(m_hRoot, m_strKey, strName, RegValue::Binary(bytes));
}

bool CRegKey::SetByte(const std::string& strName, unsigned char b) {
    return m_bWritable && m_registry.SetValue(m_hRoot, m_strKey, strName, RegValue::Byte(b));
}

bool CRegKey::SetDWord(const std::string& strName, std::uint32_t nValue) {
    return m_bWritable && m_registry.SetValue(m_hRoot, m_strKey, strName, RegValue::DWord(nValue));
}

bool CRegKey::DeleteValue(const std::string& strName) {
    return m_bWritable && m_registry.DeleteValue(m_hRoot, m_strKey, strName);
}
