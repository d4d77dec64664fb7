/*
 * Reads and writes the main program's values under the user key and renders raw registry values as
 * text for messages. ReadStartupSettings starts from the defaults in CStartupSettings and replaces
 * only what it finds, keeping the language values in their ShowValue form as well. WriteState
 * stores the started state and the languages but not the memory file name.
 */
#include "app/Settings.h"

#include <cstdio>

std::string ShowValue(const RegValue& value) {
    // The longest piece formatted here is "dword:" with eight digits, 14 characters and the
    // terminator.
    char sz[16];
    if (value.nType == REG_DWORD) {
        std::snprintf(sz, sizeof sz, "dword:%08x", static_cast<unsigned>(value.AsDWord()));
        return sz;
    }
    if (value.nType != REG_SZ) {
        std::string strOut = "hex:";
        for (size_t i = 0; i < value.data.size(); ++i) {
            // The cast keeps a byte such as 0xFF at two digits where char is signed.
            std::snprintf(sz, sizeof sz, i ? ",%02x" : "%02x", static_cast<unsigned char>(value.data[i]));
            strOut += sz;
        }
        return strOut;
    }
    std::string strOut = "\"";
    for (unsigned char ch : value.data) {
        // Quote and backslash are escaped too, so a quote inside the data cannot be taken for the
        // closing one: A"B shows as "A\x22B".
        if (ch >= 0x20 && ch < 0x7F && ch != '\\' && ch != '"') {
            strOut += static_cast<char>(ch);
        } else {
            std::snprintf(sz, sizeof sz, "\\x%02X", ch);
            strOut += sz;
        }
    }
    return strOut + "\"";
}

CStartupSettings ReadStartupSettings(const IRegistry& registry) {
    CStartupSettings settings;
    // Only the first byte counts, whatever the type: the text "0" starts with byte 0x30 and so
    // means started. An empty value means not started.
    if (auto start = registry.QueryValue(HKEY_CURRENT_USER, kUserKey, "Start"))
        settings.bStart = !start->data.empty() && start->data[0] != '\0';
    auto readString = [&](const char* pszName, std::string& strOut, std::string* pShown) {
        if (auto value = registry.QueryValue(HKEY_CURRENT_USER, kUserKey, pszName)) {
            strOut = value->AsString();
            if (pShown) *pShown = ShowValue(*value);
        }
    };
    readString("LanguageIn", settings.strLangIn, &settings.strLangInShown);
    readString("LanguageOut", settings.strLangOut, &settings.strLangOutShown);
    readString("NameMemFile", settings.strNameMemFile, nullptr);
    return settings;
}

int WriteState(IRegistry& registry, bool bStart, const std::string& strLangIn,
               const std::string& strLangOut) {
    CRegKey key(registry);
    if (key.Create(HKEY_CURRENT_USER, kUserKey)) {
        key.SetByte("Start", bStart ? 1 : 0);
        key.SetString("LanguageIn", strLangIn);
        key.SetString("LanguageOut", strLangOut);
        key.Close();
    }
    return 1;
}
