/*
 * Checks the conversion of UTF-8 to code page 1251, first over whole strings, then one letter at a
 * time through the spelling lookup beneath.
 */
#include <gtest/gtest.h>

#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"

TEST(Transliteration, SpellsLettersTheCodePageLacks) {
    struct Case {
        const char* utf8;
        const char* expected;  // UTF-8 of the code page 1251 result
        // False once a character has neither a place in the code page nor a spelling: in "naïve ✓"
        // the ï becomes i, but ✓ becomes '?'.
        bool ok;
    };
    const Case kCases[] = {
        {"Äpfel über Öl", "Aepfel ueber Oel", true},
        {"Straße", "Strasse", true},
        {"école, garçon, être, naïve, où", "ecole, garcon, etre, naive, ou", true},
        {"cœur, Œuvre, Æsop", "coeur, Oeuvre, Aesop", true},
        {"Łódź", "Lodz", true},
        // What the code page has stays as it is: Cyrillic, quotes, the dash.
        {"Дом «ёж» — №5", "Дом «ёж» — №5", true},
        {"naïve ✓", "naive ?", false},
        {"日本", "??", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.utf8);
        // Starts as the opposite of the expected value, so a conversion that leaves the flag unset
        // fails the check below.
        bool bOk = !c.ok;
        std::string str1251 = Utf8ToCp1251Transliterated(c.utf8, '?', &bOk);
        EXPECT_EQ(Cp1251ToUtf8(str1251), c.expected);
        EXPECT_EQ(bOk, c.ok);
    }
}

TEST(Transliteration, LettersOfTheCodePageHaveNoSpelling) {
    EXPECT_EQ(TransliterateLetter(U'a'), nullptr);
    EXPECT_EQ(TransliterateLetter(U'ж'), nullptr);
    // The code page lacks × too, but it is a sign standing among the accented Latin letters in
    // Unicode, so a lookup by range must leave it out.
    EXPECT_EQ(TransliterateLetter(U'×'), nullptr);
    EXPECT_STREQ(TransliterateLetter(U'ü'), "ue");
    EXPECT_STREQ(TransliterateLetter(U'Ü'), "Ue");
    EXPECT_STREQ(TransliterateLetter(U'ÿ'), "y");
    EXPECT_STREQ(TransliterateLetter(U'ſ'), "s");
}
