/*
 * Tests the conversion between UTF-8 text and Windows code page 1251, and the case mapping done
 * directly on the page's bytes. Round trips show that the two directions agree; a table of fixed
 * letters then pins them to the right codes, which round trips alone could not do. The tests share
 * no state, so their order does not matter.
 */
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryAssignedByteRoundTripsThroughUtf8) {
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string one(1, static_cast<char>(b));
        // Byte 0x98 has no character in the page, so it converts to an empty string and cannot
        // make the round trip.
        if (b == 0x98) {
            EXPECT_TRUE(Cp1251CharToUtf8(0x98).empty());
            continue;
        }
        // Starts false, so the check below passes only if the conversion sets it.
        bool bOk = false;
        EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one), '?', &bOk), one);
        EXPECT_TRUE(bOk);
    }
}

TEST(Cp1251, KnownLetters) {
    struct Case {
        const char* name;
        const char* utf8;
        const char* cp1251;
    };
    const Case kCases[] = {
        {"Russian word", "Дом", "\xC4\xEE\xEC"},
        {"yo upper and lower", "Ёё", "\xA8\xB8"},
        {"ASCII unchanged", "house, (x)", "house, (x)"},
        {"euro and dashes", "€–—", "\x88\x96\x97"},
        {"numero sign", "№", "\xB9"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8);
    }
}

TEST(Cp1251, CharactersTheCodePageLacksAndMalformedUtf8BecomeTheReplacement) {
    bool bOk = true;
    EXPECT_EQ(Utf8ToCp1251("a\xC3\xA4z", '?', &bOk), "a?z");  // ä
    EXPECT_FALSE(bOk);
    // Bad input costs one replacement per byte: 0xFF gives one, the lead byte 0xC3 without its
    // continuation another, and the z after it is kept.
    EXPECT_EQ(Utf8ToCp1251("a\xFF\xC3z"), "a??z");
    EXPECT_EQ(Utf8ToCp1251("\xC0\xAF"), "??");  // overlong "/"
    EXPECT_EQ(Utf8ToCp1251("x\xE2\x82"), "x??");  // cut short
}

TEST(Cp1251, CaseRulesOfTheCodePage) {
    struct Case {
        const char* name;
        unsigned char lower;
        unsigned char upper;
    };
    // No single offset links the cases: Cyrillic a is 0x20 apart (0xE0, 0xC0), yo 0x10 (0xB8,
    // 0xA8) and Ukrainian i just 1.
    const Case kCases[] = {
        {"Latin a", 'a', 'A'},          {"Latin z", 'z', 'Z'},
        {"Cyrillic a", 0xE0, 0xC0},     {"Cyrillic ya", 0xFF, 0xDF},
        {"yo", 0xB8, 0xA8},             {"Ukrainian i", 0xB3, 0xB2},
        {"Ukrainian yi", 0xBF, 0xAF},   {"Serbian dje", 0x90, 0x80},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUpper1251(c.lower), c.upper);
        EXPECT_EQ(ToLower1251(c.upper), c.lower);
        EXPECT_TRUE(IsUpper1251(c.upper));
        EXPECT_TRUE(IsLower1251(c.lower));
    }
    // Bytes without case stay as they are, both ways.
    for (unsigned char b : std::string("1- '\xB9\xA0\x98\xB5")) {
        EXPECT_EQ(ToUpper1251(b), b);
        EXPECT_EQ(ToLower1251(b), b);
        EXPECT_FALSE(IsUpper1251(b) || IsLower1251(b));
    }
    EXPECT_EQ(ToUpper1251(std::string("\xB8\xEB\xEA\xE0 tree")), "\xA8\xCB\xCA\xC0 TREE");
}
