/*
 * Exercises the tray menu's item states: plain check marks, and a radio group defined by a first
 * and last command id. The steps build on one menu, so each expectation depends on the marks left
 * by the calls before it.
 */
#include "app/TrayMenu.h"

#include <gtest/gtest.h>

namespace {

TEST(TrayMenuTest, RadioAndCheckMarks) {
    CTrayMenu menu;
    menu.AppendMenu(ID_TRAY_TRAINING, "Training");
    menu.AppendSeparator();
    menu.AppendMenu(ID_TRAY_START, "Start");
    menu.AppendMenu(ID_TRAY_STOP, "Stop");

    EXPECT_EQ(0u, menu.GetMenuState(ID_TRAY_START));
    EXPECT_EQ(MF_NOTFOUND, menu.GetMenuState(ID_TRAY_EXIT));
    EXPECT_EQ(MF_NOTFOUND, menu.GetMenuState(0)) << "a separator is no item";

    EXPECT_TRUE(menu.CheckMenuRadioItem(ID_TRAY_START, ID_TRAY_STOP, ID_TRAY_START));
    EXPECT_TRUE(menu.IsChecked(ID_TRAY_START));
    EXPECT_FALSE(menu.IsChecked(ID_TRAY_STOP));
    // Marking Stop must also clear Start, since one call settles the whole range.
    EXPECT_TRUE(menu.CheckMenuRadioItem(ID_TRAY_START, ID_TRAY_STOP, ID_TRAY_STOP));
    EXPECT_FALSE(menu.IsChecked(ID_TRAY_START));
    EXPECT_TRUE(menu.IsChecked(ID_TRAY_STOP));
    EXPECT_FALSE(menu.IsChecked(ID_TRAY_TRAINING)) << "outside the range nothing moves";
    // The id to mark lies outside the range: the call fails and Stop keeps its mark.
    EXPECT_FALSE(menu.CheckMenuRadioItem(ID_TRAY_START, ID_TRAY_STOP, ID_TRAY_TRAINING));
    EXPECT_TRUE(menu.IsChecked(ID_TRAY_STOP));

    // The return value is the state before the call, hence 0 first and MF_CHECKED on the way back.
    EXPECT_EQ(0u, menu.CheckMenuItem(ID_TRAY_TRAINING, true));
    EXPECT_EQ(MF_CHECKED, menu.CheckMenuItem(ID_TRAY_TRAINING, false));
    EXPECT_EQ(MF_NOTFOUND, menu.CheckMenuItem(ID_TRAY_EXIT, true));
    // Index 2 is Start, because the separator takes index 1. It keeps its radio style although
    // Stop now has the mark.
    EXPECT_TRUE(menu.GetItems()[2].bRadio);
}

}  // namespace
