#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The registry: keys of values under two roots. Key paths are given with
// backslashes ("Software\\Pelorin\\Hoverlex\\2.0") and compared without
// regard to ASCII letter case, as the system's registry does.

enum HKEY : int {
    HKEY_CURRENT_USER = 1,
    HKEY_LOCAL_MACHINE = 2,
};

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// One value: its type and its bytes. A REG_SZ holds the string without its
// terminating zero; a REG_DWORD holds four bytes, least significant first.
struct RegValue {
    std::uint32_t nType = REG_SZ;
    std::string data;
    friend bool operator==(const RegValue&, const RegValue&) = default;

    static RegValue String(std::string str) { return {REG_SZ, std::move(str)}; }
    static RegValue Binary(std::string bytes) { return {REG_BINARY, std::move(bytes)}; }
    static RegValue Byte(unsigned char b) { return {REG_BINARY, std::string(1, static_cast<char>(b))}; }
    static RegValue DWord(std::uint32_t n);
    // The first four bytes as a DWORD (missing bytes read as zero).
    std::uint32_t AsDWord() const;
    // The data as a string: up to a terminating zero when it holds one (a
    // string stored with its zero, by hand or as binary), else whole.
    std::string AsString() const { return data.substr(0, data.find('\0')); }
};

// The store behind the keys. Every call is complete when it returns: a value
// set is on disk, whole.
class IRegistry {
public:
    virtual ~IRegistry() = default;

    // Creates the key (and the keys above it) or opens it when it exists.
    virtual bool CreateKey(HKEY hRoot, const std::string& strKey) = 0;
    // Whether the key exists (what opening it for reading needs).
    virtual bool KeyExists(HKEY hRoot, const std::string& strKey) const = 0;
    // The value, or nothing when the key or the value is missing.
    virtual std::optional<RegValue> QueryValue(HKEY hRoot, const std::string& strKey,
                                               const std::string& strName) const = 0;
    // Sets the value; the key is created when it is missing.
    virtual bool SetValue(HKEY hRoot, const std::string& strKey, const std::string& strName,
                          const RegValue& value) = 0;
    // Deletes one value; false when it was not there.
    virtual bool DeleteValue(HKEY hRoot, const std::string& strKey, const std::string& strName) = 0;
    // Deletes the key with its values, only when it has no subkeys; false when
    // it is missing or has a subkey.
    virtual bool DeleteKey(HKEY hRoot, const std::string& strKey) = 0;
    // The names of the key's direct subkeys.
    virtual std::vector<std::string> EnumSubKeys(HKEY hRoot, const std::string& strKey) const = 0;
    // What the last write that failed said about why ("cannot write
    // /x/user.reg: the file is read-only"); empty when none failed or the
    // store cannot tell.
    virtual std::string LastError() const { return {}; }
};

// An open key, as the system's code holds one between opening and closing it.
// Create opens for writing (creating the key), Open for reading only.
class CRegKey {
public:
    explicit CRegKey(IRegistry& registry) : m_registry(registry) {}
    ~CRegKey() { Close(); }
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    bool Create(HKEY hRoot, const std::string& strKey);
    bool Open(HKEY hRoot, const std::string& strKey);
    void Close();
    bool IsOpen() const { return m_bOpen; }

    // Queries: false when the key is not open or the value is missing; the
    // value's type is not checked, as the system does not check it.
    bool QueryString(const std::string& strName, std::string& strOut) const;
    bool QueryBinary(const std::string& strName, std::string& strOut) const;
    bool QueryDWord(const std::string& strName, std::uint32_t& nOut) const;

    // Writes: false when the key is not open for writing.
    bool SetString(const std::string& strName, const std::string& strValue);
    bool SetBinary(const std::string& strName, const std::string& bytes);
    bool SetByte(const std::string& strName, unsigned char b);
    bool SetDWord(const std::string& strName, std::uint32_t nValue);
    bool DeleteValue(const std::string& strName);

private:
    IRegistry& m_registry;
    HKEY m_hRoot = HKEY_CURRENT_USER;
    std::string m_strKey;
    bool m_bOpen = false;
    bool m_bWritable = false;
};
