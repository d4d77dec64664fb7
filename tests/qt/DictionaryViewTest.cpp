/*
 * Drives the real Qt dictionary window against a fake registry, sound, message box and process
 * control, with two word files written to a temporary folder for each test. Keys typed into either
 * combo box start a search that scrolls the list and fills the other box, while the fakes record
 * what was played, shown or stored. The window saves its settings when it is destroyed and not
 * when it is hidden, so the tests tell the two apart by what the registry holds. The last test
 * sets the main dialog in front of the same window and works it through tray commands.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <cstdio>

#include "app/AppFakes.h"
#include "app/FakeOptionsView.h"
#include "app/HovLexDlg.h"
#include "dictionary/DictionaryDlg.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeScreen.h"
#include "fakes/FakeUi.h"
#include "platform/Cp1251.h"
#include "ui/DictionaryView.h"
#include "ui/QtDictionaryWindow.h"
#include "qt/QtApp.h"
#include "support/ChildProcess.h"

namespace {

// The example pair with a hundred more rows after it, so that the list has
// somewhere to scroll: Apple, Bank, Banner, Car, then Filler00 ... Filler99.
void WriteDictionaries(const std::string& strFolder) {
    std::string strEn = "Apple\nBank\nBanner\nCar\n";
    std::string strRu = Utf8ToCp1251("Яблоко\nБанк\nЗнамя\nМашина\n");
    for (int i = 0; i < 100; ++i) {
        char sz[32];
        // Two digits keep the fillers in alphabetical order as well as in number order. FillerNN
        // stands at row 4 + NN, counted from 0, which is where the tests get 54 for Filler50 and
        // 81 for Filler77.
        std::snprintf(sz, sizeof sz, "%02d\n", i);
        strEn += std::string("Filler") + sz;
        // Only the Cyrillic part needs converting; the digits and the line feed are the same bytes
        // in code page 1251.
        strRu += Utf8ToCp1251("Перевод") + sz;
    }
    WriteFileBytes(strFolder + "/en.dic", strEn);
    WriteFileBytes(strFolder + "/ru.dic", strRu);
}

// Types the text key by key, as the user would. QTest only knows the keys
// of ASCII; a Cyrillic letter goes as a key event that carries its text.
void TypeText(QWidget* pWidget, const QString& strText) {
    for (const QChar ch : strText) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(pWidget, static_cast<char>(ch.unicode()));
            continue;
        }
        // The event carries no usable key code, so the line edit takes the letter from the text.
        // sendEvent delivers it before it returns, which is why an event on the stack is enough.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(pWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(pWidget, &release);
    }
}

// Each test gets a new fixture, so no registry value, sound or file is carried from one test to
// the next; a test that reopens the window does so within its own body.
class DictionaryViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The QApplication has to exist before the first widget. The fixture's members are built
        // before SetUp runs, so m_window may not make its widget until Create is called.
        TestApp();
        WriteDictionaries(m_folder.Path());
    }

    // Creates the window and waits until it is on the screen, so that clicks and geometry are
    // meaningful. The checks are EXPECT because gtest's ASSERT macros work only in functions that
    // return void. After a Destroy the view must be fetched again.
    CDictionaryView& Open() {
        m_window.Create("EN", "RU");
        EXPECT_TRUE(m_window.Exists());
        CDictionaryView* pView = m_window.GetView();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pView));
        return *pView;
    }
    // The list scrolls by whole rows, so the scroll bar's value is the number of the row at the
    // top. A top of 81 among 104 rows can be reached only while at most 23 rows fit in the list.
    int Top(CDictionaryView& view) { return view.List()->verticalScrollBar()->value(); }
    // An empty result means that the value was not written, which several tests rely on to show
    // that nothing has been saved yet.
    std::optional<RegValue> Stored(const char* pszName) {
        return m_registry.QueryValue(HKEY_CURRENT_USER, kDictionaryKey, pszName);
    }

    CTempFolder m_folder;
    CFakeRegistry m_registry;
    CFakeSound m_sound;
    CFakeMessageBox m_messageBox;
    CFakeProcessControl m_process;
    // Declared last because its initialiser uses the members above it; it is also destroyed first,
    // while the fakes handed to it are still alive.
    CQtDictionaryWindow m_window{m_registry, m_sound, m_process, &m_messageBox, m_folder.Path()};
};

TEST_F(DictionaryViewTest, OpensWithTheTemplatesCaptionsAndTheWholeList) {
    CDictionaryView& view = Open();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Dictionary - Hoverlex"));
    // The captions are found by object name, so those names are part of what the view has to keep.
    EXPECT_EQ(view.findChild<QLabel*>("CaptionFirst")->text(), QStringLiteral("English word"));
    EXPECT_EQ(view.findChild<QLabel*>("CaptionSecond")->text(), QStringLiteral("Russian word"));
    EXPECT_TRUE(view.ComboFirst()->isEditable());
    EXPECT_TRUE(view.ComboSecond()->isEditable());
    QAbstractItemModel* pModel = view.List()->model();
    // 4 words and 100 fillers. The count is asserted because the cell lookup below needs row 3 to
    // exist.
    ASSERT_EQ(pModel->rowCount(), 104);
    EXPECT_EQ(pModel->columnCount(), 2);
    EXPECT_EQ(pModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("English"));
    EXPECT_EQ(pModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Russian"));
    EXPECT_EQ(view.List()->header()->sectionSize(0), 120);
    EXPECT_EQ(view.List()->header()->sectionSize(1), 130);
    EXPECT_EQ(pModel->index(3, 1).data().toString(), QStringLiteral("Машина"));
    EXPECT_EQ(view.List()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.SoundBox()->text(), QStringLiteral("Sound"));
    EXPECT_FALSE(view.SoundBox()->isChecked());
    EXPECT_TRUE(m_messageBox.m_shown.empty());
}

TEST_F(DictionaryViewTest, TypingIntoEachBoxMovesTheListAndFillsTheOtherBox) {
    CDictionaryView& view = Open();
    view.SoundBox()->setChecked(true);
    struct Case {
        const char* name;
        bool bLeft;
        const char* typed;
        int nTop;
        const char* other;
        int nPlayed, nBeeps;
    };
    // The cases share one open window and run in order: "car" has to scroll back up from row 54 to
    // row 3. Lower case input finds capitalised words. "bx" falls between Banner and Car and lands
    // on Car, row 3, with the other box left empty.
    const Case kCases[] = {
        {"a word of the middle", true, "filler50", 54, "Перевод50", 1, 0},
        {"back up to Car", true, "car", 3, "Машина", 1, 0},
        {"no such word: the next one, with a beep", true, "bx", 3, "", 0, 1},
        {"a translation", false, "перевод77", 81, "Filler77", 1, 0},
        {"машина", false, "машина", 3, "Car", 1, 0},
        // On the way, банк is a hit of its own.
        {"банка: the nearer neighbour Банк, with a beep", false, "банка", 1, "", 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the window goes on using the same object while its counts start
        // again at zero for this case.
        m_sound = CFakeSound();
        QComboBox* pTyped = c.bLeft ? view.ComboFirst() : view.ComboSecond();
        QComboBox* pOther = c.bLeft ? view.ComboSecond() : view.ComboFirst();
        // Without this the new word would be typed after the old one, for instance "car" behind
        // "filler50".
        pTyped->lineEdit()->clear();
        pTyped->lineEdit()->setFocus();
        TypeText(pTyped->lineEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(pTyped->currentText(), QString::fromUtf8(c.typed));
        EXPECT_EQ(Top(view), c.nTop);
        EXPECT_EQ(pOther->currentText(), QString::fromUtf8(c.other));
        // Every keystroke searches: a hit at the last one only.
        EXPECT_EQ(static_cast<int>(m_sound.m_played.size()), c.nPlayed);
        // A lower bound only: the unfinished words on the way to the last key miss too, and may
        // beep as well.
        EXPECT_GE(m_sound.m_nBeeps, c.nBeeps);
        if (c.nPlayed) {
            EXPECT_EQ(m_sound.m_played.back(), m_folder / "ding.wav");
        }
    }
}

TEST_F(DictionaryViewTest, HitJoinsTheHistoryAndChoosingItSearchesAgain) {
    CDictionaryView& view = Open();
    // A hit enters the history only after a countdown, so the test polls for the new item and
    // gives up after five seconds.
    TypeText(view.ComboFirst()->lineEdit(), QStringLiteral("banner"));
    // Four ticks of 500 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.ComboFirst()->count() == 1; }, 5000));
    // The history takes the dictionary's spelling, not the lower case that was typed.
    EXPECT_EQ(view.ComboFirst()->itemText(0), QStringLiteral("Banner"));
    // The edit field keeps what was typed.
    EXPECT_EQ(view.ComboFirst()->currentText(), QStringLiteral("banner"));

    // The field is not cleared, so it now holds "bannerzz". That miss empties the other box, which
    // proves that the translation seen further down comes from choosing the history item.
    TypeText(view.ComboFirst()->lineEdit(), QStringLiteral("zz"));
    EXPECT_EQ(view.ComboSecond()->currentText(), QString());
    view.ComboFirst()->setCurrentIndex(0);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test sends
    // the signal itself.
    emit view.ComboFirst()->activated(0);
    EXPECT_EQ(view.ComboFirst()->currentText(), QStringLiteral("Banner"));
    EXPECT_EQ(view.ComboSecond()->currentText(), QStringLiteral("Знамя"));
    EXPECT_EQ(Top(view), 2);
}

TEST_F(DictionaryViewTest, ClickingARowFillsBothBoxes) {
    CDictionaryView& view = Open();
    view.SoundBox()->setChecked(true);
    QTreeView* pList = view.List();
    const QRect rc = pList->visualRect(pList->model()->index(2, 0));
    // visualRect is in the viewport's coordinates, so the click must go to the viewport and not to
    // the tree view.
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, rc.center());
    EXPECT_EQ(view.ComboFirst()->currentText(), QStringLiteral("Banner"));
    EXPECT_EQ(view.ComboSecond()->currentText(), QStringLiteral("Знамя"));
    // Sound is switched on, yet a row picked by mouse is silent: neither the file nor a beep is
    // played.
    EXPECT_TRUE(m_sound.m_played.empty());
    EXPECT_EQ(m_sound.m_nBeeps, 0);
}

TEST_F(DictionaryViewTest, OkAndCancelOnlyHideAndTheTrayShowsItAgain) {
    CDictionaryView& view = Open();
    for (QPushButton* pButton : {view.OkButton(), view.CancelButton()}) {
        SCOPED_TRACE(pButton->text().toStdString());
        QTest::mouseClick(pButton, Qt::LeftButton);
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(m_window.Exists());
        // Hiding saves nothing; the position goes to the registry only on Destroy.
        EXPECT_FALSE(Stored("X"));
        // Shows the window again so that the next button, and Escape after the loop, act on a
        // visible window.
        m_window.BringForward();
        EXPECT_TRUE(view.isVisible());
    }
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(m_window.Exists());
}

TEST_F(DictionaryViewTest, MinimisingHidesTheWindow) {
    CDictionaryView& view = Open();
    m_window.Minimise();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isVisible(); }, 5000));
    EXPECT_TRUE(m_window.Exists());
    EXPECT_FALSE(m_window.IsActive());
    m_window.BringForward();
    EXPECT_TRUE(view.isVisible());
    // Checked besides isVisible, because Qt also counts a minimised window as visible.
    EXPECT_FALSE(view.isMinimized());
}

TEST_F(DictionaryViewTest, DestroySavesAndReopeningPutsTheWindowWhereItWas) {
    CDictionaryView& view = Open();
    const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
    // The two offsets differ so that X and Y swapped in saving or loading would show up.
    const QPoint ptMoved = rcScreen.topLeft() + QPoint(37, 41);
    view.move(ptMoved);
    // The window system may apply a move late, so the test waits for the frame to arrive before
    // anything is saved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.frameGeometry().topLeft() == ptMoved; }, 5000));
    view.SoundBox()->setChecked(true);
    TypeText(view.ComboSecond()->lineEdit(), QStringLiteral("машина"));
    // The word has to be in the history before Destroy, or there would be no S0 to find below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.ComboSecond()->count() == 1; }, 5000));

    m_window.Destroy();
    EXPECT_FALSE(m_window.Exists());
    EXPECT_EQ(Stored("Sound"), RegValue::Byte(1));
    // The registry holds an unsigned DWORD; the cast back to int restores a negative coordinate,
    // as on a screen left of the primary one.
    EXPECT_EQ(static_cast<int>(Stored("X")->AsDWord()), ptMoved.x());
    EXPECT_EQ(static_cast<int>(Stored("Y")->AsDWord()), ptMoved.y());
    EXPECT_EQ(Stored("S0")->AsString(), Utf8ToCp1251("Машина"));
    // Car was filled into the first box by the search, but only the box typed into gained a
    // history entry.
    EXPECT_FALSE(Stored("F0"));

    CDictionaryView& reopened = Open();
    EXPECT_EQ(reopened.frameGeometry().topLeft(), ptMoved);
    EXPECT_TRUE(reopened.SoundBox()->isChecked());
    ASSERT_EQ(reopened.ComboSecond()->count(), 1);
    EXPECT_EQ(reopened.ComboSecond()->itemText(0), QStringLiteral("Машина"));
    EXPECT_EQ(reopened.ComboSecond()->currentText(), QString());
}

TEST_F(DictionaryViewTest, PositionOffEveryScreenOpensOnThePrimaryScreen) {
    const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only X lies off the screen. Y is valid and must survive, as the last check shows, while X is
    // pulled back until the window meets the right edge.
    m_registry.SetValue(HKEY_CURRENT_USER, kDictionaryKey, "X", RegValue::DWord(rcScreen.right() + 3000));
    m_registry.SetValue(HKEY_CURRENT_USER, kDictionaryKey, "Y", RegValue::DWord(rcScreen.top() + 10));
    CDictionaryView& view = Open();
    EXPECT_TRUE(rcScreen.contains(view.frameGeometry().topLeft()));
    // Placed by its size before it was shown; the frame that the window
    // system adds afterwards may stand out by its own width.
    EXPECT_GE(view.frameGeometry().right(), rcScreen.right());
    // The difference between the frame's width and the window's own is the width of the borders.
    // Where the platform draws none it is 0, and the two limits demand an exact match.
    EXPECT_LE(view.frameGeometry().right(), rcScreen.right() + view.frameGeometry().width() - view.width());
    EXPECT_EQ(view.frameGeometry().top(), rcScreen.top() + 10);
}

TEST_F(DictionaryViewTest, MissingDictionaryLeavesNoWindow) {
    // SetUp has written both files, so removing one makes its name the one expected in the
    // message. Create is called directly because Open expects a window to exist.
    std::remove((m_folder / "ru.dic").c_str());
    m_window.Create("EN", "RU");
    EXPECT_FALSE(m_window.Exists());
    ASSERT_EQ(m_messageBox.m_shown.size(), 1u);
    EXPECT_EQ(m_messageBox.m_shown[0].strText, "Read error of the file: the file ru.dic is absent");
    // The fake only records the exit request, so the test runs on and can check what was left
    // behind.
    EXPECT_TRUE(m_process.m_bExited);
    EXPECT_EQ(m_process.m_nExitCode, 0);
    EXPECT_FALSE(Stored("Sound"));
}

// The main window's Dictionary command and tray icon drive the real window:
// OK only hides it, the tray brings it back, the next command destroys it
// and saves, and the command after that reopens it where it was.
TEST_F(DictionaryViewTest, DictionaryCommandCreatesDestroysAndReopens) {
    CFakeHovLexView mainView;
    CFakeTipView tipView;
    CFakeOptionsView optionsView;
    CFakeAboutView aboutView;
    CFakeScreen screen{std::make_shared<CFakeScreenDC>(1024, 768)};
    CFakePointer pointer;
    CFakeScreenMetrics metrics{1024, 768};
    CFakeHovLexFactory factory;
    // These flags are static, shared by every CHovLexDlg in the process, so a value left by
    // another test must not reach this one.
    CHovLexDlg::s_bInWatchTick = false;
    CHovLexDlg::s_bInSplashTick = false;
    CHovLexDlg dlg(CHovLexPlatform{mainView, tipView, optionsView, aboutView, screen, pointer, metrics,
                                   m_registry, factory, &m_window, nullptr});
    dlg.OnInitDialog();

    dlg.OnCommand(ID_TRAY_DICTIONARY);
    ASSERT_TRUE(m_window.Exists());
    EXPECT_TRUE(dlg.GetTrayMenu().IsChecked(ID_TRAY_DICTIONARY));
    CDictionaryView* pView = m_window.GetView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pView));

    QTest::mouseClick(pView->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(pView->isVisible());
    // The menu mark follows whether the window exists, not whether it is visible.
    EXPECT_TRUE(dlg.GetTrayMenu().IsChecked(ID_TRAY_DICTIONARY));
    dlg.OnTrayNotify(WM_LBUTTONDOWN);
    EXPECT_TRUE(pView->isVisible());

    const QPoint ptMoved = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(11, 13);
    pView->move(ptMoved);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pView->frameGeometry().topLeft() == ptMoved; }, 5000));
    TypeText(pView->ComboFirst()->lineEdit(), QStringLiteral("apple"));
    EXPECT_EQ(pView->ComboSecond()->currentText(), QStringLiteral("Яблоко"));
    EXPECT_FALSE(Stored("X"));

    // The same command is a toggle: with a window in existence, even a hidden one, it destroys it
    // instead of showing it.
    dlg.OnCommand(ID_TRAY_DICTIONARY);
    EXPECT_FALSE(m_window.Exists());
    EXPECT_FALSE(dlg.GetTrayMenu().IsChecked(ID_TRAY_DICTIONARY));
    ASSERT_TRUE(Stored("X"));
    EXPECT_EQ(static_cast<int>(Stored("X")->AsDWord()), ptMoved.x());
    EXPECT_EQ(static_cast<int>(Stored("Y")->AsDWord()), ptMoved.y());
    // Destroyed before its countdown ended: the hit did not join the history.
    EXPECT_FALSE(Stored("F0"));

    dlg.OnCommand(ID_TRAY_DICTIONARY);
    ASSERT_TRUE(m_window.Exists());
    // The view is fetched again because pView came from the window that was destroyed above.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.GetView()));
    EXPECT_EQ(m_window.GetView()->frameGeometry().topLeft(), ptMoved);
    EXPECT_EQ(m_window.GetView()->ComboFirst()->currentText(), QString());
    dlg.OnDestroy();
}

}  // namespace
