/*
 * Puts an icon in the system tray, or in a small window of its own where no tray exists, and
 * reports clicks on either as the same Windows mouse messages. Show makes the choice and connects
 * the signals; SetIcon then updates whichever object exists, and Hide deletes it. The callback
 * given to the constructor is called without a check, so it must hold a function.
 */
#include "ui/TrayIcon.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "app/HovLexView.h"

namespace {
// The stand-in for the tray: an icon this large, this far in from the top
// right corner of the screen's free area.
constexpr int kIconWindowSize = 24;
constexpr int kIconWindowInset = 4;
}  // namespace

CFallbackIconWindow::CFallbackIconWindow(QWidget* pParent)
    : QWidget(pParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    // Together with WindowDoesNotAcceptFocus this leaves the keyboard focus where the user is
    // working when the icon appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("HoverlexIconWindow"));
    setWindowTitle(QStringLiteral("Hoverlex"));
    setFixedSize(kIconWindowSize, kIconWindowSize);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect rc = pScreen->availableGeometry();
        // With a free area 1920 wide starting at 0, right() is 1919, so the window's left edge
        // lands at 1919 - 24 - 4 = 1891.
        move(rc.right() - width() - kIconWindowInset, rc.top() + kIconWindowInset);
    }
}

void CFallbackIconWindow::SetIcon(const QIcon& icon) {
    m_icon = icon;
    update();
}

void CFallbackIconWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_icon.paint(&painter, rect());
}

void CFallbackIconWindow::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) emit LeftDown();
    else if (pEvent->button() == Qt::RightButton) emit RightDown();
}

// Qt sends the second press of a double click here instead of to mousePressEvent, and the base
// method, which would forward it there, is not called. A left double click therefore gives one
// LeftDown, then one DoubleClick.
void CFallbackIconWindow::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) emit DoubleClick();
}

CTrayIcon::CTrayIcon(std::function<void(unsigned)> onMessage, QObject* pParent)
    : QObject(pParent), m_onMessage(std::move(onMessage)) {}

CTrayIcon::~CTrayIcon() = default;

// Tray availability is tested only here, so a tray that turns up later is not used until Show is
// called again.
void CTrayIcon::Show(const QIcon& icon, const QString& strTip) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_pTray = std::make_unique<QSystemTrayIcon>(icon);
        m_pTray->setToolTip(strTip);
        connect(m_pTray.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::Activated);
        m_pTray->show();
        return;
    }
    m_pFallback = std::make_unique<CFallbackIconWindow>();
    m_pFallback->SetIcon(icon);
    m_pFallback->setToolTip(strTip);
    connect(m_pFallback.get(), &CFallbackIconWindow::LeftDown, this, [this] { m_onMessage(WM_LBUTTONDOWN); });
    connect(m_pFallback.get(), &CFallbackIconWindow::DoubleClick, this, [this] { m_onMessage(WM_LBUTTONDBLCLK); });
    connect(m_pFallback.get(), &CFallbackIconWindow::RightDown, this, [this] { m_onMessage(WM_RBUTTONDOWN); });
    m_pFallback->show();
}

// Has no effect before Show or after Hide, as both pointers are then null.
void CTrayIcon::SetIcon(const QIcon& icon, const QString& strTip) {
    if (m_pTray) {
        m_pTray->setIcon(icon);
        m_pTray->setToolTip(strTip);
    }
    if (m_pFallback) {
        m_pFallback->SetIcon(icon);
        m_pFallback->setToolTip(strTip);
    }
}

void CTrayIcon::Hide() {
    m_pTray.reset();
    m_pFallback.reset();
}

void CTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    // Trigger comes with the left button going down, Context with the
    // right one; a double click is preceded by its first press.
    switch (reason) {
    case QSystemTrayIcon::Trigger: m_onMessage(WM_LBUTTONDOWN); break;
    case QSystemTrayIcon::DoubleClick: m_onMessage(WM_LBUTTONDBLCLK); break;
    case QSystemTrayIcon::Context: m_onMessage(WM_RBUTTONDOWN); break;
    // Other reasons, such as a middle click, send no message, which matches the fallback window's
    // handling of other buttons.
    default: break;
    }
}
