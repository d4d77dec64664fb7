#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"
#include "setup/InstallManifest.h"
#include "setup/SetupDialog.h"
#include "setup/SetupSystem.h"

// "You want to uninstall Hoverlex?", and the removal itself (DoUninstall),
// which the second stage runs without showing the dialog.
class CUninstallDlg : public CSetupDialog {
public:
    CUninstallDlg(ISetupDialogView& view, ISetupSystem& system, IRegistry& registry);

    // Deletes the installed files and the installation folder when empty,
    // the shortcuts and the program group, and the registry keys. Only what
    // Setup's record (CInstallManifest) lists goes: a file only while it is
    // still the file Setup wrote (never a link in its place, never through a
    // link at a folder Setup made), a folder only when Setup made it and it
    // is empty. Folders that are not plainly Setup's own (see IsOwnFolder)
    // are left alone, and so is everything in them. What was left alone for
    // those reasons, or could not be done, is in m_report. Always 1.
    int DoUninstall();

    std::string m_strInstallDir;
    std::string m_strStartupDir;
    std::string m_strGroupDir;
    std::string m_strDesktopDir;
    // One line for each thing the user should know about, empty when all
    // went as designed.
    std::vector<std::string> m_report;

private:
    // Adds a line to the report, once.
    void Tell(const std::string& strLine);
    void DeleteInstalled(const std::string& strPath);
    void RemoveFolder(const std::string& strFolder);

    ISetupSystem& m_system;
    IRegistry& m_registry;
    CInstallManifest m_manifest;
    // Whether the record was read and lists anything.
    bool m_bHaveRecord = false;
};
