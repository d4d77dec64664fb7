#include "ui/setup/QtSetupSystem.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/Spawn.h"
#include "platform/XdgPaths.h"
#include "ui/QtText.h"

std::string CQtSetupSystem::GetProgramFilesDir() {
    return ProgramFilesDir();
}

std::string CQtSetupSystem::GetShellFolder(const std::string& strName) {
    return ShellFolder(strName);
}

std::string CQtSetupSystem::GetHomeFolder() {
    return HomeFolder();
}

std::string CQtSetupSystem::GetTempPath(std::string& strError) {
    return PrivateTempFolder(&strError);
}

std::string CQtSetupSystem::GetManifestFile() {
    return InstallManifestFile();
}

void CQtSetupSystem::MessageBox(const std::string& strText, const std::string& strCaption) {
    // The second stage runs without a window of its own; it opens the
    // display only to tell what went wrong, and where there is no display
    // the text stays on the standard error stream (main() writes it there).
    if (!qApp) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) return;
        static char s_szName[] = "Setup";
        static char* s_argv[] = {s_szName, nullptr};
        m_pOwnApp = std::make_unique<QApplication>(m_nArgc, s_argv);
    }
    // Paths in the text keep the file system's bytes.
    QMessageBox::warning(nullptr, PathToQString(strCaption), PathToQString(strText));
}

void CQtSetupSystem::MessageBeep(unsigned /*nType*/) {
    // The desktop has one beep for every kind.
    if (qApp) QApplication::beep();
}

void CQtSetupSystem::Sleep(int nMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

int CQtSetupSystem::GetCurrentProcessId() {
    return static_cast<int>(::getpid());
}

std::string CQtSetupSystem::GetEnvironmentVariable(const std::string& strName) {
    const char* v = std::getenv(strName.c_str());
    return v ? v : "";
}

int CQtSetupSystem::CreateProcess(const SpawnRequest& request) {
    return static_cast<int>(SpawnProcess(request));
}

bool CQtSetupSystem::WaitForProcessEnd(int nPid, int nTimeoutMs) {
    return ::WaitForProcessEnd(static_cast<pid_t>(nPid), nTimeoutMs);
}
