/*
 * Carries out the removal, guided by the record of what Setup installed. DoUninstall loads the
 * record, then takes files before their folders, shortcuts before the program group, and the
 * registry keys last. DeleteInstalled and RemoveFolder look each path up in the shared m_manifest
 * and drop the entry once the thing is gone, so the record saved at the end keeps the entries of
 * what was left.
 */
#include "setup/UninstallDlg.h"

#include "platform/FileOps.h"
#include "platform/ShellLink.h"
#include "platform/openssl/FileDigest.h"
#include "setup/FileSet.h"
#include "setup/SafeFolder.h"
#include "setup/SetupKeys.h"
#include "setup/SetupValues.h"

CUninstallDlg::CUninstallDlg(ISetupDialogView& view, ISetupSystem& system, IRegistry& registry)
    : CSetupDialog(IDD_UNINSTALL, view), m_system(system), m_registry(registry) {}

void CUninstallDlg::Tell(const std::string& strLine) {
    for (const std::string& line : m_report)
        if (line == strLine) return;
    m_report.push_back(strLine);
}

void CUninstallDlg::DeleteInstalled(const std::string& strPath) {
    const FileDigest* pDigest = m_manifest.FindFile(strPath);
    if (!pDigest) {
        // Setup did not write it (or the record is lost): not ours to delete.
        if (m_bHaveRecord && FileExists(strPath)) Tell(strPath + " was not installed by Setup and is left in place.");
        return;
    }
    std::string strError;
    switch (DeleteFileIfSame(strPath, *pDigest, [&](const std::string& f) { return m_manifest.MadeFolder(f); },
                             strError)) {
        case EDeleteResult::Deleted:
        // A file that is already gone counts as deleted. Changed and failed files keep their entry
        // in the record.
        case EDeleteResult::Missing:
            m_manifest.Forget(strPath);
            break;
        case EDeleteResult::Changed:
            Tell(strPath + " has changed since Setup installed it and is left in place.");
            break;
        case EDeleteResult::Failed:
            Tell(strError);
            break;
    }
}

void CUninstallDlg::RemoveFolder(const std::string& strFolder) {
    if (!m_manifest.MadeFolder(strFolder)) {
        if (m_bHaveRecord && DirectoryExists(strFolder))
            Tell("The folder " + strFolder + " was not made by Setup and is left as it is.");
        return;
    }
    std::string strError;
    // A failed removal still counts as done when no folder is there any more.
    if (RemoveEmptyFolder(strFolder, [&](const std::string& f) { return m_manifest.MadeFolder(f); }, strError) ||
        !DirectoryExists(strFolder)) {
        m_manifest.Forget(strFolder);
        return;
    }
    // A folder that still holds files of others stays without a word, as a
    // folder with an extra file always has; a link in its place is told.
    if (strError.find("not a folder") != std::string::npos || strError.find("link") != std::string::npos)
        Tell(strError);
}

int CUninstallDlg::DoUninstall() {
    const std::string strHome = m_system.GetHomeFolder();
    const std::string strManifest = m_system.GetManifestFile();
    std::string strError;
    if (!m_manifest.Load(strManifest, strError)) Tell("Setup's record cannot be read: " + strError);
    // Set once, before entries are forgotten, so it stays true even if the record runs empty on
    // the way. With an empty record no path has an entry and no file or folder is deleted, but the
    // registry keys still go.
    m_bHaveRecord = !m_manifest.Empty();
    {
        CRegKey key(m_registry);
        if (key.Open(HKEY_LOCAL_MACHINE, kSettingsKey)) key.QueryString("InstallDir", m_strInstallDir);
    }
    if (IsOwnFolder(m_strInstallDir, strHome)) {
        if (!m_bHaveRecord && DirectoryExists(m_strInstallDir))
            Tell("Setup has no record of what it installed in " + m_strInstallDir +
                               ": nothing there was deleted.");
        // The files go first because RemoveFolder takes only an empty folder.
        for (const char* name : kUninstalledFiles) DeleteInstalled(JoinPath(m_strInstallDir, name));
        RemoveFolder(m_strInstallDir);
    }

    m_strStartupDir = m_system.GetShellFolder("Startup");
    m_strGroupDir = m_system.GetShellFolder("Programs");
    // The Programs folder is judged before the product's name is joined to it. If it is refused,
    // both group paths become empty and the two folder removals further down are skipped.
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
        // Shortcuts are saved as ".desktop" files, so the ".lnk" name is converted before it is
        // looked up in the record and on disk.
        DeleteInstalled(CShellLink::DesktopFileName(JoinPath(folder, s.pszLinkName)));
    }
    if (bGroup) {
        // Lessons lies inside the group folder, which could not be empty while Lessons is still
        // there.
        RemoveFolder(strLessons);
        RemoveFolder(m_strGroupDir);
    }
    for (const std::string& failure : DeleteSetupKeys(m_registry)) Tell(failure);
    // Saved after the last removal; an earlier save would still list things deleted since.
    if (!m_manifest.Save(strManifest, strError)) Tell("Setup's record cannot be updated: " + strError);
    return 1;
}
