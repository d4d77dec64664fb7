/*
 * Checks the in-memory registry tree and its REGEDIT4 text form. The tests fill a CRegFile with
 * values and keys, or feed it literal text through Parse, then look at it through lookups, subkey
 * lists and Format. The root name given to the constructor heads each section in the text, while
 * the paths passed to the methods start below it. A round trip therefore parses into a second
 * object with the same root, because sections under a different root are reported as errors.
 */
#include "platform/RegFile.h"

#include <gtest/gtest.h>

namespace {
const char kKey[] = "Software\\Pelorin\\Hoverlex\\2.0";
}

TEST(RegFile, WritesValuesAsRegedit4Text) {
    CRegFile file("HKEY_CURRENT_USER");
    file.SetValue(kKey, "Start", RegValue::Byte(1));
    file.SetValue(kKey, "LanguageIn", RegValue::String("EN"));
    // The cast wraps modulo 2^32: 4294967296 - 9000 = 4294958296, which is 0xFFFFDCD8, the dword
    // expected in the text.
    file.SetValue(std::string(kKey) + "\\Dic", "X", RegValue::DWord(static_cast<std::uint32_t>(-9000)));
    file.SetValue(std::string(kKey) + "\\Dic", "F0", RegValue::String("\xC4\xEE\xEC"));
    file.SetValue(kKey, "Quote", RegValue::String("a \"b\" \\c"));
    const std::string text = file.Format();
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Pelorin\\Hoverlex\\2.0]\n\"Start\"=hex:01\n"
                        "\"LanguageIn\"=\"EN\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"X\"=dword:ffffdcd8\n"), std::string::npos) << text;
    // These bytes are outside ASCII, so the string is written as hex(1) with a closing 00 instead
    // of in quotes. Parse has to drop that 00 again, since the data read back is the three bytes
    // alone.
    EXPECT_NE(text.find("\"F0\"=hex(1):c4,ee,ec,00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Quote\"=\"a \\\"b\\\" \\\\c\"\n"), std::string::npos) << text;

    CRegFile back("HKEY_CURRENT_USER");
    back.Parse(text);
    EXPECT_TRUE(back.Errors().empty());
    EXPECT_EQ(back.Format(), text);
    // Value names and key paths are found whatever their case: "start" finds "Start", and "\DIC"
    // below finds "\Dic".
    EXPECT_EQ(*back.FindValue(kKey, "start"), RegValue::Byte(1));
    EXPECT_EQ(back.FindValue(std::string(kKey) + "\\DIC", "F0")->data, "\xC4\xEE\xEC");
    EXPECT_EQ(back.FindValue(std::string(kKey) + "\\Dic", "X")->AsDWord(), 0xFFFFDCD8u);
}

TEST(RegFile, EveryByteOfAStringRoundTrips) {
    std::string all;
    // Zero is left out because 00 ends a string in the hex form. The rest includes line breaks,
    // quotes and backslashes, any of which would break a line-based format if written raw.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    CRegFile file("HKEY_LOCAL_MACHINE");
    file.SetValue(kKey, "InstallDir", RegValue::String(all));
    file.SetValue(kKey, "Long", RegValue::String(std::string(5000, 'x')));
    file.SetValue(kKey, "Empty", RegValue::String(""));
    file.SetValue(kKey, "EmptyBinary", RegValue::Binary(""));
    CRegFile back("HKEY_LOCAL_MACHINE");
    back.Parse(file.Format());
    EXPECT_TRUE(back.Errors().empty());
    EXPECT_EQ(back.FindValue(kKey, "InstallDir")->data, all);
    EXPECT_EQ(back.FindValue(kKey, "Long")->data.size(), 5000u);
    EXPECT_EQ(*back.FindValue(kKey, "Empty"), RegValue::String(""));
    EXPECT_EQ(*back.FindValue(kKey, "EmptyBinary"), RegValue::Binary(""));
}

TEST(RegFile, KeysWithSubkeysAreNotDeleted) {
    CRegFile file("HKEY_CURRENT_USER");
    file.SetValue(std::string(kKey) + "\\Dic", "Sound", RegValue::Byte(1));
    file.SetValue(kKey, "Start", RegValue::Byte(1));
    // A space (0x20) sorts before a backslash (0x5C), so in path order this key stands between
    // "Hoverlex" and "Hoverlex\2.0".
    file.CreateKey("Software\\Pelorin\\Hoverlex 2");  // a sibling that sorts between
    // The refusal must be complete: the key's own values stay too, as the next check shows.
    EXPECT_FALSE(file.DeleteKey(kKey));
    EXPECT_EQ(file.FindValue(kKey, "Start")->data, "\x01");
    EXPECT_TRUE(file.DeleteKey(std::string(kKey) + "\\Dic"));
    EXPECT_TRUE(file.DeleteKey(kKey));  // its values go with it
    EXPECT_EQ(file.FindValue(kKey, "Start"), nullptr);
    EXPECT_FALSE(file.DeleteKey(kKey));
    // "Hoverlex" was not created by name. Setting a value further down made it, and it outlives
    // the deletion of "2.0".
    EXPECT_FALSE(file.DeleteKey("Software\\Pelorin"));  // still has "Hoverlex"
    // "Hoverlex 2" begins with the same letters but is no subkey, so it does not block this. A
    // prefix match without the backslash would refuse here.
    EXPECT_TRUE(file.DeleteKey("Software\\Pelorin\\Hoverlex"));
    EXPECT_FALSE(file.DeleteKey("Software\\Pelorin"));  // still has "Hoverlex 2"
    EXPECT_EQ(file.SubKeys("software\\pelorin"), std::vector<std::string>{"Hoverlex 2"});
}

TEST(RegFile, DamagedLinesAreReportedAndTheSoundOnesKept) {
    const std::string text =
        "REGEDIT4\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\A]\r\n"
        "\"Good\"=\"1\"\n"
        "\"Bad\"=hex:zz\n"
        "garbage line\n"
        "\"Open=\"x\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n"
        "\"Lost\"=\"y\"\n"
        "[HKEY_CURRENT_USER\\Software\\B]\n"
        "; a comment\n"
        "\"Folded\"=hex:01,02,\\\n"
        "  03\n"
        "\"After\"=dword:0000002a\n";
    CRegFile file("HKEY_CURRENT_USER");
    file.Parse(text);
    // The five are the bad hex digits, the garbage line, the name with no closing quote, the
    // section of another root and the value inside it. The CRLF line end, the comment and the
    // folded value count as sound.
    EXPECT_EQ(file.Errors().size(), 5u);
    EXPECT_EQ(file.FindValue("Software\\A", "Good")->data, "1");
    EXPECT_EQ(file.FindValue("Software\\A", "Bad"), nullptr);
    // A backslash at the end of a line continues the value, and the indent of the next line is
    // dropped.
    EXPECT_EQ(file.FindValue("Software\\B", "Folded")->data, std::string("\x01\x02\x03"));
    EXPECT_EQ(file.FindValue("Software\\B", "After")->AsDWord(), 42u);
    EXPECT_EQ(file.FindValue("Software\\Elsewhere", "Lost"), nullptr);
}

TEST(RegFile, ValuesKeepTheirOrderAndNamesThroughChangesAndDeletes) {
    CRegFile file("HKEY_CURRENT_USER");
    for (const char* name : {"A", "B", "C", "D"}) file.SetValue("K", name, RegValue::String(name));
    file.SetValue("K", "b", RegValue::String("changed"));  // the first spelling stays
    EXPECT_TRUE(file.DeleteValue("K", "a"));
    EXPECT_FALSE(file.DeleteValue("K", "A"));
    // A deleted name that is set again goes to the end with its new spelling. The order runs A B C
    // D, then B C D, then B C D a, and after C goes, B D a.
    file.SetValue("K", "a", RegValue::String("again"));
    EXPECT_EQ(file.FindValue("K", "B")->data, "changed");
    EXPECT_EQ(file.FindValue("K", "c")->data, "C");
    EXPECT_EQ(file.FindValue("K", "D")->data, "D");
    EXPECT_TRUE(file.DeleteValue("K", "C"));
    EXPECT_EQ(file.FindValue("K", "d")->data, "D");
    EXPECT_EQ(file.Format(),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n"
              "\"B\"=\"changed\"\n\"D\"=\"D\"\n\"a\"=\"again\"\n");
}

// The system's limits on keys (512 levels, names of 255 bytes) bound what
// one line of a file can cost.
TEST(RegFile, KeysBeyondTheLimitsAreDamage) {
    // The root is not counted as a level: two levels of three bytes give
    // [HKEY_CURRENT_USER\kkk\kkk].
    auto keyLine = [](int nLevels, size_t nNameLength) {
        std::string path = "HKEY_CURRENT_USER";
        for (int i = 0; i < nLevels; ++i) path += "\\" + std::string(nNameLength, 'k');
        return "[" + path + "]\n\"V\"=\"1\"\n";
    };
    struct Case {
        const char* name;
        int nLevels;
        size_t nNameLength;
        bool bKept;
    };
    const Case kCases[] = {
        {"512 levels", 512, 1, true},
        {"513 levels", 513, 1, false},
        {"a name of 255 bytes", 2, 255, true},
        {"a name of 256 bytes", 2, 256, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CRegFile file("HKEY_CURRENT_USER");
        file.Parse("REGEDIT4\n" + keyLine(c.nLevels, c.nNameLength) + "[HKEY_CURRENT_USER\\After]\n\"W\"=\"2\"\n");
        EXPECT_EQ(file.Errors().empty(), c.bKept);
        // This asks for the first level alone, so a refused path must not leave even its upper
        // keys behind.
        EXPECT_EQ(file.KeyExists(std::string(c.nNameLength, 'k')), c.bKept);
        EXPECT_EQ(file.FindValue("After", "W")->data, "2") << "what follows is read";
    }
}
