#include "setup/UninstallDlg.h"

#include "platform/FileOps.h"
#include "platform/ShellLink.h"
#include "platform/XdgPaths.h"
#include "setup/FileSet.h"
#include "setup/SafeFolder.h"
#include "setup/SetupKeys.h"
#include "setup/SetupValues.h"

CUninstallDlg::CUninstallDlg(ISetupDialogView& view, ISetupSystem& system, IRegistry& registry)
    : CSetupDialog(IDD_UNINSTALL, view), m_system(system), m_registry(registry) {}

int CUninstallDlg::DoUninstall() {
    const std::string strHome = m_system.GetHomeFolder();
    {
        CRegKey key(m_registry);
        if (key.Open(HKEY_LOCAL_MACHINE, kSettingsKey)) key.QueryString("InstallDir", m_strInstallDir);
    }
    if (IsOwnFolder(m_strInstallDir, strHome)) {
        for (const char* name : kUninstalledFiles) DeleteFile(JoinPath(m_strInstallDir, name));
        RemoveDirectory(m_strInstallDir);
    }

    m_strStartupDir = m_system.GetShellFolder("Startup");
    m_strGroupDir = m_system.GetShellFolder("Programs");
    const bool bGroup = IsOwnFolder(m_strGroupDir, strHome);
    m_strGroupDir = bGroup ? JoinPath(m_strGroupDir, kProductName) : std::string();
    m_strDesktopDir = m_system.GetShellFolder("Desktop");
    const std::string strLessons = bGroup ? JoinPath(m_strGroupDir, "Lessons") : std::string();

    for (const UninstalledShortcut& s : kUninstalledShortcuts) {
        std::string folder;
        switch (s.folder) {
            case ShortcutFolder::Desktop:
                folder = m_strDesktopDir;
                break;
            case ShortcutFolder::Startup:
                folder = m_strStartupDir;
                break;
            case ShortcutFolder::Group:
                folder = m_strGroupDir;
                break;
            case ShortcutFolder::Lessons:
                folder = strLessons;
                break;
        }
        if (!IsOwnFolder(folder, strHome)) continue;
        DeleteFile(CShellLink::DesktopFileName(JoinPath(folder, s.pszLinkName)));
    }
    if (bGroup) {
        RemoveDirectory(strLessons);
        RemoveDirectory(m_strGroupDir);
    }
    DeleteSetupKeys(m_registry);
    return 1;
}
