#pragma once

#include <QDialog>
#include <functional>

#include "app/AboutDlg.h"

// The About box: icon 128, the maker's bitmap 149, the product and version,
// and OK.
class CAboutDialog : public QDialog, public IAboutView {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* pParent = nullptr);
    int RunModal(const CAboutDlg& dlg) override;

    // Replaces the modal run (tests): called with the dialog built, instead
    // of waiting for the user.
    std::function<void(CAboutDialog&)> m_whileShown;

private:
    class QLabel* m_pProduct = nullptr;
};
