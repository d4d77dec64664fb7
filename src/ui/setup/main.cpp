// Setup: installs HovLex with a wizard, and removes it in two stages.

#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"
#include "ui/setup/SetupDialogView.h"
#include "ui/setup/QtSetupSystem.h"
#include "setup/SetupApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const SetupCommand command = CSetupApp::ParseCommandLine(args);
    // Only the wizard and the question of the first stage show a window; the
    // second stage and an unknown command need no display at all. Qt gets no
    // arguments of its own, so it takes none of Setup's away.
    int nQtArgc = 1;
    std::unique_ptr<QApplication> pApp;
    if (command == SetupCommand::Install || command == SetupCommand::Uninstall)
        pApp = std::make_unique<QApplication>(nQtArgc, argv);

    CRegistryStore registry;
    CQtSetupSystem system;
    CSetupViewFactory views;
    CSetupApp app(registry, system, views);
    app.InitInstance(args);
    // What failed is also told to whoever watches the output (uninstalling
    // tells the user in a box as well).
    for (const std::string& failure : app.Failures()) std::cerr << "Setup: " << failure << "\n";
    return 0;
}
