/*
 * Plays a setup wizard without a screen: scripted answers drive the real dialog objects, and the
 * system calls they make are recorded or answered from plain fields. A test queues showings in
 * CFakeUser before setup runs; the view factory then hands out views that share that one user, and
 * each DoModal takes the next showing queued for its template. The dialog's handlers answer back
 * through ISetupDialogView, where EndDialog stops the playing. The factory and views hold the user
 * by reference, so it must outlive them.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/SetupDialog.h"
#include "setup/SetupSystem.h"
#include "support/ChildProcess.h"

// What the user does in one showing of a dialog.
struct UserAction {
    enum Kind { Ok, Cancel, Browse, Check, Result };
    Kind kind;
    int nID = 0;                        // Check: the box
    bool bChecked = false;              // Check: its new state
    std::optional<std::string> answer;  // Browse: the path chosen, or cancelled
    int nResult = 0;                    // Result: the dialog ends with it by itself

    // The factories fill the fields by position (kind, nID, bChecked, answer, nResult), so a field
    // added or moved above has to be followed here.
    static UserAction Next() { return {Ok, 0, false, std::nullopt, 0}; }
    static UserAction CancelIt() { return {Cancel, 0, false, std::nullopt, 0}; }
    static UserAction BrowseTo(std::optional<std::string> path) {
        return {Browse, IDC_BROWSE, false, std::move(path), 0};
    }
    static UserAction SetCheck(int nID, bool b) { return {Check, nID, b, std::nullopt, 0}; }
    static UserAction EndWith(int n) { return {Result, 0, false, std::nullopt, n}; }
};

// The user, scripted: for each dialog template, a queue of showings, each a
// list of actions. Records every showing and what the dialogs put on screen.
class CFakeUser {
public:
    // Showings of one template are played in the order of these calls. The order between different
    // templates is not enforced; m_shown tells it afterwards.
    void Expect(int nTemplate, std::vector<UserAction> actions) {
        m_script[nTemplate].push_back(std::move(actions));
    }
    // Looks into each queue because a used-up one stays in the map, empty. Only whole showings
    // count: with {Next(), CancelIt()} and a dialog that ends on OK, the cancel is dropped and the
    // script still counts as done.
    bool ScriptDone() const {
        for (const auto& [id, q] : m_script)
            if (!q.empty()) return false;
        return true;
    }

    std::vector<int> m_shown;  // templates, in the order shown
    struct BrowseCall {
        std::string strTitle, strInitialDir, strFileName;
    };
    std::vector<BrowseCall> m_browses;
    std::map<int, std::string> m_lastLabel;           // the dialog's text control at its end, by template
    std::map<int, std::map<int, bool>> m_boxesShown;  // the boxes as OnInitDialog set them, by template

    std::map<int, std::deque<std::vector<UserAction>>> m_script;
};

class CFakeDialogView : public ISetupDialogView {
public:
    CFakeDialogView(CFakeUser& user, int nTemplate) : m_user(user), m_nTemplate(nTemplate) {}

    // Runs one showing synchronously and returns the result given to EndDialog, or -1 with a test
    // failure when the script has no showing left or runs out before the dialog ends.
    int DoModal(CSetupDialog& dlg) override {
        EXPECT_EQ(dlg.GetTemplateID(), m_nTemplate);
        m_user.m_shown.push_back(m_nTemplate);
        m_bEnded = false;
        m_texts.clear();
        m_checks.clear();
        // Must follow the clearing, since the dialog fills m_texts and m_checks from here through
        // SetDlgItemText and CheckDlgButton.
        dlg.OnInitDialog();
        // Copied before any action is played, so later Check actions do not show in it. A second
        // showing of the template replaces the first one's boxes.
        m_user.m_boxesShown[m_nTemplate] = m_checks;
        auto& queue = m_user.m_script[m_nTemplate];
        if (queue.empty()) {
            ADD_FAILURE() << "dialog " << m_nTemplate << " shown more often than the user expected";
            return -1;
        }
        // A copy, because pop_front destroys the element in the queue.
        std::vector<UserAction> actions = queue.front();
        queue.pop_front();
        for (const UserAction& a : actions) {
            switch (a.kind) {
                case UserAction::Ok:
                    dlg.OnOK();
                    break;
                case UserAction::Cancel:
                    dlg.OnCancel();
                    break;
                case UserAction::Browse:
                    // Set before OnCommand, so that a BrowseForSave call made inside the handler
                    // finds this answer.
                    m_answer = a.answer;
                    dlg.OnCommand(a.nID);
                    break;
                case UserAction::Check:
                    // Changes the state only; the dialog gets no call and sees it when it asks
                    // IsDlgButtonChecked.
                    m_checks[a.nID] = a.bChecked;
                    break;
                case UserAction::Result:
                    EndDialog(a.nResult);
                    break;
            }
            // A handler that leaves the dialog open, such as an OK that is refused, lets the next
            // action follow.
            if (m_bEnded) break;
        }
        m_user.m_lastLabel[m_nTemplate] = m_texts[IDC_DEST_LABEL];
        if (!m_bEnded) {
            ADD_FAILURE() << "dialog " << m_nTemplate << " did not end";
            return -1;
        }
        return m_nResult;
    }
    // Only notes the end: the calling handler runs on to its return, and a second call within it
    // would replace the result.
    void EndDialog(int nResult) override {
        m_bEnded = true;
        m_nResult = nResult;
    }
    void SetDlgItemText(int nID, const std::string& strText) override { m_texts[nID] = strText; }
    std::string GetDlgItemText(int nID) const override {
        auto it = m_texts.find(nID);
        return it == m_texts.end() ? "" : it->second;
    }
    void CheckDlgButton(int nID, bool bChecked) override { m_checks[nID] = bChecked; }
    bool IsDlgButtonChecked(int nID) const override {
        auto it = m_checks.find(nID);
        return it != m_checks.end() && it->second;
    }
    std::optional<std::string> BrowseForSave(const std::string& strTitle, const std::string& strInitialDir,
                                             const std::string& strFileName) override {
        m_user.m_browses.push_back({strTitle, strInitialDir, strFileName});
        return m_answer;
    }

private:
    CFakeUser& m_user;
    int m_nTemplate;
    bool m_bEnded = false;
    int m_nResult = -1;
    std::map<int, std::string> m_texts;
    std::map<int, bool> m_checks;
    std::optional<std::string> m_answer;
};

class CFakeViewFactory : public ISetupViewFactory {
public:
    explicit CFakeViewFactory(CFakeUser& user) : m_user(user) {}
    std::unique_ptr<ISetupDialogView> CreateView(int nIDTemplate) override {
        ++m_nCreated;
        return std::make_unique<CFakeDialogView>(m_user, nIDTemplate);
    }
    int m_nCreated = 0;

private:
    CFakeUser& m_user;
};

// The system with its folders where the test puts them; records beeps,
// sleeps, processes started and waits.
class CFakeSetupSystem : public ISetupSystem {
public:
    std::string GetProgramFilesDir() override { return m_strProgramFiles; }
    std::string GetShellFolder(const std::string& strName) override {
        auto it = m_shellFolders.find(strName);
        return it == m_shellFolders.end() ? "" : it->second;
    }
    std::string GetHomeFolder() override { return m_strHome; }
    // An empty m_strTemp plays the failure: strError is filled and an empty path returned.
    // Otherwise strError is left untouched.
    std::string GetTempPath(std::string& strError) override {
        if (m_strTemp.empty()) strError = "the folder is not safe";
        return m_strTemp;
    }
    std::string GetManifestFile() override { return m_strManifest; }
    void MessageBox(const std::string& strText, const std::string& strCaption) override {
        m_messages.push_back(strCaption + ": " + strText);
    }
    void MessageBeep(unsigned nType) override { m_beeps.push_back(nType); }
    // Returns without waiting. The hook runs after the entry is recorded, so it can count the
    // sleeps so far and change the scene in the middle of a wait.
    void Sleep(int nMs) override {
        m_sleeps.push_back(nMs);
        if (m_onSleep) m_onSleep();
    }
    int GetCurrentProcessId() override { return m_nPid; }
    std::string GetEnvironmentVariable(const std::string& strName) override {
        auto it = m_env.find(strName);
        return it == m_env.end() ? "" : it->second;
    }
    // Starts nothing and returns m_nStartResult. A request without a descriptor still adds an
    // empty string, which keeps m_startedBytes and m_started matching index by index.
    int CreateProcess(const SpawnRequest& request) override {
        m_started.push_back(request);
        // What the descriptor would start, read while it is still open.
        m_startedBytes.push_back(request.nProgramFd >= 0 ? ReadFileBytes("/proc/self/fd/" +
                                                                          std::to_string(request.nProgramFd))
                                                         : std::string());
        return m_nStartResult;
    }
    bool WaitForProcessEnd(int nPid, int nTimeoutMs) override {
        m_waits.push_back({nPid, nTimeoutMs});
        return true;
    }

    std::string m_strProgramFiles, m_strHome, m_strTemp, m_strManifest;
    std::map<std::string, std::string> m_shellFolders;
    std::map<std::string, std::string> m_env;
    int m_nPid = 4242;
    int m_nStartResult = 4343;
    std::vector<unsigned> m_beeps;
    std::vector<int> m_sleeps;
    std::vector<SpawnRequest> m_started;
    std::vector<std::string> m_startedBytes;
    std::vector<std::string> m_messages;  // "caption: text"
    std::function<void()> m_onSleep;
    // Process id and timeout in milliseconds, in the order of the calls.
    std::vector<std::pair<int, int>> m_waits;
};
