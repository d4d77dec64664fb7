/*
 * Runs the options dialog against a fake view and a fake registry. Each test stores a script in
 * the view, and DoModal runs it while the dialog is open, so the script acts as the user and can
 * look at the controls. Afterwards the test checks three results: DoModal's return value, the
 * dialog's public language and path members, and what reached the registry. A script that does not
 * call OnOK ends as a cancel.
 */
#include "app/OptionsDlg.h"

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "app/FakeOptionsView.h"
#include "fakes/FakeRegistry.h"

namespace {

class OptionsDlgTest : public ::testing::Test {
protected:
    // The write log is cleared after seeding, so m_writes later lists just what the dialog wrote.
    void SetUp() override {
        m_registry.SetValue(HKEY_CURRENT_USER, kUserKey, "NameMemFile", RegValue::String("base.mem"));
        m_registry.SetValue(HKEY_LOCAL_MACHINE, kMachineKey, "InstallDir", RegValue::String("/opt/Hoverlex"));
        m_registry.m_writes.clear();
        m_dlg.m_strLangFirst = "EN";
        m_dlg.m_strLangSecond = "RU";
    }
    // The marker text keeps an absent value apart from one stored as an empty string, which one of
    // the tests writes on purpose.
    std::string MemFileSetting() const {
        auto value = m_registry.QueryValue(HKEY_CURRENT_USER, kUserKey, "NameMemFile");
        return value ? value->data : "<missing>";
    }

    CFakeRegistry m_registry;
    CFakeOptionsView m_view;
    // Declared last because members are initialised in declaration order and the dialog is built
    // from the two fakes above.
    COptionsDlg m_dlg{m_view, m_registry};
};

TEST_F(OptionsDlgTest, OpeningShowsTheSettingAndThePair) {
    m_view.m_script = [](COptionsDlg&, CFakeOptionsView& view) {
        const std::vector<std::string> kOrder = {"English", "Russian", "German", "French"};
        EXPECT_EQ(kOrder, view.m_combos[IDC_OPTIONS_FIRST].entries);
        EXPECT_EQ(kOrder, view.m_combos[IDC_OPTIONS_SECOND].entries);
        EXPECT_EQ("English", view.GetComboText(IDC_OPTIONS_FIRST));
        EXPECT_EQ(0, view.GetComboSelection(IDC_OPTIONS_FIRST));
        EXPECT_EQ("Russian", view.GetComboText(IDC_OPTIONS_SECOND));
        EXPECT_EQ("base.mem", view.GetEditText(IDC_OPTIONS_MEMFILE));
    };
    EXPECT_EQ(IDCANCEL, m_dlg.DoModal());
    EXPECT_TRUE(m_registry.m_writes.empty()) << "Cancel writes nothing";
    EXPECT_EQ("EN", m_dlg.m_strLangFirst);
    // IsOpen must be false again once DoModal has returned; the script's view of the controls is
    // valid only before that.
    EXPECT_FALSE(m_dlg.IsOpen());
}

TEST_F(OptionsDlgTest, OkWithoutChangesStillWritesTheMemoryFile) {
    m_view.m_script = [](COptionsDlg& dlg, CFakeOptionsView&) { dlg.OnOK(); };
    EXPECT_EQ(IDOK, m_dlg.DoModal());
    // One write and no more: the languages come back through the dialog's members and are not
    // stored by it.
    EXPECT_EQ(std::vector<std::string>{"NameMemFile"}, m_registry.m_writes);
    EXPECT_EQ("base.mem", MemFileSetting());
    EXPECT_EQ("base.mem", m_dlg.m_strMemFile);
    EXPECT_EQ("EN", m_dlg.m_strLangFirst);
    EXPECT_EQ("RU", m_dlg.m_strLangSecond);
}

TEST_F(OptionsDlgTest, NamesOnOk) {
    struct Case {
        const char* name;
        const char* first;   // typed into the left box
        const char* second;  // chosen from the right list, or nullptr
        const char* langFirst;
        const char* langSecond;
    };
    const Case kCases[] = {
        {"German on both sides", nullptr, "German", "EN", "GR"},
        {"typed lower case leaves the language", "english", nullptr, "EN", "RU"},
        {"typed unknown name leaves the language", "Klingon", "French", "EN", "FR"},
        {"typed exact name is taken", "French", nullptr, "FR", "RU"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The same dialog serves every case and keeps its members between runs, so the pair is put
        // back first; otherwise the FR of one case would leak into the next.
        m_dlg.m_strLangFirst = "EN";
        m_dlg.m_strLangSecond = "RU";
        m_view.m_script = [&](COptionsDlg& dlg, CFakeOptionsView& view) {
            // Choosing comes before typing because a choice refreshes the other controls from the
            // held values. In the Klingon case the reverse order would put English back and the
            // unknown name would never reach OnOK.
            if (c.second) view.Choose(dlg, IDC_OPTIONS_SECOND, c.second);
            // Changes the box's text without telling the dialog, which therefore first meets the
            // typed name in OnOK.
            if (c.first) view.SetComboEditText(IDC_OPTIONS_FIRST, c.first);
            dlg.OnOK();
        };
        EXPECT_EQ(IDOK, m_dlg.DoModal());
        EXPECT_EQ(c.langFirst, m_dlg.m_strLangFirst);
        EXPECT_EQ(c.langSecond, m_dlg.m_strLangSecond);
    }
}

// The two sides are not kept distinct: the second choice neither swaps nor resets the first.
TEST_F(OptionsDlgTest, ChoosingBothGermanGivesGermanPair) {
    m_view.m_script = [](COptionsDlg& dlg, CFakeOptionsView& view) {
        view.Choose(dlg, IDC_OPTIONS_FIRST, "German");
        view.Choose(dlg, IDC_OPTIONS_SECOND, "German");
        dlg.OnOK();
    };
    EXPECT_EQ(IDOK, m_dlg.DoModal());
    EXPECT_EQ("GR", m_dlg.m_strLangFirst);
    EXPECT_EQ("GR", m_dlg.m_strLangSecond);
}

TEST_F(OptionsDlgTest, ChoosingFromAListPutsTheHeldPathBack) {
    // Both texts typed here are unknown to the dialog when the list choice arrives. The choice
    // rewrites the controls from what the dialog holds, so typed.mem turns back into base.mem and
    // the right box into Russian, and OnOK then stores base.mem.
    m_view.m_script = [](COptionsDlg& dlg, CFakeOptionsView& view) {
        view.SetEditText(IDC_OPTIONS_MEMFILE, "typed.mem");
        view.SetComboEditText(IDC_OPTIONS_SECOND, "typed in the other box");
        view.Choose(dlg, IDC_OPTIONS_FIRST, "French");
        EXPECT_EQ("base.mem", view.GetEditText(IDC_OPTIONS_MEMFILE));
        EXPECT_EQ("Russian", view.GetComboText(IDC_OPTIONS_SECOND));
        dlg.OnOK();
    };
    m_dlg.DoModal();
    EXPECT_EQ("base.mem", MemFileSetting());
    EXPECT_EQ("FR", m_dlg.m_strLangFirst);
}

TEST_F(OptionsDlgTest, TypedPathIsWrittenOnOkUnchecked) {
    // A folder that does not exist, an empty path and a name with bytes above 0x7F: none is
    // refused or converted.
    for (const char* pszPath : {"/no/such/folder/x.mem", "", "\xD0\x9F.mem"}) {
        SCOPED_TRACE(pszPath);
        m_view.m_script = [&](COptionsDlg& dlg, CFakeOptionsView& view) {
            view.SetEditText(IDC_OPTIONS_MEMFILE, pszPath);
            dlg.OnOK();
        };
        EXPECT_EQ(IDOK, m_dlg.DoModal());
        EXPECT_EQ(pszPath, MemFileSetting()) << "paths keep their bytes";
        EXPECT_EQ(pszPath, m_dlg.m_strMemFile);
    }
}

TEST_F(OptionsDlgTest, Browse) {
    m_view.m_script = [](COptionsDlg& dlg, CFakeOptionsView& view) {
        // The cancelled round comes first, so the edit box can be seen to keep its path before a
        // second round replaces it.
        dlg.OnBrowse();  // cancelled
        EXPECT_EQ("base.mem", view.GetEditText(IDC_OPTIONS_MEMFILE));
        EXPECT_EQ("Select symbols memory file", view.m_strFileTitle);
        EXPECT_EQ("Symbols memory file (*.mem)|*.mem", view.m_strFileFilter);
        EXPECT_EQ("/opt/Hoverlex", view.m_strFileInitialDir);
        view.m_strFileAnswer = "/home/u/other.mem";
        dlg.OnBrowse();
        EXPECT_EQ("/home/u/other.mem", view.GetEditText(IDC_OPTIONS_MEMFILE));
        // Browsing changes just the edit box; the chosen path is stored when OnOK reads it from
        // there.
        dlg.OnOK();
    };
    m_dlg.DoModal();
    EXPECT_EQ("/home/u/other.mem", MemFileSetting());
}

TEST_F(OptionsDlgTest, MissingSettingOpensEmpty) {
    // The fixture's registry already holds a path, so this dialog gets an empty one of its own
    // while sharing the fixture's view.
    CFakeRegistry empty;
    COptionsDlg dlg(m_view, empty);
    dlg.m_strLangFirst = "XX";  // unknown code: the box stays empty
    m_view.m_script = [](COptionsDlg&, CFakeOptionsView& view) {
        EXPECT_EQ("", view.GetEditText(IDC_OPTIONS_MEMFILE));
        // An empty name begins every entry, so the first is selected, as the
        // combo box's own prefix search does.
        EXPECT_EQ("English", view.GetComboText(IDC_OPTIONS_FIRST));
    };
    dlg.DoModal();
}

}  // namespace
