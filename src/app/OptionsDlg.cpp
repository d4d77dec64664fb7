/*
 * Drives the options dialog through an abstract view: DoModal hands control to the view, which
 * calls the handlers back while the dialog is shown. The member strings stand between the
 * registry, the caller and the controls. The language codes must be set before DoModal, because
 * OnInitDialog turns them into the names it shows. OnOK reads the controls back first, then stores
 * the memory file path in the registry and leaves the languages as codes in the members; OnCancel
 * stores nothing.
 */
#include "app/OptionsDlg.h"

#include "app/Dialog.h"
#include "app/Settings.h"
#include "dictionary/Languages.h"
#include "platform/Cp1251.h"

namespace {

// A name of the language table by its code; empty for an unknown code.
std::string NameOfCode(const std::string& strCode) {
    const LanguageInfo* pInfo = FindLanguage(strCode);
    return pInfo ? pInfo->pszName : std::string();
}

// Whether strEntry begins with strText, without regard to case.
bool BeginsWithNoCase(const std::string& strEntry, const std::string& strText) {
    // A text longer than the entry cannot begin it, while an empty text begins every entry.
    // Against "German", "ger" matches and "Germany" does not.
    if (strText.size() > strEntry.size()) return false;
    return ToLower1251(std::string_view(strEntry).substr(0, strText.size())) == ToLower1251(strText);
}

}  // namespace

COptionsDlg::COptionsDlg(IOptionsView& view, IRegistry& registry) : m_view(view), m_registry(registry) {}

int COptionsDlg::DoModal() {
    // Set around the modal call, so IsOpen is true for as long as RunModal is running the
    // handlers.
    m_bOpen = true;
    const int nResult = m_view.RunModal(*this);
    m_bOpen = false;
    return nResult;
}

bool COptionsDlg::OnInitDialog() {
    {
        CRegKey key(m_registry);
        // Cleared first, so that without the key the box comes up empty instead of showing the
        // path from an earlier run.
        m_strMemFile.clear();
        if (key.Open(HKEY_CURRENT_USER, kUserKey)) {
            key.QueryString("NameMemFile", m_strMemFile);
        }
    }
    // Inserted at the top in this order, so that the lists read English,
    // Russian, German, French.
    m_listEntries.clear();
    for (const char* pszName : {"French", "German", "Russian", "English"}) {
        m_view.InsertComboString(IDC_OPTIONS_FIRST, 0, pszName);
        m_view.InsertComboString(IDC_OPTIONS_SECOND, 0, pszName);
        // Mirrors the insertion at index 0 above. Positions here must equal those in both boxes,
        // since WriteComboString and SelectedEntry exchange plain indexes with the view.
        m_listEntries.insert(m_listEntries.begin(), pszName);
    }
    m_strNameFirst = NameOfCode(m_strLangFirst);
    m_strNameSecond = NameOfCode(m_strLangSecond);
    UpdateData(false);
    return true;
}

void COptionsDlg::WriteComboString(int nId, const std::string& strText) {
    // The entry that the text begins is selected; only where none matches is
    // the text itself set.
    for (size_t i = 0; i < m_listEntries.size(); ++i) {
        // The first match wins, in list order: "ger" selects index 2, and an empty text selects
        // index 0.
        if (BeginsWithNoCase(m_listEntries[i], strText)) {
            m_view.SetComboSelection(nId, static_cast<int>(i));
            return;
        }
    }
    m_view.SetComboEditText(nId, strText);
}

void COptionsDlg::UpdateData(bool bSave) {
    if (bSave) {
        m_strMemFile = m_view.GetEditText(IDC_OPTIONS_MEMFILE);
        m_strNameFirst = m_view.GetComboText(IDC_OPTIONS_FIRST);
        m_strNameSecond = m_view.GetComboText(IDC_OPTIONS_SECOND);
    } else {
        m_view.SetEditText(IDC_OPTIONS_MEMFILE, m_strMemFile);
        WriteComboString(IDC_OPTIONS_FIRST, m_strNameFirst);
        WriteComboString(IDC_OPTIONS_SECOND, m_strNameSecond);
    }
}

void COptionsDlg::OnBrowse() {
    std::string strInstallDir;
    {
        CRegKey key(m_registry);
        if (key.Open(HKEY_LOCAL_MACHINE, kMachineKey)) {
            key.QueryString("InstallDir", strInstallDir);
        }
    }
    std::string strPath;
    if (m_view.GetOpenFileName("Select symbols memory file", "Symbols memory file (*.mem)", "*.mem",
                               strInstallDir, strPath)) {
        m_strMemFile = strPath;
        UpdateData(false);
    }
}

std::string COptionsDlg::SelectedEntry(int nId) const {
    const int nIndex = m_view.GetComboSelection(nId);
    // The view reports -1 when no entry is selected; that and an index past the list give an empty
    // name.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_listEntries.size())) return std::string();
    return m_listEntries[static_cast<size_t>(nIndex)];
}

void COptionsDlg::OnSelEndOkFirst() {
    m_strNameFirst = SelectedEntry(IDC_OPTIONS_FIRST);
    UpdateData(false);
}

void COptionsDlg::OnSelEndOkSecond() {
    m_strNameSecond = SelectedEntry(IDC_OPTIONS_SECOND);
    UpdateData(false);
}

void COptionsDlg::OnOK() {
    // Must come first: text typed into the controls reaches the members only here, and everything
    // below works from the members.
    UpdateData(true);
    {
        CRegKey key(m_registry);
        key.Create(HKEY_CURRENT_USER, kUserKey);
        key.SetString("NameMemFile", m_strMemFile);
    }
    // Whole-string, case-sensitive: a name typed in another spelling leaves
    // that side's language as it was.
    if (const LanguageInfo* pInfo = FindLanguageByName(m_strNameFirst)) m_strLangFirst = pInfo->pszCode;
    if (const LanguageInfo* pInfo = FindLanguageByName(m_strNameSecond)) m_strLangSecond = pInfo->pszCode;
    m_view.EndDialog(IDOK);
}

void COptionsDlg::OnCancel() { m_view.EndDialog(IDCANCEL); }
