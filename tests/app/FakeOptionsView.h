/*
 * Plays the options dialog without a window, holding its combo boxes and edit fields in maps keyed
 * by control id. RunModal empties them, lets the dialog fill them in OnInitDialog, and then runs
 * the script, which changes controls and calls the dialog's handlers as a user would. The result
 * is whatever EndDialog set last, or IDCANCEL if it was never called.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "app/OptionsDlg.h"

// The options dialog's controls as data; RunModal initialises the dialog
// and then plays the test's script, as a user would act on the window.
class CFakeOptionsView : public IOptionsView {
public:
    // Text and selection are separate because the edit field can hold a text that is no entry of
    // the list; the selection is then -1.
    struct Combo {
        std::vector<std::string> entries;
        int nSelection = -1;
        std::string strText;
    };

    int RunModal(COptionsDlg& dlg) override {
        ++m_nRuns;
        m_nResult = IDCANCEL;
        m_bEnded = false;
        // Emptied on each run; otherwise a second run would insert its entries among the old ones.
        m_combos.clear();
        m_edits.clear();
        dlg.OnInitDialog();
        if (m_script) m_script(dlg, *this);
        return m_nResult;
    }
    void EndDialog(int nResult) override {
        m_nResult = nResult;
        m_bEnded = true;
    }
    std::string GetEditText(int nId) const override {
        auto it = m_edits.find(nId);
        return it == m_edits.end() ? std::string() : it->second;
    }
    void SetEditText(int nId, const std::string& strText) override { m_edits[nId] = strText; }
    // nIndex must lie between 0 and the number of entries; the number itself appends.
    void InsertComboString(int nId, int nIndex, const std::string& strText) override {
        auto& entries = m_combos[nId].entries;
        entries.insert(entries.begin() + nIndex, strText);
    }
    std::string GetComboText(int nId) const override {
        auto it = m_combos.find(nId);
        return it == m_combos.end() ? std::string() : it->second.strText;
    }
    void SetComboSelection(int nId, int nIndex) override {
        Combo& combo = m_combos[nId];
        combo.nSelection = nIndex;
        // at() throws for an index outside the list, and so for -1 too, which the cast turns into
        // a huge number.
        combo.strText = combo.entries.at(static_cast<size_t>(nIndex));
    }
    void SetComboEditText(int nId, const std::string& strText) override {
        m_combos[nId].nSelection = -1;
        m_combos[nId].strText = strText;
    }
    int GetComboSelection(int nId) const override {
        auto it = m_combos.find(nId);
        return it == m_combos.end() ? -1 : it->second.nSelection;
    }
    bool GetOpenFileName(const std::string& strTitle, const std::string& strFilterName,
                         const std::string& strPattern, const std::string& strInitialDir,
                         std::string& strPath) override {
        m_strFileTitle = strTitle;
        m_strFileFilter = strFilterName + "|" + strPattern;
        m_strFileInitialDir = strInitialDir;
        // As with a cancelled file dialog, strPath keeps its old value.
        if (m_strFileAnswer.empty()) return false;
        strPath = m_strFileAnswer;
        return true;
    }

    // What a user does: choose a list entry (by its text) and confirm it.
    void Choose(COptionsDlg& dlg, int nId, const std::string& strEntry) {
        // If no entry matches, the selection stays as it was and the handler still runs; of
        // several equal entries the last one wins.
        const auto& entries = m_combos[nId].entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == strEntry) SetComboSelection(nId, static_cast<int>(i));
        }
        // The handler comes after the selection, so it finds the new entry when it asks the view.
        if (nId == IDC_OPTIONS_FIRST) dlg.OnSelEndOkFirst();
        else dlg.OnSelEndOkSecond();
    }

    std::function<void(COptionsDlg&, CFakeOptionsView&)> m_script;
    std::map<int, Combo> m_combos;
    std::map<int, std::string> m_edits;
    std::string m_strFileAnswer;  // empty: the user cancels the file dialog
    std::string m_strFileTitle, m_strFileFilter, m_strFileInitialDir;
    int m_nResult = IDCANCEL;
    bool m_bEnded = false;
    int m_nRuns = 0;
};
