/*
 * Builds the options window from fixed-position controls and links it to a controller that lives
 * outside it. RunModal attaches the controller, lets it fill the emptied controls and blocks in
 * exec; clicks then go to the controller, which reads and writes the controls by resource number
 * and closes the window through EndDialog. The pointer to the controller is set only during
 * RunModal, so every handler that uses it checks it first.
 */
#include "ui/OptionsDialog.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>

#include "app/Dialog.h"
#include "ui/DialogUnits.h"
#include "ui/QtText.h"

COptionsDialog::COptionsDialog(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("HoverlexOptions"));
    setWindowTitle(QStringLiteral("Options - Hoverlex"));
    setFixedSize(DialogRect(0, 0, 212, 90).size());

    auto* pLabel = new QLabel(QStringLiteral("Symbols memory file:"), this);
    pLabel->setGeometry(DialogRect(7, 7, 93, 8));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("MemFile"));
    m_pEdit->setGeometry(DialogRect(5, 16, 145, 12));
    m_pBrowse = new QPushButton(QStringLiteral("B&rowse..."), this);
    m_pBrowse->setGeometry(DialogRect(154, 15, 50, 14));

    auto* pGroup = new QGroupBox(QStringLiteral("Language"), this);
    pGroup->setAlignment(Qt::AlignHCenter);
    pGroup->setGeometry(DialogRect(5, 30, 145, 30));
    // The labels and lists are siblings of the group box, not its children, so it goes to the
    // bottom of the stack and cannot cover them.
    pGroup->lower();
    auto* pFirstLabel = new QLabel(QStringLiteral("First"), this);
    pFirstLabel->setAlignment(Qt::AlignHCenter);
    pFirstLabel->setGeometry(DialogRect(15, 35, 42, 8));
    auto* pArrow = new QLabel(QStringLiteral("->"), this);
    pArrow->setAlignment(Qt::AlignHCenter);
    pArrow->setGeometry(DialogRect(73, 46, 10, 10));
    auto* pSecondLabel = new QLabel(QStringLiteral("Second"), this);
    pSecondLabel->setAlignment(Qt::AlignHCenter);
    pSecondLabel->setGeometry(DialogRect(94, 35, 41, 8));

    // With NoInsert, pressing Enter on typed text does not add it to the list, so indices stay as
    // the controller inserted them.
    for (QComboBox** ppCombo : {&m_pFirst, &m_pSecond}) {
        *ppCombo = new QComboBox(this);
        (*ppCombo)->setEditable(true);
        (*ppCombo)->setInsertPolicy(QComboBox::NoInsert);
    }
    m_pFirst->setObjectName(QStringLiteral("First"));
    m_pSecond->setObjectName(QStringLiteral("Second"));
    m_pFirst->setGeometry(DialogRect(11, 44, 58, 12));
    // The first list ends at 11 + 58 = 69, the arrow spans 73 to 83 and this list starts at 87,
    // which leaves 4 units on either side of the arrow.
    m_pSecond->setGeometry(DialogRect(87, 44, 58, 12));

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setGeometry(DialogRect(99, 71, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setGeometry(DialogRect(154, 71, 50, 14));

    connect(m_pBrowse, &QPushButton::clicked, this, [this] {
        if (m_pDlg) m_pDlg->OnBrowse();
    });
    connect(m_pOk, &QPushButton::clicked, this, [this] {
        if (m_pDlg) m_pDlg->OnOK();
    });
    // Goes through reject, as Escape and the window's close button do, so all three end in the
    // same OnCancel.
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
    // A choice from the list (not text typed by hand) is what the dialog
    // takes as a selection.
    connect(m_pFirst, &QComboBox::activated, this, [this] {
        if (m_pDlg) m_pDlg->OnSelEndOkFirst();
    });
    connect(m_pSecond, &QComboBox::activated, this, [this] {
        if (m_pDlg) m_pDlg->OnSelEndOkSecond();
    });
}

// The widgets are kept between runs, so old entries are cleared before OnInitDialog inserts new
// ones. Any code from exec other than IDOK, such as the 0 of a plain reject, is returned as
// IDCANCEL.
int COptionsDialog::RunModal(COptionsDlg& dlg) {
    m_pDlg = &dlg;
    m_pFirst->clear();
    m_pSecond->clear();
    m_pEdit->clear();
    dlg.OnInitDialog();
    m_pEdit->setFocus();
    const int nResult = exec();
    m_pDlg = nullptr;
    return nResult == IDOK ? IDOK : IDCANCEL;
}

void COptionsDialog::EndDialog(int nResult) { done(nResult); }

// While a controller is attached the window does not close by itself: OnCancel decides. EndDialog
// closes through done, not reject, so it does not come back here.
void COptionsDialog::reject() {
    if (m_pDlg) m_pDlg->OnCancel();
    else QDialog::reject();
}

QComboBox* COptionsDialog::Combo(int nId) const {
    return nId == IDC_OPTIONS_FIRST ? m_pFirst : nId == IDC_OPTIONS_SECOND ? m_pSecond : nullptr;
}

std::string COptionsDialog::GetEditText(int nId) const {
    return nId == IDC_OPTIONS_MEMFILE ? PathFromQString(m_pEdit->text()) : std::string();
}

void COptionsDialog::SetEditText(int nId, const std::string& strText) {
    if (nId == IDC_OPTIONS_MEMFILE) m_pEdit->setText(PathToQString(strText));
}

void COptionsDialog::InsertComboString(int nId, int nIndex, const std::string& strText) {
    if (QComboBox* pCombo = Combo(nId)) pCombo->insertItem(nIndex, ToQString(strText));
}

std::string COptionsDialog::GetComboText(int nId) const {
    const QComboBox* pCombo = Combo(nId);
    return pCombo ? FromQString(pCombo->currentText()) : std::string();
}

// Setting the index from code does not emit activated, so the controller gets no selection call
// for its own change. An index without an item leaves the edit text empty.
void COptionsDialog::SetComboSelection(int nId, int nIndex) {
    if (QComboBox* pCombo = Combo(nId)) {
        pCombo->setCurrentIndex(nIndex);
        pCombo->setEditText(pCombo->itemText(nIndex));
    }
}

void COptionsDialog::SetComboEditText(int nId, const std::string& strText) {
    if (QComboBox* pCombo = Combo(nId)) {
        // The index goes first, because dropping the selection also clears the edit text.
        // Afterwards GetComboSelection gives -1 while GetComboText gives strText.
        pCombo->setCurrentIndex(-1);
        pCombo->setEditText(ToQString(strText));
    }
}

int COptionsDialog::GetComboSelection(int nId) const {
    const QComboBox* pCombo = Combo(nId);
    return pCombo ? pCombo->currentIndex() : -1;
}

bool COptionsDialog::GetOpenFileName(const std::string& strTitle, const std::string& strFilterName,
                                     const std::string&, const std::string& strInitialDir,
                                     std::string& strPath) {
    const QString strDir = PathToQString(strInitialDir);
    // The filter's name carries its pattern, as Qt reads it.
    const QString strChosen = m_fileChooser
                                  ? m_fileChooser(strDir)
                                  : QFileDialog::getOpenFileName(this, ToQString(strTitle), strDir,
                                                                 ToQString(strFilterName));
    // A cancelled choice comes back empty; strPath then keeps its old value.
    if (strChosen.isEmpty()) return false;
    strPath = PathFromQString(strChosen);
    return true;
}
