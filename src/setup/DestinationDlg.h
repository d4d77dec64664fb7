#pragma once

#include <string>
#include <vector>

#include "setup/SetupDialog.h"
#include "setup/SetupSystem.h"

// Choose Destination Location: shows where Setup installs, lets the user
// browse for another folder, and copies the file set there on Next.
class CDestinationDlg : public CSetupDialog {
public:
    // strSourceDir: the folder the shipped files are copied from.
    CDestinationDlg(ISetupDialogView& view, ISetupSystem& system, std::string strSourceDir);

    void OnOK() override;
    void OnCommand(int nID) override;
    void OnBrowse();

    std::string m_strProgramFiles;
    std::string m_strDestDir;
    bool m_bBrowsed = false;
    std::string m_strDestLabel;
    // What could not be done, for the record on the standard error stream.
    std::vector<std::string> m_failures;

protected:
    void DoDataExchange(bool bSave) override;

private:
    void ReadProgramFilesDir();

    ISetupSystem& m_system;
    std::string m_strSourceDir;
};
