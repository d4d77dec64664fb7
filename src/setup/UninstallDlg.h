#pragma once

#include <string>

#include "platform/Registry.h"
#include "setup/SetupDialog.h"
#include "setup/SetupSystem.h"

// "You want to uninstall Hoverlex?", and the removal itself (DoUninstall),
// which the second stage runs without showing the dialog.
class CUninstallDlg : public CSetupDialog {
public:
    CUninstallDlg(ISetupDialogView& view, ISetupSystem& system, IRegistry& registry);

    // Deletes the installed files and the installation folder when empty,
    // the shortcuts and the program group, and the registry keys. Folders
    // that are not plainly Setup's own (see IsOwnFolder) are left alone, and
    // so is everything in them. Always 1.
    int DoUninstall();

    std::string m_strInstallDir;
    std::string m_strStartupDir;
    std::string m_strGroupDir;
    std::string m_strDesktopDir;

private:
    ISetupSystem& m_system;
    IRegistry& m_registry;
};
