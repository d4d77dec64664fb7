/*
 * Runs the real Qt views under their controllers, with fakes for the registry, screen, pointer and
 * sound, and checks what the widgets show and what the controllers get back. DoModal and AskSymbol
 * do not return until the dialog has ended, so each script is set up beforehand, either as a
 * single-shot timer that fires inside the modal loop or as the view's m_whileShown hook. The last
 * test puts the main window, the popup and the main dialog together and lets them run on real
 * timers.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

#include "app/AppFakes.h"
#include "app/Dialog.h"
#include "app/HovLexDlg.h"
#include "app/OptionsDlg.h"
#include "app/Settings.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeScreen.h"
#include "fakes/FakeUi.h"
#include "qt/QtApp.h"
#include "recognition/GlyphImage.h"
#include "recognition/NewSymbolDlg.h"
#include "ui/AboutDialog.h"
#include "ui/HovLexWindow.h"
#include "ui/MenuView.h"
#include "ui/NewSymbolDialog.h"
#include "ui/OptionsDialog.h"
#include "ui/QtResources.h"
#include "ui/TipWindow.h"

namespace {

// Holds no widgets: fixture members are built before SetUp, when there may be no QApplication yet,
// so each test makes its views in its own body.
class QtViewsTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
};

TEST_F(QtViewsTest, PopupWindowNeverTakesTheFocus) {
    CTipWindow tip;
    const Qt::WindowFlags flags = tip.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    // The window type is a field of several bits within the flags, so it is compared as a whole
    // and not with testFlag.
    EXPECT_EQ(Qt::Tool, tip.windowType()) << "a tool window, not a popup that grabs the keyboard";
    EXPECT_TRUE(tip.testAttribute(Qt::WA_ShowWithoutActivating));

    CFakeScreenMetrics metrics(1024, 768);
    CTipDlg dlg(tip, metrics);
    dlg.ShowTip(100, 100, "house");
    EXPECT_TRUE(tip.isVisible());
    // The box stands 15 pixels right of and below the point given: 100 + 15 = 115. Its width of 41
    // includes the space added on each side of the word.
    EXPECT_EQ(QRect(115, 115, 41, 17), tip.geometry());
    EXPECT_EQ(QStringLiteral(" house "), tip.Text());
    EXPECT_FALSE(tip.isActiveWindow());
    dlg.HideTip();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(QRect(115, 115, 41, 17), tip.geometry()) << "hiding keeps the place";
}

TEST_F(QtViewsTest, TheTableStandsWhereThePopupFontFitsAndTheBoxHoldsTheDrawnText) {
    CTipWindow tip;
    CFakeScreenMetrics metrics(1024, 768);
    CTipDlg dlg(tip, metrics);
    struct Case {
        const char* name;
        const char* text;
        int width;  // by the table, 0 where the font decides
    };
    // The texts are in code page 1251: E4 EE EC is дом. One popup serves every case, so its box
    // has to shrink as well as grow, from 41 to 33 to 24 and then wider again.
    const Case kCases[] = {
        {"house", "house", 41},
        {"дом", "\xE4\xEE\xEC", 33},
        {"W", "W", 24},
        {"дом, здание", "\xE4\xEE\xEC, \xE7\xE4\xE0\xED\xE8\xE5", 0},
        {"digits and brackets", "(1999) 2,5", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        dlg.ShowTip(10, 10, c.text);
        const int nBox = tip.geometry().width();
        if (c.width) {
            EXPECT_EQ(c.width, nBox);
        }
        // Holds for each case, with or without a table width: the box may be wider than the padded
        // text as drawn, but not narrower.
        EXPECT_GE(nBox, tip.GetDrawnTextWidth(std::string(" ") + c.text + " ")) << "the text is cut off";
    }
}

// The colour most of the box's inside is painted in ("#rrggbb"): the
// background, since the text covers far less of it.
std::string BoxColour(QWidget& widget) {
    // grab paints the widget into a picture, so the test sees drawn pixels and not a stored
    // setting. The outermost pixel on each side is left out as border: a box of 41 by 17 leaves 39
    // by 15, or 585 pixels, to count.
    const QImage image = widget.grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) ++counts[image.pixel(x, y)];
    // The map is empty when the picture is less than 3 pixels wide or high; the result is then an
    // empty string, which matches no colour name.
    auto it = std::max_element(counts.begin(), counts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
    return it == counts.end() ? std::string() : QColor(it->first).name().toStdString();
}

TEST_F(QtViewsTest, PopupPaintsTheColourItsControllerGives) {
    CTipWindow tip;
    CFakeScreenMetrics metrics(1024, 768);
    CTipDlg dlg(tip, metrics);
    dlg.ShowTip(100, 100, "house");
    const COLORREF clr = dlg.GetBackColour();
    // COLORREF has red in its lowest byte and Qt's QRgb has blue there, so the colour is passed on
    // channel by channel.
    EXPECT_EQ(QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr)).name().toStdString(), BoxColour(tip));

    // Three different channels, so that red and blue exchanged would give #a06020 and fail.
    tip.SetBackColour(RGB(0x20, 0x60, 0xA0));
    EXPECT_EQ("#2060a0", BoxColour(tip)) << "the window paints what it is told";
}

TEST_F(QtViewsTest, Pictures) {
    EXPECT_EQ(QSize(16, 13), LoadBitmap(131).size());
    EXPECT_EQ(QSize(39, 35), LoadBitmap(149).size());
    EXPECT_EQ(QSize(735, 535), LoadBitmap(154).size());
    for (int nIcon : {128, 129}) {
        SCOPED_TRACE(nIcon);
        const QList<QSize> sizes = LoadIcon(nIcon).availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    }
    // An id without a picture yields a null one instead of failing.
    EXPECT_TRUE(LoadBitmap(1).isNull());
}

TEST_F(QtViewsTest, MenuShowsTheModelsMarks) {
    CTrayMenu model;
    model.AppendMenu(ID_TRAY_ABOUT, "About HovLexer...");
    model.SetMenuItemBitmap(ID_TRAY_ABOUT, 131);
    model.AppendSeparator();
    model.AppendMenu(ID_TRAY_TRAINING, "Training");
    model.AppendMenu(ID_TRAY_START, "Start");
    model.AppendMenu(ID_TRAY_STOP, "Stop");
    model.CheckMenuItem(ID_TRAY_TRAINING, true);
    // The first two ids give the range of the radio group and the third the item marked in it, so
    // Start is left unmarked and Stop is marked.
    model.CheckMenuRadioItem(ID_TRAY_START, ID_TRAY_STOP, ID_TRAY_STOP);
    auto pMenu = BuildMenu(model);
    const QList<QAction*> actions = pMenu->actions();
    // The separator counts as an action too. The size is asserted because the list is indexed up
    // to 4 below.
    ASSERT_EQ(5, actions.size());
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(QStringLiteral("Training"), actions[2]->text());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[3]->isChecked());
    EXPECT_TRUE(actions[4]->isChecked());
    // Asserted first, since two actions without any group would also compare equal in the next
    // check.
    ASSERT_NE(nullptr, actions[3]->actionGroup());
    EXPECT_EQ(actions[3]->actionGroup(), actions[4]->actionGroup());
    // Each command's id travels in its action's data, which lets a chosen action be traced back to
    // the command.
    EXPECT_EQ(ID_TRAY_STOP, actions[4]->data().toUInt());
}

TEST_F(QtViewsTest, OptionsDialogRunsItsController) {
    CFakeRegistry registry;
    // Stored before the controller is made, so the file name is there whenever the controller
    // reads it.
    registry.SetValue(HKEY_CURRENT_USER, kUserKey, "NameMemFile", RegValue::String("base.mem"));
    COptionsDialog view;
    COptionsDlg dlg(view, registry);
    dlg.m_strLangFirst = "EN";
    dlg.m_strLangSecond = "RU";
    EXPECT_EQ(QStringLiteral("Options - Hoverlex"), view.windowTitle());
    EXPECT_TRUE(view.OkButton()->isDefault());

    // A timer of 0 ms fires once the event loop runs, which here is the one inside DoModal, so the
    // checks see the dialog already filled in.
    QTimer::singleShot(0, &view, [&] {
        EXPECT_EQ(QStringLiteral("base.mem"), view.MemFileEdit()->text());
        QComboBox* pFirst = view.Combo(IDC_OPTIONS_FIRST);
        ASSERT_EQ(4, pFirst->count());
        EXPECT_EQ(QStringLiteral("English"), pFirst->itemText(0));
        EXPECT_EQ(QStringLiteral("French"), pFirst->itemText(3));
        EXPECT_EQ(QStringLiteral("English"), pFirst->currentText());
        EXPECT_EQ(QStringLiteral("Russian"), view.Combo(IDC_OPTIONS_SECOND)->currentText());
        // Browse, cancelled in the file dialog, changes nothing.
        view.m_fileChooser = [](const QString&) { return QString(); };
        // The chooser set above stands in for the file dialog, and the empty name it returns means
        // that the user cancelled.
        view.BrowseButton()->click();
        EXPECT_EQ(QStringLiteral("base.mem"), view.MemFileEdit()->text());
        // Selecting by code does not emit activated, so the signal is sent by hand as a user's
        // choice would send it. Index 2 is German, which the controller returns as "GR".
        pFirst->setCurrentIndex(2);
        emit pFirst->activated(2);  // German chosen from the list
        view.OkButton()->click();
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("GR", dlg.m_strLangFirst);
    EXPECT_EQ("RU", dlg.m_strLangSecond);

    // The same view and controller run a second time, now ended by reject, to show that the
    // earlier OK does not linger in the result.
    QTimer::singleShot(0, &view, [&] { view.reject(); });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

TEST_F(QtViewsTest, NewSymbolDialogShowsTheGlyphInItsOwnBox) {
    CNewSymbolDialog view;
    CFakeSound sound;
    CNewSymbolDlg dlg(view, sound);
    EXPECT_EQ(QStringLiteral("New Symbol - Hoverlex"), view.windowTitle());
    // The buffer has the full fixed size of a glyph, laid out column by column: the cell at column
    // c, row r is at c * kGlyphStride + r. Only the 3 by 4 corner passed to AskSymbol is to be
    // shown.
    std::vector<COLORREF> pixels(kGlyphCells, RGB(255, 255, 255));
    pixels[1 * kGlyphStride + 2] = RGB(10, 20, 30);  // column 1, row 2

    view.m_whileShown = [](CNewSymbolDialog& shown) {
        EXPECT_EQ(QSize(3, 4), shown.GlyphImage().size());
        // Qt's pixel takes x and then y, so column 1, row 2 is found at (1, 2). Rows and columns
        // swapped in the copy would put the colour at (2, 1).
        EXPECT_EQ(qRgb(10, 20, 30), shown.GlyphImage().pixel(1, 2));
        EXPECT_EQ(qRgb(255, 255, 255), shown.GlyphImage().pixel(0, 0));
        EXPECT_TRUE(shown.SymbolEdit()->text().isEmpty());
        // D0 B6 is ж in UTF-8; the controller has to hand it back as the single byte E6.
        shown.SymbolEdit()->setText(QString::fromUtf8("\xD0\xB6"));  // ж
        shown.accept();
    };
    std::string strSymbol;
    EXPECT_TRUE(dlg.AskSymbol(pixels.data(), 3, 4, strSymbol));
    EXPECT_EQ("\xE6", strSymbol) << "the answer comes back in code page 1251";
    EXPECT_EQ(1, sound.m_nBeeps);

    view.m_whileShown = [](CNewSymbolDialog& shown) {
        shown.SymbolEdit()->setText(QStringLiteral("x"));
        shown.reject();
    };
    // A value is put in first to show that a rejected dialog leaves the caller's string alone,
    // even with a letter in the edit field.
    strSymbol = "kept";
    EXPECT_FALSE(dlg.AskSymbol(pixels.data(), 3, 4, strSymbol));
    EXPECT_EQ("kept", strSymbol);
}

TEST_F(QtViewsTest, AboutBox) {
    CAboutDialog view;
    CAboutDlg dlg(view);
    QString strTitle;
    // The title is copied while the dialog is shown and compared after DoModal has returned. This
    // hook does not close the dialog itself.
    view.m_whileShown = [&](CAboutDialog& shown) { strTitle = shown.windowTitle(); };
    EXPECT_EQ(1, dlg.DoModal());
    EXPECT_EQ(QString::fromUtf8("About Hoverlex\xC2\xAE"), strTitle);
}

TEST_F(QtViewsTest, MainWindowRunsTimersAndEndsWithExit) {
    CHovLexWindow window;
    CTipWindow tipWindow;
    COptionsDialog optionsView;
    CAboutDialog aboutView;
    auto screenDC = std::make_shared<CFakeScreenDC>(1024, 768);
    CFakeScreen screen(screenDC);
    CFakePointer pointer;
    CFakeScreenMetrics metrics;
    CFakeRegistry registry;
    CFakeHovLexFactory factory;
    // The objects the platform refers to are declared before the dialog, so they outlive it. The
    // two null pointers leave out the dictionary window and the last, optional part.
    CHovLexPlatform platform{window, tipWindow, optionsView, aboutView, screen, pointer,
                             metrics, registry, factory, nullptr, nullptr};
    CHovLexDlg dlg(platform);
    // Ten ticks of 100 ms: a read; then Exit ends the modal loop.
    QTimer::singleShot(1500, &window, [&] {
        // At 1500 ms the first ten ticks, about 1000 ms, are over and the next ten would end at
        // about 2000 ms, which is why exactly one read is expected below.
        EXPECT_TRUE(window.isVisible()) << "the splash is up for six seconds";
        dlg.OnCommand(ID_TRAY_EXIT);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1u, factory.m_reader.reads.size());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(tipWindow.isVisible());
    // The dialog and the factory are still in scope here, so the reader was released by the
    // shutdown and not by a destructor at the end of the test.
    EXPECT_EQ(0, factory.m_reader.nLive) << "shut down: the reader is gone";
    EXPECT_TRUE(registry.QueryValue(HKEY_CURRENT_USER, kUserKey, "Start").has_value());
}

}  // namespace
