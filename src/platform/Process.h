#pragma once

// Ending the process at once (ExitProcess): no destructors run, no settings
// are saved.
class IProcessControl {
public:
    virtual ~IProcessControl() = default;

    // Ends the process with the exit code. The real one does not return; a
    // fake in a test records the call and returns, so callers return at once
    // after calling it.
    virtual void ExitProcess(int nExitCode) = 0;
};

// The real one: _exit, so that nothing more runs.
class CProcessControl : public IProcessControl {
public:
    void ExitProcess(int nExitCode) override;
};
