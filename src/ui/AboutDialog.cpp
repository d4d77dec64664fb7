/*
 * Builds the About box once and fills in its caption and product text on each run. RunModal then
 * either waits for the user or, when m_whileShown is set, calls that function with the box on
 * screen.
 */
#include "ui/AboutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/HovLexView.h"
#include "ui/QtResources.h"
#include "ui/QtText.h"

namespace {
// The program's icon as the box shows it: the large of its two sizes.
constexpr int kIconSize = 32;
}  // namespace

CAboutDialog::CAboutDialog(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("HoverlexAbout"));
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(LoadIcon(IDR_MAINFRAME).pixmap(kIconSize, kIconSize));
    auto* pMaker = new QLabel(this);
    pMaker->setPixmap(LoadBitmap(IDB_MAKER));
    m_pProduct = new QLabel(this);
    m_pProduct->setObjectName(QStringLiteral("Product"));
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* pRow = new QHBoxLayout;
    // The row has no parent yet; addLayout below hands it to the column, which owns it from then
    // on.
    pRow->addWidget(pIcon);
    pRow->addWidget(m_pProduct, 1);
    pRow->addWidget(pMaker);
    auto* pColumn = new QVBoxLayout(this);
    pColumn->addLayout(pRow);
    pColumn->addWidget(pOk, 0, Qt::AlignRight);
}

int CAboutDialog::RunModal(const CAboutDlg& dlg) {
    setWindowTitle(ToQString(dlg.GetCaption()));
    m_pProduct->setText(ToQString(dlg.GetProductText()));
    // No event loop is run here, so the callback has to do its work before it returns, and the
    // result is 1 as for OK.
    if (m_whileShown) {
        show();
        m_whileShown(*this);
        hide();
        return 1;
    }
    // Escape and the close box reject the dialog, which gives 2.
    return exec() == QDialog::Accepted ? 1 : 2;
}
