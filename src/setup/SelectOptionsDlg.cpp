/*
 * Makes the chosen shortcuts, adds them and the folders of the program group to the install
 * record, and writes the registry values. OnOK does it all in one pass: it reads the shell folders
 * and the check boxes, loads the record, makes folders and shortcuts, and saves the record.
 * Problems are collected in m_failures and do not stop the steps that follow.
 */
#include "setup/SelectOptionsDlg.h"

#include "platform/FileOps.h"
#include "platform/ShellLink.h"
#include "platform/openssl/FileDigest.h"
#include "setup/FileSet.h"
#include "setup/SetupKeys.h"
#include "setup/SetupValues.h"
#include "setup/Shortcut.h"

CSelectOptionsDlg::CSelectOptionsDlg(ISetupDialogView& view, ISetupSystem& system, IRegistry& registry)
    : CSetupDialog(IDD_SELECT_OPTIONS, view), m_system(system), m_registry(registry) {}

void CSelectOptionsDlg::DoDataExchange(bool bSave) {
    if (bSave) {
        m_bStartup = m_view.IsDlgButtonChecked(IDC_STARTUP);
        m_bGroup = m_view.IsDlgButtonChecked(IDC_GROUP);
        m_bDesktop = m_view.IsDlgButtonChecked(IDC_DESKTOP);
    } else {
        m_view.CheckDlgButton(IDC_STARTUP, m_bStartup);
        m_view.CheckDlgButton(IDC_GROUP, m_bGroup);
        m_view.CheckDlgButton(IDC_DESKTOP, m_bDesktop);
    }
}

// Needs m_pDestDir set, which OnOK sees to first. The shortcut gets the installation folder as its
// third argument as well as inside the target path.
void CSelectOptionsDlg::MakeShortcut(const std::string& strFolder, const char* pszLink, const char* pszTarget,
                                     const char* pszDescription) {
    // A folder that could not be read (or reads as a relative path) would put
    // the shortcut into whatever the current directory is.
    if (strFolder.empty() || strFolder[0] != '/') {
        m_failures.push_back(std::string("no folder for the shortcut ") + pszLink);
        return;
    }
    const std::string& dir = *m_pDestDir;
    std::string link = JoinPath(strFolder, pszLink);
    if (!CreateShortcut(JoinPath(dir, pszTarget), link, dir, pszDescription)) {
        m_failures.push_back("cannot write the shortcut " + link);
        return;
    }
    // The record must name the file as it lies on the disk, so the digest is taken from the name
    // DesktopFileName gives for the link, not from the link path itself.
    const std::string strFile = CShellLink::DesktopFileName(link);
    FileDigest digest;
    std::string strError;
    if (DigestFile(strFile, digest, strError))
        m_manifest.AddFile(strFile, digest);
    else
        m_failures.push_back(strError);
}

// Whether the folder existed has to be asked before it is made, or a folder of the user's would be
// recorded as Setup's. Only strFolder is recorded, not parents made on the way.
void CSelectOptionsDlg::MakeFolder(const std::string& strFolder, bool bWithParents) {
    const bool bExisted = DirectoryExists(strFolder);
    if ((bWithParents ? CreateDirectories(strFolder) : CreateDirectory(strFolder)) && !bExisted)
        m_manifest.AddFolder(strFolder);
}

void CSelectOptionsDlg::OnOK() {
    static const std::string kNoFolder;
    if (!m_pDestDir) m_pDestDir = &kNoFolder;
    // Values that cannot be read leave those read before.
    if (std::string s = m_system.GetShellFolder("Startup"); !s.empty()) m_strStartupDir = s;
    if (std::string s = m_system.GetShellFolder("Programs"); !s.empty()) m_strGroupDir = s;
    if (std::string s = m_system.GetShellFolder("Desktop"); !s.empty()) m_strDesktopDir = s;
    const bool bHaveGroup = !m_strGroupDir.empty();
    if (bHaveGroup) m_strGroupDir = JoinPath(m_strGroupDir, kProductName);
    // The check boxes must be in the members before they are tested below.
    UpdateData(true);

    const std::string strManifest = m_system.GetManifestFile();
    std::string strError;
    // The destination dialog has saved its files to the same record. Saving without loading it
    // first would replace those entries with the shortcuts alone.
    if (!m_manifest.Load(strManifest, strError)) m_failures.push_back(strError);
    const std::string strLessons = bHaveGroup ? JoinPath(m_strGroupDir, "Lessons") : std::string();
    // The desktop's own folders may not exist yet on a fresh account; the
    // shortcuts go into them all the same.
    if (m_bGroup) {
        if (bHaveGroup) MakeFolder(m_strGroupDir, true);
        // Without a group folder the empty path makes MakeShortcut report each link: four here and
        // three for the lessons, seven failures in all.
        for (const ShortcutEntry& s : kShortcuts)
            if (s.folder == ShortcutFolder::Group)
                MakeShortcut(bHaveGroup ? m_strGroupDir : "", s.pszLinkName, s.pszTarget, s.pszDescription);
        // The group folder is made above, so Lessons needs no parents made.
        if (bHaveGroup) MakeFolder(strLessons, false);
        for (const ShortcutEntry& s : kShortcuts)
            if (s.folder == ShortcutFolder::Lessons)
                MakeShortcut(strLessons, s.pszLinkName, s.pszTarget, s.pszDescription);
    }
    for (const ShortcutEntry& s : kShortcuts) {
        if (s.folder == ShortcutFolder::Startup && m_bStartup) {
            // An empty or relative path is not created here; MakeShortcut then reports it. Unlike
            // the group's folders, this one and the desktop's are not recorded even when they are
            // made here.
            if (m_strStartupDir.starts_with("/")) CreateDirectories(m_strStartupDir);
            MakeShortcut(m_strStartupDir, s.pszLinkName, s.pszTarget, s.pszDescription);
        }
        if (s.folder == ShortcutFolder::Desktop && m_bDesktop) {
            if (m_strDesktopDir.starts_with("/")) CreateDirectories(m_strDesktopDir);
            MakeShortcut(m_strDesktopDir, s.pszLinkName, s.pszTarget, s.pszDescription);
        }
    }
    // Saved after the last shortcut, so that the record holds all that were made, also when others
    // failed.
    if (!m_manifest.Save(strManifest, strError))
        m_failures.push_back("cannot record what was installed: " + strError);
    // The result counts the values that could not be written, so 0 is success.
    if (int n = WriteSetupValues(m_registry, *m_pDestDir, m_bStartup); n > 0)
        m_failures.push_back(std::to_string(n) + " registry values could not be written");
    // The dialog closes with IDOK even after failures; they are found only in m_failures.
    EndDialog(IDOK);
}
