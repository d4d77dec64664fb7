/*
 * Checks how the startup settings are read from the user's registry key and how WriteState puts
 * the running state back. Every value is read on its own: a missing one gets its default, while
 * one that exists is taken unchanged, even if it is empty or unknown. The tests share no state,
 * since each builds a fresh fake registry.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include "fakes/FakeRegistry.h"

TEST(Settings, MissingValuesReadAsSetupWritesThem) {
    CFakeRegistry registry;
    CStartupSettings s = ReadStartupSettings(registry);
    EXPECT_TRUE(s.bStart);
    EXPECT_EQ(s.strLangIn, "EN");
    EXPECT_EQ(s.strLangOut, "RU");
    EXPECT_EQ(s.strNameMemFile, "base.mem");
    // One value there, the others still defaults.
    registry.SetValue(HKEY_CURRENT_USER, kUserKey, "LanguageOut", RegValue::String("FR"));
    s = ReadStartupSettings(registry);
    EXPECT_EQ(s.strLangIn, "EN");
    EXPECT_EQ(s.strLangOut, "FR");
}

TEST(Settings, ValuesThatExistAreTakenAsTheyAre) {
    struct Case {
        const char* name;
        RegValue start;
        bool bStart;
    };
    // The first byte alone decides: 07 00 means started and 00 01 means stopped, while no bytes at
    // all also means stopped. The 00 01 string is built with its length, because without one it
    // would end at the leading zero.
    const Case kCases[] = {
        {"stopped", RegValue::Byte(0), false},
        {"started", RegValue::Byte(1), true},
        {"any other first byte", RegValue::Binary("\x07\x00"), true},
        {"zero first byte of more", RegValue::Binary(std::string("\x00\x01", 2)), false},
        {"empty", RegValue::Binary(""), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFakeRegistry registry;
        registry.SetValue(HKEY_CURRENT_USER, kUserKey, "Start", c.start);
        EXPECT_EQ(ReadStartupSettings(registry).bStart, c.bStart);
    }
    CFakeRegistry registry;
    // 414 characters in all, well past the usual 260-character path limit, so a fixed-size buffer
    // in the reader would show as a cut-off path.
    const std::string strLong = "/home/user/" + std::string(400, 'm') + ".mem";
    registry.SetValue(HKEY_CURRENT_USER, kUserKey, "NameMemFile", RegValue::String(strLong));
    // Empty but present, so the default EN must not step in.
    registry.SetValue(HKEY_CURRENT_USER, kUserKey, "LanguageIn", RegValue::String(""));
    registry.SetValue(HKEY_CURRENT_USER, kUserKey, "LanguageOut", RegValue::String("xx"));
    CStartupSettings s = ReadStartupSettings(registry);
    EXPECT_EQ(s.strNameMemFile, strLong);  // whole, however long
    EXPECT_EQ(s.strLangIn, "");
    EXPECT_EQ(s.strLangOut, "xx");
}

TEST(Settings, WriteStateWritesTheThreeValuesAndReadsBack) {
    CFakeRegistry registry;
    EXPECT_EQ(WriteState(registry, false, "GR", ""), 1);
    // The log fixes the order of the writes as well as their names.
    EXPECT_EQ((std::vector<std::string>{"Start", "LanguageIn", "LanguageOut"}), registry.m_writes);
    EXPECT_EQ(*registry.QueryValue(HKEY_CURRENT_USER, kUserKey, "Start"), RegValue::Byte(0));
    CStartupSettings s = ReadStartupSettings(registry);
    EXPECT_FALSE(s.bStart);
    EXPECT_EQ(s.strLangIn, "GR");
    EXPECT_EQ(s.strLangOut, "");
    // WriteState does not touch the memory file's name, so reading it back still gives the
    // default.
    EXPECT_EQ(s.strNameMemFile, "base.mem");
}
