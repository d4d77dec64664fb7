#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/OptionsDlg.h"

// The options dialog's window: "Options - Hoverlex" with the memory file's
// edit box and Browse, the two language lists, OK and Cancel.
class COptionsDialog : public QDialog, public IOptionsView {
    Q_OBJECT
public:
    explicit COptionsDialog(QWidget* pParent = nullptr);

    int RunModal(COptionsDlg& dlg) override;
    void EndDialog(int nResult) override;
    std::string GetEditText(int nId) const override;
    void SetEditText(int nId, const std::string& strText) override;
    void InsertComboString(int nId, int nIndex, const std::string& strText) override;
    std::string GetComboText(int nId) const override;
    void SetComboSelection(int nId, int nIndex) override;
    void SetComboEditText(int nId, const std::string& strText) override;
    int GetComboSelection(int nId) const override;
    bool GetOpenFileName(const std::string& strTitle, const std::string& strFilterName,
                         const std::string& strPattern, const std::string& strInitialDir,
                         std::string& strPath) override;

    // The controls, for the tests.
    QLineEdit* MemFileEdit() const { return m_pEdit; }
    QComboBox* Combo(int nId) const;
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* BrowseButton() const { return m_pBrowse; }

    // Replaces the file dialog (tests): returns the path chosen, or empty.
    std::function<QString(const QString& strInitialDir)> m_fileChooser;

public:
    void reject() override;

private:
    COptionsDlg* m_pDlg = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QComboBox* m_pFirst = nullptr;
    QComboBox* m_pSecond = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
