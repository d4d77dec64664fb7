/*
 * Writes the registry values of an installation and deletes keys again when uninstalling. Neither
 * function stops at a failure: the writer counts failed calls and goes on, the deleter collects a
 * line for each key that should have gone. The uninstall stages depend on what is written here,
 * both for the command that starts them and for the folder they work on.
 */
#include "setup/SetupValues.h"

#include "platform/FileOps.h"
#include "platform/XdgPaths.h"
#include "setup/SetupKeys.h"

int WriteSetupValues(IRegistry& registry, const std::string& strInstallDir, bool bStartup) {
    int nFailed = 0;
    // Creating a key counts as well as writing a value: if all three calls of the first block
    // fail, the count rises by 3.
    auto check = [&nFailed](bool bOk) {
        if (!bOk) ++nFailed;
    };
    const std::string strSetup = JoinPath(strInstallDir, "Setup.exe");
    const std::string strProgram = JoinPath(strInstallDir, "HovLex.exe");
    {
        CRegKey key(registry);
        check(key.Create(HKEY_LOCAL_MACHINE, kUninstallKey));
        check(key.SetString("DisplayName", kProductName));
        // The quotes keep a path with spaces in one piece, and the switch must stay the one
        // CSetupApp::ParseCommandLine compares with.
        check(key.SetString("UninstallString", "\"" + strSetup + "\" " + kSwitchUninstall));
    }
    {
        CRegKey key(registry);
        check(key.Create(HKEY_LOCAL_MACHINE, kSettingsKey));
        // Both uninstall stages read the folder back from this value under the same root and key.
        check(key.SetString("InstallDir", strInstallDir));
    }
    {
        CRegKey key(registry);
        check(key.Create(HKEY_CURRENT_USER, kSettingsKey));
        check(key.SetString("LanguageIn", "EN"));
        check(key.SetString("LanguageOut", "RU"));
        check(key.SetString("NameMemFile", "base.mem"));
        check(key.SetByte("Startup", bStartup ? 1 : 0));
        check(key.SetByte("Start", 1));
    }
    {
        CRegKey key(registry);
        check(key.Create(HKEY_CURRENT_USER, kDicKey));
        check(key.SetByte("Sound", 1));
        // -9000 for both: no window position saved yet.
        check(key.SetDWord("X", static_cast<std::uint32_t>(-9000)));
        // The cast wraps modulo 2^32, so -9000 is stored as 4294958296.
        check(key.SetDWord("Y", static_cast<std::uint32_t>(-9000)));
        for (const char* name : {"F0", "F1", "F2", "F3", "F4", "S0", "S1", "S2", "S3", "S4"})
            check(key.SetString(name, ""));
    }
    {
        CRegKey key(registry);
        check(key.Create(HKEY_LOCAL_MACHINE, kAppPathKey));
        check(key.SetString("", strProgram));
        check(key.SetString("Path", strInstallDir));
    }
    return nFailed;
}

std::vector<std::string> DeleteSetupKeys(IRegistry& registry) {
    std::vector<std::string> failures;
    // Subkeys come before their parents, since a key goes only when nothing is left below it: Dic,
    // then 2.0, then Hoverlex, then Pelorin.
    const std::pair<HKEY, const char*> kKeys[] = {{HKEY_CURRENT_USER, kDicKey},
                                                  {HKEY_CURRENT_USER, kSettingsKey},
                                                  {HKEY_CURRENT_USER, kProductKey},
                                                  {HKEY_CURRENT_USER, kMakerKey},
                                                  {HKEY_LOCAL_MACHINE, kUninstallKey}};
    for (const auto& [hRoot, pszKey] : kKeys) {
        if (registry.DeleteKey(hRoot, pszKey)) continue;
        // Missing, or kept for keys of others below it, is as it should be.
        if (!registry.KeyExists(hRoot, pszKey) || !registry.EnumSubKeys(hRoot, pszKey).empty()) continue;
        std::string why = registry.LastError();
        failures.push_back(std::string("the settings key ") + pszKey + " could not be deleted" +
                           (why.empty() ? "" : ": " + why));
    }
    return failures;
}
