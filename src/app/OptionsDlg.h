#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

class COptionsDlg;

// Control identifiers of the options dialog.
inline constexpr int IDC_OPTIONS_MEMFILE = 1000;
inline constexpr int IDC_OPTIONS_BROWSE = 3;
inline constexpr int IDC_OPTIONS_FIRST = 1016;
inline constexpr int IDC_OPTIONS_SECOND = 1020;

// What the options dialog asks of its window. Combo-box texts are code page
// 1251; the edit box holds a path in the file system's bytes.
class IOptionsView {
public:
    virtual ~IOptionsView() = default;
    // Shows the dialog modally: calls OnInitDialog once the controls exist,
    // forwards Browse, the lists' choices and OK to the controller, and
    // returns what EndDialog was given (IDCANCEL for Cancel, Escape or the
    // close box, -1 when it cannot be shown).
    virtual int RunModal(COptionsDlg& dlg) = 0;
    virtual void EndDialog(int nResult) = 0;

    virtual std::string GetEditText(int nId) const = 0;
    virtual void SetEditText(int nId, const std::string& strText) = 0;
    // Inserts a list entry at a position of the combo box's list.
    virtual void InsertComboString(int nId, int nIndex, const std::string& strText) = 0;
    // The text of the combo box's edit field.
    virtual std::string GetComboText(int nId) const = 0;
    // Selects the list entry (which also puts its text into the edit field).
    virtual void SetComboSelection(int nId, int nIndex) = 0;
    // Puts text into the edit field without selecting a list entry.
    virtual void SetComboEditText(int nId, const std::string& strText) = 0;
    // The list entry selected, or -1.
    virtual int GetComboSelection(int nId) const = 0;

    // The open-file dialog: title and filter in code page 1251, the initial
    // folder and the chosen path in the file system's bytes. False when the
    // user cancels. The current directory never changes.
    virtual bool GetOpenFileName(const std::string& strTitle, const std::string& strFilterName,
                                 const std::string& strPattern, const std::string& strInitialDir,
                                 std::string& strPath) = 0;
};

// The options dialog: the symbols memory file and the language pair.
class COptionsDlg {
public:
    COptionsDlg(IOptionsView& view, IRegistry& registry);

    // Runs the dialog; IDOK, IDCANCEL, or -1 when it cannot be shown.
    int DoModal();
    // Whether the dialog's window exists (it runs).
    bool IsOpen() const { return m_bOpen; }

    // Handlers, called by the view.
    bool OnInitDialog();
    void OnBrowse();
    void OnSelEndOkFirst();
    void OnSelEndOkSecond();
    void OnOK();
    void OnCancel();

    // Data exchange between the members and the controls: bSave takes the
    // controls' values, otherwise the members are written to the controls.
    void UpdateData(bool bSave);

    std::string m_strLangFirst;
    std::string m_strLangSecond;
    std::string m_strMemFile;
    std::string m_strNameFirst;
    std::string m_strNameSecond;

private:
    void WriteComboString(int nId, const std::string& strText);
    std::string SelectedEntry(int nId) const;

    IOptionsView& m_view;
    IRegistry& m_registry;
    std::vector<std::string> m_listEntries;  // the same list in both boxes
    bool m_bOpen = false;
};
