// HovLex when things go wrong around it: the X server dies in training, the
// disk fills up, a dictionary goes missing, a second copy is started, a
// setting holds a code that is not in the language table. The real program
// on a virtual X server, driven with xdotool; nothing of what was learned may
// be lost, and every failure is told.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "e2e/HovLexRig.h"

using namespace std::chrono_literals;

namespace {

using namespace hovlex_e2e;

class HovLexFaultsTest : public CHovLexRig {
protected:
    // Starts HovLex and waits for the end of its splash, so that a visible
    // window named "Hoverlex" is a message box.
    void StartHovLex() {
        CHovLexRig::StartHovLex();
        if (HasFatalFailure()) return;
        WaitForTheSplashToGo();
    }

    // Waits for a message box (whose text HovLex logged, when strPart is
    // given), and presses OK.
    void ConfirmMessage(const std::string& strPart) {
        ASSERT_TRUE(PollUntil([&] { return Contains(Said(), strPart); }, 15s))
            << "never said \"" << strPart << "\"; HovLex said: " << Said();
        std::vector<std::string> ids;
        ASSERT_TRUE(PollUntil([&] { return !(ids = VisibleWindows("^Hoverlex$")).empty(); }, 10s))
            << "no message box";
        // A box just mapped may not take keys yet, and the Return is lost:
        // it is pressed again while this box stays.
        const std::string strBox = ids[0];
        bool bClosed = false;
        for (int nTry = 0; nTry < 5 && !bClosed; ++nTry) {
            m_pDisplay->XDoTool({"windowfocus", "--sync", strBox});
            m_pDisplay->XDoTool({"key", "Return"});
            bClosed = PollUntil(
                [&] {
                    const std::vector<std::string> now = VisibleWindows("^Hoverlex$");
                    return std::find(now.begin(), now.end(), strBox) == now.end();
                },
                3s);
        }
        ASSERT_TRUE(bClosed) << "the box stays";
        ASSERT_TRUE(PollUntil([&] { return VisibleWindows("^Hoverlex$").empty(); }, 10s)) << "another box came";
    }

    // Files of HovLex may grow to at most nBytes (RLIM_INFINITY: no limit),
    // as on a disk that is full.
    bool LimitFileSize(rlim_t nBytes) {
        struct rlimit limit {};
        if (::prlimit(m_hovlex.Pid(), RLIMIT_FSIZE, nullptr, &limit) != 0) return false;
        limit.rlim_cur = nBytes;
        return ::prlimit(m_hovlex.Pid(), RLIMIT_FSIZE, &limit, nullptr) == 0;
    }

};

TEST_F(HovLexFaultsTest, WhatWasLearnedSurvivesTheXServerDyingInTraining) {
    StartHovLex();
    if (HasFatalFailure()) return;
    ChooseFromMenu(kMenuTraining);
    if (HasFatalFailure()) return;
    MoveTo(kWordX, kWordY);
    AnswerGlyph("h");
    AnswerGlyph("o");
    if (HasFatalFailure()) return;
    // The third question is up when the server goes.
    ASSERT_TRUE(PollUntil([&] { return !VisibleWindows("^New Symbol - Hoverlex$").empty(); }, 10s));
    m_pDisplay->KillServer();
    EXPECT_NE(-1, m_hovlex.Wait(20s)) << "HovLex outlived its display";
    const std::string strMemory = Memory();
    EXPECT_TRUE(Contains(strMemory, "|h|")) << strMemory;
    EXPECT_TRUE(Contains(strMemory, "|o|")) << strMemory;
}

TEST_F(HovLexFaultsTest, AFullDiskIsToldAndTheSymbolsAreSavedWhenThereIsRoomAgain) {
    // A memory of 2 KB (keys no glyph here has), and room for 1 KB: the
    // memory cannot be written, the error stream still can.
    std::string strMemory = "P1\r\n";
    for (int nKey = 100; nKey < 300; ++nKey) strMemory += std::to_string(nKey) + "|x|\r\n";
    ASSERT_TRUE(WriteFileBytes(m_install / "base.mem", strMemory));
    StartHovLex();
    if (HasFatalFailure()) return;
    ChooseFromMenu(kMenuTraining);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LimitFileSize(1024));
    MoveTo(kWordX, kWordY);
    AnswerGlyph("h");
    if (HasFatalFailure()) return;
    ConfirmMessage("The symbols learned cannot be saved");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Contains(Said(), "cannot write base.mem")) << Said();
    EXPECT_TRUE(Contains(Said(), "File too large")) << Said();
    EXPECT_EQ(strMemory, Memory());

    // Room again: the next symbol learned saves the one before as well.
    ASSERT_TRUE(LimitFileSize(RLIM_INFINITY));
    AnswerGlyph("o");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PollUntil([&] { return Contains(Memory(), "|o|"); }, 5s)) << Memory();
    EXPECT_TRUE(Contains(Memory(), "|h|")) << Memory();
    for (const char* pszGlyph : {"u", "s", "e"}) AnswerGlyph(pszGlyph);
    if (HasFatalFailure()) return;
    m_hovlex.Kill(15);
    EXPECT_EQ(0, m_hovlex.Wait(20s));
}

TEST_F(HovLexFaultsTest, ADictionaryMissingAtTheDictionaryWindowEndsTheProgramAfterSaving) {
    StartHovLex();
    if (HasFatalFailure()) return;
    ChooseFromMenu(kMenuTraining);
    if (HasFatalFailure()) return;
    MoveTo(kWordX, kWordY);
    for (const char* pszGlyph : {"h", "o", "u", "s", "e"}) AnswerGlyph(pszGlyph);
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, ::unlink((m_install / "ru.dic").c_str()));
    ChooseFromMenu(kMenuDictionary);
    if (HasFatalFailure()) return;
    ConfirmMessage("");
    if (HasFatalFailure()) return;
    EXPECT_EQ(0, m_hovlex.Wait(20s)) << "the designed end at once, with exit code 0";
    EXPECT_TRUE(Contains(Memory(), "|e|")) << Memory();
    EXPECT_TRUE(Contains(UserSettings(), "\"Start\"=hex:01")) << UserSettings();
}

TEST_F(HovLexFaultsTest, ASecondStartOnTheSameDisplaySaysSoAndEnds) {
    StartHovLex();
    if (HasFatalFailure()) return;
    CChildProcess second;
    ASSERT_TRUE(second.Start({HOVERLEX_PROGRAM_HovLex}, Environment(), m_install.Path(), m_home / "out2.txt",
                             m_home / "err2.txt"));
    ASSERT_TRUE(PollUntil([&] { return Contains(ReadFileBytes(m_home / "err2.txt"), "already running"); }, 30s))
        << ReadFileBytes(m_home / "err2.txt");
    std::vector<std::string> ids;
    ASSERT_TRUE(PollUntil([&] { return !(ids = VisibleWindows("^Hoverlex$")).empty(); }, 10s)) << "no message box";
    m_pDisplay->XDoTool({"windowfocus", "--sync", ids[0]});
    m_pDisplay->XDoTool({"key", "Return"});
    EXPECT_EQ(1, second.Wait(20s));
    EXPECT_TRUE(m_hovlex.IsRunning()) << "the first one goes on";
}

TEST_F(HovLexFaultsTest, ALanguageCodeNotInTheTableIsToldAndHovLexGoesOn) {
    ASSERT_EQ(0, RunProgram({"mkdir", "-p", m_home / "config/hoverlex"}));
    ASSERT_TRUE(WriteFileBytes(m_home / "config/hoverlex/user.reg",
                               "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Pelorin\\Hoverlex\\2.0]\n"
                               "\"Start\"=hex:01\n\"LanguageIn\"=\"en\"\n\"LanguageOut\"=\"RU\"\n"));
    ASSERT_TRUE(m_hovlex.Start({HOVERLEX_PROGRAM_HovLex}, Environment(), m_install.Path(), m_home / "out.txt",
                               m_home / "err.txt"));
    ConfirmMessage("The setting LanguageIn is \"en\"");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Contains(Said(), m_home / "config/hoverlex/user.reg")) << Said();
    // It runs on, stopped (the old end came at once, at every start).
    ASSERT_TRUE(PollUntil([&] { return IconPosition(m_ptIconX, m_ptIconY); }, 30s)) << Said();
    EXPECT_FALSE(PollUntil([&] { return !m_hovlex.IsRunning(); }, 2s)) << "HovLex ended";
    m_hovlex.Kill(15);
    EXPECT_EQ(0, m_hovlex.Wait(20s));
}

}  // namespace
