#pragma once

#include <string>

#include "platform/Spawn.h"

// Beep kinds (MessageBeep).
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_ICONQUESTION = 0x20;

// What Setup asks of the system beyond the registry and the files: the
// platform's folders, sounds, time and processes. main() hands the real one
// over; tests hand a fake.
class ISetupSystem {
public:
    virtual ~ISetupSystem() = default;

    // "ProgramFilesDir": where programs are installed; empty when it cannot
    // be read.
    virtual std::string GetProgramFilesDir() = 0;
    // The user's shell folder by its name ("Startup", "Programs",
    // "Desktop"); empty when it cannot be read.
    virtual std::string GetShellFolder(const std::string& strName) = 0;
    // The user's home folder.
    virtual std::string GetHomeFolder() = 0;
    // The user's private temporary folder (mode 0700, no folder on its way
    // open to another user); empty, with the reason in strError, when there
    // is none.
    virtual std::string GetTempPath(std::string& strError) = 0;
    // The file of Setup's record of what it installed (CInstallManifest).
    virtual std::string GetManifestFile() = 0;
    // Tells the user something went wrong; returns when they pressed OK.
    virtual void MessageBox(const std::string& strText, const std::string& strCaption) = 0;

    virtual void MessageBeep(unsigned nType) = 0;
    virtual void Sleep(int nMilliseconds) = 0;

    virtual int GetCurrentProcessId() = 0;
    virtual std::string GetEnvironmentVariable(const std::string& strName) = 0;
    // Starts a program; its process id, or -1.
    virtual int CreateProcess(const SpawnRequest& request) = 0;
    // Waits at most the timeout for the process to end; true when it has.
    virtual bool WaitForProcessEnd(int nPid, int nTimeoutMs) = 0;
};
