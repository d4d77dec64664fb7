/*
 * Stands in for the window, tray, popup, reader, translators and dictionary window, so that the
 * main window's logic runs without a display. The fakes write down what they are asked in public
 * members, and tests set the answers or callbacks they give back. Readers and translators belong
 * to whoever asked the factory for them and can be gone when a test looks, so their records live
 * in the factory, which must outlive them.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AboutDlg.h"
#include "app/DictionaryWindow.h"
#include "app/HovLexDlg.h"
#include "app/HovLexParts.h"
#include "app/HovLexView.h"
#include "popup/TipDlg.h"

// The main window's window, timers and tray icon as records.
class CFakeHovLexView : public IHovLexView {
public:
    // Plays a window's whole life in one call: start-up, show, the test's script, destruction.
    // There is no event loop, so a timer fires only when the script calls OnTimer itself.
    int RunModal(CHovLexDlg& dlg) override {
        dlg.OnInitDialog();
        dlg.OnShowWindow(true);
        m_bVisible = true;
        if (m_script) m_script(dlg);
        dlg.OnDestroy();
        return m_nResult;
    }
    // Only records the end; the script runs on after it, and RunModal returns the result once the
    // script is done.
    void EndDialog(int nResult) override {
        m_nResult = nResult;
        m_bEnded = true;
    }
    // No time passes here: the map holds the latest interval of each running timer, and m_log the
    // order of the calls.
    void SetTimer(unsigned nId, unsigned nElapse) override {
        m_timers[nId] = nElapse;
        m_log.push_back("SetTimer " + std::to_string(nId));
    }
    void KillTimer(unsigned nId) override {
        m_timers.erase(nId);
        m_log.push_back("KillTimer " + std::to_string(nId));
    }
    void HideWindow() override { m_bVisible = false; }
    void SetWindowIcon(int nIcon) override { m_nWindowIcon = nIcon; }
    void AppendSystemMenuAbout(const std::string& strText) override { m_strSysMenuAbout = strText; }
    void SetForegroundWindow() override { ++m_nForeground; }
    bool AddTrayIcon(int nIcon, const std::string& strTip) override {
        m_nTrayIcon = nIcon;
        m_strTip = strTip;
        m_bTrayIcon = true;
        return true;
    }
    bool ModifyTrayIcon(int nIcon, const std::string&) override {
        m_nTrayIcon = nIcon;
        ++m_nTrayModifies;
        return true;
    }
    void DeleteTrayIcon() override { m_bTrayIcon = false; }
    // Returns m_nMenuChoice as the user's pick, 0 unless the test sets it. The items are copied so
    // the test can look at the menu as it was when it opened.
    unsigned TrackPopupMenu(const CTrayMenu& menu, int x, int y) override {
        ++m_nMenus;
        m_ptMenu = POINT{x, y};
        m_menuItems = menu.GetItems();
        return m_nMenuChoice;
    }

    bool HasTimer(unsigned nId) const { return m_timers.count(nId) != 0; }

    std::function<void(CHovLexDlg&)> m_script;
    std::map<unsigned, unsigned> m_timers;
    std::vector<std::string> m_log;
    int m_nResult = -1;
    bool m_bEnded = false;
    bool m_bVisible = false;
    int m_nWindowIcon = 0;
    std::string m_strSysMenuAbout;
    int m_nForeground = 0;
    int m_nTrayIcon = 0;
    std::string m_strTip;
    bool m_bTrayIcon = false;
    int m_nTrayModifies = 0;
    int m_nMenus = 0;
    POINT m_ptMenu{};
    std::vector<CTrayMenu::Item> m_menuItems;
    unsigned m_nMenuChoice = 0;
};

// Text is measured by fixed numbers, so the popup's size does not depend on the fonts of the
// machine: each character advances 6, so five characters come to 30.
class CFakeTipView : public ITipView {
public:
    void SetText(const std::string& strText) override { m_strText = strText; }
    void SetBackColour(COLORREF) override {}
    // Kept as edges, not as a size: x = 215 with cx = 33 gives right = 248.
    void MoveWindow(int x, int y, int cx, int cy) override { m_rc = RECT{x, y, x + cx, y + cy}; }
    void ShowTopmostNoActivate() override {
        m_bShown = true;
        ++m_nShows;
    }
    void HideNoActivate() override { m_bShown = false; }
    void DestroyWindow() override { m_bDestroyed = true; }
    int GetFontCharAdvance(unsigned char) const override { return 6; }
    int GetDrawnTextWidth(const std::string&) const override { return 0; }

    std::string m_strText;
    RECT m_rc{};
    bool m_bShown = false;
    bool m_bDestroyed = false;
    int m_nShows = 0;
};

class CFakeAboutView : public IAboutView {
public:
    int RunModal(const CAboutDlg& dlg) override {
        ++m_nRuns;
        m_strCaption = dlg.GetCaption();
        // Runs before RunModal returns, so a test can see the state while the box is still open.
        if (m_whileOpen) m_whileOpen();
        return 1;
    }
    std::function<void()> m_whileOpen;
    int m_nRuns = 0;
    std::string m_strCaption;
};

// The reader: answers one word, counts the reads, and can run something
// in the middle of a read, as a modal dialog inside it would.
class CFakeWordReader : public IWordReader {
public:
    // Held by reference in each reader, so a test can still check the record, and through nLive
    // the deletion, once the reader is gone.
    struct Shared {
        std::string strWord = "house";
        std::vector<POINT> reads;
        std::function<void()> duringRead;
        int nMode = 0;
        int nModeWrites = 0;  // memory file writes from leaving training
        std::vector<std::string> memFiles;
        std::string strCreatedWith;
        int nLive = 0;
        std::string strCurrent;           // the memory file in use
        std::string strRefused;           // a file ChangeMemoryFile does not take
        std::vector<bool> flushes;        // FlushMemory calls, with bFinal
    };
    explicit CFakeWordReader(Shared& shared) : m_shared(shared) { ++m_shared.nLive; }
    ~CFakeWordReader() override { --m_shared.nLive; }
    std::string ReadWordAt(IScreenDC&, int x, int y) override {
        // Recorded before the callback, so a read counts even if the callback stops the program's
        // watching; the word is taken afterwards and may be changed by the callback.
        m_shared.reads.push_back(POINT{x, y});
        if (m_shared.duringRead) m_shared.duringRead();
        return m_shared.strWord;
    }
    int GetMode() const override { return m_shared.nMode; }
    int SetMode(int nMode) override {
        // Only a change away from mode 1 counts as a write: 0 to 1 and 1 to 1 add nothing.
        if (m_shared.nMode == 1 && nMode != 1) ++m_shared.nModeWrites;
        m_shared.nMode = nMode;
        return 1;
    }
    // Every path asked for is recorded, refused or not. An empty or refused path returns -1 and
    // leaves the current file as it was.
    int ChangeMemoryFile(const std::string& strPath) override {
        m_shared.memFiles.push_back(strPath);
        if (strPath.empty() || strPath == m_shared.strRefused) return -1;
        m_shared.strCurrent = strPath;
        return 1;
    }
    const std::string& GetMemoryFile() const override { return m_shared.strCurrent; }
    int FlushMemory(bool bFinal) override {
        m_shared.flushes.push_back(bFinal);
        return 1;
    }

private:
    Shared& m_shared;
};

// Refers to the factory's word list and counter, so a list changed by a test counts at once, even
// for a translator already built.
class CFakeWordTranslator : public IWordTranslator {
public:
    CFakeWordTranslator(const std::map<std::string, std::string>& words, int& nLive)
        : m_words(words), m_nLive(nLive) {
        ++m_nLive;
    }
    ~CFakeWordTranslator() override { --m_nLive; }
    // A word not in the list gives an empty translation, not a failure; the result is true either
    // way, and text from an earlier call is overwritten.
    bool Translate(const std::string& strWord, std::string& strTranslation) override {
        auto it = m_words.find(strWord);
        strTranslation = it == m_words.end() ? std::string() : it->second;
        return true;
    }

private:
    const std::map<std::string, std::string>& m_words;
    int& m_nLive;
};

class CFakeHovLexFactory : public IHovLexFactory {
public:
    std::unique_ptr<IWordReader> CreateReader(const std::string& strMemFile) override {
        // Kept apart from strCurrent, which ChangeMemoryFile changes later.
        m_reader.strCreatedWith = strMemFile;
        m_reader.strCurrent = strMemFile;
        return std::make_unique<CFakeWordReader>(m_reader);
    }
    std::unique_ptr<IWordTranslator> CreateTranslator(const std::string& strLangIn,
                                                      const std::string& strLangOut) override {
        m_pairs.push_back(strLangIn + "-" + strLangOut);
        // Runs when the pair is already recorded but the new translator does not exist yet.
        if (m_duringCreate) m_duringCreate();
        return std::make_unique<CFakeWordTranslator>(m_words, m_nLiveTranslators);
    }

    CFakeWordReader::Shared m_reader;
    std::map<std::string, std::string> m_words{{"house", "\xE4\xEE\xEC"}};
    std::vector<std::string> m_pairs;  // every translator built, in order
    int m_nLiveTranslators = 0;
    std::function<void()> m_duringCreate;
};

// m_log keeps the order of the calls. Minimising or bringing forward does not change m_bActive;
// the test sets it.
class CFakeDictionaryWindow : public IDictionaryWindow {
public:
    bool Exists() const override { return m_bExists; }
    void Create(const std::string& strLangFirst, const std::string& strLangSecond) override {
        m_bExists = true;
        m_strPair = strLangFirst + "-" + strLangSecond;
        m_log.push_back("create");
    }
    void Destroy() override {
        m_bExists = false;
        m_log.push_back("destroy");
    }
    bool IsActive() const override { return m_bActive; }
    void Minimise() override { m_log.push_back("minimise"); }
    void BringForward() override { m_log.push_back("forward"); }

    bool m_bExists = false;
    bool m_bActive = false;
    std::string m_strPair;
    std::vector<std::string> m_log;
};
