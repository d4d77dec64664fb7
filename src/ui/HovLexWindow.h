/*
 * Declares a window that serves as the view of a controller and blocks in RunModal until EndDialog
 * is called. The controller pointer and the loop pointer are borrowed and set only during that
 * call, while the timers and the tray icon are owned here.
 */
#pragma once

#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "app/HovLexView.h"
#include "ui/TrayIcon.h"

class CHovLexDlg;

// The main window: the splash picture for its first seconds, then hidden,
// holding the timers and the tray icon of its controller.
class CHovLexWindow : public QWidget, public IHovLexView {
    Q_OBJECT
public:
    explicit CHovLexWindow(QWidget* pParent = nullptr);
    ~CHovLexWindow() override;

    int RunModal(CHovLexDlg& dlg) override;
    void EndDialog(int nResult) override;
    void SetTimer(unsigned nId, unsigned nElapse) override;
    void KillTimer(unsigned nId) override;
    void HideWindow() override;
    void SetWindowIcon(int nIcon) override;
    void AppendSystemMenuAbout(const std::string& strText) override;
    void SetForegroundWindow() override;
    bool AddTrayIcon(int nIcon, const std::string& strTip) override;
    bool ModifyTrayIcon(int nIcon, const std::string& strTip) override;
    void DeleteTrayIcon() override;
    unsigned TrackPopupMenu(const CTrayMenu& menu, int x, int y) override;

    bool UsesFallbackIconWindow() const { return m_pTray && m_pTray->UsesFallbackWindow(); }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    CHovLexDlg* m_pDlg = nullptr;
    // Points to a local of RunModal; null while no loop exists, when EndDialog can only set
    // m_bEnded.
    QEventLoop* m_pLoop = nullptr;
    int m_nResult = 0;
    bool m_bEnded = false;
    // Entries are kept once made: killing a timer stops it, and setting the same id reuses it.
    std::map<unsigned, std::unique_ptr<QTimer>> m_timers;
    std::unique_ptr<CTrayIcon> m_pTray;
    QPixmap m_bmpSplash;
    // While empty, the context menu does not open.
    QString m_strAboutText;
};
