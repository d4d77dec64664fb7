/*
 * Tests the dictionary window's logic with its controls, registry, sound, message box and process
 * exit replaced by fakes. The fixture opens a dialog on a folder of .dic files; a test then
 * changes the fake view as a user would and calls the matching handler, and the dialog answers by
 * moving the list, filling the other box and starting history countdowns. Timers do not run by
 * themselves: tests call OnTimer. The registry outlives a dialog, so a second opening in the same
 * test sees what the first one saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "dictionary/DictionaryDlg.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeUi.h"
#include "platform/Cp1251.h"
#include "support/ChildProcess.h"

namespace {

// Code page 1251 from the UTF-8 of this file.
std::string T(const char* pszUtf8) {
    // The dialog works on single-byte text, so one Cyrillic letter is one byte; the prefix lengths
    // named in the search cases count in that unit.
    return Utf8ToCp1251(pszUtf8);
}

std::string DataFolder(const char* pszName) {
    return std::string(HOVERLEX_TEST_DATA) + "/dicwin/" + pszName;
}

// A list control and two combo boxes in memory. The list shows nPerPage
// rows of kRowHeight pixels; it scrolls as a list view does: by whole rows,
// never past its ends.
class CFakeDictionaryView : public IDictionaryView {
public:
    static constexpr int kRowHeight = 16;

    // The edit text, the drop-down list and the selection are independent here: changing one
    // leaves the others alone, which lets a test set up a selection whose text has not yet reached
    // the edit field.
    struct Combo {
        std::string strText;
        std::vector<std::string> list;
        int nSel = -1;
    };

    void SetDlgItemText(int nId, const std::string& strText) override { m_texts[nId] = strText; }
    std::string GetDlgItemText(int nId) const override {
        auto it = m_texts.find(nId);
        return it == m_texts.end() ? std::string() : it->second;
    }
    std::string GetComboText(int nId) const override { return Box(nId).strText; }
    void SetComboText(int nId, const std::string& strText) override { m_combos[nId].strText = strText; }
    int GetComboCount(int nId) const override { return static_cast<int>(Box(nId).list.size()); }
    std::string GetComboString(int nId, int nIndex) const override {
        const Combo& c = Box(nId);
        return nIndex >= 0 && nIndex < static_cast<int>(c.list.size()) ? c.list[nIndex] : std::string();
    }
    void InsertComboString(int nId, int nIndex, const std::string& strText) override {
        std::vector<std::string>& list = m_combos[nId].list;
        // An index outside the list is pulled to the nearest end, so -1 inserts at the front and a
        // large one appends.
        list.insert(list.begin() + std::clamp<int>(nIndex, 0, static_cast<int>(list.size())), strText);
    }
    int GetComboSelection(int nId) const override { return Box(nId).nSel; }
    bool IsDlgButtonChecked(int nId) const override { return nId == IDC_DIC_SOUND && m_bSound; }
    void CheckDlgButton(int nId, bool bChecked) override {
        if (nId == IDC_DIC_SOUND) m_bSound = bChecked;
    }

    void SetFullRowSelect() override { m_bFullRow = true; }
    void InsertColumn(int nCol, const std::string& strHeading, int nWidth) override {
        m_columns.push_back(std::to_string(nCol) + ":" + strHeading + ":" + std::to_string(nWidth));
    }
    // Kept apart from the real row count, so a test can check that the dialog announced the right
    // number before adding rows.
    void SetItemCount(int nCount) override { m_nExpected = nCount; }
    // Appends to the rows already there; only DeleteAllItems empties the list.
    void AddItems(std::vector<CListRow> rows) override {
        for (CListRow& row : rows) m_rows.push_back(std::move(row));
    }
    void DeleteAllItems() override {
        m_rows.clear();
        m_nTop = 0;
    }
    int GetItemCount() const override { return static_cast<int>(m_rows.size()); }
    std::string GetItemText(int nRow, int nCol) const override {
        if (nRow < 0 || nRow >= GetItemCount()) return std::string();
        return nCol == 0 ? m_rows[nRow].strFirst : m_rows[nRow].strSecond;
    }
    // Moves the list as little as possible. With 5 rows showing from row 0, asking for row 20
    // gives a top of 20 - 5 + 1 = 16, so the row appears at the bottom and not at the top.
    void EnsureVisible(int nRow) override {
        if (nRow < m_nTop)
            m_nTop = nRow;
        else if (nRow >= m_nTop + m_nPerPage)
            m_nTop = nRow - m_nPerPage + 1;
        m_nTop = ClampTop(m_nTop);
    }
    void SetHotItem(int nRow) override { m_nHot = nRow; }
    int GetHotItem() const override { return m_nHot; }
    int GetTopIndex() const override { return m_nTop; }
    void Scroll(int dy) override {
        ++m_nScrolls;
        // The distance is in pixels and is rounded to whole rows of 16, with a minimum of one: 24
        // pixels give (24 + 8) / 16 = 2 rows, and 5 pixels still give 1.
        const int nLines = std::max(1, (std::abs(dy) + kRowHeight / 2) / kRowHeight);
        m_nTop = ClampTop(m_nTop + (dy < 0 ? -nLines : nLines));
    }
    int GetCountPerPage() const override { return m_nPerPage; }
    bool IsItemSelected(int nRow) const override { return nRow == m_nSelected; }

    RECT GetWindowRect() const override { return m_rcWindow; }
    void MoveWindow(int x, int y) override {
        // The new right and bottom edges are worked out from the old rectangle, so the size
        // survives the move. The braces are evaluated before the assignment, so the old edges are
        // still there to read.
        m_rcWindow = {x, y, x + (m_rcWindow.right - m_rcWindow.left),
                      y + (m_rcWindow.bottom - m_rcWindow.top)};
        ++m_nMoves;
    }
    void BringToTop() override { ++m_nRaised; }
    void ShowMinimized() override { m_bMinimized = true; }
    void Hide() override { m_bVisible = false; }
    std::vector<RECT> GetScreenRects() const override { return m_screens; }
    void SetTimer(unsigned nId, unsigned nElapse) override { m_timers[nId] = nElapse; }
    void KillTimer(unsigned nId) override { m_timers.erase(nId); }

    // What the user does.
    void Type(int nId, const std::string& strText) { m_combos[nId].strText = strText; }

    // A box nobody has touched reads as empty with no selection. Returning a shared empty one lets
    // the const getters work without adding an entry to the map.
    const Combo& Box(int nId) const {
        static const Combo empty;
        auto it = m_combos.find(nId);
        return it == m_combos.end() ? empty : it->second;
    }
    // The last allowed top leaves a full page showing: 30 rows at 5 per page stop at 25, and 4
    // rows at 1 per page stop at 3. A list shorter than a page stays at 0.
    int ClampTop(int nTop) const { return std::clamp(nTop, 0, std::max(0, GetItemCount() - m_nPerPage)); }

    std::map<int, std::string> m_texts;
    std::map<int, Combo> m_combos;
    bool m_bSound = false;
    bool m_bFullRow = false;
    std::vector<std::string> m_columns;
    int m_nExpected = -1;
    std::vector<CListRow> m_rows;
    // With one row showing, any row can stand at the top, so GetTopIndex names the found row
    // exactly. Tests that need a real page set a larger number.
    int m_nPerPage = 1;
    int m_nTop = 0;
    int m_nHot = -1;
    int m_nSelected = -1;
    // Counts Scroll calls and leaves out moves made by EnsureVisible.
    int m_nScrolls = 0;
    // A window of 282 x 310 pixels, centred on a 1024 x 768 screen.
    RECT m_rcWindow{371, 229, 653, 539};
    std::vector<RECT> m_screens{{0, 0, 1024, 768}};
    int m_nMoves = 0;
    int m_nRaised = 0;
    bool m_bMinimized = false;
    bool m_bVisible = true;
    // Running timers, id to interval in milliseconds. An entry means the timer is set; nothing
    // fires from here.
    std::map<unsigned, unsigned> m_timers;
};

// Owns the fakes and the dialog under test. Open and OpenIn create the dialog, the Type helpers
// imitate a keystroke, Tick lets the history timer pass, and Store and Stored reach the registry
// values the dialog loads and saves. Values meant to be restored must be stored before opening.
class DictionaryDlgTest : public ::testing::Test {
protected:
    void Open(const char* pszFolder = "example", const char* pszFirst = "EN", const char* pszSecond = "RU") {
        OpenIn(DataFolder(pszFolder), pszFirst, pszSecond);
    }
    void OpenIn(const std::string& strFolder, const char* pszFirst = "EN", const char* pszSecond = "RU") {
        // Replaces any earlier dialog but hands the new one the same fakes, which is why a test
        // can reset the view by assignment: the references stay valid.
        m_pDlg =
            std::make_unique<CDictionaryDlg>(m_view, m_registry, m_sound, m_messageBox, m_process, strFolder);
        // The codes must be in place before OnInitDialog, which picks the dictionary files by
        // them.
        m_pDlg->m_strLangFirst = pszFirst;
        m_pDlg->m_strLangSecond = pszSecond;
        m_bOpened = m_pDlg->OnInitDialog();
    }
    void TypeFirst(const std::string& str) {
        // The text goes in before the handler runs, because the handler reads the word from the
        // box.
        m_view.Type(IDC_DIC_WORD_FIRST, str);
        m_pDlg->OnEditChangeFirst();
    }
    void TypeSecond(const std::string& str) {
        m_view.Type(IDC_DIC_WORD_SECOND, str);
        m_pDlg->OnEditChangeSecond();
    }
    void Tick(int n) {
        // Calls the handler directly, so no real time passes; one tick stands for one firing of
        // the 500 ms timer.
        for (int i = 0; i < n; ++i) m_pDlg->OnTimer(kHistoryTimer);
    }
    const std::vector<std::string>& History(int nId) { return m_view.Box(nId).list; }
    std::string Text(int nId) { return m_view.Box(nId).strText; }
    void Store(const char* pszName, const RegValue& value) {
        m_registry.SetValue(HKEY_CURRENT_USER, kDictionaryKey, pszName, value);
    }
    std::optional<RegValue> Stored(const char* pszName) {
        return m_registry.QueryValue(HKEY_CURRENT_USER, kDictionaryKey, pszName);
    }

    CFakeDictionaryView m_view;
    CFakeRegistry m_registry;
    CFakeSound m_sound;
    CFakeMessageBox m_messageBox;
    CFakeProcessControl m_process;
    // Declared after the fakes, so it is destroyed before the objects it refers to.
    std::unique_ptr<CDictionaryDlg> m_pDlg;
    bool m_bOpened = false;
};

TEST_F(DictionaryDlgTest, OpeningFillsTheListAndKeepsTheReverseDictionary) {
    Open();
    ASSERT_TRUE(m_bOpened);
    EXPECT_TRUE(m_messageBox.m_shown.empty());
    EXPECT_TRUE(m_view.m_bFullRow);
    EXPECT_EQ(m_view.m_columns, (std::vector<std::string>{"0:English:120", "1:Russian:130"}));
    EXPECT_EQ(m_view.GetDlgItemText(IDC_DIC_CAPTION_FIRST), "English word");
    EXPECT_EQ(m_view.GetDlgItemText(IDC_DIC_CAPTION_SECOND), "Russian word");
    EXPECT_EQ(m_view.m_nExpected, 4);
    ASSERT_EQ(m_view.GetItemCount(), 4);
    const char* kFirst[] = {"Apple", "Bank", "Banner", "Car"};
    const char* kSecond[] = {"Яблоко", "Банк", "Знамя", "Машина"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_view.GetItemText(i, 0), kFirst[i]);
        EXPECT_EQ(m_view.GetItemText(i, 1), T(kSecond[i]));
        // The row map is keyed by the word exactly as the list shows it and must agree with the
        // row order, since the searches turn a found word into a row through it.
        EXPECT_EQ(m_pDlg->m_mapRows.at(kFirst[i]), i);
    }
    // The reverse map goes from translation to first word, the direction needed when the user
    // types into the right box.
    EXPECT_EQ(m_pDlg->m_mapWords.at(T("Знамя")), "Banner");
    EXPECT_EQ(m_pDlg->m_mapWords.size(), 4u);
    EXPECT_EQ(m_view.m_timers.at(kHistoryTimer), 500u);
    // No stored position: the window stays centred, raised to the top.
    EXPECT_EQ(m_view.m_nMoves, 0);
    EXPECT_EQ(m_view.m_nRaised, 1);
    EXPECT_FALSE(m_view.m_bSound);
}

// The example dictionary searched from both sides, with Sound ticked and not.
TEST_F(DictionaryDlgTest, BothSearchesOnTheExampleDictionary) {
    struct Case {
        const char* name;
        bool bLeft;  // typed into the left box, else the right one
        const char* typed;
        int nRow;             // the row shown at the top
        const char* other;    // the other box's text afterwards
        bool bHit;            // ding.wav with Sound ticked, no beep
        bool bBeep;           // a beep with Sound ticked
        const char* history;  // the typing box's newest history entry after the countdown, "" none
    };
    // The left search takes the first word not before the typed text: bx falls between Banner and
    // Car and gives row 3. The right search weighs the keys on both sides by common prefix: банка
    // lies between Банк, which shares four bytes, and Знамя, which shares none, so row 1 wins. The
    // beep is for a key that does not contain the typed text.
    const Case kCases[] = {
        {"apple is a hit", true, "apple", 0, "Яблоко", true, false, "Apple"},
        {"ban goes to Bank, which begins with it", true, "ban", 1, "", false, false, ""},
        {"bx goes on to Car", true, "bx", 3, "", false, true, ""},
        {"zzz is past the end: the last row", true, "zzz", 3, "", false, true, ""},
        {"Banner typed whole", true, "Banner", 2, "Знамя", true, false, "Banner"},
        {"an empty box shows the first row quietly", true, "", 0, "", false, false, ""},
        {"машина is a hit", false, "машина", 3, "Car", true, false, "Машина"},
        {"банка goes to Банк, the longer common prefix", false, "банка", 1, "", false, true, ""},
        {"бан: the next key contains it, no beep", false, "бан", 1, "", false, false, ""},
        {"ябл: Яблоко shares three bytes, Машина none", false, "ябл", 0, "", false, false, ""},
        {"яя: past the last key, Яблоко", false, "яя", 0, "", false, true, ""},
        {"л: equal prefixes with Знамя and Машина, the one before wins", false, "л", 2, "", false, true, ""},
        {"zzz: before every Cyrillic key, Банк", false, "zzz", 1, "", false, true, ""},
    };
    for (const Case& c : kCases) {
        // Run both ways to show that Sound affects the noise alone; rows, texts and history must
        // come out the same.
        for (bool bSound : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (bSound ? ", Sound ticked" : ", Sound not ticked"));
            // Clears the boxes, histories and counters of the case before. The registry is left as
            // it is, because these cases never close the dialog and so save nothing.
            m_view = CFakeDictionaryView();
            m_sound = CFakeSound();
            // The list starts scrolled to its end, so that every move shows.
            m_view.m_nTop = 3;
            Open();
            ASSERT_TRUE(m_bOpened);
            m_view.m_bSound = bSound;
            const int nTyped = c.bLeft ? IDC_DIC_WORD_FIRST : IDC_DIC_WORD_SECOND;
            const int nOther = c.bLeft ? IDC_DIC_WORD_SECOND : IDC_DIC_WORD_FIRST;
            // Leftover text in the other box must go even on a miss, where the expected text is
            // empty.
            m_view.Type(nOther, "stale");
            if (c.bLeft)
                TypeFirst(T(c.typed));
            else
                TypeSecond(T(c.typed));

            EXPECT_EQ(m_view.GetTopIndex(), c.nRow);
            EXPECT_EQ(m_view.GetHotItem(), c.nRow);
            EXPECT_EQ(Text(nOther), T(c.other));
            // The box keeps what the user typed.
            EXPECT_EQ(Text(nTyped), T(c.typed));
            // Filling the other box from code must not set off a search in turn; the marker has to
            // be back at 0 when the handler returns, or the next keystroke would be affected.
            EXPECT_EQ(m_pDlg->m_nExchange, 0);
            EXPECT_EQ(m_sound.m_played.size(), bSound && c.bHit ? 1u : 0u);
            if (!m_sound.m_played.empty()) {
                EXPECT_EQ(m_sound.m_played[0], DataFolder("example") + "/ding.wav");
            }
            EXPECT_EQ(m_sound.m_nBeeps, bSound && c.bBeep ? 1 : 0);

            // The left box's word joins its history on the fourth tick after
            // the hit, the right box's on the third.
            const int nTicks = c.bLeft ? 4 : 3;
            // One tick short of the end: the list must still be empty, which pins the countdown's
            // exact length.
            Tick(nTicks - 1);
            EXPECT_TRUE(History(nTyped).empty());
            Tick(1);
            if (*c.history) {
                ASSERT_EQ(History(nTyped).size(), 1u);
                EXPECT_EQ(History(nTyped)[0], T(c.history));
            } else {
                EXPECT_TRUE(History(nTyped).empty());
            }
            EXPECT_TRUE(History(nOther).empty());
        }
    }
}

TEST_F(DictionaryDlgTest, HistoryCountdownIsResetByTheNextChangeAndSkipsKnownWords) {
    Open();
    TypeFirst("apple");
    // One tick less than the left box needs, so the word is still pending when the next keystroke
    // arrives.
    Tick(3);
    TypeFirst("appl");  // the next keystroke comes first: no entry
    Tick(10);
    EXPECT_TRUE(History(IDC_DIC_WORD_FIRST).empty());

    TypeFirst("apple");
    Tick(4);
    ASSERT_EQ(History(IDC_DIC_WORD_FIRST), (std::vector<std::string>{"Apple"}));
    // Found again: the history already has it.
    TypeFirst("apple");
    // Zero means no countdown is running: a known word is turned away at the search, not when the
    // time is up.
    EXPECT_EQ(m_pDlg->m_nHistoryFirst, 0);
    // An entry in another letter case counts as the same word.
    m_view.InsertComboString(IDC_DIC_WORD_FIRST, 0, "CAR");
    TypeFirst("car");
    EXPECT_EQ(m_pDlg->m_nHistoryFirst, 0);
    Tick(10);
    EXPECT_EQ(History(IDC_DIC_WORD_FIRST), (std::vector<std::string>{"CAR", "Apple"}));

    // Both countdowns run side by side, each to its own length, and each
    // takes the word its box holds when it ends: here the left box's hit has
    // put Знамя into the right box in the meantime.
    TypeSecond(T("банк"));
    Tick(1);
    TypeFirst("banner");
    // These are the right box's second and third ticks, so its countdown ends, while the left box
    // has had two of its four.
    Tick(2);
    EXPECT_EQ(History(IDC_DIC_WORD_SECOND), (std::vector<std::string>{T("Знамя")}));
    EXPECT_EQ(History(IDC_DIC_WORD_FIRST).size(), 2u);
    // Brings the left box to its fourth tick. Banner goes in at the front, because the history
    // runs from newest to oldest.
    Tick(2);
    EXPECT_EQ(History(IDC_DIC_WORD_FIRST), (std::vector<std::string>{"Banner", "CAR", "Apple"}));
}

// A hit in the left box followed quickly by a miss in the right box empties
// the left box before its countdown ends: no blank entry joins the history.
TEST_F(DictionaryDlgTest, EmptiedWordLeavesNoBlankHistoryEntry) {
    Open();
    TypeFirst("apple");
    Tick(1);
    // The word is a near match and no hit, so the search clears the left box while its countdown
    // still has three ticks to go.
    TypeSecond(T("банка"));
    EXPECT_EQ(Text(IDC_DIC_WORD_FIRST), "");
    // More than the three ticks left, so the countdown surely ends, and does so on an empty box.
    Tick(6);
    EXPECT_TRUE(History(IDC_DIC_WORD_FIRST).empty());
    EXPECT_EQ(m_pDlg->m_nHistoryFirst, 0);
}

// The reverse dictionary names a first word, but that word's row may show another translation. For
// берег it gives Bank, whose row shows Банк, so the search goes on down to row 2, where Берег
// stands, and the left box gets Shore. For поток no lower row fits and River's own row is kept.
TEST_F(DictionaryDlgTest, SecondSearchFindsTheRowWhoseTranslationIsTheWord) {
    struct Case {
        const char* name;
        const char* typed;
        int nRow;
        const char* first;
    };
    // Rows: Bank (Банк), River (Река), Shore (Берег). The reverse dictionary
    // has Берег -> Bank and Поток -> River from later lines.
    const Case kCases[] = {
        {"from Bank down to Shore, whose translation is Берег", "берег", 2, "Shore"},
        {"no row below River has Поток: River's own row", "поток", 1, "River"},
        {"a plain hit", "река", 1, "River"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_view = CFakeDictionaryView();
        Open("shore");
        ASSERT_TRUE(m_bOpened);
        TypeSecond(T(c.typed));
        EXPECT_EQ(m_view.GetTopIndex(), c.nRow);
        EXPECT_EQ(Text(IDC_DIC_WORD_FIRST), c.first);
    }
}

TEST_F(DictionaryDlgTest, ShowRowPutsTheRowAtTheTopOrStopsAtTheEnd) {
    // No folder is passed and OnInitDialog is not called: ShowRow needs just a filled list, which
    // the test supplies itself.
    m_pDlg = std::make_unique<CDictionaryDlg>(m_view, m_registry, m_sound, m_messageBox, m_process);
    m_pDlg->UpdateData(false);
    std::vector<CListRow> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({"w" + std::to_string(100 + i), "v"});
    m_view.AddItems(std::move(rows));
    // With 30 rows the top can go no further than 25, which is why rows 28 and 29 both end there.
    m_view.m_nPerPage = 5;

    struct Case {
        const char* name;
        int nFrom, nRow, nTop;
    };
    const Case kCases[] = {
        {"down the list", 0, 20, 20},    {"up the list", 20, 3, 3},
        {"already at the top", 7, 7, 7}, {"near the end the list stops moving", 0, 28, 25},
        {"the last row", 10, 29, 25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_view.m_nTop = c.nFrom;
        m_view.m_nScrolls = 0;
        m_view.m_nSelected = 4;
        m_pDlg->ShowRow(c.nRow);
        EXPECT_EQ(m_view.GetTopIndex(), c.nTop);
        // The hot item marks the wanted row even when the list's end keeps it from reaching the
        // top.
        EXPECT_EQ(m_view.GetHotItem(), c.nRow);
        EXPECT_EQ(m_view.m_nSelected, 4);  // the selection stays
        // Limits the single Scroll calls to one page's worth, so a long jump such as row 0 to 20
        // must cover most of its way by other means.
        EXPECT_LE(m_view.m_nScrolls, m_view.m_nPerPage);
    }
}

TEST_F(DictionaryDlgTest, ChoosingAHistoryEntrySearchesWithIt) {
    // Stored before Open because the history lists are loaded during opening.
    Store("F0", RegValue::String("car"));
    Store("S0", RegValue::String(T("знамя")));
    Open();
    m_view.m_combos[IDC_DIC_WORD_FIRST].nSel = 0;
    m_view.Type(IDC_DIC_WORD_FIRST, "c");  // the edit field still holds the old text
    // The handler must take the word from the selected list entry and copy it into the box;
    // searching with the old text c would not fill in Машина.
    m_pDlg->OnSelEndOkFirst();
    EXPECT_EQ(Text(IDC_DIC_WORD_FIRST), "car");
    EXPECT_EQ(Text(IDC_DIC_WORD_SECOND), T("Машина"));
    EXPECT_EQ(m_view.GetTopIndex(), 3);

    m_view.m_combos[IDC_DIC_WORD_SECOND].nSel = 0;
    m_pDlg->OnSelEndOkSecond();
    EXPECT_EQ(Text(IDC_DIC_WORD_SECOND), T("знамя"));
    EXPECT_EQ(Text(IDC_DIC_WORD_FIRST), "Banner");
    EXPECT_EQ(m_view.GetTopIndex(), 2);

    // Nothing selected: nothing happens.
    m_view.m_combos[IDC_DIC_WORD_FIRST].nSel = -1;
    // Had this been searched, the list would have gone to its last row, 3; staying at 2 shows that
    // the handler left early.
    m_view.Type(IDC_DIC_WORD_FIRST, "zzz");
    m_pDlg->OnSelEndOkFirst();
    EXPECT_EQ(m_view.GetTopIndex(), 2);
}

TEST_F(DictionaryDlgTest, ClickingTheListFillsBothBoxesQuietly) {
    Open();
    m_view.m_bSound = true;
    // All four rows are in view, so the selected row 2 counts as visible.
    m_view.m_nPerPage = 4;
    m_view.m_nSelected = 2;
    EXPECT_EQ(m_pDlg->OnClickList(), 0);
    EXPECT_EQ(Text(IDC_DIC_WORD_FIRST), "Banner");
    EXPECT_EQ(Text(IDC_DIC_WORD_SECOND), T("Знамя"));
    EXPECT_TRUE(m_sound.m_played.empty());
    EXPECT_EQ(m_sound.m_nBeeps, 0);
    // A click fills the boxes without being a search, so no word is queued for the history.
    EXPECT_EQ(m_pDlg->m_nHistoryFirst, 0);

    // A selected row scrolled out of sight is not taken.
    m_view.m_nPerPage = 1;
    // Row 3 is the only one showing, so the selection on row 0 is out of view and the boxes keep
    // the earlier pair.
    m_view.m_nTop = 3;
    m_view.m_nSelected = 0;
    m_pDlg->OnClickList();
    EXPECT_EQ(Text(IDC_DIC_WORD_FIRST), "Banner");
}

TEST_F(DictionaryDlgTest, SettingsAreRestoredOnOpening) {
    Store("Sound", RegValue::Byte(1));
    Store("X", RegValue::DWord(100));
    Store("Y", RegValue::DWord(50));
    Store("F0", RegValue::String("newest"));
    // An empty entry and the missing F3 are both skipped, not taken as the end: the loader goes on
    // to F4 and closes the gaps while keeping the order.
    Store("F1", RegValue::String(""));
    Store("F2", RegValue::String("older"));
    Store("F4", RegValue::String("oldest"));
    Store("S1", RegValue::String(T("Знамя")));
    Open();
    EXPECT_TRUE(m_view.m_bSound);
    EXPECT_EQ(m_view.GetWindowRect().left, 100);
    EXPECT_EQ(m_view.GetWindowRect().top, 50);
    EXPECT_EQ(m_view.m_nRaised, 1);
    EXPECT_EQ(History(IDC_DIC_WORD_FIRST), (std::vector<std::string>{"newest", "older", "oldest"}));
    EXPECT_EQ(History(IDC_DIC_WORD_SECOND), (std::vector<std::string>{T("Знамя")}));
}

TEST_F(DictionaryDlgTest, SaveWritesAtMostFiveEntriesAndLeavesTheRest) {
    // The left list will hold three words, so saving writes F0 to F2 and these two must survive
    // untouched.
    Store("F3", RegValue::String("kept"));
    Store("F4", RegValue::String("kept too"));
    for (int i = 0; i < 5; ++i) Store(("S" + std::to_string(i)).c_str(), RegValue::String("old"));
    Store("Sound", RegValue::Byte(1));
    Open();
    // Set after opening, which has already filled the lists from the stored values. The right list
    // has seven words, two more than are saved.
    m_view.m_combos[IDC_DIC_WORD_FIRST].list = {"a", "b", "c"};
    m_view.m_combos[IDC_DIC_WORD_SECOND].list = {"1", "2", "3", "4", "5", "6", "7"};
    m_view.m_bSound = false;
    m_view.MoveWindow(-300, 20);  // on a screen left of the primary one
    m_pDlg->OnDestroy();

    EXPECT_EQ(Stored("Sound"), RegValue::Byte(0));
    // The coordinate is stored as an unsigned 32-bit value, so a negative one has to be cast back
    // before it is compared.
    EXPECT_EQ(static_cast<std::int32_t>(Stored("X")->AsDWord()), -300);
    EXPECT_EQ(Stored("X")->nType, REG_DWORD);
    EXPECT_EQ(Stored("Y")->AsDWord(), 20u);
    const char* kF[] = {"a", "b", "c", "kept", "kept too"};
    const char* kS[] = {"1", "2", "3", "4", "5"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Stored(("F" + std::to_string(i)).c_str())->AsString(), kF[i]);
        EXPECT_EQ(Stored(("S" + std::to_string(i)).c_str())->AsString(), kS[i]);
    }
    EXPECT_FALSE(Stored("S5"));
    // OnDestroy also drops both word maps and stops the history timer, so a late tick or search
    // finds nothing to work on.
    EXPECT_TRUE(m_pDlg->m_mapWords.empty());
    EXPECT_TRUE(m_pDlg->m_mapRows.empty());
    EXPECT_EQ(m_view.m_timers.count(kHistoryTimer), 0u);

    // Saved and opened again: the same state comes back.
    CFakeDictionaryView first = m_view;
    m_view = CFakeDictionaryView();
    // At x = -300 the 282-pixel window ends at -18, wholly left of the primary screen. Without
    // this second screen the opening would move it back and the rectangles would differ.
    m_view.m_screens.push_back({-1280, 0, 0, 1024});
    Open();
    EXPECT_FALSE(m_view.m_bSound);
    EXPECT_EQ(m_view.GetWindowRect(), first.GetWindowRect());
    // Five entries come back though three were in the list at closing: the old F3 and F4 are still
    // stored and follow the new ones.
    EXPECT_EQ(History(IDC_DIC_WORD_FIRST), (std::vector<std::string>{"a", "b", "c", "kept", "kept too"}));
    EXPECT_EQ(History(IDC_DIC_WORD_SECOND), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// A position stored on a monitor that has since gone would open the window
// where nobody can see it: it comes back onto the primary screen.
TEST_F(DictionaryDlgTest, StoredPositionOffEveryScreenComesBackOntoThePrimaryScreen) {
    struct Case {
        const char* name;
        std::int32_t x, y;
        std::vector<RECT> screens;
        std::int32_t left, top;
    };
    const std::vector<RECT> kOne{{0, 0, 1024, 768}};
    const std::vector<RECT> kTwo{{0, 0, 1024, 768}, {1024, 0, 2944, 1080}};
    // The window is 282 x 310.
    const Case kCases[] = {
        {"on the primary screen", 100, 50, kOne, 100, 50},
        {"on the second screen", 2000, 600, kTwo, 2000, 600},
        {"on a second screen that has gone", 2000, 600, kOne, 742, 458},
        {"far above and left", -5000, -5000, kOne, 0, 0},
        {"only X stored as no position", kNoPosition, 300, kOne, 0, 300},
        {"caption above the screen's top", 100, -20, kOne, 100, 0},
        {"mostly off the right edge but its caption reachable", 980, 100, kOne, 980, 100},
        {"only a sliver on the right edge", 1000, 100, kOne, 742, 100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_view = CFakeDictionaryView();
        m_view.m_screens = c.screens;
        Store("X", RegValue::DWord(static_cast<std::uint32_t>(c.x)));
        Store("Y", RegValue::DWord(static_cast<std::uint32_t>(c.y)));
        Open();
        EXPECT_EQ(m_view.GetWindowRect().left, c.left);
        EXPECT_EQ(m_view.GetWindowRect().top, c.top);
        // Bringing the window back must move it without resizing it.
        EXPECT_EQ(m_view.GetWindowRect().right - m_view.GetWindowRect().left, 282);
    }
}

TEST_F(DictionaryDlgTest, MinimisingHidesTheWindowAMomentLater) {
    Open();
    // Returning false passes the command on to the default handling.
    EXPECT_FALSE(m_pDlg->WindowProc(WM_SYSCOMMAND, 0xF060));  // close: not ours
    EXPECT_FALSE(m_view.m_bMinimized);
    // Windows uses the low four bits of this parameter itself, so the handler has to mask them off
    // before comparing; the added 2 stands for such bits.
    EXPECT_TRUE(m_pDlg->WindowProc(WM_SYSCOMMAND, SC_MINIMIZE | 2));
    EXPECT_TRUE(m_view.m_bMinimized);
    EXPECT_TRUE(m_view.m_bVisible);
    EXPECT_EQ(m_view.m_timers.at(kHideTimer), 50u);
    // The window is hidden on this tick, not with the command. The handler must also stop the
    // timer, which would otherwise keep firing, and leave the history timer running.
    m_pDlg->OnTimer(kHideTimer);
    EXPECT_FALSE(m_view.m_bVisible);
    EXPECT_EQ(m_view.m_timers.count(kHideTimer), 0u);
    EXPECT_EQ(m_view.m_timers.count(kHistoryTimer), 1u);
}

TEST_F(DictionaryDlgTest, OkAndCancelOnlyHide) {
    Open();
    m_view.Type(IDC_DIC_WORD_FIRST, "typed");
    m_pDlg->OnOK();
    EXPECT_FALSE(m_view.m_bVisible);
    // OK copies the controls into the members although the window merely disappears.
    EXPECT_EQ(m_pDlg->m_strWordFirst, "typed");
    m_view.m_bVisible = true;
    m_pDlg->OnCancel();
    EXPECT_FALSE(m_view.m_bVisible);
    // Hiding saves nothing; the position is written when the window is destroyed.
    EXPECT_FALSE(Stored("X"));
    EXPECT_FALSE(m_process.m_bExited);
}

TEST_F(DictionaryDlgTest, MissingDictionaryOrUnknownCodeEndsTheProcess) {
    CTempFolder folder;
    // The folder gets en.dic alone, so any pair that needs another file fails, whichever side it
    // is on.
    std::filesystem::copy_file(DataFolder("example") + "/en.dic", folder / "en.dic");
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        const char* text;
        MessageStyle style;  // a missing file is the window's error; a bad code stands alone, plain
        MessageOwner owner;
    };
    // The codes are compared with their case: en is as unknown as XX. A valid code without its
    // file gives a different message, which names the absent file.
    const Case kCases[] = {
        {"target file missing", "EN", "GR", "Read error of the file: the file gr.dic is absent",
         MessageStyle::Error, MessageOwner::Window},
        {"source file missing", "RU", "EN", "Read error of the file: the file ru.dic is absent",
         MessageStyle::Error, MessageOwner::Window},
        {"lower-case code", "en", "RU", "Error dictionary", MessageStyle::Plain, MessageOwner::None},
        {"unknown second code", "EN", "XX", "Error dictionary", MessageStyle::Plain, MessageOwner::None},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_view = CFakeDictionaryView();
        m_messageBox = CFakeMessageBox();
        m_process = CFakeProcessControl();
        OpenIn(folder.Path(), c.first, c.second);
        EXPECT_FALSE(m_bOpened);
        ASSERT_EQ(m_messageBox.m_shown.size(), 1u);
        EXPECT_EQ(m_messageBox.m_shown[0].strText, c.text);
        EXPECT_EQ(m_messageBox.m_shown[0].strCaption, "Hoverlex");
        EXPECT_EQ(m_messageBox.m_shown[0].style, c.style);
        EXPECT_EQ(m_messageBox.m_shown[0].owner, c.owner);
        // The fake records the exit and returns, so the dialog's code runs on after it; that makes
        // the calls below possible, and they must cope with a dialog that never finished opening.
        EXPECT_TRUE(m_process.m_bExited);
        EXPECT_EQ(m_process.m_nExitCode, 0);
        EXPECT_EQ(m_view.GetItemCount(), 0);
        // Nothing is saved and the searches do nothing.
        TypeFirst("apple");
        // Closing after a failed opening must not write, or it would replace the user's stored
        // settings with the state of a half-built window.
        m_pDlg->OnDestroy();
        EXPECT_FALSE(Stored("Sound"));
        EXPECT_EQ(Text(IDC_DIC_WORD_SECOND), "");
    }
}

TEST_F(DictionaryDlgTest, EmptyDictionaryGivesAnEmptyListAndQuietSearches) {
    // Lines without entries: a dictionary with no pairs (an empty file is
    // refused by the loader).
    CTempFolder folder;
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the dialog reads it.
    std::ofstream(folder / "en.dic") << "\n\n";
    std::ofstream(folder / "ru.dic") << "\n\n";
    OpenIn(folder.Path());
    ASSERT_TRUE(m_bOpened);
    m_view.m_bSound = true;
    EXPECT_EQ(m_view.GetItemCount(), 0);
    TypeFirst("apple");
    TypeSecond(T("машина"));
    // Sound is ticked, yet neither box may beep: with no words to compare against, a search ends
    // before it judges hit or miss.
    EXPECT_EQ(m_sound.m_nBeeps, 0);
    EXPECT_TRUE(m_sound.m_played.empty());
    // Still at its starting value, so no search tried to show a row of the empty list.
    EXPECT_EQ(m_view.GetHotItem(), -1);
    // Nothing is selected and there are no rows; the call is here to show that a click copes with
    // that.
    m_pDlg->OnClickList();
}

}  // namespace
