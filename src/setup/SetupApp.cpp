/*
 * Picks one job from the command line and runs it to the end: the install wizard or one of two
 * uninstall stages. The first stage asks the user, checks the installed Setup.exe and starts a
 * copy of it from the temporary folder. The copy, as a second process, waits for the first to end
 * and then removes things through CUninstallDlg, so the program doing the removal does not run
 * from the folder being emptied. What went wrong in any job gathers in m_failures.
 */
#include "setup/SetupApp.h"

#include <charconv>
#include <memory>

#include "platform/FileOps.h"
#include "platform/openssl/FileDigest.h"
#include "setup/DestinationDlg.h"
#include "setup/InstallManifest.h"
#include "setup/SelectOptionsDlg.h"
#include "setup/SetupKeys.h"
#include "setup/UninstallDlg.h"

CSetupApp::CSetupApp(IRegistry& registry, ISetupSystem& system, ISetupViewFactory& views,
                     std::string strSourceDir)
    : m_registry(registry), m_system(system), m_views(views), m_strSourceDir(std::move(strSourceDir)) {}

SetupCommand CSetupApp::ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return SetupCommand::Install;
    if (args.size() != 1) return SetupCommand::None;
    if (args[0] == kSwitchUninstall) return SetupCommand::Uninstall;
    if (args[0] == kSwitchUninstall2) return SetupCommand::Uninstall2;
    return SetupCommand::None;
}

bool CSetupApp::InitInstance(const std::vector<std::string>& args) {
    switch (ParseCommandLine(args)) {
        case SetupCommand::Install:
            RunWizard();
            break;
        case SetupCommand::Uninstall:
            UninstallFirstStage();
            break;
        case SetupCommand::Uninstall2:
            UninstallSecondStage();
            break;
        case SetupCommand::None:
            break;
    }
    return false;
}

void CSetupApp::RunWizard() {
    std::unique_ptr<ISetupDialogView> welcomeView = m_views.CreateView(IDD_WELCOME);
    std::unique_ptr<ISetupDialogView> destView = m_views.CreateView(IDD_DESTINATION);
    std::unique_ptr<ISetupDialogView> optionsView = m_views.CreateView(IDD_SELECT_OPTIONS);
    std::unique_ptr<ISetupDialogView> notCompleteView = m_views.CreateView(IDD_NOT_COMPLETE);
    std::unique_ptr<ISetupDialogView> successView = m_views.CreateView(IDD_SUCCESS);
    CWelcomeDlg dlgWelcome(*welcomeView);
    CDestinationDlg dlgDest(*destView, m_system, m_strSourceDir);
    CSelectOptionsDlg dlgOptions(*optionsView, m_system, m_registry);
    CNotCompleteDlg dlgNotComplete(*notCompleteView);
    CSuccessDlg dlgSuccess(*successView);
    // No dialog has been shown yet, so the options dialog gets the address of the folder text
    // instead of its present value.
    dlgOptions.SetDestination(&dlgDest.m_strDestDir);

    // The dialogs die with this function, so their failures must be copied out on each way out
    // after the loop starts, early returns included.
    auto collect = [&] {
        m_failures.insert(m_failures.end(), dlgDest.m_failures.begin(), dlgDest.m_failures.end());
        m_failures.insert(m_failures.end(), dlgOptions.m_failures.begin(), dlgOptions.m_failures.end());
    };
    CSetupDialog* steps[] = {&dlgWelcome, &dlgDest, &dlgOptions};
    for (CSetupDialog* dlg : steps) {
        // Repeats one step until it gives IDOK. Cancel on the destination dialog followed by
        // Resume shows the destination again, not the welcome. A result that is neither IDOK nor
        // IDCANCEL, such as -1 for a window that could not be made, ends the wizard without a
        // question.
        while (true) {
            int nResult = dlg->DoModal();
            if (nResult == IDOK) break;
            if (nResult != IDCANCEL) {
                collect();
                return;
            }
            m_system.MessageBeep(MB_ICONQUESTION);
            if (dlgNotComplete.DoModal() != IDOK) {
                collect();
                return;
            }
        }
    }
    collect();
    m_system.MessageBeep(MB_OK);
    dlgSuccess.DoModal();
}

void CSetupApp::Fail(const std::string& strText) {
    m_failures.push_back(strText);
    m_system.MessageBox(strText, kUninstallCaption);
}

// Every check comes before the copy is started and nothing installed is touched here, which is
// what lets each message say that nothing was removed.
void CSetupApp::UninstallFirstStage() {
    std::unique_ptr<ISetupDialogView> view = m_views.CreateView(IDD_UNINSTALL);
    CUninstallDlg dlg(*view, m_system, m_registry);
    m_system.MessageBeep(MB_ICONQUESTION);
    if (dlg.DoModal() != IDOK) return;

    std::string strError;
    const std::string strTemp = m_system.GetTempPath(strError);
    if (strTemp.empty()) {
        Fail("Hoverlex cannot be uninstalled: there is no private temporary folder to run the uninstaller from (" +
             strError + "). Nothing was removed.");
        return;
    }
    std::string strDir;
    m_strKey = kSettingsKey;
    {
        // If the key cannot be opened, strDir stays empty; the test of strDir.empty() below then
        // stops before the path joined from it is read.
        CRegKey key(m_registry);
        if (key.Open(HKEY_LOCAL_MACHINE, m_strKey)) key.QueryString("InstallDir", strDir);
    }
    // Only a fresh copy is started: an older one left in the folder may be of
    // another version, or of another installation. The copy is started
    // through the descriptor its bytes were checked on, so what runs is
    // exactly what was copied.
    const std::string strSource = JoinPath(strDir, "Setup.exe");
    const std::string strCopy = JoinPath(strTemp, kTempCopyName);
    std::string bytes;
    if (strDir.empty() || !ReadWholeFile(strSource, bytes, strError)) {
        Fail("Hoverlex cannot be uninstalled: Setup cannot be read from the installation folder \"" + strDir +
             "\"" + (strDir.empty() ? "" : " (" + strError + ")") + ". Nothing was removed.");
        return;
    }
    CInstallManifest manifest;
    manifest.Load(m_system.GetManifestFile(), strError);
    // The digest is taken from the bytes in memory, the same ones written to the copy below. With
    // no entry for this path there is nothing to compare, and the copy goes ahead.
    const FileDigest* pInstalled = manifest.FindFile(strSource);
    if (pInstalled && *pInstalled != FileDigest{bytes.size(), Sha256Hex(bytes)}) {
        Fail("Hoverlex cannot be uninstalled: " + strSource +
             " is not the Setup that was installed. Nothing was removed.");
        return;
    }
    // Stays closed if either the write or the reopening fails, so one test covers both. It must
    // live until CreateProcess has returned, because the request carries only its descriptor
    // number.
    CFileHandle program;
    if (InstallFileContents(strCopy, bytes, 0700, strError)) program = OpenOwnProgram(strCopy, bytes, strError);
    if (!program.IsOpen()) {
        Fail("Hoverlex cannot be uninstalled: Setup cannot be copied to " + strCopy + " (" + strError +
             "). Nothing was removed.");
        return;
    }
    m_system.Sleep(1000);
    SpawnRequest request;
    request.strProgram = strCopy;
    request.args = {kSwitchUninstall2};
    request.strWorkDir = strTemp;
    request.extraEnv = {{kWaitPidVariable, std::to_string(m_system.GetCurrentProcessId())}};
    request.nProgramFd = program.Get();
    if (m_system.CreateProcess(request) < 0)
        Fail("Hoverlex cannot be uninstalled: " + strCopy + " cannot be started. Nothing was removed.");
}

void CSetupApp::UninstallSecondStage() {
    const std::string strPid = m_system.GetEnvironmentVariable(kWaitPidVariable);
    int nPid = 0;
    // The whole text must be a number above 1 that is not this process: "4321" is waited for,
    // while "", "12x", "1" and a number too large for int skip the wait. The result of waiting is
    // not used, so removal starts after 30 seconds at the latest.
    auto [end, ec] = std::from_chars(strPid.data(), strPid.data() + strPid.size(), nPid);
    if (ec == std::errc() && end == strPid.data() + strPid.size() && nPid > 1 &&
        nPid != m_system.GetCurrentProcessId())
        m_system.WaitForProcessEnd(nPid, kWaitForFirstStageMs);

    std::unique_ptr<ISetupDialogView> view = m_views.CreateView(IDD_UNINSTALL);
    CUninstallDlg dlg(*view, m_system, m_registry);
    dlg.DoUninstall();
    if (dlg.m_report.empty()) return;
    std::string strText = "Uninstalling Hoverlex left some things in place:";
    // Each line becomes its own entry in m_failures while the user sees them all in one box; Fail
    // would record the joined text as a single entry.
    for (const std::string& line : dlg.m_report) {
        strText += "\n" + line;
        m_failures.push_back(line);
    }
    m_system.MessageBox(strText, kUninstallCaption);
}
