#pragma once

#include <QDialog>
#include <map>

#include "dictionary/DictionaryDlg.h"
#include "platform/MessageBox.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeView;
class CDictionaryListModel;

// The dictionary window as a modeless QDialog laid out from template 139:
// two captions, two editable combo boxes with their drop-down histories, the
// two-column list (a QTreeView over a model that holds the rows and converts
// only the rows on the screen), the Sound box, OK and Cancel. It makes no
// decisions: the user's typing, choosing and clicking go to the controller.
//
// It is also the message box that the window owns while it opens: a missing
// dictionary is reported over it with the error icon.
class CDictionaryView : public QDialog, public IDictionaryView, public IMessageBox {
public:
    CDictionaryView();
    ~CDictionaryView() override;

    // The controller that receives the events; nullptr detaches it.
    void Attach(CDictionaryDlg* pDlg) { m_pDlg = pDlg; }
    // Centres the window on the primary screen, as it is created.
    void CenterOnScreen();
    // Shown in its normal state, at the top of the window order, active.
    void BringForward();

    // IDictionaryView
    void SetDlgItemText(int nId, const std::string& strText) override;
    std::string GetDlgItemText(int nId) const override;
    std::string GetComboText(int nId) const override;
    void SetComboText(int nId, const std::string& strText) override;
    int GetComboCount(int nId) const override;
    std::string GetComboString(int nId, int nIndex) const override;
    void InsertComboString(int nId, int nIndex, const std::string& strText) override;
    int GetComboSelection(int nId) const override;
    bool IsDlgButtonChecked(int nId) const override;
    void CheckDlgButton(int nId, bool bChecked) override;
    void SetFullRowSelect() override;
    void InsertColumn(int nCol, const std::string& strHeading, int nWidth) override;
    void SetItemCount(int nCount) override;
    void AddItems(std::vector<CListRow> rows) override;
    void DeleteAllItems() override;
    int GetItemCount() const override;
    std::string GetItemText(int nRow, int nCol) const override;
    void EnsureVisible(int nRow) override;
    void SetHotItem(int nRow) override;
    int GetHotItem() const override;
    int GetTopIndex() const override;
    void Scroll(int dy) override;
    int GetCountPerPage() const override;
    bool IsItemSelected(int nRow) const override;
    RECT GetWindowRect() const override;
    void MoveWindow(int x, int y) override;
    void BringToTop() override;
    void ShowMinimized() override;
    void Hide() override;
    std::vector<RECT> GetScreenRects() const override;
    void SetTimer(unsigned nId, unsigned nElapse) override;
    void KillTimer(unsigned nId) override;

    // IMessageBox
    void MessageBox(const std::string& strText, const std::string& strCaption, MessageStyle style,
                    MessageOwner owner) override;

    // The controls, for the tests.
    QComboBox* ComboFirst() const { return m_pComboFirst; }
    QComboBox* ComboSecond() const { return m_pComboSecond; }
    QTreeView* List() const { return m_pList; }
    QCheckBox* SoundBox() const { return m_pSound; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

protected:
    void accept() override;
    void reject() override;
    void changeEvent(QEvent* pEvent) override;

private:
    QComboBox* Combo(int nId) const;
    QLabel* Caption(int nId) const;
    int RowHeight() const;

    CDictionaryDlg* m_pDlg = nullptr;
    QLabel* m_pCaptionFirst = nullptr;
    QLabel* m_pCaptionSecond = nullptr;
    QComboBox* m_pComboFirst = nullptr;
    QComboBox* m_pComboSecond = nullptr;
    QTreeView* m_pList = nullptr;
    CDictionaryListModel* m_pModel = nullptr;
    QCheckBox* m_pSound = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    // Timers are stopped, never deleted, when killed: a timer may be killed
    // from its own timeout.
    std::map<unsigned, QTimer*> m_timers;
    // Set while the window minimises itself, so that its own state change is
    // not taken for a second minimise command.
    bool m_bMinimising = false;
};
