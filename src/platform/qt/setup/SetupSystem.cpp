/*
 * Gives the setup its folders, environment, sleep, beep and processes by passing each call on to
 * the platform helpers, Qt or the C++ and POSIX libraries; it keeps no state of its own here.
 */
#include "platform/qt/setup/SetupSystem.h"

#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Spawn.h"
#include "platform/XdgPaths.h"

std::string CSetupSystem::GetProgramFilesDir() {
    return ProgramFilesDir();
}

std::string CSetupSystem::GetShellFolder(const std::string& strName) {
    return ShellFolder(strName);
}

std::string CSetupSystem::GetHomeFolder() {
    return HomeFolder();
}

std::string CSetupSystem::GetTempPath() {
    return PrivateTempFolder();
}

// Without a QApplication there is nothing to beep through, and the call does nothing.
void CSetupSystem::MessageBeep(unsigned /*nType*/) {
    // The desktop has one beep for every kind.
    if (qApp) QApplication::beep();
}

void CSetupSystem::Sleep(int nMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

int CSetupSystem::GetCurrentProcessId() {
    return static_cast<int>(::getpid());
}

// An unset variable and an empty one both come back as "".
std::string CSetupSystem::GetEnvironmentVariable(const std::string& strName) {
    const char* v = std::getenv(strName.c_str());
    return v ? v : "";
}

int CSetupSystem::CreateProcess(const SpawnRequest& request) {
    return static_cast<int>(SpawnProcess(request));
}

bool CSetupSystem::WaitForProcessEnd(int nPid, int nTimeoutMs) {
    // The leading :: picks the free function; without it the method would call itself.
    return ::WaitForProcessEnd(static_cast<pid_t>(nPid), nTimeoutMs);
}
