#include "setup/DestinationDlg.h"

#include "platform/FileOps.h"
#include "platform/openssl/FileDigest.h"
#include "setup/FileSet.h"
#include "setup/InstallManifest.h"
#include "setup/SetupKeys.h"

CDestinationDlg::CDestinationDlg(ISetupDialogView& view, ISetupSystem& system, std::string strSourceDir)
    : CSetupDialog(IDD_DESTINATION, view),
      m_strDestLabel(kDefaultDestLabel),
      m_system(system),
      m_strSourceDir(std::move(strSourceDir)) {}

void CDestinationDlg::DoDataExchange(bool bSave) {
    if (bSave)
        m_strDestLabel = m_view.GetDlgItemText(IDC_DEST_LABEL);
    else
        m_view.SetDlgItemText(IDC_DEST_LABEL, m_strDestLabel);
}

void CDestinationDlg::OnCommand(int nID) {
    if (nID == IDC_BROWSE) OnBrowse();
}

void CDestinationDlg::ReadProgramFilesDir() {
    // A value that cannot be read leaves the one read before.
    std::string dir = m_system.GetProgramFilesDir();
    if (!dir.empty()) m_strProgramFiles = dir;
}

void CDestinationDlg::OnBrowse() {
    ReadProgramFilesDir();
    std::optional<std::string> path =
        m_view.BrowseForSave("Select Destination Directory", m_strProgramFiles, kProductName);
    // The path chosen is the installation folder itself; a cancelled dialog
    // (or one that gives back just the proposed name) changes nothing.
    if (!path || path->empty() || *path == kProductName) return;
    m_strDestDir = *path;
    m_strDestLabel = *path;
    m_bBrowsed = true;
    UpdateData(false);
}

void CDestinationDlg::OnOK() {
    ReadProgramFilesDir();
    if (!m_bBrowsed) m_strDestDir = JoinPath(m_strProgramFiles, kProductName);
    // Setup records what it makes, so that uninstalling takes exactly that.
    const std::string strManifest = m_system.GetManifestFile();
    CInstallManifest manifest;
    std::string strError;
    if (!manifest.Load(strManifest, strError)) m_failures.push_back(strError);
    // Unlike the program files folder of other systems, the one of a fresh
    // account (~/.local/share) may not exist yet.
    const bool bExisted = DirectoryExists(m_strDestDir);
    if (!CreateDirectories(m_strDestDir))
        m_failures.push_back("cannot create the folder " + m_strDestDir);
    else if (!bExisted)
        manifest.AddFolder(m_strDestDir);
    for (const InstalledFile& file : kInstalledFileSet) {
        std::string from = JoinPath(m_strSourceDir, file.pszShipped);
        std::string to = JoinPath(m_strDestDir, file.pszInstalled);
        // A file missing from the distribution (the lessons) is simply not
        // installed.
        if (!CopyFile(from, to, false)) {
            if (FileExists(from)) m_failures.push_back("cannot copy " + from + " to " + to);
            continue;
        }
        FileDigest digest;
        if (DigestFile(to, digest, strError))
            manifest.AddFile(to, digest);
        else
            m_failures.push_back(strError);
    }
    if (!manifest.Save(strManifest, strError)) m_failures.push_back("cannot record what was installed: " + strError);
    CSetupDialog::OnOK();
}
