#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fakes/FakeRegistry.h"
#include "platform/FileOps.h"
#include "setup/FakeSetup.h"
#include "setup/FileSet.h"
#include "setup/SetupApp.h"
#include "setup/SetupKeys.h"
#include "support/ChildProcess.h"

// A distribution folder, a home with its desktop folders and a private
// temporary folder, all under one temporary folder; the fake user, system
// and registry; Setup over them.
class SetupFixture : public ::testing::Test {
public:
    SetupFixture() {
        m_strDist = m_root / "dist";
        m_strHome = m_root / "home";
        CreateDirectories(m_strDist);
        CreateDirectories(m_strHome);
        m_system.m_strHome = m_strHome;
        m_system.m_strProgramFiles = m_strHome + "/.local/share";
        m_system.m_shellFolders = {{"Startup", m_strHome + "/.config/autostart"},
                                   {"Programs", m_strHome + "/.local/share/applications"},
                                   {"Desktop", m_strHome + "/Desktop"}};
        m_system.m_strTemp = m_root / "private-tmp";
        m_system.m_strManifest = m_root / "state/installed.lst";
        ::mkdir(m_system.m_strTemp.c_str(), 0700);
        // Everything but the lessons, which the distribution does not have.
        for (const InstalledFile& f : kInstalledFileSet) {
            std::string name = f.pszShipped;
            if (name.starts_with("Lesson")) continue;
            Ship(name, "shipped " + name + "\n");
        }
        ::chmod((m_strDist + "/HovLex.ex_").c_str(), 0755);
        ::chmod((m_strDist + "/Setup.exe").c_str(), 0755);
    }

    void Ship(const std::string& strName, const std::string& data) {
        ASSERT_TRUE(WriteFileBytes(m_strDist + "/" + strName, data));
    }

    // The whole way through the wizard with Next everywhere, after the
    // boxes were set as given.
    void ScriptInstall(std::vector<UserAction> optionsActions = {UserAction::Next()}) {
        m_user.Expect(IDD_WELCOME, {UserAction::Next()});
        m_user.Expect(IDD_DESTINATION, {UserAction::Next()});
        m_user.Expect(IDD_SELECT_OPTIONS, std::move(optionsActions));
        m_user.Expect(IDD_SUCCESS, {UserAction::Next()});
    }
    void Run(const std::vector<std::string>& args) {
        CSetupApp app(m_registry, m_system, m_views, m_strDist);
        EXPECT_FALSE(app.InitInstance(args));
        EXPECT_TRUE(m_user.ScriptDone()) << "the user had more to do";
    }
    std::string InstallDir() const { return m_strHome + "/.local/share/Hoverlex"; }
    std::string GroupDir() const { return m_strHome + "/.local/share/applications/Hoverlex"; }

    CTempFolder m_root;
    std::string m_strDist, m_strHome;
    CFakeUser m_user;
    CFakeViewFactory m_views{m_user};
    CFakeSetupSystem m_system;
    CFakeRegistry m_registry;
};
