#include <gtest/gtest.h>

#include <random>
#include <string>

#include "recognition/GlyphPicture.h"
#include "recognition/SymbolMemory.h"
#include "support/ChildProcess.h"

namespace {

// The memory's fast vote must name the same winner, with the same count, as
// the plain count over the candidate texts, however the lists were made:
// learned before the first vote, learned after it, or read from a file.
struct CVoter : CSymbolMemory {
    using CSymbolMemory::CSymbolMemory;
    int LoadGlyph(const GlyphImage& glyph) { return Recogniser().LoadGlyph(glyph); }
    // The winner by the plain count, with the tie rule (last in byte order).
    int PlainBest(std::string& strBest) const {
        int nBest = 0;
        for (const auto& [strCandidate, nVotes] : CollectVotes())
            if (nVotes >= nBest) {
                strBest = strCandidate;
                nBest = nVotes;
            }
        return nBest;
    }
};

void ExpectSameWinner(const CVoter& voter, const char* pszWhen) {
    SCOPED_TRACE(pszWhen);
    std::string strFast, strPlain;
    const int nFast = voter.BestVote(strFast);
    EXPECT_EQ(nFast, voter.PlainBest(strPlain));
    EXPECT_EQ(strFast, strPlain);
}

}  // namespace

TEST(VoteIndex, NamesTheWinnerOfThePlainCountAfterLearningAndLoading) {
    const CGlyphPicture glyph({
        ".....",
        ".###.",
        ".#.#.",
        ".###.",
        ".....",
    });
    CTempFolder dir;
    CVoter voter(dir / "votes.mem");
    ASSERT_EQ(voter.LoadGlyph(glyph.Image()), 1);
    const auto keys = voter.GlyphKeys();
    // Candidates with bytes above 0x7F, so that the tie rule compares them
    // unsigned, and texts of several bytes.
    const std::vector<std::string> candidates = {"o", "O", "\xEE", "\xCE", "0", "oo", "", "\xB8", "a"};
    std::mt19937 random(7);
    auto learnSome = [&](int nCount) {
        for (int n = 0; n < nCount; ++n)
            voter.LearnSymbol(static_cast<ETable>(random() % kTableCount), keys[random() % kTableCount] + (random() % 2),
                              candidates[random() % candidates.size()]);
    };
    EXPECT_EQ(std::string(), [&] {
        std::string s;
        voter.BestVote(s);
        return s;
    }());
    learnSome(40);
    ExpectSameWinner(voter, "learned before the first vote");
    for (int round = 0; round < 30; ++round) {
        learnSome(3);
        ExpectSameWinner(voter, "learned after a vote");
    }
    ASSERT_EQ(voter.SaveMemory(dir / "votes.mem"), 1);
    CVoter loaded(dir / "votes.mem");
    ASSERT_EQ(loaded.LoadGlyph(glyph.Image()), 1);
    ExpectSameWinner(loaded, "read from the file");
    std::string a, b;
    EXPECT_EQ(loaded.BestVote(a), voter.BestVote(b));
    EXPECT_EQ(a, b);

    // Another file read into a memory that has voted: the votes count its
    // entries too, and learning after it is counted as well.
    CVoter other(dir / "other.mem");
    other.LearnSymbol(ETable::P1, keys[0], "\xDF");
    other.LearnSymbol(ETable::P2, keys[1], "\xDF");
    ASSERT_EQ(other.SaveMemory(dir / "other.mem"), 1);
    ASSERT_EQ(loaded.ChangeMemoryFile(dir / "other.mem"), 1);
    ExpectSameWinner(loaded, "after another file was read");
    EXPECT_EQ(loaded.CollectVotes().count("\xDF"), 1u);
    loaded.LearnSymbol(ETable::P3, keys[2], "\xDF");
    ExpectSameWinner(loaded, "learned after another file was read");
    EXPECT_EQ(loaded.CollectVotes().at("\xDF"), 3);
}
