#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <optional>

#include "setup/SetupDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

// A dialog of Setup as a QDialog, laid out from its template. It makes no
// decisions: its buttons go to the controller, which ends it.
class CSetupDialogView : public ISetupDialogView {
public:
    CSetupDialogView() = default;
    ~CSetupDialogView() override;

    int DoModal(CSetupDialog& dlg) override;
    void EndDialog(int nResult) override;
    // Setup's changing texts are folder paths: file-system bytes.
    void SetDlgItemText(int nID, const std::string& strText) override;
    std::string GetDlgItemText(int nID) const override;
    void CheckDlgButton(int nID, bool bChecked) override;
    bool IsDlgButtonChecked(int nID) const override;
    std::optional<std::string> BrowseForSave(const std::string& strTitle, const std::string& strInitialDir,
                                             const std::string& strFileName) override;

private:
    // Lays the window out from its template, each control's id mapped to its
    // widget; returns the default button, if any.
    QPushButton* BuildWindow(QDialog& window, const DialogTemplate& tmpl, CSetupDialog& dlg);
    // A button that hands its clicks to the controller.
    QPushButton* MakeButton(QDialog& window, const DialogControl& c, CSetupDialog& dlg);
    // Starts the controller and runs the window until the controller ends
    // it; the result it ended with.
    int RunWindow(QDialog& window, CSetupDialog& dlg, QPushButton* pDefault);
    QWidget* Control(int nID) const;

    QDialog* m_pDialog = nullptr;
    std::map<int, QWidget*> m_controls;
    bool m_bEnded = false;
    int m_nResult = -1;
};

class CSetupViewFactory : public ISetupViewFactory {
public:
    std::unique_ptr<ISetupDialogView> CreateView(int nIDTemplate) override;
};
