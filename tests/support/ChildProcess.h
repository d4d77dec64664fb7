#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A program a test starts and owns: spawned without a shell, with extra
// environment variables, killed (with its process group) when the object
// goes unless it has ended.
class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // argv[0] is looked up on PATH when it has no "/". env entries are
    // "NAME=value", added to (or replacing in) the test's own environment.
    // stdoutFile / stderrFile: empty keeps the test's own streams.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               const std::string& strWorkDir = {}, const std::string& strStdoutFile = {},
               const std::string& strStderrFile = {});
    pid_t Pid() const { return m_pid; }
    bool IsRunning();
    // Waits for the end, at most the timeout; the exit status, or -1 on a
    // time-out, or 128 + signal for a killed program.
    int Wait(std::chrono::milliseconds timeout);
    void Kill(int nSignal = 15);

private:
    pid_t m_pid = -1;
    int m_nStatus = -1;
};

// Runs a program to its end (at most the timeout) and returns its exit
// status (-1 on a time-out or failure to start); its standard output goes
// to *pOut when given.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               std::string* pOut = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Calls the check every few milliseconds until it holds or the time is up.
bool PollUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20));

// A temporary folder that is removed with everything in it at the end.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const std::string& Path() const { return m_strPath; }
    std::string operator/(const std::string& strName) const { return m_strPath + "/" + strName; }

private:
    std::string m_strPath;
};

// A whole file as bytes (empty when missing), and writing one.
std::string ReadFileBytes(const std::string& strPath);
bool WriteFileBytes(const std::string& strPath, const std::string& data);
