/*
 * Tests the main window's logic against fakes: start-up, the watch loop that reads the word under
 * a resting cursor, the tray menu, options, dictionary, training and shutdown. The fixture writes
 * the settings, Start builds the window from them, and Tick and MoveTo take the place of the timer
 * and the mouse. Tests then read the records of the fakes and the saved settings. Several tests
 * start the window anew for each row of a table and must first drop the old window and reset the
 * records they compare.
 */
#include "app/HovLexDlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/AppFakes.h"
#include "app/Dialog.h"
#include "app/FakeOptionsView.h"
#include "app/HovLexApp.h"
#include "app/Settings.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeScreen.h"
#include "fakes/FakeUi.h"

namespace {

class HovLexDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These flags are static and outlive the window; one left set by an earlier test would
        // make the ticks of the next do nothing.
        CHovLexDlg::s_bInWatchTick = false;
        CHovLexDlg::s_bInSplashTick = false;
        WriteSetupDefaults(true);
    }

    void WriteSetupDefaults(bool bStart) {
        WriteState(m_registry, bStart, "EN", "RU");
        m_registry.SetValue(HKEY_CURRENT_USER, kUserKey, "NameMemFile", RegValue::String("base.mem"));
        // Forgets the writes made here, so that m_writes holds only what the program writes
        // itself.
        m_registry.m_writes.clear();
    }

    CHovLexPlatform Platform() {
        // Most members are passed as references to the fakes, but m_pTrace is a pointer taken at
        // this moment, so a test has to set it before Start().
        CHovLexPlatform platform{m_view,    m_tipView, m_optionsView, m_aboutView, m_screen, m_pointer,
                                 m_metrics, m_registry, m_factory,   &m_dictionary, m_pTrace};
        platform.pMessageBox = &m_messageBox;
        platform.pExit = &m_exit;
        platform.strSettingsFile = "/home/u/.config/hoverlex/user.reg";
        return platform;
    }

    // The main window after its start-up.
    CHovLexDlg& Start() {
        // The new window is built before the assignment deletes an old one. Tests that start
        // repeatedly reset m_pDlg first, so that two windows are never alive together.
        m_pDlg = std::make_unique<CHovLexDlg>(Platform());
        m_pDlg->OnInitDialog();
        return *m_pDlg;
    }

    // Each call stands for one expiry of the watch timer, with no time passing. OnTimer is called
    // whether or not the timer is set in the view.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) m_pDlg->OnTimer(kWatchTimer);
    }
    void MoveTo(int x, int y) { m_pointer.m_pt = POINT{x, y}; }
    std::string Saved(const char* pszName) const {
        auto value = m_registry.QueryValue(HKEY_CURRENT_USER, kUserKey, pszName);
        // A marker of its own keeps a missing value apart from one saved as empty.
        return value ? value->data : "<missing>";
    }
    size_t Reads() const { return m_factory.m_reader.reads.size(); }

    CFakeHovLexView m_view;
    CFakeTipView m_tipView;
    CFakeOptionsView m_optionsView;
    CFakeAboutView m_aboutView;
    // Declared before m_screen, which is built from it.
    std::shared_ptr<CFakeScreenDC> m_screenDC = std::make_shared<CFakeScreenDC>(1024, 768);
    CFakeScreen m_screen{m_screenDC};
    CFakePointer m_pointer;
    CFakeScreenMetrics m_metrics{1024, 768};
    CFakeRegistry m_registry;
    CFakeHovLexFactory m_factory;
    CFakeDictionaryWindow m_dictionary;
    CReadTrace* m_pTrace = nullptr;
    CFakeMessageBox m_messageBox;
    CFakeProcessControl m_process;
    CSaveBeforeExit m_exit{m_process};
    // Declared last and so destroyed first, while the fakes it refers to still exist.
    std::unique_ptr<CHovLexDlg> m_pDlg;
};

// With the Start setting on, the translator counts as on from the beginning but is not built yet;
// the memory file's name from the settings has already reached the reader.
TEST_F(HovLexDlgTest, StartUpAfterAFreshInstallation) {
    CHovLexDlg& dlg = Start();
    EXPECT_TRUE(dlg.IsStarted());
    EXPECT_TRUE(dlg.IsTranslatorOn());
    EXPECT_FALSE(dlg.HasTranslator()) << "the first tick builds it";
    EXPECT_EQ("EN", dlg.GetLangIn());
    EXPECT_EQ("RU", dlg.GetLangOut());
    EXPECT_EQ("base.mem", m_factory.m_reader.strCreatedWith);
    EXPECT_EQ(IDR_MAINFRAME, m_view.m_nTrayIcon);
    EXPECT_EQ("Hoverlex", m_view.m_strTip);
    EXPECT_EQ("&About HovLexer...", m_view.m_strSysMenuAbout);
    EXPECT_EQ(100u, m_view.m_timers.at(kWatchTimer));
    EXPECT_TRUE(dlg.IsWatchTimerSet());
    EXPECT_FALSE(m_tipView.m_bShown);
    EXPECT_TRUE(m_registry.m_writes.empty()) << "start-up writes nothing";
}

TEST_F(HovLexDlgTest, StartUpStopped) {
    WriteSetupDefaults(false);
    CHovLexDlg& dlg = Start();
    EXPECT_FALSE(dlg.IsStarted());
    EXPECT_TRUE(dlg.GetTrayMenu().IsChecked(ID_TRAY_STOP));
    EXPECT_FALSE(dlg.IsTranslatorOn());
    EXPECT_EQ(IDI_STOPPED, m_view.m_nTrayIcon);
    // Twice the rest that would lead to a read, and still no translator is built.
    Tick(20);
    EXPECT_TRUE(m_factory.m_pairs.empty());
}

TEST_F(HovLexDlgTest, TrayMenuItems) {
    CHovLexDlg& dlg = Start();
    const auto& items = dlg.GetTrayMenu().GetItems();
    std::vector<std::string> texts;
    for (const auto& item : items) texts.push_back(item.bSeparator ? "-" : item.strText);
    const std::vector<std::string> expected = {"About HovLexer...", "-", "Options...", "-", "Training",
                                               "Dictionary", "-", "Start", "Stop", "-", "Exit"};
    EXPECT_EQ(expected, texts);
    EXPECT_EQ(ID_TRAY_ABOUT, items[0].nId);
    EXPECT_EQ(IDB_ABOUT, items[0].nBitmap);
    // Separators count as items, so Exit, the last of eleven, has index 10.
    EXPECT_EQ(ID_TRAY_EXIT, items[10].nId);
}

TEST_F(HovLexDlgTest, FirstTickBuildsTheTranslatorBeforeReadingTheCursor) {
    Start();
    // Starts at -1, so that 0 can only come from the callback: the translator was being built and
    // the cursor had not been asked for yet.
    int nQueriesWhenBuilt = -1;
    m_factory.m_duringCreate = [&] { nQueriesWhenBuilt = m_pointer.m_nQueries; };
    Tick();
    EXPECT_EQ(0, nQueriesWhenBuilt);
    EXPECT_EQ(std::vector<std::string>{"EN-RU"}, m_factory.m_pairs);
    Tick(5);
    EXPECT_EQ(1u, m_factory.m_pairs.size()) << "built once per start";
}

TEST_F(HovLexDlgTest, ACursorMovingEveryTickNeverReads) {
    Start();
    // Odd steps move x and even steps move y, so no two neighbouring positions are equal:
    // (100,100), (101,100), (100,102), (103,100) and so on. Forty ticks would be enough for
    // several reads if the cursor rested.
    for (int i = 0; i < 40; ++i) {
        // One pixel in x or in y is a movement.
        MoveTo(100 + (i % 2 ? i : 0), 100 + (i % 2 ? 0 : i));
        Tick();
    }
    EXPECT_EQ(0u, Reads());
}

// The tick that sees the move does not count as rest, so a read takes eleven ticks after MoveTo:
// one for the move and ten unchanged. This is why the other tests call Tick(11).
TEST_F(HovLexDlgTest, ARestReadsOnceOnTheTenthUnchangedTick) {
    CHovLexDlg& dlg = Start();
    MoveTo(200, 300);
    Tick();  // the move
    Tick(9);
    EXPECT_EQ(0u, Reads()) << "nine unchanged ticks";
    Tick();
    ASSERT_EQ(1u, Reads());
    EXPECT_EQ((POINT{200, 300}), m_factory.m_reader.reads[0]);
    EXPECT_EQ("house", dlg.GetWord());
    EXPECT_EQ("\xE4\xEE\xEC", dlg.GetTranslation());
    EXPECT_TRUE(m_tipView.m_bShown);
    EXPECT_EQ(" \xE4\xEE\xEC ", m_tipView.m_strText);
    // The popup stands 15 pixels right of and below the cursor: 200 + 15 and 300 + 15.
    EXPECT_EQ(215, m_tipView.m_rc.left);
    EXPECT_EQ(315, m_tipView.m_rc.top);
    EXPECT_EQ(33, m_tipView.m_rc.right - m_tipView.m_rc.left);

    // The count of rest ticks goes on past ten, but only reaching ten causes a read.
    Tick(50);
    EXPECT_EQ(1u, Reads()) << "no second read while the cursor stays";
    EXPECT_TRUE(m_tipView.m_bShown) << "the popup stays up";

    // One pixel is enough to hide the popup and to begin a new rest; the ten ticks after the move
    // then bring the second read.
    MoveTo(200, 301);
    Tick();
    EXPECT_FALSE(m_tipView.m_bShown) << "a move hides it";
    Tick(10);
    EXPECT_EQ(2u, Reads());
}

TEST_F(HovLexDlgTest, WhatIsShown) {
    struct Case {
        const char* name;
        const char* word;
        const char* translation;
        bool shown;
    };
    // Only a single hyphen or a single space counts as no translation; two of either are shown. In
    // the last row the list does have a text for the empty word, so a popup would appear if the
    // translator were asked.
    const Case kCases[] = {
        {"a translation", "a", "x", true},
        {"nothing found", "a", "", false},
        {"a hyphen alone", "a", "-", false},
        {"a space alone", "a", " ", false},
        {"two hyphens", "a", "--", true},
        {"two spaces", "a", "  ", true},
        {"no word isolated goes to the translator", "?", "what", true},
        {"an empty word", "", "never asked", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_factory.m_reader.strWord = c.word;
        m_factory.m_words = {{c.word, c.translation}};
        // Clears the shown flag and the count of the last round. The object stays in place, so
        // references to it remain good.
        m_tipView = CFakeTipView();
        // The old window goes before the new one is built, and with it its cursor position and
        // rest count.
        m_pDlg.reset();
        Start();
        MoveTo(10, 10);
        // One tick for the move and ten for the rest, so the read has just happened.
        Tick(11);
        EXPECT_EQ(c.shown, m_tipView.m_bShown);
        EXPECT_EQ(c.shown ? 1 : 0, m_tipView.m_nShows);
    }
}

TEST_F(HovLexDlgTest, AnEmptyWordHidesAPopupThatIsUp) {
    CHovLexDlg& dlg = Start();
    MoveTo(10, 10);
    Tick(11);
    ASSERT_TRUE(m_tipView.m_bShown);
    // The double click does not hide the popup; the empty word of the next
    // rest does.
    m_factory.m_reader.strWord = "";
    MoveTo(10, 10);
    dlg.OnTrayNotify(WM_LBUTTONDBLCLK);
    dlg.OnTrayNotify(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(m_tipView.m_bShown);
}

// Stopping freezes the rest count instead of clearing it. Five unchanged ticks before the stop
// leave it at 5; after the start four more make 9 and no read, and the fifth makes 10 and reads.
TEST_F(HovLexDlgTest, TicksWhileStoppedTouchNothing) {
    CHovLexDlg& dlg = Start();
    MoveTo(50, 50);
    Tick(6);  // a move and five unchanged ticks
    dlg.OnCommand(ID_TRAY_STOP);
    // Taken after the stop, so that any difference later comes from the ticks while stopped.
    const int nGetDC = m_screen.m_nGetDC;
    const int nQueries = m_pointer.m_nQueries;
    Tick(30);
    EXPECT_EQ(nGetDC, m_screen.m_nGetDC);
    EXPECT_EQ(nQueries, m_pointer.m_nQueries);
    EXPECT_EQ(5, dlg.GetRestTicks());
    EXPECT_EQ(0u, Reads());

    // After Start a cursor that has not moved continues its rest.
    dlg.OnCommand(ID_TRAY_START);
    Tick(4);
    EXPECT_EQ(0u, Reads());
    Tick();
    EXPECT_EQ(1u, Reads());

    // One that rested ten ticks or more before the stop is not read again.
    dlg.OnCommand(ID_TRAY_STOP);
    dlg.OnCommand(ID_TRAY_START);
    // The count is already at ten and moves on from there, so the same rest does not bring a
    // second read.
    Tick(20);
    EXPECT_EQ(1u, Reads());
}

TEST_F(HovLexDlgTest, ASecondTickDuringAModalDialogDoesNothing) {
    CHovLexDlg& dlg = Start();
    MoveTo(70, 80);
    // One move and nine unchanged ticks; the next tick is the one that reads.
    Tick(10);
    // Starts at -1, so the 0 expected below also proves that the callback ran.
    int nQueriesInside = -1;
    m_factory.m_reader.duringRead = [&] {
        // The New Symbol dialog's loop keeps dispatching the timer.
        const int nBefore = m_pointer.m_nQueries;
        // A new position, which a tick let through by mistake would take for a movement and so
        // begin the rest again.
        MoveTo(1, 1);
        Tick(5);
        nQueriesInside = m_pointer.m_nQueries - nBefore;
    };
    Tick();
    EXPECT_EQ(1u, Reads());
    EXPECT_EQ(0, nQueriesInside) << "the cursor is not advanced during a read";
    // The flag has to be cleared when the read returns, or the watch loop would stand still from
    // then on.
    EXPECT_FALSE(CHovLexDlg::s_bInWatchTick);
    // The callback refers to local variables of this test, so it is removed before they go.
    m_factory.m_reader.duringRead = nullptr;
    // Still 10: neither the five inner ticks nor the moved cursor touched the count.
    EXPECT_EQ(10, dlg.GetRestTicks());
}

TEST_F(HovLexDlgTest, StopDuringAReadShowsNothingAndDoesNotCrash) {
    CHovLexDlg& dlg = Start();
    MoveTo(70, 80);
    Tick(10);
    // The tray's double click arrives while a dialog of the read is up: the
    // translator goes away under the read.
    m_factory.m_reader.duringRead = [&] { dlg.OnTrayNotify(WM_LBUTTONDBLCLK); };
    // The word comes back when its translator is already deleted, so the window has to check again
    // after the read before it translates.
    Tick();
    EXPECT_EQ(1u, Reads());
    EXPECT_FALSE(dlg.IsStarted());
    EXPECT_FALSE(m_tipView.m_bShown);
}

TEST_F(HovLexDlgTest, StateSwitchesNeverMakeASecondTranslator) {
    // One switch, and what must hold after it: the state, the number of translators alive, and
    // whether the settings were written.
    struct Step {
        unsigned nCommand;  // a menu command, or WM_LBUTTONDBLCLK for the icon
        bool bStarted;
        int nLive;
        bool bSaves;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const unsigned DBL = WM_LBUTTONDBLCLK;
    // A switch to the state already in force must save nothing. The first and second rows repeat a
    // command to show this; the others change the state at each step.
    const Case kCases[] = {
        {"start while started", {{ID_TRAY_START, true, 1, false}, {ID_TRAY_START, true, 1, false}}},
        {"stop twice", {{ID_TRAY_STOP, false, 0, true}, {ID_TRAY_STOP, false, 0, false}}},
        {"stop then start", {{ID_TRAY_STOP, false, 0, true}, {ID_TRAY_START, true, 1, true}}},
        {"double clicks", {{DBL, false, 0, true}, {DBL, true, 1, true}, {DBL, false, 0, true}}},
        {"double click then start", {{DBL, false, 0, true}, {ID_TRAY_START, true, 1, true}, {DBL, false, 0, true}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_pDlg.reset();
        // The round before may have saved the stopped state, so the settings are written anew.
        WriteSetupDefaults(true);
        m_factory.m_pairs.clear();
        CHovLexDlg& dlg = Start();
        Tick();  // builds the first translator
        // Without a first translator alive, the counts in the steps below would prove nothing.
        ASSERT_EQ(1, m_factory.m_nLiveTranslators);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.nCommand);
            // Each step is judged by its own writes only.
            m_registry.m_writes.clear();
            if (step.nCommand == DBL) dlg.OnTrayNotify(DBL);
            else dlg.OnCommand(step.nCommand);
            // A start from the menu or the icon builds the translator itself, so these ticks show
            // that the watch loop does not add a second one.
            Tick(3);
            EXPECT_EQ(step.bStarted, dlg.IsStarted());
            EXPECT_EQ(step.nLive, m_factory.m_nLiveTranslators);
            EXPECT_EQ(step.bStarted, dlg.IsTranslatorOn());
            EXPECT_EQ(step.bStarted ? IDR_MAINFRAME : IDI_STOPPED, m_view.m_nTrayIcon);
            EXPECT_EQ(step.bSaves, !m_registry.m_writes.empty());
            if (step.bSaves) {
                // The state is saved as a string of one character, 1 or 0. The constructor with a
                // count is needed because a literal "\0" would give an empty string.
                EXPECT_EQ(std::string(1, step.bStarted ? '\1' : '\0'), Saved("Start"));
                EXPECT_EQ((std::vector<std::string>{"Start", "LanguageIn", "LanguageOut"}), m_registry.m_writes);
            }
        }
    }
}

// The double click stops translation as the menu's Stop does, but leaves the popup up. The second
// double click starts it again, so that Stop from the menu has a running state to end.
TEST_F(HovLexDlgTest, StopHidesThePopupAndTheDoubleClickDoesNot) {
    CHovLexDlg& dlg = Start();
    MoveTo(10, 10);
    Tick(11);
    ASSERT_TRUE(m_tipView.m_bShown);
    dlg.OnTrayNotify(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(m_tipView.m_bShown);
    EXPECT_EQ(IDI_STOPPED, m_view.m_nTrayIcon);
    dlg.OnTrayNotify(WM_LBUTTONDBLCLK);
    dlg.OnCommand(ID_TRAY_STOP);
    EXPECT_FALSE(m_tipView.m_bShown);
}

TEST_F(HovLexDlgTest, OptionsCancelChangesNothing) {
    CHovLexDlg& dlg = Start();
    Tick();
    m_optionsView.m_script = [](COptionsDlg& options, CFakeOptionsView& view) {
        // Changes a list and runs its handler, so that Cancel has something to discard.
        view.Choose(options, IDC_OPTIONS_FIRST, "German");
        options.OnCancel();
    };
    dlg.OnCommand(ID_TRAY_OPTIONS);
    EXPECT_EQ(1, m_optionsView.m_nRuns);
    EXPECT_TRUE(m_registry.m_writes.empty());
    // The reader was not even asked to change its memory file.
    EXPECT_TRUE(m_factory.m_reader.memFiles.empty());
    EXPECT_EQ("EN", dlg.GetLangIn());
    EXPECT_EQ(1u, m_factory.m_pairs.size());
}

// OK applies everything again even when nothing was changed: the reader gets the same memory file
// and all four settings are written. Only the translator is spared, because the pair is the same.
TEST_F(HovLexDlgTest, OptionsOkWithoutChanges) {
    CHovLexDlg& dlg = Start();
    Tick();
    MoveTo(10, 10);
    // Brings the popup up, so that the check below can show it being hidden.
    Tick(11);
    ASSERT_TRUE(m_tipView.m_bShown);
    m_optionsView.m_script = [](COptionsDlg& options, CFakeOptionsView&) { options.OnOK(); };
    dlg.OnCommand(ID_TRAY_OPTIONS);
    EXPECT_FALSE(m_tipView.m_bShown) << "the popup is hidden first";
    EXPECT_EQ(std::vector<std::string>{"base.mem"}, m_factory.m_reader.memFiles);
    EXPECT_EQ((std::vector<std::string>{"NameMemFile", "Start", "LanguageIn", "LanguageOut"}), m_registry.m_writes);
    EXPECT_EQ(1u, m_factory.m_pairs.size()) << "the translator is kept";
    EXPECT_EQ(1, m_factory.m_nLiveTranslators);
}

// While started, OK replaces the translator at once; while stopped, it only saves the new pair,
// and the next Start builds from it. The same language on both sides is accepted.
TEST_F(HovLexDlgTest, OptionsNewPair) {
    for (bool bStarted : {true, false}) {
        SCOPED_TRACE(bStarted ? "started" : "stopped");
        m_pDlg.reset();
        WriteSetupDefaults(true);
        m_factory.m_pairs.clear();
        CHovLexDlg& dlg = Start();
        Tick();
        if (!bStarted) dlg.OnCommand(ID_TRAY_STOP);
        m_optionsView.m_script = [](COptionsDlg& options, CFakeOptionsView& view) {
            view.Choose(options, IDC_OPTIONS_FIRST, "German");
            view.Choose(options, IDC_OPTIONS_SECOND, "German");
            view.SetEditText(IDC_OPTIONS_MEMFILE, "other.mem");
            options.OnOK();
        };
        dlg.OnCommand(ID_TRAY_OPTIONS);
        EXPECT_EQ("GR", Saved("LanguageIn"));
        EXPECT_EQ("GR", Saved("LanguageOut"));
        EXPECT_EQ("other.mem", Saved("NameMemFile"));
        EXPECT_EQ("other.mem", m_factory.m_reader.memFiles.back());
        if (bStarted) {
            EXPECT_EQ((std::vector<std::string>{"EN-RU", "GR-GR"}), m_factory.m_pairs);
            // Two pairs were built but one translator is alive: the old one was deleted.
            EXPECT_EQ(1, m_factory.m_nLiveTranslators);
        } else {
            EXPECT_EQ(std::vector<std::string>{"EN-RU"}, m_factory.m_pairs);
            EXPECT_EQ(0, m_factory.m_nLiveTranslators);
            // Without a tick in between, the new pair shows that the command itself builds the
            // translator.
            dlg.OnCommand(ID_TRAY_START);
            EXPECT_EQ("GR-GR", m_factory.m_pairs.back());
        }
    }
}

TEST_F(HovLexDlgTest, AMemoryFileTheReaderDoesNotTakeStaysOutOfTheSettings) {
    // A dictionary chosen by mistake (which the memory refuses) and an empty
    // path: the settings keep naming the file in use.
    for (const char* pszPath : {"en.dic", ""}) {
        SCOPED_TRACE(pszPath);
        m_pDlg.reset();
        WriteSetupDefaults(true);
        m_factory.m_reader.strRefused = "en.dic";
        CHovLexDlg& dlg = Start();
        m_optionsView.m_script = [pszPath](COptionsDlg& options, CFakeOptionsView& view) {
            view.SetEditText(IDC_OPTIONS_MEMFILE, pszPath);
            options.OnOK();
        };
        dlg.OnCommand(ID_TRAY_OPTIONS);
        // The reader was asked in both rounds and answered -1, the fake's answer to an empty or
        // refused path; that answer keeps the path out of the settings.
        EXPECT_EQ(pszPath, m_factory.m_reader.memFiles.back());
        EXPECT_EQ("base.mem", Saved("NameMemFile"));
    }
}

// A bad code in either setting holds the start back and shows a message that names the setting,
// its value and the settings file.
TEST_F(HovLexDlgTest, ALanguageCodeNotInTheTableKeepsTranslationStopped) {
    struct Case {
        const char* name;
        const char* setting;
        RegValue value;
        const char* shown;
    };
    // The last column is the value as the message must print it. The row with the embedded zero
    // gives its length, 3, because the string would otherwise end after the R.
    const Case kCases[] = {
        {"lower case", "LanguageIn", RegValue::String("en"), "\"en\""},
        {"a DWORD", "LanguageIn", RegValue::DWord(1), "dword:00000001"},
        {"an embedded zero", "LanguageOut", RegValue::String(std::string("R\0U", 3)), "\"R\\x00U\""},
        {"empty", "LanguageOut", RegValue::String(""), "\"\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_pDlg.reset();
        WriteSetupDefaults(true);
        m_registry.SetValue(HKEY_CURRENT_USER, kUserKey, c.setting, c.value);
        m_factory.m_pairs.clear();
        // The fakes are shared by all rounds, so the messages and the dictionary window of the
        // last one are cleared.
        m_messageBox.m_shown.clear();
        m_dictionary = CFakeDictionaryWindow();

        CHovLexDlg& dlg = Start();
        ASSERT_EQ(1u, m_messageBox.m_shown.size());
        const std::string& strText = m_messageBox.m_shown[0].strText;
        EXPECT_NE(std::string::npos, strText.find(std::string("The setting ") + c.setting + " is " + c.shown))
            << strText;
        EXPECT_NE(std::string::npos, strText.find("/home/u/.config/hoverlex/user.reg")) << strText;
        EXPECT_FALSE(dlg.IsStarted());
        EXPECT_EQ(IDI_STOPPED, m_view.m_nTrayIcon);
        // The ticks must not build a translator either; m_pairs is checked below.
        Tick(20);

        // Start, the double click and the dictionary window say it again and
        // change nothing: each would end the program.
        dlg.OnCommand(ID_TRAY_START);
        dlg.OnTrayNotify(WM_LBUTTONDBLCLK);
        dlg.OnCommand(ID_TRAY_DICTIONARY);
        // One message at start-up and one for each of the three commands.
        EXPECT_EQ(4u, m_messageBox.m_shown.size());
        EXPECT_FALSE(dlg.IsStarted());
        EXPECT_FALSE(m_dictionary.m_bExists);
        EXPECT_TRUE(m_factory.m_pairs.empty());
        EXPECT_FALSE(m_process.m_bExited);

        // Options sets it right, and the start that was held back happens.
        m_optionsView.m_script = [](COptionsDlg& options, CFakeOptionsView& view) {
            view.Choose(options, IDC_OPTIONS_FIRST, "English");
            view.Choose(options, IDC_OPTIONS_SECOND, "Russian");
            options.OnOK();
        };
        dlg.OnCommand(ID_TRAY_OPTIONS);
        EXPECT_TRUE(dlg.IsStarted());
        // Built by OK itself, with no tick after it.
        EXPECT_EQ(std::vector<std::string>{"EN-RU"}, m_factory.m_pairs);
        EXPECT_EQ("EN", Saved("LanguageIn"));
        EXPECT_EQ("RU", Saved("LanguageOut"));
        // Still four: once the codes are right, nothing more is reported.
        EXPECT_EQ(4u, m_messageBox.m_shown.size());
    }
}

TEST_F(HovLexDlgTest, WhatEndsTheProcessAtOnceSavesTheStateAndTheMemoryFirst) {
    CHovLexDlg& dlg = Start();
    dlg.OnCommand(ID_TRAY_TRAINING);
    m_registry.m_writes.clear();
    // The dictionary window found a file missing, or a code was unknown.
    m_exit.ExitProcess(0);
    EXPECT_TRUE(m_process.m_bExited);
    EXPECT_EQ(0, m_process.m_nExitCode);
    // One flush, marked as the final one.
    EXPECT_EQ(std::vector<bool>{true}, m_factory.m_reader.flushes);
    EXPECT_EQ((std::vector<std::string>{"Start", "LanguageIn", "LanguageOut"}), m_registry.m_writes);

    // The ordinary end gives what was learned its last try as well, and the
    // window gone, nothing of it is called any more.
    m_pDlg.reset();
    m_factory.m_reader.flushes.clear();
    m_registry.m_writes.clear();
    m_view.m_script = [](CHovLexDlg& d) { d.OnCommand(ID_TRAY_EXIT); };
    {
        // The block ends the application object, and with it the window, before the records are
        // compared.
        CHovLexApp app(Platform());
        app.InitInstance();
    }
    EXPECT_EQ(std::vector<bool>{true}, m_factory.m_reader.flushes);
    m_registry.m_writes.clear();
    // With no window left, an exit must not call into a deleted one; no writes means that nothing
    // was called.
    m_exit.ExitProcess(0);
    EXPECT_TRUE(m_registry.m_writes.empty());
}

TEST_F(HovLexDlgTest, TheAboutBoxPausesTheWatchLoop) {
    CHovLexDlg& dlg = Start();
    // Starts as true, so the false expected below must come from the callback.
    bool bTimerWhileOpen = true;
    m_aboutView.m_whileOpen = [&] {
        bTimerWhileOpen = m_view.HasTimer(kWatchTimer);
        // A right click on the icon while the box is up does nothing.
        dlg.OnTrayNotify(WM_RBUTTONDOWN);
    };
    dlg.OnCommand(ID_TRAY_ABOUT);
    EXPECT_EQ(1, m_aboutView.m_nRuns);
    EXPECT_EQ("About Hoverlex\xAE", m_aboutView.m_strCaption);
    EXPECT_FALSE(bTimerWhileOpen);
    // The fake counts each menu it tracks, so 0 shows that the right click opened none.
    EXPECT_EQ(0, m_view.m_nMenus);
    EXPECT_TRUE(m_view.HasTimer(kWatchTimer)) << "the loop runs again after the box";
    // The timer is set again with its old interval.
    EXPECT_EQ(100u, m_view.m_timers.at(kWatchTimer));
    EXPECT_TRUE(dlg.IsWatchTimerSet());

    // The box of the system menu pauses nothing.
    m_aboutView.m_whileOpen = [&] { bTimerWhileOpen = m_view.HasTimer(kWatchTimer); };
    // The low four bits of a system command are used by Windows itself, so the command has to be
    // recognised with them set.
    dlg.OnSysCommand(IDM_ABOUTBOX | 0x3);
    EXPECT_EQ(2, m_aboutView.m_nRuns);
    EXPECT_TRUE(bTimerWhileOpen);
    // A different system command must not open the box: the count stays at 2.
    dlg.OnSysCommand(0xF060);
    EXPECT_EQ(2, m_aboutView.m_nRuns);
}

// The menu opens at the cursor's own position, even close to the corner of the 1024 by 768 screen,
// and the command it returns is carried out as if it had been sent directly.
TEST_F(HovLexDlgTest, RightClickTracksTheMenuAtTheCursor) {
    CHovLexDlg& dlg = Start();
    MoveTo(1000, 760);
    m_view.m_nMenuChoice = ID_TRAY_STOP;
    dlg.OnTrayNotify(WM_RBUTTONDOWN);
    EXPECT_EQ(1, m_view.m_nMenus);
    EXPECT_EQ(1, m_view.m_nForeground);
    EXPECT_EQ((POINT{1000, 760}), m_view.m_ptMenu);
    EXPECT_FALSE(dlg.IsStarted()) << "the chosen command runs";
}

// A left click on the icon depends on the dictionary window: without one it does nothing, an
// inactive one comes forward and an active one is minimised. The menu command creates the window
// and, given again, destroys it; the log at the end shows the four effects in order.
TEST_F(HovLexDlgTest, Dictionary) {
    CHovLexDlg& dlg = Start();
    dlg.OnTrayNotify(WM_LBUTTONDOWN);
    EXPECT_TRUE(m_dictionary.m_log.empty()) << "no window, nothing to do";
    dlg.OnCommand(ID_TRAY_DICTIONARY);
    EXPECT_TRUE(m_dictionary.m_bExists);
    EXPECT_EQ("EN-RU", m_dictionary.m_strPair);
    EXPECT_TRUE(dlg.GetTrayMenu().IsChecked(ID_TRAY_DICTIONARY));
    dlg.OnTrayNotify(WM_LBUTTONDOWN);
    // Set by hand, because the fake does not become active when it is brought forward.
    m_dictionary.m_bActive = true;
    dlg.OnTrayNotify(WM_LBUTTONDOWN);
    dlg.OnCommand(ID_TRAY_DICTIONARY);
    EXPECT_FALSE(m_dictionary.m_bExists);
    EXPECT_FALSE(dlg.GetTrayMenu().IsChecked(ID_TRAY_DICTIONARY));
    EXPECT_EQ((std::vector<std::string>{"create", "forward", "minimise", "destroy"}), m_dictionary.m_log);
}

// The command switches training on and off in turn, and the reader's mode and the menu's check
// mark must agree each time. The memory is written when training ends, which the fake counts as
// the change from 1 to 0.
TEST_F(HovLexDlgTest, Training) {
    CHovLexDlg& dlg = Start();
    dlg.OnCommand(ID_TRAY_TRAINING);
    EXPECT_EQ(1, m_factory.m_reader.nMode);
    EXPECT_TRUE(dlg.GetTrayMenu().IsChecked(ID_TRAY_TRAINING));
    EXPECT_EQ(0, m_factory.m_reader.nModeWrites) << "switching on writes nothing";
    dlg.OnCommand(ID_TRAY_TRAINING);
    EXPECT_EQ(0, m_factory.m_reader.nMode);
    EXPECT_FALSE(dlg.GetTrayMenu().IsChecked(ID_TRAY_TRAINING));
    EXPECT_EQ(1, m_factory.m_reader.nModeWrites);
}

TEST_F(HovLexDlgTest, SplashHidesAfterSixSeconds) {
    CHovLexDlg& dlg = Start();
    dlg.OnShowWindow(true);
    // Set by hand, because this test calls the window directly and not through RunModal.
    m_view.m_bVisible = true;
    EXPECT_EQ(6000u, m_view.m_timers.at(kSplashTimer));
    // Imitates a splash tick that arrives while another is still running.
    CHovLexDlg::s_bInSplashTick = true;
    dlg.OnTimer(kSplashTimer);
    EXPECT_TRUE(m_view.m_bVisible) << "a re-entered tick does nothing";
    CHovLexDlg::s_bInSplashTick = false;
    dlg.OnTimer(kSplashTimer);
    EXPECT_FALSE(m_view.m_bVisible);
    EXPECT_FALSE(m_view.HasTimer(kSplashTimer));
    // The tick must clear its own flag again when it is done.
    EXPECT_FALSE(CHovLexDlg::s_bInSplashTick);
    dlg.OnTimer(77);  // any other timer: nothing
}

TEST_F(HovLexDlgTest, ExitShutsDownInOrder) {
    m_view.m_script = [this](CHovLexDlg& dlg) {
        dlg.OnTimer(kWatchTimer);
        dlg.OnCommand(ID_TRAY_TRAINING);
        dlg.OnCommand(ID_TRAY_STOP);
        dlg.OnCommand(ID_TRAY_EXIT);
        // Checked inside the script, so the popup is destroyed and the end requested by the Exit
        // command itself, before the window's OnDestroy.
        EXPECT_TRUE(m_tipView.m_bDestroyed);
        EXPECT_TRUE(m_view.m_bEnded);
        // Drops the writes of the commands above, so the list compared below holds only what the
        // shutdown saves.
        m_registry.m_writes.clear();
    };
    CHovLexApp app(Platform());
    // False is the usual MFC answer of a dialog program: the dialog has already run, so no message
    // loop is to follow.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(IDOK, m_view.m_nResult);
    EXPECT_EQ(0, m_factory.m_nLiveTranslators);
    // The application object still exists here, so the reader was deleted during the shutdown and
    // not by the object's end.
    EXPECT_EQ(0, m_factory.m_reader.nLive) << "the reader is deleted";
    EXPECT_EQ((std::vector<std::string>{"Start", "LanguageIn", "LanguageOut"}), m_registry.m_writes);
    // The script stopped translation before it left, and the shutdown keeps that state.
    EXPECT_EQ(std::string(1, '\0'), Saved("Start"));
    EXPECT_FALSE(m_view.m_bTrayIcon);
    EXPECT_FALSE(m_view.HasTimer(kWatchTimer));
}

TEST_F(HovLexDlgTest, TraceRecordsEachRead) {
    const std::string strPath = ::testing::TempDir() + "hovlex-trace-test.txt";
    // The whole file is compared below, so nothing may be left in it from an earlier run.
    std::remove(strPath.c_str());
    CReadTrace trace;
    ASSERT_TRUE(trace.Open(strPath));
    // Set before Start(), which copies the pointer into the window's platform.
    m_pTrace = &trace;
    Start();
    MoveTo(100, 100);
    Tick(11);
    // The quotes test the escaping. The word is not in the fake's list, so its translation is
    // empty and no popup is recorded.
    m_factory.m_reader.strWord = "\"q\"";
    MoveTo(5, 5);
    Tick(11);
    // The trace is still open here, so each line must have reached the file as soon as its read
    // was done.
    std::ifstream in(strPath);
    std::stringstream text;
    text << in.rdbuf();
    // The popup is written as left, top, width and height, again 15 pixels from the cursor: 100 +
    // 15 = 115. The translation appears in other bytes than the popup received, because the trace
    // converts it.
    EXPECT_EQ("read at=100,100 word=\"house\" translation=\"\xD0\xB4\xD0\xBE\xD0\xBC\" popup=115,115,33x17\n"
              "read at=5,5 word=\"\\\"q\\\"\" translation=\"\" popup=none\n",
              text.str());
    std::remove(strPath.c_str());
}

}  // namespace
