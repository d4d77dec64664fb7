/*
 * Runs a splash window as the Qt side of a controller that it holds only for the length of
 * RunModal. During that call, show, key, timer, tray and menu events go to the controller, which
 * can answer through calls such as SetTimer, HideWindow or EndDialog. EndDialog makes the nested
 * event loop return; the controller then gets OnDestroy and is detached. Handlers test m_pDlg
 * first, so an event outside a run does not reach it.
 */
#include "ui/HovLexWindow.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include "app/HovLexDlg.h"
#include "ui/MenuView.h"
#include "ui/QtResources.h"
#include "ui/QtText.h"

namespace {
// The splash window: 168 x 60 dialog units of an 8-point dialog font.
constexpr int kSplashWidth = 252;
// At 1.5 pixels to a horizontal unit, 168 units give 252; at 1.625 to a vertical one, 60 give
// 97.5, rounded up to 98.
constexpr int kSplashHeight = 98;
}  // namespace

CHovLexWindow::CHovLexWindow(QWidget* pParent)
    : QWidget(pParent, Qt::Window | Qt::FramelessWindowHint), m_bmpSplash(LoadBitmap(IDB_SPLASH)) {
    setObjectName(QStringLiteral("HoverlexMain"));
    setWindowTitle(QStringLiteral("Hoverlex"));
    setFixedSize(kSplashWidth, kSplashHeight);
}

CHovLexWindow::~CHovLexWindow() = default;

int CHovLexWindow::RunModal(CHovLexDlg& dlg) {
    m_pDlg = &dlg;
    m_bEnded = false;
    m_nResult = 0;
    dlg.OnInitDialog();
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect rc = pScreen->geometry();
        // On a 1920 x 1080 screen at the origin the centre is (959, 539), so the window goes to
        // (833, 490).
        move(rc.center() - QPoint(width() / 2, height() / 2));
    }
    // OnInitDialog may already have called EndDialog. No loop existed then, so only m_bEnded tells
    // of it, and the window is not shown.
    if (!m_bEnded) {
        show();
        QEventLoop loop;
        m_pLoop = &loop;
        // show() leads to OnShowWindow, which can end the dialog too. An exit() before exec()
        // would be lost, hence the second test.
        if (!m_bEnded) loop.exec();
        m_pLoop = nullptr;
    }
    hide();
    dlg.OnDestroy();
    // Stopped after OnDestroy, so that a timer started there does not outlive the run.
    for (auto& [nId, pTimer] : m_timers) pTimer->stop();
    m_pDlg = nullptr;
    return m_nResult;
}

void CHovLexWindow::EndDialog(int nResult) {
    m_nResult = nResult;
    m_bEnded = true;
    if (m_pLoop) m_pLoop->exit(nResult);
}

void CHovLexWindow::SetTimer(unsigned nId, unsigned nElapse) {
    // An id already in use keeps its timer and connection; start() then only restarts it with the
    // new interval.
    auto& pTimer = m_timers[nId];
    if (!pTimer) {
        pTimer = std::make_unique<QTimer>();
        pTimer->setTimerType(Qt::CoarseTimer);
        connect(pTimer.get(), &QTimer::timeout, this, [this, nId] {
            if (m_pDlg) m_pDlg->OnTimer(nId);
        });
    }
    pTimer->start(static_cast<int>(nElapse));
}

void CHovLexWindow::KillTimer(unsigned nId) {
    auto it = m_timers.find(nId);
    // The timer stays in the map, since the call may come from its own timeout, where deleting it
    // would be unsafe.
    if (it != m_timers.end()) it->second->stop();
}

void CHovLexWindow::HideWindow() { hide(); }

void CHovLexWindow::SetWindowIcon(int nIcon) { setWindowIcon(LoadIcon(nIcon)); }

void CHovLexWindow::AppendSystemMenuAbout(const std::string& strText) {
    // A frameless window has no system menu of the window manager's; its
    // own context menu stands for it.
    m_strAboutText = ToQString(strText);
}

void CHovLexWindow::SetForegroundWindow() {
    // Hidden after the splash, the window has nothing to raise; the menu
    // that follows grabs the input itself.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

bool CHovLexWindow::AddTrayIcon(int nIcon, const std::string& strTip) {
    m_pTray = std::make_unique<CTrayIcon>([this](unsigned nMessage) {
        if (m_pDlg) m_pDlg->OnTrayNotify(nMessage);
    });
    m_pTray->Show(LoadIcon(nIcon), ToQString(strTip));
    return true;
}

bool CHovLexWindow::ModifyTrayIcon(int nIcon, const std::string& strTip) {
    if (!m_pTray) return false;
    m_pTray->SetIcon(LoadIcon(nIcon), ToQString(strTip));
    return true;
}

void CHovLexWindow::DeleteTrayIcon() {
    if (m_pTray) m_pTray->Hide();
    m_pTray.reset();
}

unsigned CHovLexWindow::TrackPopupMenu(const CTrayMenu& menu, int x, int y) { return TrackMenu(menu, x, y); }

void CHovLexWindow::showEvent(QShowEvent* pEvent) {
    QWidget::showEvent(pEvent);
    if (m_pDlg) m_pDlg->OnShowWindow(true);
}

void CHovLexWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The window shows the top-left part of the picture, inside a border.
    painter.drawPixmap(0, 0, m_bmpSplash);
    painter.setPen(Qt::black);
    // The outline covers one pixel more than the rectangle's size, so 251 x 97 fills the window's
    // 252 x 98 exactly.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CHovLexWindow::keyPressEvent(QKeyEvent* pEvent) {
    if (!m_pDlg) return QWidget::keyPressEvent(pEvent);
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: m_pDlg->OnOK(); break;
    case Qt::Key_Escape: m_pDlg->OnCancel(); break;
    default: QWidget::keyPressEvent(pEvent);
    }
}

void CHovLexWindow::contextMenuEvent(QContextMenuEvent* pEvent) {
    if (!m_pDlg || m_strAboutText.isEmpty()) return;
    QMenu menu;
    menu.addSeparator();
    QAction* pAbout = menu.addAction(m_strAboutText);
    if (menu.exec(pEvent->globalPos()) == pAbout) m_pDlg->OnSysCommand(IDM_ABOUTBOX);
}
