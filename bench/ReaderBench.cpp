// The whole read of a word under the cursor, and the recognition of one
// symbol image alone, with a memory taught from the same strip.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/FakeScreen.h"
#include "reader/ScreenReader.h"
#include "support/ChildProcess.h"

namespace {

// A small bitmap font: seven rows, one piece per letter.
const std::map<char, std::vector<std::string>> kLetters = {
    {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'v', {".....", ".....", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".####"}},
    {'r', {"....", "....", "#.##", "##..", "#...", "#...", "#..."}},
    {'l', {"#", "#", "#", "#", "#", "#", "#"}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
};

// Draws the word at screen row 26 from column 370 with two blank columns
// between letters; returns the word's width.
int DrawWord(CFakeScreenDC& dc, const std::string& strWord) {
    int x = 370;
    for (char ch : strWord) {
        const std::vector<std::string>& rows = kLetters.at(ch);
        dc.DrawPicture(x, 26, rows);
        x += static_cast<int>(rows[0].size()) + 2;
    }
    return x - 370 - 2;
}

class CTeacher : public ISymbolAsker, public CScreenReader::IGlyphObserver {
public:
    explicit CTeacher(std::string strWord) : m_strWord(std::move(strWord)) {}
    bool AskSymbol(const COLORREF*, int, int, std::string& strSymbol) override {
        strSymbol = m_strWord.substr(m_nGlyph, 1);
        return true;
    }
    void OnGlyph(const CScreenReader&, const GlyphImage& glyph, const std::string&) override {
        ++m_nGlyph;
        m_glyphs.emplace_back(glyph.pPixels, glyph.pPixels + kGlyphCells);
        m_widths.push_back(glyph.nWidth);
        m_nHeight = glyph.nHeight;
    }
    std::string m_strWord;
    size_t m_nGlyph = 0;
    std::vector<std::vector<COLORREF>> m_glyphs;
    std::vector<int> m_widths;
    int m_nHeight = 0;
};

struct Setup {
    CTempFolder dir;
    CFakeScreenDC dc{800, 60};
    CScreenReader reader{dir / "bench.mem"};
    CTeacher teacher{"hoverlex"};
    int x = 0, y = 29;
    Setup() {
        int nWidth = DrawWord(dc, teacher.m_strWord);
        x = 370 + nWidth / 2;
        reader.SetSymbolAsker(&teacher);
        reader.SetGlyphObserver(&teacher);
        reader.SetMode(1);
        std::string strRead = reader.ReadWordAt(dc, x, y);
        reader.SetMode(0);
        reader.SetSymbolAsker(nullptr);
        reader.SetGlyphObserver(nullptr);
        if (strRead != teacher.m_strWord || reader.ReadWordAt(dc, x, y) != teacher.m_strWord) {
            std::fprintf(stderr, "the taught word reads back as '%s'\n", strRead.c_str());
            std::abort();
        }
    }
};

Setup& TheSetup() {
    static Setup s;
    return s;
}

void BM_ReadWordAt(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) {
        std::string strWord = s.reader.ReadWordAt(s.dc, s.x, s.y);
        benchmark::DoNotOptimize(strWord);
    }
    state.SetLabel("8-letter word, 400 x 30 strip");
}
BENCHMARK(BM_ReadWordAt);

void BM_RecogniseSymbol(benchmark::State& state) {
    Setup& s = TheSetup();
    // The o: one piece with a hole.
    GlyphImage glyph{s.teacher.m_glyphs[1].data(), s.teacher.m_widths[1], s.teacher.m_nHeight};
    for (auto _ : state) {
        std::string strText = s.reader.RecogniseSymbol(glyph);
        benchmark::DoNotOptimize(strText);
    }
}
BENCHMARK(BM_RecogniseSymbol);

}  // namespace

BENCHMARK_MAIN();
