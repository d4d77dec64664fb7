#pragma once

#include <string>

#include "app/TrayMenu.h"

class CHovLexDlg;

// Resource numbers of the main window's pictures.
inline constexpr int IDR_MAINFRAME = 128;   // icon while started
inline constexpr int IDI_STOPPED = 129;     // icon while stopped
inline constexpr int IDB_ABOUT = 131;       // beside the tray menu's About item
inline constexpr int IDB_MAKER = 149;       // in the About box
inline constexpr int IDB_SPLASH = 154;      // the splash picture

// The mouse messages that the tray icon passes on.
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;

// The main window's timers.
inline constexpr unsigned kWatchTimer = 1;
inline constexpr unsigned kSplashTimer = 2;

// What the main window asks of its window, its timers and its tray icon.
class IHovLexView {
public:
    virtual ~IHovLexView() = default;

    // The modal loop of the main window: calls OnInitDialog, shows the
    // window (OnShowWindow), dispatches timers and tray events to the
    // controller until EndDialog, then calls OnDestroy and returns the
    // result given to EndDialog.
    virtual int RunModal(CHovLexDlg& dlg) = 0;
    virtual void EndDialog(int nResult) = 0;

    // A timer calls OnTimer(nId) every nElapse ms until killed; setting it
    // again restarts it.
    virtual void SetTimer(unsigned nId, unsigned nElapse) = 0;
    virtual void KillTimer(unsigned nId) = 0;

    // Hides the main window, keeping its place and size.
    virtual void HideWindow() = 0;
    virtual void SetWindowIcon(int nIcon) = 0;
    // Adds a separator and the About item (IDM_ABOUTBOX) to the window's
    // system menu.
    virtual void AppendSystemMenuAbout(const std::string& strText) = 0;
    virtual void SetForegroundWindow() = 0;

    // The tray icon with its tip (code page 1251); its mouse events arrive
    // as OnTrayNotify(WM_...).
    virtual bool AddTrayIcon(int nIcon, const std::string& strTip) = 0;
    virtual bool ModifyTrayIcon(int nIcon, const std::string& strTip) = 0;
    virtual void DeleteTrayIcon() = 0;

    // Shows the menu with its right edge at the point and runs its loop
    // (timers go on firing); the command chosen, or 0 when none was.
    virtual unsigned TrackPopupMenu(const CTrayMenu& menu, int x, int y) = 0;
};
