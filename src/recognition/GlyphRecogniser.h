#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Types.h"
#include "recognition/GlyphImage.h"
#include "recognition/SymbolTables.h"

// Told of a glyph that the tables do not know with all twelve votes, when
// recognition may learn. Not owned.
class IGlyphLearner {
public:
    virtual ~IGlyphLearner() = default;
    // The working image as it stands (one piece alone for a piece of a
    // two-piece glyph) and its measures; true with the symbol's text when it
    // was learned, false to leave the glyph unread.
    virtual bool LearnGlyph(const COLORREF* pImage, int nWidth, int nHeight,
                            const std::array<std::int32_t, kTableCount>& aKeys, std::string& strSymbol) = 0;
};

// The recognition of one glyph: twelve numbers measured on its ink, one vote
// per symbol listed under each of them in the tables, and the rules for
// glyphs of two pieces. Reads the tables, never changes them.
class CGlyphRecogniser {
public:
    explicit CGlyphRecogniser(const CSymbolTables& tables) : m_tables(tables) {}

    CGlyphRecogniser(const CGlyphRecogniser&) = delete;
    CGlyphRecogniser& operator=(const CGlyphRecogniser&) = delete;

    // The text of one glyph: a learned symbol, what pLearner gave for one
    // the tables are not certain of, the joined texts of a two-piece glyph,
    // or "?". Without a learner the best vote wins.
    std::string RecogniseSymbol(const GlyphImage& glyph, IGlyphLearner* pLearner = nullptr);

    // Copies a glyph into the working image and analyses it: 1 measured, 0
    // not measurable (fewer than two colours, ink on the border, or a size
    // out of range), -1 more than two colours.
    int LoadGlyph(const GlyphImage& glyph);
    // The measures of the glyph last analysed, in table order P1 to P12.
    std::array<std::int32_t, kTableCount> GlyphKeys() const;
    int GetPieces() const { return m_nPieces; }

    // The votes of one classification, by candidate text (compared byte by
    // byte, unsigned).
    using VoteMap = std::map<std::string, int>;
    static void CountVotes(std::string_view strList, VoteMap& votes);
    // The votes that the current measures collect from the tables.
    VoteMap CollectVotes() const;
    // The winner of the vote over the working image's keys, in strBest, and
    // its count; 0 when no table lists anything under the keys.
    int BestVote(std::string& strBest) const;

    // The tables' entry for the key has changed by learning: the vote index
    // follows it.
    void EntryLearned(ETable table, std::int32_t nKey);

private:
    int AnalyseGlyph();
    std::string ClassifyGlyph(IGlyphLearner* pLearner);
    void ResetMeasures();
    void FindHoles();
    void FindInkBox();
    void CountComponents();
    void CountPairs();
    void CountInkLines();
    bool IsInk(int c, int r) const;
    // Repaints the start cell and every cell of colour clrFrom joined to it
    // through such cells (eight neighbours) with clrNew, within the current
    // width and height.
    void EraseComponent(COLORREF* pGrid, int c, int r, COLORREF clrFrom, COLORREF clrNew) const;
    // The candidate lists as symbol numbers, for counting votes without
    // splitting and copying texts at every glyph.
    bool IsIndexCurrent() const { return m_bVoteIndex && m_nIndexedReads == m_tables.Reads(); }
    void BuildVoteIndex() const;
    void IndexEntry(int nTable, std::int32_t nKey, const std::string& strList) const;

    const CSymbolTables& m_tables;
    // The vote index over the tables: every candidate text once, by number,
    // and each entry's list as numbers (a candidate listed twice counts
    // twice). Made again at the first vote after a file was read; kept up to
    // date by learning.
    mutable bool m_bVoteIndex = false;
    mutable std::uint64_t m_nIndexedReads = 0;
    mutable std::vector<std::string> m_symbols;
    mutable std::unordered_map<std::string, int> m_symbolNumbers;
    mutable std::array<std::unordered_map<std::int32_t, std::vector<int>>, kTableCount> m_aVoteLists;
    mutable std::vector<int> m_aVoteCounts;

    // Working fields of recognition: the glyph being recognised and its
    // measures.
    COLORREF m_aImage[kGlyphCells] = {};
    int m_nWidth = 0;
    int m_nHeight = 0;
    COLORREF m_clrInk = 0;
    int m_nPieces = 0;
    int m_nAllPairs = 0;
    int m_nHorzPairs = 0;
    int m_nRisePairs = 0;
    int m_nVertPairs = 0;
    int m_nFallPairs = 0;
    int m_nInkTop = 0;
    int m_nInkBottom = 0;
    int m_nInkLeft = 0;
    int m_nInkRight = 0;
    int m_nInkWidth = 0;
    int m_nInkHeight = 0;
    int m_nHoles = 0;
    std::uint8_t m_aColumnCount[kGlyphColumns] = {};
    std::uint8_t m_aRowCount[kGlyphRows] = {};
    // The ink grid, laid out like the image: kInk where the image holds the
    // ink colour; the hole search marks the outside and the holes in it.
    COLORREF m_aInkGrid[kGlyphCells] = {};
};
