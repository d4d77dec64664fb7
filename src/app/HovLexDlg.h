#pragma once

#include <memory>
#include <string>

#include "app/AboutDlg.h"
#include "app/DictionaryWindow.h"
#include "app/HovLexParts.h"
#include "app/HovLexView.h"
#include "app/OptionsDlg.h"
#include "app/ReadTrace.h"
#include "app/SaveBeforeExit.h"
#include "app/TrayMenu.h"
#include "platform/MessageBox.h"
#include "platform/Pointer.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/ScreenMetrics.h"
#include "popup/TipDlg.h"

// What the main window is built from: its views and the platform.
struct CHovLexPlatform {
    IHovLexView& view;
    ITipView& tipView;
    IOptionsView& optionsView;
    IAboutView& aboutView;
    IScreen& screen;
    IPointer& pointer;
    const IScreenMetrics& metrics;
    IRegistry& registry;
    IHovLexFactory& factory;
    // The dictionary window; nullptr where the program has none.
    IDictionaryWindow* pDictionary = nullptr;
    // The record of the reads; nullptr (or a closed trace) keeps none.
    CReadTrace* pTrace = nullptr;
    // The main window's own reports (a setting it cannot use); nullptr tells
    // nothing.
    IMessageBox* pMessageBox = nullptr;
    // What ends the process at once; the main window has it save the state
    // and the memory first. nullptr where nothing ends it so.
    CSaveBeforeExit* pExit = nullptr;
    // The file that holds the user's settings, named in those reports.
    std::string strSettingsFile = std::string();
};

// The main window: hidden after its splash, it owns the reader, the
// translator, the popup, the options and the tray icon, and runs the watch
// loop that reads the word under a resting cursor.
class CHovLexDlg {
public:
    explicit CHovLexDlg(const CHovLexPlatform& platform);
    ~CHovLexDlg();
    CHovLexDlg(const CHovLexDlg&) = delete;
    CHovLexDlg& operator=(const CHovLexDlg&) = delete;

    // Runs the main window to its end; IDOK after Exit.
    int DoModal();

    // Handlers, called by the view.
    bool OnInitDialog();
    void OnShowWindow(bool bShow);
    void OnTimer(unsigned nIdEvent);
    void OnDestroy();
    // A mouse message of the tray icon.
    void OnTrayNotify(unsigned nMessage);
    bool OnCommand(unsigned nId);
    void OnSysCommand(unsigned nId);
    // Enter and Escape end the modal loop, as a dialog's OK and Cancel do.
    void OnOK();
    void OnCancel();

    int SaveState();

    // State, as the tests and the views look at it.
    bool IsStarted() const { return m_menuTray.IsChecked(ID_TRAY_START); }
    const CTrayMenu& GetTrayMenu() const { return m_menuTray; }
    const CTipDlg& GetTip() const { return m_dlgTip; }
    bool HasTranslator() const { return m_pTranslator != nullptr; }
    bool IsTranslatorOn() const { return m_bTranslatorOn; }
    int GetTrayIcon() const { return m_nTrayIcon; }
    const std::string& GetLangIn() const { return m_strLangIn; }
    const std::string& GetLangOut() const { return m_strLangOut; }
    const std::string& GetWord() const { return m_strWord; }
    const std::string& GetTranslation() const { return m_strTranslation; }
    int GetRestTicks() const { return m_nRestTicks; }
    bool IsWatchTimerSet() const { return m_bWatchTimer; }

    // The process-wide re-entry guards of the two timers.
    static bool s_bInWatchTick;
    static bool s_bInSplashTick;

private:
    int BuildTrayMenu();
    void OnWatchTick();
    void OnSplashTick();
    void CreateTranslator();
    void DeleteTranslator();
    void SetTrayState(bool bStart);
    void OnOptions();
    void OnDictionary();
    void OnAbout();
    // Whether both language codes are in the language table; when not, says
    // which setting holds what, in which file, and that translation stays
    // stopped.
    bool LanguagesUsable();
    // What must not be lost when the process ends at once.
    void SaveBeforeExit();

    CHovLexPlatform m_platform;
    IHovLexView& m_view;

    POINT m_ptCursor{-1, -1};
    POINT m_ptLast{-1, -1};
    std::unique_ptr<IScreenDC> m_pScreenDC;
    std::unique_ptr<IWordReader> m_pReader;
    std::unique_ptr<IWordTranslator> m_pTranslator;
    CTipDlg m_dlgTip;
    COptionsDlg m_dlgOptions;
    int m_nRestTicks = 0;
    std::string m_strWord;
    std::string m_strTranslation;
    CTrayMenu m_menuTray;
    int m_nBmpAbout = 0;
    bool m_bWatchTimer = false;
    bool m_bAboutOpen = false;
    int m_hIconStopped = IDI_STOPPED;
    bool m_bTranslatorOn = false;
    std::string m_strLangIn;
    std::string m_strLangOut;
    // The language values as the settings file holds them, for the report of
    // a code that is not in the table.
    std::string m_strLangInShown;
    std::string m_strLangOutShown;
    // Start was set, but a language code is unusable: translation starts
    // when Options makes both usable.
    bool m_bStartHeld = false;
    int m_hIcon = IDR_MAINFRAME;
    int m_nTrayIcon = IDR_MAINFRAME;
    bool m_bTrayIconAdded = false;
    bool m_bDestroyed = false;
};
