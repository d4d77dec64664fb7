#include "app/Settings.h"

CStartupSettings ReadStartupSettings(const IRegistry& registry) {
    CStartupSettings settings;
    if (auto start = registry.QueryValue(HKEY_CURRENT_USER, kUserKey, "Start"))
        settings.bStart = !start->data.empty() && start->data[0] != '\0';
    auto readString = [&](const char* pszName, std::string& strOut) {
        if (auto value = registry.QueryValue(HKEY_CURRENT_USER, kUserKey, pszName)) strOut = value->AsString();
    };
    readString("LanguageIn", settings.strLangIn);
    readString("LanguageOut", settings.strLangOut);
    readString("NameMemFile", settings.strNameMemFile);
    return settings;
}

int WriteState(IRegistry& registry, bool bStart, const std::string& strLangIn, const std::string& strLangOut) {
    CRegKey key(registry);
    if (key.Create(HKEY_CURRENT_USER, kUserKey)) {
        key.SetByte("Start", bStart ? 1 : 0);
        key.SetString("LanguageIn", strLangIn);
        key.SetString("LanguageOut", strLangOut);
        key.Close();
    }
    return 1;
}
