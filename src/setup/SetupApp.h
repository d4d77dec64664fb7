#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"
#include "setup/SetupDialog.h"
#include "setup/SetupSystem.h"

// What the command line asks for.
enum class SetupCommand { Install, Uninstall, Uninstall2, None };

// Setup: the install wizard, and the two stages of uninstalling.
class CSetupApp {
public:
    // strSourceDir: where the shipped files are copied from (the current
    // directory, normally the folder that holds Setup).
    CSetupApp(IRegistry& registry, ISetupSystem& system, ISetupViewFactory& views,
              std::string strSourceDir = ".");

    // The arguments after the program's name: none installs, exactly
    // "/UNINSTALL" or "/UNINSTALL2" uninstalls; anything else does nothing.
    static SetupCommand ParseCommandLine(const std::vector<std::string>& args);

    // Runs what the command line asks for; always false, as the process ends
    // when it is done.
    bool InitInstance(const std::vector<std::string>& args);

    void RunWizard();
    // Asks, copies Setup to the temporary folder and starts the copy with
    // "/UNINSTALL2".
    void UninstallFirstStage();
    // Waits for the first stage to end, then removes everything.
    void UninstallSecondStage();

    // What could not be done, one line each.
    const std::vector<std::string>& Failures() const { return m_failures; }

    // How long the second stage waits for the first to end.
    static constexpr int kWaitForFirstStageMs = 30000;

private:
    // Records a failure of uninstalling and tells the user.
    void Fail(const std::string& strText);

    IRegistry& m_registry;
    ISetupSystem& m_system;
    ISetupViewFactory& m_views;
    std::string m_strSourceDir;
    std::string m_strKey;  // the key path being worked on
    std::vector<std::string> m_failures;
};
