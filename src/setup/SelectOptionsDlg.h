#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"
#include "setup/InstallManifest.h"
#include "setup/SetupDialog.h"
#include "setup/SetupSystem.h"

// Select Options: which shortcuts to make. Next makes them and writes the
// registry values.
class CSelectOptionsDlg : public CSetupDialog {
public:
    CSelectOptionsDlg(ISetupDialogView& view, ISetupSystem& system, IRegistry& registry);

    // The installation folder, read when Next is pressed.
    void SetDestination(const std::string* pDestDir) { m_pDestDir = pDestDir; }

    void OnOK() override;

    std::string m_strStartupDir;
    std::string m_strGroupDir;
    std::string m_strDesktopDir;
    const std::string* m_pDestDir = nullptr;
    bool m_bStartup = true;
    bool m_bGroup = true;
    bool m_bDesktop = true;
    std::vector<std::string> m_failures;

protected:
    void DoDataExchange(bool bSave) override;

private:
    void MakeShortcut(const std::string& strFolder, const char* pszLink, const char* pszTarget,
                      const char* pszDescription);
    // Makes the folder and records it when Setup made it.
    void MakeFolder(const std::string& strFolder, bool bWithParents);

    ISetupSystem& m_system;
    IRegistry& m_registry;
    CInstallManifest m_manifest;
};
