/*
 * Shows the dictionary window in Qt and keeps Qt types away from its controller, m_pDlg. Typing,
 * choosing, clicking, closing and timer ticks go to the controller, which can act on the window
 * through methods that take control ids and row numbers. Text crosses that border as std::string
 * and is converted here, while the rows themselves stay in CDictionaryListModel. Positions and
 * column widths are device pixels on the outside and logical pixels in Qt. Without a controller
 * the input signals do nothing and closing just hides the window.
 */
#include "ui/DictionaryView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>

#include "ui/DialogUnits.h"
#include "ui/QtMessageBox.h"
#include "ui/QtText.h"

namespace {
// How strongly the selection colour tints the hot row (of 255).
constexpr int kHotRowAlpha = 56;
}  // namespace

// The list's rows as a table model: the rows stay in code page 1251 and
// only those that the view asks for (the ones on the screen) become
// QStrings, so that a dictionary of 100,000 rows opens at once.
class CDictionaryListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The table is flat: a valid parent is a row, and rows have no children. Without this the
        // tree view would find the whole list again beneath each row.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
    }
    QVariant data(const QModelIndex& index, int nRole) const override {
        if (!index.isValid() || index.row() >= rowCount()) return QVariant();
        if (nRole == Qt::DisplayRole) return ToQString(Text(index.row(), index.column()));
        // The hot row: a light tint of the selection colour, under the
        // selection itself when both fall on one row.
        if (nRole == Qt::BackgroundRole && index.row() == m_nHot) {
            QColor colour = QApplication::palette().color(QPalette::Highlight);
            colour.setAlpha(kHotRowAlpha);
            return QBrush(colour);
        }
        return QVariant();
    }
    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override {
        if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole) return QVariant();
        if (nSection < 0 || nSection >= static_cast<int>(m_headings.size())) return QVariant();
        return m_headings[nSection];
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void InsertColumn(int nCol, const QString& strHeading) {
        // The position is clamped before beginInsertColumns, since the range announced to the view
        // must be the one really inserted.
        nCol = std::clamp(nCol, 0, static_cast<int>(m_headings.size()));
        beginInsertColumns(QModelIndex(), nCol, nCol);
        m_headings.insert(m_headings.begin() + nCol, strHeading);
        endInsertColumns();
    }
    void Reserve(int nCount) {
        // Only sets memory aside; no row appears and the view is not told.
        if (nCount > 0) m_rows.reserve(static_cast<size_t>(nCount));
    }
    void AddRows(std::vector<CListRow> rows) {
        if (rows.empty()) return;
        // One reset for the whole batch: cheaper for the view than an
        // insertion of many thousand rows.
        beginResetModel();
        // The first batch is taken over whole, without moving row by row.
        if (m_rows.empty()) {
            m_rows = std::move(rows);
        } else {
            m_rows.reserve(m_rows.size() + rows.size());
            for (CListRow& row : rows) m_rows.push_back(std::move(row));
        }
        endResetModel();
    }
    void Clear() {
        beginResetModel();
        m_rows.clear();
        // The hot row number means nothing once the rows are gone, and left in place it would tint
        // a row of the next list.
        m_nHot = -1;
        endResetModel();
    }
    const std::string& Text(int nRow, int nCol) const {
        // The function returns a reference, so the empty answer for a bad row or column needs an
        // object that outlives the call.
        static const std::string kEmpty;
        if (nRow < 0 || nRow >= rowCount()) return kEmpty;
        const CListRow& row = m_rows[static_cast<size_t>(nRow)];
        return nCol == 0 ? row.strFirst : nCol == 1 ? row.strSecond : kEmpty;
    }
    void SetHot(int nRow) {
        // Mouse movement within one row ends here without a repaint.
        if (nRow == m_nHot) return;
        const int nOld = m_nHot;
        // The new value is stored before the signals go out, because the view asks data() for the
        // colours afterwards. Going from row 3 to row 7 repaints just those two; a row out of
        // range counts as none, so only the old one is repainted.
        m_nHot = nRow >= 0 && nRow < rowCount() ? nRow : -1;
        for (int n : {nOld, m_nHot})
            if (n >= 0) emit dataChanged(index(n, 0), index(n, columnCount() - 1), {Qt::BackgroundRole});
    }
    int Hot() const { return m_nHot; }

private:
    std::vector<QString> m_headings;
    std::vector<CListRow> m_rows;
    int m_nHot = -1;
};

CDictionaryView::CDictionaryView() : QDialog(nullptr) {
    setObjectName(QStringLiteral("HoverlexDictionary"));
    setWindowTitle(QStringLiteral("Dictionary - Hoverlex"));
    // Caption, system menu and minimise box; no parent, so it has its own
    // place on the task bar and stays up while the main window is hidden.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // 188 by 191 dialog units come to 282 by 310 pixels, the height being rounded down from
    // 310.375.
    setFixedSize(DialogRect(0, 0, 188, 191).size());

    m_pCaptionFirst = new QLabel(QStringLiteral("English word"), this);
    m_pCaptionFirst->setObjectName(QStringLiteral("CaptionFirst"));
    m_pCaptionFirst->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pCaptionFirst->setGeometry(DialogRect(9, 3, 70, 9));
    m_pCaptionSecond = new QLabel(QStringLiteral("Translated word"), this);
    m_pCaptionSecond->setObjectName(QStringLiteral("CaptionSecond"));
    m_pCaptionSecond->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pCaptionSecond->setGeometry(DialogRect(99, 3, 70, 9));

    m_pComboFirst = new QComboBox(this);
    m_pComboFirst->setObjectName(QStringLiteral("First"));
    m_pComboFirst->setGeometry(DialogRect(7, 13, 80, 13));
    m_pComboSecond = new QComboBox(this);
    m_pComboSecond->setObjectName(QStringLiteral("Second"));
    m_pComboSecond->setGeometry(DialogRect(91, 13, 90, 13));
    for (QComboBox* pCombo : {m_pComboFirst, m_pComboSecond}) {
        // Makes the line edit exist, which the textEdited connections and InsertComboString rely
        // on.
        pCombo->setEditable(true);
        // The history is the controller's: Enter adds nothing, and a word is
        // found as typed, not completed from the history.
        pCombo->setInsertPolicy(QComboBox::NoInsert);
        pCombo->setCompleter(nullptr);
        pCombo->setDuplicatesEnabled(true);
        pCombo->setMaxVisibleItems(8);
        pCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }

    m_pModel = new CDictionaryListModel(this);
    m_pList = new QTreeView(this);
    m_pList->setObjectName(QStringLiteral("Words"));
    m_pList->setGeometry(DialogRect(7, 30, 174, 136));
    m_pList->setRootIsDecorated(false);
    m_pList->setItemsExpandable(false);
    // Lets the view take one row's height for all of them instead of measuring each, which matters
    // with very long lists.
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows, as a list view scrolls: the top row is always a whole one.
    m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pList->setSortingEnabled(false);
    // The last column keeps the width set by InsertColumn instead of growing to the edge.
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setSectionsMovable(false);
    m_pList->setModel(m_pModel);

    m_pSound = new QCheckBox(QStringLiteral("Sound"), this);
    m_pSound->setObjectName(QStringLiteral("Sound"));
    m_pSound->setGeometry(DialogRect(19, 174, 40, 10));
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("OK"));
    m_pOk->setGeometry(DialogRect(75, 172, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("Cancel"));
    m_pCancel->setGeometry(DialogRect(131, 172, 50, 14));

    // Only the user's own edits are changes: the controller's writes to a box
    // (setEditText) do not come back as textEdited.
    connect(m_pComboFirst->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_pDlg) m_pDlg->OnEditChangeFirst();
    });
    connect(m_pComboSecond->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_pDlg) m_pDlg->OnEditChangeSecond();
    });
    // activated comes only from a choice by the user, even of the entry that is already current; a
    // change of index made by the program does not raise it.
    connect(m_pComboFirst, &QComboBox::activated, this, [this] {
        if (m_pDlg) m_pDlg->OnSelEndOkFirst();
    });
    connect(m_pComboSecond, &QComboBox::activated, this, [this] {
        if (m_pDlg) m_pDlg->OnSelEndOkSecond();
    });
    connect(m_pList, &QAbstractItemView::clicked, this, [this] {
        if (m_pDlg) m_pDlg->OnClickList();
    });
    // The calls are virtual and reach the overrides below, so the buttons take the same path as
    // Enter and Escape.
    connect(m_pOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
}

CDictionaryView::~CDictionaryView() {
    // Cleared first, so that a signal raised while the window is being taken down no longer
    // reaches the controller. The timers are children of the dialog and are deleted with it, after
    // this body has run.
    m_pDlg = nullptr;
    for (auto& [nId, pTimer] : m_timers) pTimer->stop();
}

void CDictionaryView::CenterOnScreen() {
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
    // The available area leaves out task bars and docks, so the window is centred in what remains.
    const QRect rcScreen = pScreen->availableGeometry();
    QRect rc(QPoint(0, 0), size());
    rc.moveCenter(rcScreen.center());
    move(rc.topLeft());
}

void CDictionaryView::BringForward() {
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// OK, Enter, Cancel, Escape and the close box go to the controller, which
// only hides the window.
void CDictionaryView::accept() {
    // QDialog::accept is not called, so no dialog result is set here and the accepted signal is
    // not sent.
    if (m_pDlg)
        m_pDlg->OnOK();
    else
        hide();
}

void CDictionaryView::reject() {
    if (m_pDlg)
        m_pDlg->OnCancel();
    else
        hide();
}

void CDictionaryView::changeEvent(QEvent* pEvent) {
    // The base class handles the event first. The test below then ignores a minimising that
    // ShowMinimized itself started, which would otherwise be reported as the user's.
    QDialog::changeEvent(pEvent);
    // The caption's minimise button: the window manager has minimised the
    // window; the controller turns that into hiding.
    if (pEvent->type() == QEvent::WindowStateChange && isMinimized() && !m_bMinimising && m_pDlg)
        m_pDlg->WindowProc(WM_SYSCOMMAND, SC_MINIMIZE);
}

// Returns null for an id that is not one of the two boxes. The methods built on it then give an
// empty value or do nothing, so a wrong id is not reported.
QComboBox* CDictionaryView::Combo(int nId) const {
    if (nId == IDC_DIC_WORD_FIRST) return m_pComboFirst;
    if (nId == IDC_DIC_WORD_SECOND) return m_pComboSecond;
    return nullptr;
}

QLabel* CDictionaryView::Caption(int nId) const {
    if (nId == IDC_DIC_CAPTION_FIRST) return m_pCaptionFirst;
    if (nId == IDC_DIC_CAPTION_SECOND) return m_pCaptionSecond;
    return nullptr;
}

void CDictionaryView::SetDlgItemText(int nId, const std::string& strText) {
    if (QLabel* pLabel = Caption(nId)) pLabel->setText(ToQString(strText));
}

std::string CDictionaryView::GetDlgItemText(int nId) const {
    const QLabel* pLabel = Caption(nId);
    return pLabel ? FromQString(pLabel->text()) : std::string();
}

std::string CDictionaryView::GetComboText(int nId) const {
    const QComboBox* pCombo = Combo(nId);
    return pCombo ? FromQString(pCombo->currentText()) : std::string();
}

void CDictionaryView::SetComboText(int nId, const std::string& strText) {
    QComboBox* pCombo = Combo(nId);
    if (!pCombo) return;
    const QString str = ToQString(strText);
    // Writing the same text again would only move the user's cursor.
    if (pCombo->currentText() != str) pCombo->setEditText(str);
}

int CDictionaryView::GetComboCount(int nId) const {
    const QComboBox* pCombo = Combo(nId);
    return pCombo ? pCombo->count() : 0;
}

std::string CDictionaryView::GetComboString(int nId, int nIndex) const {
    const QComboBox* pCombo = Combo(nId);
    // An index out of range gives the same empty string as an entry without text; GetComboCount
    // tells the two apart.
    if (!pCombo || nIndex < 0 || nIndex >= pCombo->count()) return std::string();
    return FromQString(pCombo->itemText(nIndex));
}

void CDictionaryView::InsertComboString(int nId, int nIndex, const std::string& strText) {
    QComboBox* pCombo = Combo(nId);
    if (!pCombo) return;
    // The first entry of an empty combo box becomes its current one and
    // would replace what the user is typing: the edit field keeps its text.
    const QString strEdit = pCombo->currentText();
    // Saved together with the text, because setEditText puts the cursor at the end.
    const int nCursor = pCombo->lineEdit()->cursorPosition();
    // An index outside the list is moved to the nearest end: -1 inserts at the top, a large one
    // appends.
    pCombo->insertItem(std::clamp(nIndex, 0, pCombo->count()), ToQString(strText));
    if (pCombo->currentText() != strEdit) {
        pCombo->setEditText(strEdit);
        pCombo->lineEdit()->setCursorPosition(nCursor);
    }
}

int CDictionaryView::GetComboSelection(int nId) const {
    const QComboBox* pCombo = Combo(nId);
    // The result is -1 both when no entry is current and when the id is unknown.
    return pCombo ? pCombo->currentIndex() : -1;
}

bool CDictionaryView::IsDlgButtonChecked(int nId) const {
    return nId == IDC_DIC_SOUND && m_pSound->isChecked();
}

void CDictionaryView::CheckDlgButton(int nId, bool bChecked) {
    if (nId == IDC_DIC_SOUND) m_pSound->setChecked(bChecked);
}

void CDictionaryView::SetFullRowSelect() {
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extends the focus frame over all columns, to match the selection of whole rows.
    m_pList->setAllColumnsShowFocus(true);
}

void CDictionaryView::InsertColumn(int nCol, const std::string& strHeading, int nWidth) {
    // The model comes first: the header has no section to resize until the column exists.
    m_pModel->InsertColumn(nCol, ToQString(strHeading));
    m_pList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->header()->resizeSection(nCol, DeviceToLogical(nWidth));
}

void CDictionaryView::SetItemCount(int nCount) {
    m_pModel->Reserve(nCount);
}

void CDictionaryView::AddItems(std::vector<CListRow> rows) {
    // A reset forgets the column widths of a tree view's header: keep them.
    std::vector<int> widths;
    // The widths are read before AddRows, since its reset is what loses them.
    for (int i = 0; i < m_pModel->columnCount(); ++i) widths.push_back(m_pList->header()->sectionSize(i));
    m_pModel->AddRows(std::move(rows));
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) m_pList->header()->resizeSection(i, widths[i]);
}

// The columns and their headings stay; only the rows and the hot row are cleared.
void CDictionaryView::DeleteAllItems() {
    m_pModel->Clear();
}

int CDictionaryView::GetItemCount() const {
    return m_pModel->rowCount();
}

std::string CDictionaryView::GetItemText(int nRow, int nCol) const {
    return m_pModel->Text(nRow, nCol);
}

void CDictionaryView::EnsureVisible(int nRow) {
    // A row that does not exist is ignored and the list stays where it is.
    if (nRow < 0 || nRow >= m_pModel->rowCount()) return;
    m_pList->scrollTo(m_pModel->index(nRow, 0), QAbstractItemView::EnsureVisible);
}

void CDictionaryView::SetHotItem(int nRow) {
    m_pModel->SetHot(nRow);
}

int CDictionaryView::GetHotItem() const {
    return m_pModel->Hot();
}

// For an empty list the upper bound is 0, so the answer is 0 although there is no such row.
int CDictionaryView::GetTopIndex() const {
    // Scrolling by whole rows: the scroll bar's value is the top row.
    return std::clamp(m_pList->verticalScrollBar()->value(), 0, std::max(0, m_pModel->rowCount() - 1));
}

int CDictionaryView::RowHeight() const {
    if (m_pModel->rowCount() > 0) {
        // The top row is measured because it is on the screen; a row scrolled out of sight has no
        // visible rectangle to measure.
        const int n = m_pList->visualRect(m_pModel->index(GetTopIndex(), 0)).height();
        if (n > 0) return n;
    }
    // Used when the list is empty or not yet laid out. The result is at least 1, so Scroll and
    // GetCountPerPage can divide by it.
    return std::max(1, m_pList->fontMetrics().height() + 2);
}

// Turns a distance in pixels into whole rows, rounded to the nearest but at least one. With rows
// 20 pixels high, 50 gives 2.5 and moves down 3 rows, while -8 gives 0.4 and still moves up 1. The
// scroll bar keeps the value within its own range, so no end test is needed.
void CDictionaryView::Scroll(int dy) {
    const int nRowHeight = RowHeight();
    const int nLines =
        std::max(1, static_cast<int>(std::lround(std::abs(dy) / static_cast<double>(nRowHeight))));
    QScrollBar* pBar = m_pList->verticalScrollBar();
    pBar->setValue(pBar->value() + (dy < 0 ? -nLines : nLines));
}

int CDictionaryView::GetCountPerPage() const {
    // Counts only rows that fit completely: a viewport of 210 pixels with rows of 20 gives 10. A
    // viewport lower than one row still counts as 1.
    return std::max(1, m_pList->viewport()->height() / RowHeight());
}

bool CDictionaryView::IsItemSelected(int nRow) const {
    return m_pList->selectionModel() && m_pList->selectionModel()->isRowSelected(nRow, QModelIndex());
}

RECT CDictionaryView::GetWindowRect() const {
    // The frame geometry includes the caption and borders.
    const QRect rc = frameGeometry();
    const int nLeft = LogicalToDevice(rc.x()), nTop = LogicalToDevice(rc.y());
    // Right and bottom lie one past the last pixel, as a RECT has them. They are built from the
    // width and height because QRect::right() and bottom() name the last pixel itself.
    return RECT{nLeft, nTop, nLeft + LogicalToDevice(rc.width()), nTop + LogicalToDevice(rc.height())};
}

void CDictionaryView::MoveWindow(int x, int y) {
    // move() places the outer frame, so a left and top taken from GetWindowRect can be passed back
    // here.
    move(DeviceToLogical(x, y));
}

void CDictionaryView::BringToTop() {
    raise();
}

void CDictionaryView::ShowMinimized() {
    // Set just around the call, so that changeEvent can tell the program's own minimising from a
    // click on the caption's button.
    m_bMinimising = true;
    showMinimized();
    m_bMinimising = false;
}

void CDictionaryView::Hide() {
    hide();
}

std::vector<RECT> CDictionaryView::GetScreenRects() const {
    std::vector<RECT> rects;
    // The primary screen comes first in the result, and the loop below skips it so that it is not
    // listed twice. Without a primary screen the others are still listed.
    const QScreen* pPrimary = QGuiApplication::primaryScreen();
    auto add = [&rects](const QScreen* pScreen) {
        const QRect rc = pScreen->availableGeometry();
        const int nLeft = LogicalToDevice(rc.x()), nTop = LogicalToDevice(rc.y());
        rects.push_back(
            RECT{nLeft, nTop, nLeft + LogicalToDevice(rc.width()), nTop + LogicalToDevice(rc.height())});
    };
    if (pPrimary) add(pPrimary);
    for (const QScreen* pScreen : QGuiApplication::screens())
        if (pScreen != pPrimary) add(pScreen);
    return rects;
}

void CDictionaryView::SetTimer(unsigned nId, unsigned nElapse) {
    // A reference to the map's slot: assigning the new timer stores it under its id. A later call
    // with the same id finds it there and only restarts it, so the signal is connected once and
    // ticks are not doubled.
    QTimer*& pTimer = m_timers[nId];
    if (!pTimer) {
        pTimer = new QTimer(this);
        connect(pTimer, &QTimer::timeout, this, [this, nId] {
            if (m_pDlg) m_pDlg->OnTimer(nId);
        });
    }
    // Starting a running timer restarts it with the new interval. It is not a single-shot timer,
    // so it repeats until KillTimer.
    pTimer->start(static_cast<int>(nElapse));
}

void CDictionaryView::KillTimer(unsigned nId) {
    // The stopped timer stays in the map for the next SetTimer, and an unknown id is ignored.
    if (auto it = m_timers.find(nId); it != m_timers.end()) it->second->stop();
}

void CDictionaryView::MessageBox(const std::string& strText, const std::string& strCaption,
                                 MessageStyle style, MessageOwner owner) {
    // Only a box owned by the window gets it as parent, and is then modal to it and placed over
    // it.
    QMessageBox box(ToQtIcon(style), ToQString(strCaption), ToQString(strText), QMessageBox::Ok,
                    owner == MessageOwner::Window ? this : nullptr);
    // exec runs an event loop of its own until the box is closed, so timers started here can still
    // call the controller meanwhile.
    box.exec();
}
