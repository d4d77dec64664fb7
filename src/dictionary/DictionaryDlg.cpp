#include "dictionary/DictionaryDlg.h"

#include <algorithm>
#include <iterator>

#include "dictionary/DictionaryLoader.h"
#include "dictionary/Languages.h"
#include "platform/Cp1251.h"
#include "platform/FileOps.h"

namespace {

// Widths of the list's two columns, in pixels.
constexpr int kFirstColumnWidth = 120;
constexpr int kSecondColumnWidth = 130;
// How far one step of the scrolling loop moves the list, in pixels.
constexpr int kScrollStep = 10;
// How many history entries of each box the settings keep.
constexpr int kHistoryValues = 5;
// The countdowns: a found word joins the left box's history on the fifth
// tick of the 500 ms timer, the right box's on the fourth.
constexpr int kHistoryFirstDone = 5;
constexpr int kHistorySecondDone = 4;
// How much of a window must lie on a screen for the user to reach it: a
// strip of its top edge (where its caption is) this wide and this high.
constexpr int kReachableWidth = 40;
constexpr int kReachableHeight = 8;

// Both searches compare with the first byte in upper case; the box keeps
// what the user typed.
std::string UpperFirst(std::string str) {
    if (!str.empty()) str[0] = static_cast<char>(ToUpper1251(static_cast<unsigned char>(str[0])));
    return str;
}

size_t CommonPrefix(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

std::string HistoryName(char chPrefix, int nIndex) {
    return std::string(1, chPrefix) + static_cast<char>('0' + nIndex);
}

}  // namespace

int CDicComboBox::FindStringExact(const std::string& strText) const {
    const std::string strLower = ToLower1251(strText);
    const int nCount = GetCount();
    for (int i = 0; i < nCount; ++i)
        if (ToLower1251(GetLBText(i)) == strLower) return i;
    return -1;
}

CDictionaryDlg::CDictionaryDlg(IDictionaryView& view, IRegistry& registry, ISound& sound,
                               IMessageBox& messageBox, IProcessControl& process, std::string strFolder)
    : m_view(view),
      m_registry(registry),
      m_sound(sound),
      m_messageBox(messageBox),
      m_process(process),
      m_strFolder(std::move(strFolder)) {}

void CDictionaryDlg::DoDataExchange(bool bSaveAndValidate) {
    if (m_nExchange == 1 || m_nExchange == 2) {
        const int nId = m_nExchange == 1 ? IDC_DIC_WORD_FIRST : IDC_DIC_WORD_SECOND;
        std::string& strWord = m_nExchange == 1 ? m_strWordFirst : m_strWordSecond;
        if (bSaveAndValidate)
            strWord = m_view.GetComboText(nId);
        else
            m_view.SetComboText(nId, strWord);
        m_nExchange = 0;
        return;
    }
    if (!m_listWords.IsAttached()) m_listWords.Attach(m_view);
    if (bSaveAndValidate) {
        m_strCaptionSecond = m_view.GetDlgItemText(IDC_DIC_CAPTION_SECOND);
        m_strWordFirst = m_view.GetComboText(IDC_DIC_WORD_FIRST);
        m_strWordSecond = m_view.GetComboText(IDC_DIC_WORD_SECOND);
        m_strCaptionFirst = m_view.GetDlgItemText(IDC_DIC_CAPTION_FIRST);
    } else {
        m_view.SetDlgItemText(IDC_DIC_CAPTION_SECOND, m_strCaptionSecond);
        m_view.SetComboText(IDC_DIC_WORD_FIRST, m_strWordFirst);
        m_view.SetComboText(IDC_DIC_WORD_SECOND, m_strWordSecond);
        m_view.SetDlgItemText(IDC_DIC_CAPTION_FIRST, m_strCaptionFirst);
    }
}

bool CDictionaryDlg::UpdateData(bool bSaveAndValidate) {
    DoDataExchange(bSaveAndValidate);
    return true;
}

bool CDictionaryDlg::OnInitDialog() {
    m_nExchange = 0;
    UpdateData(false);
    m_pComboFirst = std::make_unique<CDicComboBox>(m_view, IDC_DIC_WORD_FIRST);
    m_pComboSecond = std::make_unique<CDicComboBox>(m_view, IDC_DIC_WORD_SECOND);
    m_pCheckSound = std::make_unique<CDicButton>(m_view, IDC_DIC_SOUND);

    // The loader ends the process when a file is missing or a code unknown;
    // when the process control returns (a test), the window stays empty.
    m_mapWords.clear();
    if (!LoadDictionaries(m_mapWords, m_strLangFirst, m_strLangSecond, LoadPolicy::ErrorAndEndProcess,
                          m_messageBox, m_process, m_strFolder))
        return false;

    m_view.SetFullRowSelect();
    const LanguageInfo* pFirst = FindLanguage(m_strLangFirst);
    const LanguageInfo* pSecond = FindLanguage(m_strLangSecond);
    m_view.InsertColumn(0, pFirst->pszName, kFirstColumnWidth);
    m_strCaptionFirst = pFirst->pszCaption;
    m_view.InsertColumn(1, pSecond->pszName, kSecondColumnWidth);
    m_strCaptionSecond = pSecond->pszCaption;

    UpdateData(false);

    m_view.SetItemCount(static_cast<int>(m_mapWords.size()));
    std::vector<CListRow> rows;
    rows.reserve(m_mapWords.size());
    m_mapRows.clear();
    std::int32_t nRow = 0;
    for (auto& [strKey, strValue] : m_mapWords) {
        m_mapRows.emplace_hint(m_mapRows.end(), strKey, nRow++);
        rows.push_back({strKey, std::move(strValue)});
    }
    m_view.AddItems(std::move(rows));

    m_mapWords.clear();
    if (!LoadDictionaries(m_mapWords, m_strLangSecond, m_strLangFirst, LoadPolicy::ErrorAndEndProcess,
                          m_messageBox, m_process, m_strFolder))
        return false;

    ReadSettings();
    m_view.SetTimer(kHistoryTimer, kHistoryPeriod);
    m_bOpen = true;
    return true;
}

void CDictionaryDlg::ReadSettings() {
    CRegKey key(m_registry);
    key.Open(HKEY_CURRENT_USER, kDictionaryKey);

    std::string strSound;
    if (key.QueryBinary("Sound", strSound) && !strSound.empty() && strSound[0] != 0)
        m_pCheckSound->SetCheck(true);

    std::uint32_t nX = static_cast<std::uint32_t>(kNoPosition), nY = static_cast<std::uint32_t>(kNoPosition);
    key.QueryDWord("X", nX);
    key.QueryDWord("Y", nY);
    const POINT pt{static_cast<std::int32_t>(nX), static_cast<std::int32_t>(nY)};
    if (pt.x != kNoPosition || pt.y != kNoPosition) {
        const POINT ptPlaced = PlaceOnScreen(pt);
        m_view.MoveWindow(ptPlaced.x, ptPlaced.y);
    }
    m_view.BringToTop();

    for (int i = kHistoryValues - 1; i >= 0; --i) {
        std::string str;
        if (key.QueryString(HistoryName('F', i), str) && !str.empty()) m_pComboFirst->InsertString(0, str);
    }
    for (int i = kHistoryValues - 1; i >= 0; --i) {
        std::string str;
        if (key.QueryString(HistoryName('S', i), str) && !str.empty()) m_pComboSecond->InsertString(0, str);
    }
}

POINT CDictionaryDlg::PlaceOnScreen(POINT pt) const {
    const std::vector<RECT> screens = m_view.GetScreenRects();
    if (screens.empty()) return pt;
    const RECT rcWindow = m_view.GetWindowRect();
    const std::int64_t cx = std::max<std::int64_t>(1, std::int64_t{rcWindow.right} - rcWindow.left);
    const std::int64_t cy = std::max<std::int64_t>(1, std::int64_t{rcWindow.bottom} - rcWindow.top);

    // Reachable: a part of the top edge lies on some screen, where the user
    // can take the window by its caption.
    for (const RECT& rc : screens) {
        const std::int64_t nLeft = std::max<std::int64_t>(pt.x, rc.left);
        const std::int64_t nRight = std::min<std::int64_t>(pt.x + cx, rc.right);
        const std::int64_t nNeed = std::min<std::int64_t>(kReachableWidth, cx);
        const bool bTopInside = pt.y >= rc.top && std::int64_t{pt.y} + kReachableHeight <= rc.bottom;
        if (bTopInside && nRight - nLeft >= nNeed) return pt;
    }

    // Off every screen (a monitor that has gone, a hand-edited value): the
    // nearest place on the primary screen that shows the whole window, or
    // its top-left part when the screen is smaller than the window.
    const RECT& rcPrimary = screens.front();
    const std::int64_t nMaxX = std::max<std::int64_t>(rcPrimary.left, rcPrimary.right - cx);
    const std::int64_t nMaxY = std::max<std::int64_t>(rcPrimary.top, rcPrimary.bottom - cy);
    const std::int64_t x = std::clamp<std::int64_t>(pt.x, rcPrimary.left, nMaxX);
    const std::int64_t y = std::clamp<std::int64_t>(pt.y, rcPrimary.top, nMaxY);
    return POINT{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

void CDictionaryDlg::ShowRow(int nRow) {
    IDictionaryView& list = m_listWords.View();
    list.EnsureVisible(nRow);
    list.SetHotItem(nRow);
    // Making a row visible brings it to the bottom when the list scrolls
    // down; the window wants it at the top, so it scrolls on until the row is
    // there or the list stops moving (at its end).
    int nTop = list.GetTopIndex();
    while (nTop != nRow) {
        list.Scroll(kScrollStep);
        const int nNewTop = list.GetTopIndex();
        if (nNewTop == nTop) break;
        nTop = nNewTop;
    }
}

void CDictionaryDlg::PlayHitSound() {
    m_sound.PlaySound(JoinPath(m_strFolder, kHitSound));
}

bool CDictionaryDlg::IsNewInHistory(const CDicComboBox& combo, const std::string& strText) {
    return combo.FindStringExact(strText) < 0;
}

void CDictionaryDlg::OnEditChangeFirst() {
    if (!m_bOpen) return;
    m_nHistoryFirst = 0;
    UpdateData(true);
    m_strWordFirst = UpperFirst(m_strWordFirst);
    const std::string& strT = m_strWordFirst;
    if (m_mapRows.empty()) return;

    if (auto it = m_mapRows.find(strT); it != m_mapRows.end()) {
        const int nRow = it->second;
        ShowRow(nRow);
        m_strWordSecond = m_listWords.GetItemText(nRow, 1);
        if (m_pCheckSound->GetCheck()) PlayHitSound();
        if (IsNewInHistory(*m_pComboFirst, strT)) m_nHistoryFirst = 1;
    } else {
        auto itNear = m_mapRows.lower_bound(strT);
        if (itNear == m_mapRows.end()) itNear = std::prev(m_mapRows.end());
        const int nRow = itNear->second;
        ShowRow(nRow);
        m_strWordSecond.clear();
        if (m_pCheckSound->GetCheck() && m_listWords.GetItemText(nRow, 0).compare(0, strT.size(), strT) != 0)
            m_sound.MessageBeep();
    }

    m_nExchange = 2;
    UpdateData(false);
}

int CDictionaryDlg::FindRowOfSecond(const std::string& strKey, const std::string& strFirstWord) const {
    auto it = m_mapRows.lower_bound(strFirstWord);
    // The reverse dictionary's words all come from the same files as the
    // rows; a word without a row (a file changed between the two loads)
    // starts at the nearest row instead.
    if (it == m_mapRows.end()) it = std::prev(m_mapRows.end());
    const int nStart = it->second;
    const int nCount = m_listWords.GetItemCount();
    for (int nRow = nStart; nRow < nCount; ++nRow)
        if (m_listWords.GetItemText(nRow, 1) == strKey) return nRow;
    return nStart;
}

void CDictionaryDlg::OnEditChangeSecond() {
    if (!m_bOpen) return;
    m_nHistorySecond = 0;
    UpdateData(true);
    m_strWordSecond = UpperFirst(m_strWordSecond);
    const std::string& strT = m_strWordSecond;
    if (m_mapWords.empty() || m_mapRows.empty()) return;

    auto itAt = m_mapWords.lower_bound(strT);
    if (itAt != m_mapWords.end() && itAt->first == strT) {
        const int nRow = FindRowOfSecond(itAt->first, itAt->second);
        ShowRow(nRow);
        m_strWordFirst = m_listWords.GetItemText(nRow, 0);
        if (m_pCheckSound->GetCheck()) PlayHitSound();
        if (IsNewInHistory(*m_pComboSecond, strT)) m_nHistorySecond = 1;
    } else {
        // The neighbour that shares the longer beginning with the text; the
        // one before it when both share as much.
        WordMap::const_iterator itChosen;
        if (itAt == m_mapWords.end()) {
            itChosen = std::prev(itAt);
        } else if (itAt == m_mapWords.begin()) {
            itChosen = itAt;
        } else {
            const auto itBefore = std::prev(itAt);
            itChosen =
                CommonPrefix(itAt->first, strT) > CommonPrefix(itBefore->first, strT) ? itAt : itBefore;
        }
        const int nRow = FindRowOfSecond(itChosen->first, itChosen->second);
        ShowRow(nRow);
        m_strWordFirst.clear();
        if (m_pCheckSound->GetCheck() && itChosen->first.find(strT) == std::string::npos)
            m_sound.MessageBeep();
    }

    m_nExchange = 1;
    UpdateData(false);
}

void CDictionaryDlg::OnSelEndOkFirst() {
    if (!m_bOpen) return;
    const int nSel = m_pComboFirst->GetCurSel();
    if (nSel < 0) return;
    m_strWordFirst = m_pComboFirst->GetLBText(nSel);
    m_nExchange = 1;
    UpdateData(false);
    OnEditChangeFirst();
}

void CDictionaryDlg::OnSelEndOkSecond() {
    if (!m_bOpen) return;
    const int nSel = m_pComboSecond->GetCurSel();
    if (nSel < 0) return;
    m_strWordSecond = m_pComboSecond->GetLBText(nSel);
    m_nExchange = 2;
    UpdateData(false);
    OnEditChangeSecond();
}

int CDictionaryDlg::OnClickList() {
    if (!m_bOpen) return 0;
    IDictionaryView& list = m_listWords.View();
    const int nTop = list.GetTopIndex();
    const int nEnd = std::min(nTop + list.GetCountPerPage(), list.GetItemCount());
    for (int nRow = std::max(nTop, 0); nRow < nEnd; ++nRow) {
        if (!list.IsItemSelected(nRow)) continue;
        m_strWordFirst = list.GetItemText(nRow, 0);
        m_strWordSecond = list.GetItemText(nRow, 1);
        m_nExchange = 1;
        UpdateData(false);
        m_nExchange = 2;
        UpdateData(false);
    }
    return 0;
}

void CDictionaryDlg::OnTimer(unsigned nIdEvent) {
    if (nIdEvent == kHideTimer) {
        m_view.KillTimer(kHideTimer);
        m_view.Hide();
        return;
    }
    if (nIdEvent != kHistoryTimer) return;
    // A word that has become empty since its hit (the other box's search
    // emptied the box) leaves no blank entry in the history.
    if (m_nHistoryFirst != 0 && ++m_nHistoryFirst >= kHistoryFirstDone) {
        if (!m_strWordFirst.empty()) m_pComboFirst->InsertString(0, m_strWordFirst);
        m_nHistoryFirst = 0;
    }
    if (m_nHistorySecond != 0 && ++m_nHistorySecond >= kHistorySecondDone) {
        if (!m_strWordSecond.empty()) m_pComboSecond->InsertString(0, m_strWordSecond);
        m_nHistorySecond = 0;
    }
}

bool CDictionaryDlg::WindowProc(unsigned nMessage, unsigned nParam) {
    if (nMessage != WM_SYSCOMMAND || (nParam & 0xFFF0) != SC_MINIMIZE) return false;
    // Minimised, then hidden a moment later without moving, sizing or
    // activating another window: the tray icon shows it again.
    m_view.ShowMinimized();
    m_view.SetTimer(kHideTimer, kHideDelay);
    return true;
}

void CDictionaryDlg::OnOK() {
    UpdateData(true);
    m_view.Hide();
}

void CDictionaryDlg::OnCancel() {
    m_view.Hide();
}

void CDictionaryDlg::OnDestroy() {
    if (m_bOpen) SaveSettings();
    m_bOpen = false;
    m_view.KillTimer(kHistoryTimer);
    m_view.KillTimer(kHideTimer);
    m_mapWords.clear();
    m_mapRows.clear();
}

void CDictionaryDlg::WriteHistory(CRegKey& key, const CDicComboBox& combo, char chPrefix) {
    const int nCount = std::min(combo.GetCount(), kHistoryValues);
    for (int i = 0; i < nCount; ++i) key.SetString(HistoryName(chPrefix, i), combo.GetLBText(i));
}

void CDictionaryDlg::SaveSettings() {
    CRegKey key(m_registry);
    key.Create(HKEY_CURRENT_USER, kDictionaryKey);
    key.SetByte("Sound", m_pCheckSound->GetCheck() ? 1 : 0);
    const RECT rc = m_view.GetWindowRect();
    key.SetDWord("X", static_cast<std::uint32_t>(rc.left));
    key.SetDWord("Y", static_cast<std::uint32_t>(rc.top));
    WriteHistory(key, *m_pComboFirst, 'F');
    WriteHistory(key, *m_pComboSecond, 'S');
}
