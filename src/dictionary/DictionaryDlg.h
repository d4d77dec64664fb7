#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/WordMap.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Sound.h"
#include "platform/Types.h"

// Template and controls of the dictionary window.
// The window's own settings: the Sound box, its position and the histories.
inline constexpr const char* kDictionaryKey = "Software\\Pelorin\\Hoverlex\\2.0\\Dic";

inline constexpr int IDD_DICTIONARY = 139;
inline constexpr int IDC_DIC_WORD_SECOND = 1000;     // combo box of the second-language word
inline constexpr int IDC_DIC_LIST = 1009;            // the two-column list
inline constexpr int IDC_DIC_WORD_FIRST = 1010;      // combo box of the first-language word
inline constexpr int IDC_DIC_CAPTION_SECOND = 1012;  // caption above combo 1000
inline constexpr int IDC_DIC_CAPTION_FIRST = 1013;   // caption above combo 1010
inline constexpr int IDC_DIC_SOUND = 1015;           // the Sound check box

// The window's timers: the word histories, and the short wait between
// minimising the window and hiding it.
inline constexpr unsigned kHistoryTimer = 2;
inline constexpr unsigned kHistoryPeriod = 500;
inline constexpr unsigned kHideTimer = 3;
inline constexpr unsigned kHideDelay = 50;

// The system command that minimises a window, as the caption button and the
// tray icon send it.
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr unsigned SC_MINIMIZE = 0xF020;

// Where a window that has no stored position is left: both "X" and "Y" at
// this value.
inline constexpr std::int32_t kNoPosition = -9000;

// The sound of a hit, opened by its bare name like the dictionaries.
inline constexpr const char* kHitSound = "ding.wav";

// One row of the list: the first-language word and its translation, both
// in code page 1251.
struct CListRow {
    std::string strFirst;
    std::string strSecond;
};

// What the dictionary window asks of its window and controls. Every text is
// code page 1251. Setting a text never notifies the controller: only the
// user's own typing and choosing does.
class IDictionaryView {
public:
    virtual ~IDictionaryView() = default;

    // Static texts (the captions above the boxes).
    virtual void SetDlgItemText(int nId, const std::string& strText) = 0;
    virtual std::string GetDlgItemText(int nId) const = 0;

    // The edit field of a combo box.
    virtual std::string GetComboText(int nId) const = 0;
    virtual void SetComboText(int nId, const std::string& strText) = 0;
    // Its drop-down list.
    virtual int GetComboCount(int nId) const = 0;
    virtual std::string GetComboString(int nId, int nIndex) const = 0;
    virtual void InsertComboString(int nId, int nIndex, const std::string& strText) = 0;
    // The entry of the drop-down list that is selected, or -1.
    virtual int GetComboSelection(int nId) const = 0;

    virtual bool IsDlgButtonChecked(int nId) const = 0;
    virtual void CheckDlgButton(int nId, bool bChecked) = 0;

    // The list in report view.
    virtual void SetFullRowSelect() = 0;
    virtual void InsertColumn(int nCol, const std::string& strHeading, int nWidth) = 0;
    // How many rows to expect, before they come.
    virtual void SetItemCount(int nCount) = 0;
    // Adds the rows at the end, in their order, in one go.
    virtual void AddItems(std::vector<CListRow> rows) = 0;
    virtual void DeleteAllItems() = 0;
    virtual int GetItemCount() const = 0;
    virtual std::string GetItemText(int nRow, int nCol) const = 0;
    // Scrolls the least that makes the row wholly visible.
    virtual void EnsureVisible(int nRow) = 0;
    virtual void SetHotItem(int nRow) = 0;
    virtual int GetHotItem() const = 0;
    // The first row wholly visible at the top.
    virtual int GetTopIndex() const = 0;
    // Scrolls the rows by about dy pixels (down for a positive dy), by whole
    // rows and at least one; nothing moves past the ends.
    virtual void Scroll(int dy) = 0;
    virtual int GetCountPerPage() const = 0;
    virtual bool IsItemSelected(int nRow) const = 0;

    // The window: its frame in screen coordinates, moving it without sizing,
    // raising it without activating it, minimising and hiding it.
    virtual RECT GetWindowRect() const = 0;
    virtual void MoveWindow(int x, int y) = 0;
    virtual void BringToTop() = 0;
    virtual void ShowMinimized() = 0;
    virtual void Hide() = 0;
    // The usable area of every screen, the primary screen first.
    virtual std::vector<RECT> GetScreenRects() const = 0;

    // A timer that calls OnTimer(nId) every nElapse milliseconds until killed;
    // setting it again restarts it.
    virtual void SetTimer(unsigned nId, unsigned nElapse) = 0;
    virtual void KillTimer(unsigned nId) = 0;
};

// A combo box of the window, as the dialog remembers it.
class CDicComboBox {
public:
    CDicComboBox(IDictionaryView& view, int nId) : m_view(view), m_nId(nId) {}
    int GetCount() const { return m_view.GetComboCount(m_nId); }
    std::string GetLBText(int nIndex) const { return m_view.GetComboString(m_nId, nIndex); }
    void InsertString(int nIndex, const std::string& strText) {
        m_view.InsertComboString(m_nId, nIndex, strText);
    }
    int GetCurSel() const { return m_view.GetComboSelection(m_nId); }
    // The entry whose whole text equals the text without regard to case
    // (code page 1251 rules), or -1.
    int FindStringExact(const std::string& strText) const;

private:
    IDictionaryView& m_view;
    int m_nId;
};

// The Sound check box.
class CDicButton {
public:
    CDicButton(IDictionaryView& view, int nId) : m_view(view), m_nId(nId) {}
    bool GetCheck() const { return m_view.IsDlgButtonChecked(m_nId); }
    void SetCheck(bool bChecked) { m_view.CheckDlgButton(m_nId, bChecked); }

private:
    IDictionaryView& m_view;
    int m_nId;
};

// The list: bound by the data exchange, it reads and moves the view's list.
class CDicListCtrl {
public:
    void Attach(IDictionaryView& view) { m_pView = &view; }
    bool IsAttached() const { return m_pView != nullptr; }
    IDictionaryView& View() const { return *m_pView; }
    int GetItemCount() const { return m_pView->GetItemCount(); }
    std::string GetItemText(int nRow, int nCol) const { return m_pView->GetItemText(nRow, nCol); }

private:
    IDictionaryView* m_pView = nullptr;
};

// The dictionary window: the whole dictionary of the current pair as a
// two-column list, searched from either side while the user types. It
// only reads the dictionaries.
class CDictionaryDlg {
public:
    // The dictionary files and the hit sound are looked for in the folder
    // (empty: the current directory).
    CDictionaryDlg(IDictionaryView& view, IRegistry& registry, ISound& sound, IMessageBox& messageBox,
                   IProcessControl& process, std::string strFolder = std::string());
    CDictionaryDlg(const CDictionaryDlg&) = delete;
    CDictionaryDlg& operator=(const CDictionaryDlg&) = delete;

    // Handlers, called by the view.
    // Opening: both loads, the list, the settings, the histories. False when a
    // dictionary could not be loaded (the process has been asked to end).
    bool OnInitDialog();
    void OnEditChangeFirst();
    void OnEditChangeSecond();
    void OnSelEndOkFirst();
    void OnSelEndOkSecond();
    // A click on the list; the notification's result, always 0.
    int OnClickList();
    void OnTimer(unsigned nIdEvent);
    void OnDestroy();
    // Messages of the window that the dialog looks at: the minimise command
    // becomes hiding. True when the message was the minimise command.
    bool WindowProc(unsigned nMessage, unsigned nParam);
    // OK takes the controls' values and hides the window; Cancel only hides it.
    void OnOK();
    void OnCancel();

    // Data exchange between the members and the controls, as m_nExchange
    // selects: bSaveAndValidate takes the controls' values into the members,
    // otherwise the members are written to the controls.
    void DoDataExchange(bool bSaveAndValidate);
    bool UpdateData(bool bSaveAndValidate = true);

    void ShowRow(int nRow);
    void SaveSettings();

    // The members, in the dialog's order. The languages are set before the
    // window opens; the rest is the window's state while it exists.
    std::string m_strLangFirst;
    std::string m_strLangSecond;
    // While the window opens: first -> second. From then on the reverse
    // dictionary, second -> first, for the second-language search.
    WordMap m_mapWords;
    // First-language word -> its row in the list.
    std::map<std::string, std::int32_t> m_mapRows;
    std::unique_ptr<CDicComboBox> m_pComboFirst;
    std::unique_ptr<CDicComboBox> m_pComboSecond;
    std::unique_ptr<CDicButton> m_pCheckSound;
    // Which controls the next data exchange covers: 0 all, 1 only the text of
    // combo 1010, 2 only the text of combo 1000.
    std::int32_t m_nExchange = 0;
    // History countdowns of the two boxes; 0 is idle.
    std::int32_t m_nHistoryFirst = 0;
    std::int32_t m_nHistorySecond = 0;
    CDicListCtrl m_listWords;
    std::string m_strCaptionSecond;
    std::string m_strWordFirst;
    std::string m_strWordSecond;
    std::string m_strCaptionFirst;

private:
    // The row of a second-language key: from the row of its first-language
    // word down to the first row whose translation is the key.
    int FindRowOfSecond(const std::string& strKey, const std::string& strFirstWord) const;
    // Whether the drop-down list of the combo box lacks the text.
    static bool IsNewInHistory(const CDicComboBox& combo, const std::string& strText);
    void PlayHitSound();
    void ReadSettings();
    // A stored position that leaves the window off every screen is brought
    // back onto the primary screen.
    POINT PlaceOnScreen(POINT pt) const;
    void WriteHistory(CRegKey& key, const CDicComboBox& combo, char chPrefix);

    IDictionaryView& m_view;
    IRegistry& m_registry;
    ISound& m_sound;
    IMessageBox& m_messageBox;
    IProcessControl& m_process;
    std::string m_strFolder;
    bool m_bOpen = false;
};
