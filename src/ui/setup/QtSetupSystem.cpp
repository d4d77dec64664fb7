#include "ui/setup/QtSetupSystem.h"

#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Spawn.h"
#include "platform/XdgPaths.h"

std::string CQtSetupSystem::GetProgramFilesDir() {
    return ProgramFilesDir();
}

std::string CQtSetupSystem::GetShellFolder(const std::string& strName) {
    return ShellFolder(strName);
}

std::string CQtSetupSystem::GetHomeFolder() {
    return HomeFolder();
}

std::string CQtSetupSystem::GetTempPath() {
    return PrivateTempFolder();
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
