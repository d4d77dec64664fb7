/*
 * Drives the main window: the view's modal loop calls the handlers here, and a watch tick follows
 * the pointer, has the reader read the word once the pointer rests, the translator translate it
 * and the popup show the result. Whether translation is started is kept in the tray menu's
 * Start/Stop mark and nowhere else; the translator and m_bTranslatorOn are kept in step with it.
 * Modal boxes and menus go on dispatching timers and tray events, so handlers can nest, and state
 * is tested again after such a call. OnInitDialog has to come first, and OnDestroy does the final
 * save.
 */
#include "app/HovLexDlg.h"

#include "app/Dialog.h"
#include "app/Settings.h"
#include "dictionary/Languages.h"

// Static, so that a tick nested inside another one through a modal loop finds the flag set and
// returns at once.
bool CHovLexDlg::s_bInWatchTick = false;
bool CHovLexDlg::s_bInSplashTick = false;

namespace {

constexpr const char* kTrayTip = "Hoverlex";
constexpr const char* kAboutMenuText = "&About HovLexer...";
constexpr unsigned kWatchPeriod = 100;
constexpr unsigned kSplashPeriod = 6000;
// The rest is counted in watch ticks: 10 ticks of 100 ms make about one second.
constexpr int kRestTicks = 10;

// The translations that are never shown: none found, a hyphenated word
// neither of whose parts was found, and a blank entry.
constexpr const char* kNoTranslation = "";
constexpr const char* kNoPartTranslated = "-";
constexpr const char* kBlankTranslation = " ";

// Compares the whole text, so "-" alone is held back while a translation that merely contains a
// hyphen is shown.
bool IsShownTranslation(const std::string& strTranslation) {
    return strTranslation != kNoTranslation && strTranslation != kNoPartTranslated &&
           strTranslation != kBlankTranslation;
}

// Sets a flag for the life of a scope, so that every way out clears it.
class CFlagGuard {
public:
    // The destructor clears the flag rather than restoring an earlier value, so a guard may be
    // made only after the flag was found clear, as both tick handlers do.
    explicit CFlagGuard(bool& bFlag) : m_bFlag(bFlag) { m_bFlag = true; }
    ~CFlagGuard() { m_bFlag = false; }
    // A copy would clear the flag at its own end, while the first guard is still in its scope.
    CFlagGuard(const CFlagGuard&) = delete;
    CFlagGuard& operator=(const CFlagGuard&) = delete;

private:
    bool& m_bFlag;
};

}  // namespace

// The platform struct is copied, but its references and pointers are not owned: what they name has
// to outlive this window.
CHovLexDlg::CHovLexDlg(const CHovLexPlatform& platform)
    : m_platform(platform),
      m_view(platform.view),
      m_dlgTip(platform.tipView, platform.metrics),
      m_dlgOptions(platform.optionsView, platform.registry) {
    // IsStarted reads this menu, so it is built before any handler can run; Start is checked until
    // OnInitDialog applies the saved state.
    BuildTrayMenu();
}

CHovLexDlg::~CHovLexDlg() {
    // The saver holds this object's address and must not be called once the object is gone.
    if (m_platform.pExit) m_platform.pExit->SetSaver(nullptr);
    // A window that never ran its shut-down (the modal loop failed) still
    // gives up the translator and the reader before the views go.
    m_pTranslator.reset();
    m_pReader.reset();
}

int CHovLexDlg::BuildTrayMenu() {
    m_menuTray.AppendMenu(ID_TRAY_ABOUT, "About HovLexer...");
    m_menuTray.AppendSeparator();
    m_menuTray.AppendMenu(ID_TRAY_OPTIONS, "Options...");
    m_menuTray.AppendSeparator();
    m_menuTray.AppendMenu(ID_TRAY_TRAINING, "Training");
    m_menuTray.AppendMenu(ID_TRAY_DICTIONARY, "Dictionary");
    m_menuTray.AppendSeparator();
    m_menuTray.AppendMenu(ID_TRAY_START, "Start");
    m_menuTray.AppendMenu(ID_TRAY_STOP, "Stop");
    m_menuTray.AppendSeparator();
    m_menuTray.AppendMenu(ID_TRAY_EXIT, "Exit");
    // Start and Stop form one radio group: checking one clears the other, which is what lets the
    // menu hold the started state.
    m_menuTray.CheckMenuRadioItem(ID_TRAY_START, ID_TRAY_STOP, ID_TRAY_START);
    m_nBmpAbout = IDB_ABOUT;
    m_menuTray.SetMenuItemBitmap(ID_TRAY_ABOUT, m_nBmpAbout);
    return 1;
}

int CHovLexDlg::DoModal() { return m_view.RunModal(*this); }

bool CHovLexDlg::OnInitDialog() {
    m_view.AppendSystemMenuAbout(kAboutMenuText);
    m_view.SetWindowIcon(m_hIcon);
    m_pScreenDC = m_platform.screen.GetDC();
    m_nTrayIcon = m_hIcon;
    // The result is kept so that OnDestroy removes only an icon that was really added.
    m_bTrayIconAdded = m_view.AddTrayIcon(m_nTrayIcon, kTrayTip);

    const CStartupSettings settings = ReadStartupSettings(m_platform.registry);
    m_strLangIn = settings.strLangIn;
    m_strLangOut = settings.strLangOut;
    m_strLangInShown = settings.strLangInShown;
    m_strLangOutShown = settings.strLangOutShown;
    // A code that is not in the table would end the program at the first
    // tick, and at every start after: it keeps translation stopped instead,
    // so that Options can set it right.
    bool bStart = settings.bStart;
    // May show a report box; the wish to start is remembered in m_bStartHeld, and OnOptions
    // carries it out once both codes are usable.
    if (!LanguagesUsable()) {
        m_bStartHeld = bStart;
        bStart = false;
    }
    // Has to precede the IsStarted call below, which reads this mark.
    m_menuTray.CheckMenuRadioItem(ID_TRAY_START, ID_TRAY_STOP, bStart ? ID_TRAY_START : ID_TRAY_STOP);
    m_nTrayIcon = bStart ? m_hIcon : m_hIconStopped;
    m_view.ModifyTrayIcon(m_nTrayIcon, kTrayTip);

    m_pReader = m_platform.factory.CreateReader(settings.strNameMemFile);
    if (m_platform.pExit) m_platform.pExit->SetSaver([this] { SaveBeforeExit(); });
    // The first watch tick builds the translator.
    m_bTranslatorOn = IsStarted();

    // The watch timer is set last, when the languages, the tray state and the reader are in place
    // for the first tick.
    m_view.SetTimer(kWatchTimer, kWatchPeriod);
    m_bWatchTimer = true;
    // The popup's window exists hidden from here on.
    return true;
}

void CHovLexDlg::OnShowWindow(bool bShow) {
    // Serves as a single shot: the view's timer repeats, but OnSplashTick kills it at its first
    // firing, 6 seconds after the window is shown.
    if (bShow) m_view.SetTimer(kSplashTimer, kSplashPeriod);
}

void CHovLexDlg::OnTimer(unsigned nIdEvent) {
    if (nIdEvent == kWatchTimer) {
        OnWatchTick();
    } else if (nIdEvent == kSplashTimer) {
        OnSplashTick();
    }
}

void CHovLexDlg::OnWatchTick() {
    // While stopped, the tick leaves before the pointer is looked at, so the rest count stands
    // still too.
    if (!IsStarted() || s_bInWatchTick || m_bDestroyed) return;
    CFlagGuard guard(s_bInWatchTick);

    // Released before the next one is asked for, so that two screen contexts are never held at
    // once; a plain assignment would hold both for a moment.
    m_pScreenDC.reset();
    m_pScreenDC = m_platform.screen.GetDC();

    // Only the start from OnInitDialog gets here with the flag on and no translator; the other
    // starts build theirs at once.
    if (m_bTranslatorOn && !m_pTranslator) CreateTranslator();

    m_ptLast = m_ptCursor;
    ++m_nRestTicks;
    m_ptCursor = m_platform.pointer.GetCursorPos();
    // A move in either direction starts the count again: if the pointer moves at tick 50 and then
    // rests, tick 50 sets 0 and tick 60 reaches 10 and reads.
    if (m_ptCursor.x != m_ptLast.x || m_ptCursor.y != m_ptLast.y) {
        m_nRestTicks = 0;
        m_dlgTip.HideTip();
    }

    // Tests for equality, so each rest is read once: at 11 and beyond nothing happens until a move
    // sets the count back to 0.
    if (m_nRestTicks != kRestTicks || !m_pReader || !m_pScreenDC) return;

    m_strWord = m_pReader->ReadWordAt(*m_pScreenDC, m_ptCursor.x, m_ptCursor.y);
    if (m_strWord.empty()) {
        m_dlgTip.HideTip();
        if (m_platform.pTrace) m_platform.pTrace->WriteRead(m_ptCursor, m_strWord, std::string(), nullptr);
        return;
    }
    // A translator is there whenever Start is checked; a command run inside
    // the read (a modal dialog dispatches the tray's events) may have
    // stopped the program meanwhile.
    m_strTranslation.clear();
    // Without a translator the cleared text goes on, not the translation of the word before.
    if (m_pTranslator) m_pTranslator->Translate(m_strWord, m_strTranslation);

    bool bShown = false;
    // IsStarted is asked again because Stop may have been chosen during the read; the popup it hid
    // must not come back.
    if (IsShownTranslation(m_strTranslation) && IsStarted()) {
        m_dlgTip.ShowTip(m_ptCursor.x, m_ptCursor.y, m_strTranslation);
        bShown = true;
    }
    if (m_platform.pTrace) {
        // The rectangle is passed on only when the popup was shown for this word; otherwise it
        // would be that of an earlier one.
        const RECT rc = m_dlgTip.GetLastRect();
        m_platform.pTrace->WriteRead(m_ptCursor, m_strWord, m_strTranslation, bShown ? &rc : nullptr);
    }
}

void CHovLexDlg::OnSplashTick() {
    if (s_bInSplashTick) return;
    CFlagGuard guard(s_bInSplashTick);
    m_view.HideWindow();
    m_view.KillTimer(kSplashTimer);
}

// The order matters. The destroyed flag is set first, so that ticks and commands arriving during
// the last flush do nothing and a second call returns. The saver is detached before the reader
// goes, and the memory is flushed while the reader still exists.
void CHovLexDlg::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    if (m_platform.pExit) m_platform.pExit->SetSaver(nullptr);
    DeleteTranslator();
    // What was learned and could not be saved yet gets its last try (and is
    // told when it fails again).
    if (m_pReader) m_pReader->FlushMemory(true);
    m_pReader.reset();
    // Deleting the translator left the menu's mark alone, so a program that was started is saved
    // as started.
    SaveState();
    if (m_bTrayIconAdded) m_view.DeleteTrayIcon();
    m_bTrayIconAdded = false;
    m_view.KillTimer(kWatchTimer);
    m_bWatchTimer = false;
    m_pScreenDC.reset();
}

// Writes the same things as OnDestroy but takes nothing down, as the process ends right after it.
void CHovLexDlg::SaveBeforeExit() {
    if (m_pReader) m_pReader->FlushMemory(true);
    SaveState();
}

// Checks both codes before reporting, so that two bad settings give one box. The answer is the
// same when there is no message box to tell it.
bool CHovLexDlg::LanguagesUsable() {
    std::string strText;
    // Prefers the value as the settings file holds it; without that text, the code is formatted as
    // a registry string.
    auto check = [&](const char* pszName, const std::string& strCode, const std::string& strShown) {
        if (FindLanguage(strCode)) return;
        strText += std::string("The setting ") + pszName + " is " +
                   (strShown.empty() ? ShowValue(RegValue::String(strCode)) : strShown) +
                   ", which is no language code (EN, RU, GR or FR).\n";
    };
    check("LanguageIn", m_strLangIn, m_strLangInShown);
    check("LanguageOut", m_strLangOut, m_strLangOutShown);
    if (strText.empty()) return true;
    if (m_platform.pMessageBox) {
        if (!m_platform.strSettingsFile.empty())
            strText += "The settings file is " + m_platform.strSettingsFile + ".\n";
        strText += "Translation stays stopped until the languages are chosen in Options.";
        m_platform.pMessageBox->MessageBox(strText, kTrayTip, MessageStyle::Warning, MessageOwner::None);
    }
    return false;
}

// Takes the start state from the tray menu, so the mark has to be set before this is called.
int CHovLexDlg::SaveState() {
    return WriteState(m_platform.registry, IsStarted(), m_strLangIn, m_strLangOut);
}

// Leaves m_bTranslatorOn to the caller, whereas DeleteTranslator clears it itself.
void CHovLexDlg::CreateTranslator() {
    m_pTranslator = m_platform.factory.CreateTranslator(m_strLangIn, m_strLangOut);
}

// The flag goes with the object: left on while Start is checked, it would make the next watch tick
// build a translator again.
void CHovLexDlg::DeleteTranslator() {
    m_pTranslator.reset();
    m_bTranslatorOn = false;
}

// Changes the mark and the icon together but not the translator; callers create or delete that
// themselves.
void CHovLexDlg::SetTrayState(bool bStart) {
    m_menuTray.CheckMenuRadioItem(ID_TRAY_START, ID_TRAY_STOP, bStart ? ID_TRAY_START : ID_TRAY_STOP);
    m_nTrayIcon = bStart ? m_hIcon : m_hIconStopped;
    m_view.ModifyTrayIcon(m_nTrayIcon, kTrayTip);
}

void CHovLexDlg::OnTrayNotify(unsigned nMessage) {
    if (m_bDestroyed) return;
    switch (nMessage) {
    case WM_LBUTTONDOWN:
        if (IDictionaryWindow* pDictionary = m_platform.pDictionary; pDictionary && pDictionary->Exists()) {
            if (pDictionary->IsActive()) pDictionary->Minimise();
            else pDictionary->BringForward();
        }
        break;
    case WM_LBUTTONDBLCLK:
        // Switches only when the mark and the flag agree. LanguagesUsable is asked last, so its
        // report appears only when a start is really attempted.
        if (IsStarted() && m_bTranslatorOn) {
            // The popup stays: only the menu's Stop hides it.
            SetTrayState(false);
            DeleteTranslator();
            SaveState();
        } else if (!IsStarted() && !m_bTranslatorOn && LanguagesUsable()) {
            SetTrayState(true);
            CreateTranslator();
            m_bTranslatorOn = true;
            SaveState();
        }
        break;
    case WM_RBUTTONDOWN: {
        // The menu is kept shut while the About box opened from it is up.
        if (m_bAboutOpen) break;
        m_ptCursor = m_platform.pointer.GetCursorPos();
        // Windows closes a tray menu on a click elsewhere only if its owner window is in the
        // foreground, so this comes before the menu.
        m_view.SetForegroundWindow();
        const unsigned nCommand = m_view.TrackPopupMenu(m_menuTray, m_ptCursor.x, m_ptCursor.y);
        if (nCommand != 0) OnCommand(nCommand);
        break;
    }
    default:
        break;
    }
}

// True means that the command is known, even when it changed nothing, as with Training without a
// reader.
bool CHovLexDlg::OnCommand(unsigned nId) {
    if (m_bDestroyed) return false;
    switch (nId) {
    case ID_TRAY_EXIT:
        m_dlgTip.DestroyWindow();
        // Only ends the modal loop; saving and releasing follow in OnDestroy, which the view calls
        // afterwards.
        m_view.EndDialog(IDOK);
        return true;
    case ID_TRAY_ABOUT:
        OnAbout();
        return true;
    case ID_TRAY_DICTIONARY:
        OnDictionary();
        return true;
    case ID_TRAY_TRAINING:
        if (!m_pReader) return true;
        // The reader's own mode decides the direction, and the check mark follows it.
        if (m_pReader->GetMode() == 1) {
            m_pReader->SetMode(0);
            m_menuTray.CheckMenuItem(ID_TRAY_TRAINING, false);
        } else {
            m_pReader->SetMode(1);
            m_menuTray.CheckMenuItem(ID_TRAY_TRAINING, true);
        }
        return true;
    case ID_TRAY_OPTIONS:
        OnOptions();
        return true;
    case ID_TRAY_START:
        if (!LanguagesUsable()) return true;
        SetTrayState(true);
        // Choosing Start while already started only sets the mark and icon again, without a new
        // translator or a save.
        if (!m_bTranslatorOn) {
            CreateTranslator();
            m_bTranslatorOn = true;
            SaveState();
        }
        return true;
    case ID_TRAY_STOP:
        // An explicit Stop also drops a start that was held back; otherwise choosing languages in
        // Options later would start translation.
        m_bStartHeld = false;
        m_dlgTip.HideTip();
        SetTrayState(false);
        if (m_bTranslatorOn) {
            DeleteTranslator();
            SaveState();
        }
        return true;
    default:
        return false;
    }
}

// Stops the watch timer while the box is open, so nothing is read beneath it. The window may be
// destroyed meanwhile, and then the timer must stay off.
void CHovLexDlg::OnAbout() {
    if (m_bWatchTimer) {
        m_view.KillTimer(kWatchTimer);
        m_bWatchTimer = false;
    }
    m_bAboutOpen = true;
    CAboutDlg dlgAbout(m_platform.aboutView);
    dlgAbout.DoModal();
    // The loop goes on after the box, also when it was paused before it.
    if (!m_bWatchTimer && !m_bDestroyed) {
        m_view.SetTimer(kWatchTimer, kWatchPeriod);
        m_bWatchTimer = true;
    }
    m_bAboutOpen = false;
}

void CHovLexDlg::OnDictionary() {
    m_dlgTip.HideTip();
    IDictionaryWindow* pDictionary = m_platform.pDictionary;
    if (!pDictionary) return;
    if (!pDictionary->Exists()) {
        // Only creation needs usable languages; an open window can be closed whatever the codes
        // are.
        if (!LanguagesUsable()) return;
        m_menuTray.CheckMenuItem(ID_TRAY_DICTIONARY, true);
        pDictionary->Create(m_strLangIn, m_strLangOut);
    } else {
        m_menuTray.CheckMenuItem(ID_TRAY_DICTIONARY, false);
        pDictionary->Destroy();
    }
}

void CHovLexDlg::OnOptions() {
    m_dlgTip.HideTip();
    // The dialog's modal loop still lets tray commands through, so Options can be chosen again
    // while it is open.
    if (m_dlgOptions.IsOpen()) return;
    m_dlgOptions.m_strLangFirst = m_strLangIn;
    m_dlgOptions.m_strLangSecond = m_strLangOut;
    // If the main window was destroyed while the dialog was open, its reader is gone and its state
    // saved, so the choices are dropped.
    if (m_dlgOptions.DoModal() != IDOK || m_bDestroyed) return;

    if (m_pReader) {
        m_pReader->ChangeMemoryFile(m_dlgOptions.m_strMemFile);
        // A file the memory did not take (no memory, unreadable, an empty
        // path) is not left in the settings, or the next start would read
        // with it: the settings keep naming the file in use.
        if (m_pReader->GetMemoryFile() != m_dlgOptions.m_strMemFile) {
            CRegKey key(m_platform.registry);
            if (key.Create(HKEY_CURRENT_USER, kUserKey)) key.SetString("NameMemFile", m_pReader->GetMemoryFile());
        }
    }
    if (m_dlgOptions.m_strLangFirst != m_strLangIn || m_dlgOptions.m_strLangSecond != m_strLangOut) {
        // The text kept from the settings file belongs to the old code; cleared, it lets a later
        // report quote the new one.
        if (m_dlgOptions.m_strLangFirst != m_strLangIn) m_strLangInShown.clear();
        if (m_dlgOptions.m_strLangSecond != m_strLangOut) m_strLangOutShown.clear();
        m_strLangIn = m_dlgOptions.m_strLangFirst;
        m_strLangOut = m_dlgOptions.m_strLangSecond;
        if (IsStarted()) {
            // A translator is made for one language pair, so a change needs a new one; the old one
            // goes first.
            DeleteTranslator();
            CreateTranslator();
            m_bTranslatorOn = true;
        } else if (m_bStartHeld && LanguagesUsable()) {
            // The start that an unusable code held back.
            m_bStartHeld = false;
            SetTrayState(true);
            CreateTranslator();
            m_bTranslatorOn = true;
        }
    }
    // Runs after every accepted dialog, also when the languages stayed the same.
    SaveState();
}

void CHovLexDlg::OnSysCommand(unsigned nId) {
    // Windows uses the low four bits of a system command for itself, so they are masked off:
    // 0x0012 is compared as 0x0010. Unlike OnAbout, this way to the box leaves the watch timer
    // running.
    if ((nId & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout(m_platform.aboutView);
        dlgAbout.DoModal();
    }
}

void CHovLexDlg::OnOK() { m_view.EndDialog(IDOK); }

void CHovLexDlg::OnCancel() { m_view.EndDialog(IDCANCEL); }
