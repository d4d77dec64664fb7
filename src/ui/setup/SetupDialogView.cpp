/*
 * Builds Setup's dialogs as Qt windows from templates and hands what the user does to a
 * controller, the CSetupDialog given to DoModal. DoModal finds the template, BuildWindow creates
 * the widgets and records those with an id in m_controls, and RunWindow starts the controller and
 * then the event loop. Clicks, Escape and the close button only call the controller; the window
 * ends when EndDialog is called, which also sets the result that DoModal returns. The text and
 * check box methods find their widgets through m_controls, so they have an effect only while
 * DoModal runs.
 */
#include "ui/setup/SetupDialogView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <map>

#include "ui/QtText.h"

namespace {

// A null text gives an empty string, so a template entry may leave its text out.
QString FromText(const char* psz) {
    return ToQString(psz ? psz : "");
}

// The pictures come from the application's style, so a QApplication must exist by now.
QIcon SetupIcon(int nIcon) {
    QStyle* style = QApplication::style();
    return style->standardIcon(nIcon == IDI_QUESTION ? QStyle::SP_MessageBoxQuestion
                                                     : QStyle::SP_ComputerIcon);
}

// Escape, the window's Close and button 2 all go to the controller's
// OnCancel; only the controller ends the dialog.
class CSetupWindow : public QDialog {
public:
    explicit CSetupWindow(CSetupDialog& dlg) : m_dlg(dlg) {}
    // Replaces QDialog's own reject(), which would close the window at once; here it stays open
    // until EndDialog is called.
    void reject() override { m_dlg.OnCancel(); }
    // done() makes exec() return and does not pass through reject(), so ending the dialog does not
    // call OnCancel again.
    void EndWith(int nResult) { QDialog::done(nResult); }

private:
    CSetupDialog& m_dlg;
};

}  // namespace

CSetupDialogView::~CSetupDialogView() = default;

QWidget* CSetupDialogView::Control(int nID) const {
    auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second;
}

// Returns -1 without showing a window when the template is unknown. The window lives on this
// call's stack, so dlg has to outlive the call but the view may be used again afterwards.
int CSetupDialogView::DoModal(CSetupDialog& dlg) {
    const DialogTemplate* pTemplate = FindSetupTemplate(dlg.GetTemplateID());
    if (!pTemplate) return -1;
    CSetupWindow window(dlg);
    m_pDialog = &window;
    m_controls.clear();
    // Reset for a view that is run a second time: a flag left from the last run would make
    // RunWindow return before showing anything.
    m_bEnded = false;
    m_nResult = -1;

    QPushButton* pDefault = BuildWindow(window, *pTemplate, dlg);
    const int nResult = RunWindow(window, dlg, pDefault);

    // The widgets die with the window at the end of this function; clearing both members keeps
    // later calls from reaching deleted objects.
    m_controls.clear();
    m_pDialog = nullptr;
    return nResult;
}

QPushButton* CSetupDialogView::BuildWindow(QDialog& window, const DialogTemplate& tmpl, CSetupDialog& dlg) {
    window.setWindowTitle(FromText(tmpl.pszCaption));
    window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    // Dialog units: a quarter of the average character width across, an
    // eighth of the font's height down.
    QFontMetrics fm(window.font());
    // Multiplying before dividing keeps the fraction: 3 units at 7 pixels a character give 21 / 4
    // = 5, while 3 * (7 / 4) would give 3. It is only a minimum, so longer texts can still widen
    // the window.
    window.setMinimumSize(tmpl.cx * fm.averageCharWidth() / 4, tmpl.cy * fm.height() / 8);

    // The icon on the left, the texts and group boxes beside it, the
    // buttons that belong to no group in a row at the bottom.
    auto* pMain = new QVBoxLayout(&window);
    auto* pTop = new QHBoxLayout;
    auto* pText = new QVBoxLayout;
    auto* pButtons = new QHBoxLayout;
    // The stretch comes before the first button and pushes the row to the right.
    pButtons->addStretch(1);
    pMain->addLayout(pTop, 1);
    pTop->addLayout(pText, 1);
    std::map<int, QHBoxLayout*> groupLayouts;
    QPushButton* pDefault = nullptr;
    QIcon icon;

    for (size_t i = 0; i < tmpl.controls.size(); ++i) {
        const DialogControl& c = tmpl.controls[i];
        QWidget* pWidget = nullptr;
        QBoxLayout* pInto = pText;
        // A group box must stand before its members in the template. A control whose box has not
        // been built yet finds no row here and falls into the text column.
        if (auto it = groupLayouts.find(c.nGroup); c.nGroup > 0 && it != groupLayouts.end())
            pInto = it->second;
        switch (c.kind) {
            case DialogControl::Icon: {
                icon = SetupIcon(c.nIcon);
                auto* pLabel = new QLabel;
                int nSize = window.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
                pLabel->setPixmap(icon.pixmap(nSize, nSize));
                pLabel->setAlignment(Qt::AlignTop);
                // Inserted at position 0, so the icon stands left of the texts wherever the
                // template lists it.
                pTop->insertWidget(0, pLabel, 0, Qt::AlignTop);
                continue;
            }
            case DialogControl::Text: {
                auto* pLabel = new QLabel(FromText(c.pszText));
                // Plain text keeps Qt from reading a '<' in a text as markup.
                pLabel->setTextFormat(Qt::PlainText);
                // Only labels without an id wrap; one with an id, whose text can be changed later,
                // stays on one line.
                pLabel->setWordWrap(c.nID == 0);
                pWidget = pLabel;
                break;
            }
            case DialogControl::GroupBox: {
                auto* pBox = new QGroupBox(FromText(c.pszText));
                // Groups are numbered by the box's index plus one, because 0 means no group: the
                // box at index 2 is group 3.
                groupLayouts[static_cast<int>(i) + 1] = new QHBoxLayout(pBox);
                pWidget = pBox;
                break;
            }
            case DialogControl::CheckBox:
                pWidget = new QCheckBox(FromText(c.pszText));
                break;
            case DialogControl::Button:
            case DialogControl::DefaultButton: {
                QPushButton* pButton = MakeButton(window, c, dlg);
                if (c.kind == DialogControl::DefaultButton) pDefault = pButton;
                pWidget = pButton;
                if (c.nGroup == 0) {
                    pButtons->addWidget(pButton);
                    // Recorded here because the continue skips the common code below the switch.
                    if (c.nID) m_controls[c.nID] = pButton;
                    continue;
                }
                break;
            }
        }
        if (c.nID) m_controls[c.nID] = pWidget;
        // Within a group's row a text takes the spare width and the other controls keep their own
        // size.
        pInto->addWidget(pWidget, pInto == pText ? 0 : (c.kind == DialogControl::Text ? 1 : 0));
    }
    pText->addStretch(1);
    // The buttons get the window as their parent only when their row joins the main layout; from
    // then on the window deletes them.
    pMain->addLayout(pButtons);
    window.setWindowIcon(icon);
    return pDefault;
}

QPushButton* CSetupDialogView::MakeButton(QDialog& window, const DialogControl& c, CSetupDialog& dlg) {
    auto* pButton = new QPushButton(FromText(c.pszText));
    // Otherwise a button in a QDialog becomes the default when it gets the focus, and Enter would
    // press it instead of the template's default.
    pButton->setAutoDefault(false);
    pButton->setDefault(c.kind == DialogControl::DefaultButton);
    const int nID = c.nID;
    // The id is copied because the handler outlives this function, while dlg is held by reference.
    // With the window as context, the connection ends when the window does.
    QObject::connect(pButton, &QPushButton::clicked, &window, [&dlg, nID] {
        if (nID == IDOK)
            dlg.OnOK();
        else if (nID == IDCANCEL)
            dlg.OnCancel();
        else
            dlg.OnCommand(nID);
    });
    return pButton;
}

int CSetupDialogView::RunWindow(QDialog& window, CSetupDialog& dlg, QPushButton* pDefault) {
    // The controller may end the dialog already while it starts.
    dlg.OnInitDialog();
    if (pDefault) pDefault->setFocus();
    // done() has no effect on a loop that has not begun, so exec() would show a dialog that is
    // already over.
    if (m_bEnded) return m_nResult;
    window.exec();
    return m_nResult;
}

// Outside DoModal there is no window, and only the flag and the result are set. The cast holds
// because DoModal stores nothing but a CSetupWindow in m_pDialog.
void CSetupDialogView::EndDialog(int nResult) {
    m_bEnded = true;
    m_nResult = nResult;
    if (m_pDialog) static_cast<CSetupWindow*>(m_pDialog)->EndWith(nResult);
}

// An unknown id, or one that is not a label, is ignored: dynamic_cast gives null for both.
void CSetupDialogView::SetDlgItemText(int nID, const std::string& strText) {
    if (auto* pLabel = dynamic_cast<QLabel*>(Control(nID))) pLabel->setText(PathToQString(strText));
}

std::string CSetupDialogView::GetDlgItemText(int nID) const {
    if (auto* pLabel = dynamic_cast<QLabel*>(Control(nID))) return PathFromQString(pLabel->text());
    return {};
}

void CSetupDialogView::CheckDlgButton(int nID, bool bChecked) {
    if (auto* pBox = dynamic_cast<QCheckBox*>(Control(nID))) pBox->setChecked(bChecked);
}

// False also for an id that is unknown or not a check box.
bool CSetupDialogView::IsDlgButtonChecked(int nID) const {
    auto* pBox = dynamic_cast<QCheckBox*>(Control(nID));
    return pBox && pBox->isChecked();
}

// Joins folder and name with exactly one slash: "/home/u" and "a.txt" give "/home/u/a.txt", and an
// empty folder leaves the name alone. A cancelled file dialog returns an empty path, which becomes
// nullopt.
std::optional<std::string> CSetupDialogView::BrowseForSave(const std::string& strTitle,
                                                           const std::string& strInitialDir,
                                                           const std::string& strFileName) {
    QString initial = PathToQString(strInitialDir);
    if (!initial.isEmpty() && !initial.endsWith('/')) initial += '/';
    initial += PathToQString(strFileName);
    QString path = QFileDialog::getSaveFileName(m_pDialog, FromText(strTitle.c_str()), initial);
    if (path.isEmpty()) return std::nullopt;
    return PathFromQString(path);
}

// The template id is not needed here, since DoModal asks the controller for it.
std::unique_ptr<ISetupDialogView> CSetupViewFactory::CreateView(int /*nIDTemplate*/) {
    return std::make_unique<CSetupDialogView>();
}
