#pragma once

#include <QApplication>
#include <memory>

#include "setup/SetupSystem.h"

// The system as Setup sees it on Linux: the XDG folders, posix_spawn, and
// the desktop's beep and message boxes.
class CQtSetupSystem : public ISetupSystem {
public:
    std::string GetProgramFilesDir() override;
    std::string GetShellFolder(const std::string& strName) override;
    std::string GetHomeFolder() override;
    std::string GetTempPath(std::string& strError) override;
    std::string GetManifestFile() override;
    void MessageBox(const std::string& strText, const std::string& strCaption) override;
    void MessageBeep(unsigned nType) override;
    void Sleep(int nMilliseconds) override;
    int GetCurrentProcessId() override;
    std::string GetEnvironmentVariable(const std::string& strName) override;
    int CreateProcess(const SpawnRequest& request) override;
    bool WaitForProcessEnd(int nPid, int nTimeoutMs) override;

private:
    // The application a box needs where Setup made none (the second stage),
    // gone with this object, before the process's static objects.
    int m_nArgc = 1;
    std::unique_ptr<QApplication> m_pOwnApp;
};
