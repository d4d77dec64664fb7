#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <memory>

// A small always-on-top window that stands in for the tray icon where no
// tray is available: it shows the icon and takes the same clicks.
class CFallbackIconWindow : public QWidget {
    Q_OBJECT
public:
    explicit CFallbackIconWindow(QWidget* pParent = nullptr);
    void SetIcon(const QIcon& icon);

signals:
    void LeftDown();
    void DoubleClick();
    void RightDown();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    QIcon m_icon;
};

// The tray icon: QSystemTrayIcon where a tray is there, else the fallback
// window. Each mouse event is passed on as the mouse message the main window
// expects (left button down, left double click, right button down).
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit CTrayIcon(std::function<void(unsigned)> onMessage, QObject* pParent = nullptr);
    ~CTrayIcon() override;

    void Show(const QIcon& icon, const QString& strTip);
    void SetIcon(const QIcon& icon, const QString& strTip);
    void Hide();
    bool UsesFallbackWindow() const { return m_pFallback != nullptr; }

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);

    std::function<void(unsigned)> m_onMessage;
    std::unique_ptr<QSystemTrayIcon> m_pTray;
    std::unique_ptr<CFallbackIconWindow> m_pFallback;
};
