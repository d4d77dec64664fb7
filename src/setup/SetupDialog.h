#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The dialogs of Setup: each controller (a CSetupDialog) holds the dialog's
// members, data exchange and handlers; its view shows the dialog's template
// and hands the user's buttons back to it.

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Dialog templates.
inline constexpr int IDD_WELCOME = 102;
inline constexpr int IDD_SELECT_OPTIONS = 131;
inline constexpr int IDD_DESTINATION = 133;
inline constexpr int IDD_NOT_COMPLETE = 135;
inline constexpr int IDD_SUCCESS = 136;
inline constexpr int IDD_UNINSTALL = 137;

// Controls.
inline constexpr int IDC_BROWSE = 3;
inline constexpr int IDC_STARTUP = 1003;
inline constexpr int IDC_GROUP = 1004;
inline constexpr int IDC_DESKTOP = 1005;
inline constexpr int IDC_DEST_LABEL = 1006;

// Icons.
inline constexpr int IDI_SETUP = 128;
inline constexpr int IDI_QUESTION = 138;

// One control of a template. Texts are code page 1251; "\n" breaks a line
// and "&" marks the access key.
struct DialogControl {
    enum Kind { DefaultButton, Button, Icon, Text, GroupBox, CheckBox };
    Kind kind;
    int nID;  // 0 for controls nobody addresses
    const char* pszText;
    int nIcon = 0;   // for an Icon
    int nGroup = 0;  // the group box (by its position in the list, +1) holding it, or 0
};

struct DialogTemplate {
    int nID;
    int cx, cy;  // dialog units
    const char* pszCaption;
    bool bAppWindow;  // gets a taskbar button of its own
    std::vector<DialogControl> controls;
};

// The templates of Setup's dialogs by number; nullptr for another number.
const DialogTemplate* FindSetupTemplate(int nID);

class CSetupDialog;

// What a dialog asks of its window.
class ISetupDialogView {
public:
    virtual ~ISetupDialogView() = default;
    // Shows the dialog modally: calls dlg.OnInitDialog() once the controls
    // exist; button 1 (and Return) calls dlg.OnOK(), button 2, Escape and
    // closing the window call dlg.OnCancel(), any other button
    // dlg.OnCommand(id). Returns the result given to EndDialog, or -1 when
    // the window could not be made.
    virtual int DoModal(CSetupDialog& dlg) = 0;
    virtual void EndDialog(int nResult) = 0;
    virtual void SetDlgItemText(int nID, const std::string& strText) = 0;
    virtual std::string GetDlgItemText(int nID) const = 0;
    virtual void CheckDlgButton(int nID, bool bChecked) = 0;
    virtual bool IsDlgButtonChecked(int nID) const = 0;
    // A "Save As" file dialog with the title, the initial folder and the
    // proposed name; the full path chosen, or nothing when cancelled.
    virtual std::optional<std::string> BrowseForSave(const std::string& strTitle,
                                                     const std::string& strInitialDir,
                                                     const std::string& strFileName) = 0;
};

// Makes the window of each dialog.
class ISetupViewFactory {
public:
    virtual ~ISetupViewFactory() = default;
    virtual std::unique_ptr<ISetupDialogView> CreateView(int nIDTemplate) = 0;
};

class CSetupDialog {
public:
    CSetupDialog(int nIDTemplate, ISetupDialogView& view) : m_nIDTemplate(nIDTemplate), m_view(view) {}
    virtual ~CSetupDialog() = default;
    CSetupDialog(const CSetupDialog&) = delete;
    CSetupDialog& operator=(const CSetupDialog&) = delete;

    int DoModal() { return m_view.DoModal(*this); }
    int GetTemplateID() const { return m_nIDTemplate; }
    const DialogTemplate& GetTemplate() const { return *FindSetupTemplate(m_nIDTemplate); }

    // Handlers, called by the view.
    virtual bool OnInitDialog() {
        UpdateData(false);
        return true;
    }
    virtual void OnOK() {
        if (UpdateData(true)) EndDialog(IDOK);
    }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnCommand(int /*nID*/) {}

    void EndDialog(int nResult) { m_view.EndDialog(nResult); }
    // false: members to the controls; true: controls to the members.
    bool UpdateData(bool bSaveAndValidate) {
        DoDataExchange(bSaveAndValidate);
        return true;
    }

protected:
    virtual void DoDataExchange(bool /*bSave*/) {}
    const int m_nIDTemplate;
    ISetupDialogView& m_view;
};

// The dialogs without members or handlers of their own.
class CWelcomeDlg : public CSetupDialog {
public:
    explicit CWelcomeDlg(ISetupDialogView& view) : CSetupDialog(IDD_WELCOME, view) {}
};

class CNotCompleteDlg : public CSetupDialog {
public:
    explicit CNotCompleteDlg(ISetupDialogView& view) : CSetupDialog(IDD_NOT_COMPLETE, view) {}
};

class CSuccessDlg : public CSetupDialog {
public:
    explicit CSuccessDlg(ISetupDialogView& view) : CSetupDialog(IDD_SUCCESS, view) {}
};
