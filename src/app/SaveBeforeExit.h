#pragma once

#include <functional>
#include <utility>

#include "platform/Process.h"

// Ending the process at once (a dictionary missing when the dictionary
// window opens, an unknown language code) with what must not be lost saved
// first: the main window registers what to save, and every part that ends
// the process is given this object instead of the bare process control.
class CSaveBeforeExit : public IProcessControl {
public:
    explicit CSaveBeforeExit(IProcessControl& process) : m_process(process) {}

    // What to save; an empty function saves nothing.
    void SetSaver(std::function<void()> fnSave) { m_fnSave = std::move(fnSave); }

    // Saves once (a save that itself ends the process does not save again),
    // then ends the process with the exit code.
    void ExitProcess(int nExitCode) override {
        if (std::function<void()> fnSave = std::exchange(m_fnSave, nullptr)) fnSave();
        m_process.ExitProcess(nExitCode);
    }

private:
    IProcessControl& m_process;
    std::function<void()> m_fnSave;
};
