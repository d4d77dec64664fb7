/*
 * Checks how a picture of a glyph becomes text: the ink is measured into twelve numeric keys, each
 * key looks up a list of symbols in its own table, and the symbols found are counted as votes. The
 * tests draw glyphs as strings, teach symbols at the glyph's own keys, then compare the text, the
 * keys, the piece count and the pictures a scripted asker was shown. Mode 0 reads with whatever
 * votes there are; mode 1 asks when the best symbol has fewer than twelve. Glyphs in two pieces
 * follow rules of their own, starting from the text of the upper piece.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "recognition/GlyphPicture.h"
#include "recognition/SymbolMemory.h"
#include "support/ChildProcess.h"

namespace {

using Keys = std::array<std::int32_t, kTableCount>;

// Answers training's questions from a list, and records what it was shown.
class CScriptedAsker : public ISymbolAsker {
public:
    // One reply: bOk false stands for a cancelled question, and the text is handed over even then
    // so that a test can show it is not used.
    struct Answer {
        bool bOk;
        std::string strText;
    };
    // The question is recorded before an answer is looked for, so one that no test expected still
    // shows up in m_shown. With the list used up it returns false, which training takes as
    // cancelled.
    bool AskSymbol(const COLORREF* pPixels, int nWidth, int nHeight, std::string& strSymbol) override {
        std::vector<std::string> rows(nHeight, std::string(nWidth, '.'));
        for (int c = 0; c < nWidth; ++c) {
            for (int r = 0; r < nHeight; ++r) {
                // Pixels lie column by column, kGlyphStride cells apart, while the text is kept by
                // rows: column 1, row 2 is read at kGlyphStride + 2 and written to rows[2][1].
                if (pPixels[c * kGlyphStride + r] == RGB(0, 0, 0)) rows[r][c] = '#';
            }
        }
        m_shown.push_back(rows);
        if (m_answers.empty()) return false;
        Answer a = m_answers.front();
        m_answers.pop_front();
        strSymbol = a.strText;
        return a.bOk;
    }
    std::deque<Answer> m_answers;
    std::vector<std::vector<std::string>> m_shown;
};

// m_dir comes before m_mem because the path of the memory file is built from it. Members are
// destroyed in reverse order, so the folder object is still there when m_mem, which may save at
// its end, goes.
class RecognitionTest : public ::testing::Test {
protected:
    CTempFolder m_dir;
    CSymbolMemory m_mem{m_dir / "test.mem"};
    CScriptedAsker m_asker;
    void SetUp() override { m_mem.SetSymbolAsker(&m_asker); }

    // Measures a whole glyph, without the rules for pieces.
    Keys KeysOf(const CGlyphPicture& g) {
        // A separate memory does the measuring, so the symbols and the last measured keys of m_mem
        // stay as the test left them.
        CSymbolMemory probe(m_dir / "probe.mem");
        EXPECT_EQ(probe.Recogniser().LoadGlyph(g.Image()), 1);
        return probe.GlyphKeys();
    }
    // Teaches the symbol at the glyph's keys in the first nTables tables.
    void Teach(const CGlyphPicture& g, const std::string& strSymbol, int nTables = kTableCount) {
        // Each table taught gives the symbol one vote, so nTables sets the vote count. Teaching a
        // symbol again adds votes only from tables whose list lacks it.
        Keys keys = KeysOf(g);
        for (int i = 0; i < nTables; ++i) m_mem.LearnSymbol(static_cast<ETable>(i), keys[i], strSymbol);
    }
};

const CGlyphPicture kRing({
    ".......",
    "..###..",
    ".#...#.",
    ".#...#.",
    ".#...#.",
    "..###..",
    ".......",
});

TEST_F(RecognitionTest, MeasuresTheWorkedExamples) {
    struct Case {
        const char* name;
        CGlyphPicture glyph;
        Keys keys;
    };
    // Keys stand in the order P1 to P12. P11 and P12 are the width and height of the ink without
    // its margin: 1 and 9 for the stroke. In these rows P6 is the sum of P7 to P10, which count
    // neighbouring ink cells by direction: the stroke has 8 vertical links in P9, the ring 4 + 2 +
    // 4 + 2 = 12, the diagonal 3 in P10.
    const Case kCases[] = {
        {"nine-cell stroke", StrokeGlyph(), {9, 9, 1, 1, 0, 8, 0, 0, 8, 0, 1, 9}},
        {"ring in a 5 x 5 box", kRing, {3, 3, 3, 3, 1, 12, 4, 2, 4, 2, 5, 5}},
        {"diagonal", CGlyphPicture({"......", ".#....", "..#...", "...#..", "....#.", "......"}),
         {1, 1, 1, 1, 0, 3, 0, 0, 0, 3, 4, 4}},
        {"a single cell", CGlyphPicture({"...", ".#.", "..."}), {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The memory is empty, so no table votes, yet the keys are measured and can be read
        // afterwards. The diagonal is one piece too, since cells that meet at a corner belong
        // together.
        EXPECT_EQ(m_mem.RecogniseSymbol(c.glyph.Image()), "?");
        EXPECT_EQ(m_mem.GlyphKeys(), c.keys);
        EXPECT_EQ(m_mem.GetPieces(), 1);
    }
}

TEST_F(RecognitionTest, CountsHolesWithTheFourSweeps) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int holes;
    };
    // Saved memories are looked up by these counts, so the sweeps must keep giving the same
    // numbers even where they differ from the true number of areas. A more exact count would leave
    // learned symbols at keys that are no longer found.
    const Case kCases[] = {
        {"o", {".......", "..###..", ".#...#.", ".#...#.", "..###..", "......."}, 1},
        {"square with a cross: four enclosed areas count 2",
         {".........", ".#######.", ".#..#..#.", ".#..#..#.", ".#######.", ".#..#..#.", ".#..#..#.", ".#######.",
          "........."},
         2},
        {"B", {"......", ".####.", ".#..#.", ".####.", ".#..#.", ".####.", "......"}, 2},
        {"open c", {"......", "..###.", ".#....", ".#....", "..###.", "......"}, 0},
        {"u open at the top", {".......", ".#...#.", ".#...#.", ".#...#.", "..###..", "......."}, 0},
        // One enclosed area, but its inner pocket opens downwards only, and
        // the two sweeps that grow a hole never go up: a flood fill would
        // count 1.
        {"pocket that opens downwards",
         {"...........", ".#########.", ".#.......#.", ".#.#####.#.", ".#.#...#.#.", ".#.#.#.#.#.", ".#...#...#.",
          ".#########.", "..........."},
         2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeysOf(CGlyphPicture(c.rows))[static_cast<int>(ETable::P5)], c.holes);
    }
}

TEST_F(RecognitionTest, TiesGoToTheGreatestTextInByteOrder) {
    const CGlyphPicture stroke = StrokeGlyph();
    // Both symbols get votes from the same seven tables, so the tie rule alone decides: "l" (0x6C)
    // beats "I" (0x49).
    Teach(stroke, "I", 7);
    Teach(stroke, "l", 7);
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "l");

    // A Cyrillic letter (code page 1251 byte 0xE0) beats any Latin one.
    Teach(stroke, "\xE0", 7);
    // The bytes have to be compared as unsigned: where char is signed, 0xE0 would count as
    // negative and lose to "l".
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "\xE0");

    // Most votes win over byte order.
    Teach(stroke, "I", 8);
    // Seven of the eight tables held "I" already, so the last call added a single vote: 8 against
    // 7 and 7.
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "I");
}

TEST_F(RecognitionTest, ReadingModeReturnsTheBestCandidateHoweverFewItsVotes) {
    const CGlyphPicture stroke = StrokeGlyph();
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "?") << "no table knows any key";
    // One table only: the greatest of that entry's symbols.
    m_mem.LearnSymbol(ETable::P12, 9, "b");
    m_mem.LearnSymbol(ETable::P12, 9, "a");
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "b");
    EXPECT_TRUE(m_asker.m_shown.empty());
}

TEST_F(RecognitionTest, TrainingAsksBelowTwelveVotesAndLearnsTheAnswer) {
    const CGlyphPicture stroke = StrokeGlyph();
    m_mem.SetMode(1);

    // P1 to P11 know "l" and P12 does not, which leaves it one vote short of being read without a
    // question.
    Teach(stroke, "l", 11);
    m_asker.m_answers = {{true, "I"}};
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "I") << "eleven votes ask";
    ASSERT_EQ(m_asker.m_shown.size(), 1u);
    EXPECT_EQ(m_asker.m_shown[0][1], ".#.");
    // The answer goes into all twelve tables, also beside the "l" that eleven of them hold: their
    // lists become "l|I|" and that of P12 "I|".
    Keys keys = KeysOf(stroke);
    for (int i = 0; i < kTableCount; ++i) {
        EXPECT_NE(m_mem.LookUp(static_cast<ETable>(i), keys[i])->find("I|"), std::string::npos) << i;
    }
    // Now "I" has twelve votes and "l" eleven: read without a question.
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "I");
    EXPECT_EQ(m_asker.m_shown.size(), 1u);

    // Twelve votes for both: the greater wins, no question.
    Teach(stroke, "l");
    // P12 alone lacked "l", so it rose from 11 to 12 votes. The asker has no answers left, so a
    // question here would have given "?".
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "l");
    EXPECT_EQ(m_asker.m_shown.size(), 1u);
}

TEST_F(RecognitionTest, TrainingCancelAndEmptyAnswers) {
    const CGlyphPicture stroke = StrokeGlyph();
    m_mem.SetMode(1);

    m_asker.m_answers = {{false, "ignored"}};
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "?");
    for (int i = 0; i < kTableCount; ++i) EXPECT_TRUE(m_mem.Table(static_cast<ETable>(i)).empty());

    // OK with an empty box gives the empty text and learns the empty symbol
    // only where the list is absent or empty.
    m_mem.LearnSymbol(ETable::P1, 9, "l");
    // P1 holds "l|", in which a bare bar is found, so the empty symbol counts as present there. P2
    // has no entry at key 9 and gets "|".
    m_asker.m_answers = {{true, ""}};
    EXPECT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "");
    EXPECT_EQ(*m_mem.LookUp(ETable::P1, 9), "l|");
    EXPECT_EQ(*m_mem.LookUp(ETable::P2, 9), "|");

    // No asker at all counts as cancelled.
    CSymbolMemory lone(m_dir / "lone.mem");
    lone.SetMode(1);
    EXPECT_EQ(lone.RecogniseSymbol(stroke.Image()), "?");
}

TEST_F(RecognitionTest, UnmeasurableGlyphsReadAsQuestionMarkWithoutAsking) {
    const CGlyphPicture stroke = StrokeGlyph();
    Teach(stroke, "l");
    m_mem.SetMode(1);
    // This leaves the stroke's keys in the memory, so the loop below can show that a refused glyph
    // clears them.
    ASSERT_EQ(m_mem.RecogniseSymbol(stroke.Image()), "l");

    struct Case {
        const char* name;
        CGlyphPicture glyph;
    };
    // Ink has to keep clear of the outer rows and columns. A letter cut by the edge would give
    // keys of another shape, and training would learn them.
    const Case kCases[] = {
        {"three colours", CGlyphPicture({"....", ".#x.", ".#..", "...."})},
        {"background only", CGlyphPicture({"...", "...", "..."})},
        {"unreadable points only", CGlyphPicture({"??", "??"})},
        {"ink in the first column", CGlyphPicture({"...", "#..", "..."})},
        {"ink in the last row", CGlyphPicture({"...", "...", ".#."})},
        {"ink cut by the right edge", CGlyphPicture({"....", "..##", "..##", "...."})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_mem.RecogniseSymbol(c.glyph.Image()), "?");
        EXPECT_EQ(m_mem.GlyphKeys(), Keys{}) << "no measures are left over from the stroke";
    }
    EXPECT_TRUE(m_asker.m_shown.empty());

    // Sizes out of range are refused as well.
    EXPECT_EQ(m_mem.RecogniseSymbol(GlyphImage{stroke.m_pixels.data(), 0, 11}), "?");
    EXPECT_EQ(m_mem.RecogniseSymbol(GlyphImage{stroke.m_pixels.data(), 21, 11}), "?");
    EXPECT_EQ(m_mem.RecogniseSymbol(GlyphImage{stroke.m_pixels.data(), 3, 31}), "?");
    // The size is valid here, so the null pointer itself must be the reason for the refusal.
    EXPECT_EQ(m_mem.RecogniseSymbol(GlyphImage{nullptr, 3, 11}), "?");
}

TEST_F(RecognitionTest, UnreadablePointsBelongToNeitherColour) {
    const CGlyphPicture stroke = StrokeGlyph();
    Teach(stroke, "l");
    // Four margin cells are unreadable. As a third colour they would refuse the glyph, and as ink
    // they would touch the edge.
    const CGlyphPicture withHoles({
        "???",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        "..?",
    });
    EXPECT_EQ(m_mem.RecogniseSymbol(withHoles.Image()), "l");
}

TEST_F(RecognitionTest, TrainingTheWorkedExampleWritesItsFile) {
    const std::string strPath = m_dir / "stroke.mem";
    {
        CSymbolMemory mem(strPath);
        mem.SetSymbolAsker(&m_asker);
        mem.SetMode(1);
        m_asker.m_answers = {{true, "l"}};
        EXPECT_EQ(mem.RecogniseSymbol(StrokeGlyph().Image()), "l");
        mem.SetMode(0);
    }
    EXPECT_EQ(ReadFileBytes(strPath),
              "P1\r\n9|l|\r\nP2\r\n9|l|\r\nP3\r\n1|l|\r\nP4\r\n1|l|\r\nP5\r\n0|l|\r\nP6\r\n8|l|\r\n"
              "P7\r\n0|l|\r\nP8\r\n0|l|\r\nP9\r\n8|l|\r\nP10\r\n0|l|\r\nP11\r\n1|l|\r\nP12\r\n9|l|\r\n");
}

// Two-piece glyphs: a dot over a body, a character over an underline, the
// colon, and the joined texts of anything else.
const CGlyphPicture kDot({"...", ".#.", "..."});
const CGlyphPicture kTick({"...", ".#.", ".#.", "..."});
const CGlyphPicture kDash({".....", ".###.", "....."});
const CGlyphPicture kI({
    "...",
    ".#.",
    "...",
    ".#.",
    ".#.",
    ".#.",
    ".#.",
    "...",
});
// The lower piece of kI by itself. It is taught as "x", so joining the pieces would give ".x"
// where "i" is expected.
const CGlyphPicture kBody({"...", ".#.", ".#.", ".#.", ".#.", "..."});
const CGlyphPicture kColon({"...", ".#.", ".#.", "...", "...", ".#.", "..."});
const CGlyphPicture kUnderlined({
    ".....",
    "..#..",
    "..#..",
    "..#..",
    ".....",
    ".###.",
    ".....",
});
const CGlyphPicture kBar({".....", "..#..", "..#..", "..#..", "....."});
const CGlyphPicture kEquals({".....", ".###.", ".....", ".###.", "....."});

// The upper piece is read first. If it gives ".", the whole glyph is read by its own keys.
// Otherwise the lower piece is read: "-" is dropped as an underline, "'" over "." becomes ":", and
// other pairs are joined with the upper text first.
TEST_F(RecognitionTest, TwoPieceRules) {
    Teach(kDot, ".");
    Teach(kTick, "'");
    Teach(kDash, "-");
    Teach(kBar, "!");
    Teach(kBody, "x");

    // The dot alone is classified first; then the whole glyph, which in
    // reading mode is what its own keys say.
    Teach(kI, "i");
    EXPECT_EQ(m_mem.RecogniseSymbol(kI.Image()), "i");
    EXPECT_EQ(m_mem.GetPieces(), 2);

    EXPECT_EQ(m_mem.RecogniseSymbol(kUnderlined.Image()), "!") << "the underline is dropped";
    EXPECT_EQ(m_mem.RecogniseSymbol(kColon.Image()), ":");
    EXPECT_EQ(m_mem.RecogniseSymbol(kEquals.Image()), "-") << "a dash under a dash is an underline too";
    const CGlyphPicture kTickOverBar({".....", "..#..", "..#..", ".....", "..#..", "..#..", "..#..", "....."});
    EXPECT_EQ(m_mem.RecogniseSymbol(kTickOverBar.Image()), "'!");

    // Upper "." takes the whole glyph, never the colon rule.
    const CGlyphPicture kDotOverTick({"...", ".#.", "...", ".#.", ".#.", "..."});
    Teach(kDotOverTick, ";");
    EXPECT_EQ(m_mem.RecogniseSymbol(kDotOverTick.Image()), ";");
}

TEST_F(RecognitionTest, ThreePiecesAreClassifiedWhole) {
    const CGlyphPicture kDots({".......", ".#.#.#.", "......."});
    Teach(kDot, ".");
    Teach(kDots, "...");
    EXPECT_EQ(m_mem.RecogniseSymbol(kDots.Image()), "...");
    EXPECT_EQ(m_mem.GetPieces(), 3);
}

TEST_F(RecognitionTest, TrainingATwoPieceGlyphAsksPieceByPiece) {
    m_mem.SetMode(1);
    // First the dot alone (the body painted over), then the whole glyph.
    m_asker.m_answers = {{true, "."}, {true, "i"}};
    EXPECT_EQ(m_mem.RecogniseSymbol(kI.Image()), "i");
    // A piece is shown inside the full picture with the other piece painted as background, so both
    // questions have the same size of 3 by 8.
    ASSERT_EQ(m_asker.m_shown.size(), 2u);
    EXPECT_EQ(m_asker.m_shown[0], (std::vector<std::string>{"...", ".#.", "...", "...", "...", "...", "...", "..."}));
    EXPECT_EQ(m_asker.m_shown[1], (std::vector<std::string>{"...", ".#.", "...", ".#.", ".#.", ".#.", ".#.", "..."}));
    // Known now: no more questions.
    EXPECT_EQ(m_mem.RecogniseSymbol(kI.Image()), "i");
    EXPECT_EQ(m_asker.m_shown.size(), 2u);

    // In a fresh memory: the upper piece, then the lower piece alone.
    CScriptedAsker asker;
    CSymbolMemory fresh(m_dir / "fresh.mem");
    fresh.SetSymbolAsker(&asker);
    fresh.SetMode(1);
    // The upper answer is not ".", so the second question shows the lower piece alone and not the
    // whole glyph.
    asker.m_answers = {{true, "'"}, {true, "."}};
    EXPECT_EQ(fresh.RecogniseSymbol(kColon.Image()), ":");
    ASSERT_EQ(asker.m_shown.size(), 2u);
    EXPECT_EQ(asker.m_shown[0], (std::vector<std::string>{"...", ".#.", ".#.", "...", "...", "...", "..."}));
    EXPECT_EQ(asker.m_shown[1], (std::vector<std::string>{"...", "...", "...", "...", "...", ".#.", "..."}));
}

// CountVotes adds to the map it is given, and a symbol counts once its bar is reached. The first
// list yields "a", "", "b" and "a", while "tail" has no bar after it and is left out. The second
// adds "" and "b", so all three end at 2.
TEST(SymbolMemoryVotes, CountVotesSplitsAtEveryBar) {
    CSymbolMemory::VoteMap votes;
    CSymbolMemory::CountVotes("a||b|a|tail", votes);
    CSymbolMemory::CountVotes("|b|", votes);
    const CSymbolMemory::VoteMap kExpected = {{"", 2}, {"a", 2}, {"b", 2}};
    EXPECT_EQ(votes, kExpected);
}

}  // namespace
