/*
 * Turns what a screen reader cut from a rendered line into samples labelled with the characters
 * really drawn. CGlyphRecorder stores the images during the read, LocateGlyphs then finds the
 * strip column of each, and AttributeGlyphs uses that column to map ink back to image points and
 * hand characters to glyphs. The order matters, because a glyph whose nColumn is still -1 yields
 * no ink and so gets no characters. ReadWordList supplies words for drawing and keeps to one of
 * the two halves that IsTeachingWord defines.
 */
#include "tools/TeachGlyphs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"

void CGlyphRecorder::OnGlyph(const CScreenReader& reader, const GlyphImage& glyph, const std::string& strText) {
    CutGlyph cut;
    // All kGlyphCells are copied whatever the glyph's size, so the record owns its pixels and
    // keeps the column stride that the later index sums rely on.
    cut.pixels.assign(glyph.pPixels, glyph.pPixels + kGlyphCells);
    cut.nWidth = glyph.nWidth;
    cut.nHeight = glyph.nHeight;
    cut.strText = strText;
    // Taken now, at the moment of the cut, because ColumnsMatch and GlyphInkPoints later turn
    // image rows into strip rows by adding it.
    cut.nLineTop = reader.GetLineTop();
    m_glyphs.push_back(std::move(cut));
}

namespace {

// Whether image columns [nFrom, nTo) of the glyph are strip columns
// p + nFrom ... of the reader's strip.
bool ColumnsMatch(const CScreenReader& reader, const CutGlyph& g, int p, int nFrom, int nTo) {
    // Pixels are stored column by column, so cell (j, r) is at j * kGlyphStride + r. A column
    // outside the strip is a mismatch, while an empty range matches.
    for (int j = nFrom; j < nTo; ++j) {
        const int c = p + j;
        if (c < 0 || c >= kStrobeColumns) return false;
        for (int r = 0; r < g.nHeight; ++r) {
            if (reader.StrobeAt(c, g.nLineTop + r) != g.pixels[j * kGlyphStride + r]) return false;
        }
    }
    return true;
}

}  // namespace

bool LocateGlyphs(const CScreenReader& reader, std::vector<CutGlyph>& glyphs) {
    // An image cut at a blank column starts with a column of background that
    // is not copied from the strip; one cut at the bottom ends with one.
    int nFrom = reader.GetWordLeft() - 1;
    bool bAll = true;
    for (CutGlyph& g : glyphs) {
        g.nColumn = -1;
        for (int p = nFrom; p + 1 < kStrobeColumns; ++p) {
            // The first comparison leaves out the first image column and the second the last one,
            // so either may be background that the strip does not have.
            if (ColumnsMatch(reader, g, p, 1, g.nWidth) || ColumnsMatch(reader, g, p, 0, g.nWidth - 1)) {
                g.nColumn = p;
                break;
            }
        }
        // A glyph that is not found leaves nFrom alone, so the next one is searched from the same
        // column.
        if (g.nColumn < 0) {
            bAll = false;
            continue;
        }
        // The next image starts at most two columns before this one ends.
        nFrom = g.nColumn + g.nWidth - 3;
    }
    return bAll;
}

std::vector<std::pair<int, int>> GlyphInkPoints(const CutGlyph& g, const COLORREF* pPixels, int nStripLeft,
                                                int nStripTop) {
    std::vector<std::pair<int, int>> points;
    if (g.nColumn < 0) return points;
    // The background comes from the pixels passed in, not from the glyph's own, so another image
    // with the same layout can be measured at the glyph's place.
    const COLORREF clrBack = pPixels[0];
    for (int j = 0; j < g.nWidth; ++j) {
        for (int r = 0; r < g.nHeight; ++r) {
            COLORREF v = pPixels[j * kGlyphStride + r];
            if (v == clrBack || v == CLR_INVALID) continue;
            points.emplace_back(nStripLeft + g.nColumn + j, nStripTop + g.nLineTop + r);
        }
    }
    return points;
}

void AttributeGlyphs(const CRenderedLine& line, const CScreenReader& reader, int nStripLeft, int nStripTop,
                     std::vector<CutGlyph>& glyphs, std::vector<int>* pCharGlyph) {
    const int nRegionLeft = nStripLeft + reader.GetWordLeft(), nRegionTop = nStripTop + reader.GetLineTop();
    const int nRegionRight = nRegionLeft + reader.GetWordWidth(), nRegionBottom = nRegionTop + reader.GetLineHeight();
    const int w = line.Image().width(), h = line.Image().height();
    // One entry for each point of the rendered image: the index of the glyph whose ink lies there,
    // or -1. Where two glyphs share a point, the later one keeps it.
    std::vector<int> owner(static_cast<size_t>(w) * h, -1);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        glyphs[i].chars.clear();
        glyphs[i].strTruth.clear();
        glyphs[i].bWhole = true;
        for (const auto& [x, y] : GlyphInkPoints(glyphs[i], glyphs[i].pixels.data(), nStripLeft, nStripTop)) {
            // The strip may reach past the edges of the image, so points outside it are dropped
            // before indexing.
            if (x >= 0 && y >= 0 && x < w && y < h) owner[static_cast<size_t>(y) * w + x] = static_cast<int>(i);
        }
    }
    const std::vector<RenderedChar>& chars = line.Chars();
    if (pCharGlyph) pCharGlyph->assign(chars.size(), -1);

    std::vector<int> counts(glyphs.size());
    for (size_t c = 0; c < chars.size(); ++c) {
        std::fill(counts.begin(), counts.end(), 0);
        int nOutside = 0;
        for (const auto& [x, y] : chars[c].ink) {
            // This lookup has no range test: the ink points of a character must lie inside the
            // rendered image.
            int g = owner[static_cast<size_t>(y) * w + x];
            if (g >= 0) ++counts[static_cast<size_t>(g)];
            if (x < nRegionLeft || x >= nRegionRight || y < nRegionTop || y >= nRegionBottom) ++nOutside;
        }
        int nBest = -1;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            // The strict comparison gives a tie to the earlier glyph.
            if (counts[g] > 0 && (nBest < 0 || counts[g] > counts[static_cast<size_t>(nBest)])) nBest = static_cast<int>(g);
        }
        // A character with no ink in any glyph keeps -1 in pCharGlyph and spoils no glyph's
        // bWhole.
        if (nBest < 0) continue;
        int nHere = counts[static_cast<size_t>(nBest)], nElsewhere = 0;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            if (static_cast<int>(g) != nBest) nElsewhere += counts[g];
        }
        const int nTotal = static_cast<int>(chars[c].ink.size());
        // At least three fifths of the ink must be in the glyph: of 20 points, 12 are enough (60 <
        // 60 is false) and 11 are not (55 < 60).
        if (nOutside > 0 || nElsewhere > 0 || 5 * nHere < 3 * nTotal) glyphs[static_cast<size_t>(nBest)].bWhole = false;
        glyphs[static_cast<size_t>(nBest)].chars.push_back(static_cast<int>(c));
        glyphs[static_cast<size_t>(nBest)].strTruth += chars[c].str1251;
        if (pCharGlyph) (*pCharGlyph)[c] = nBest;
    }
    // bWhole started as true for every glyph, so those that received no character are cleared
    // here.
    for (CutGlyph& g : glyphs) {
        if (g.chars.empty()) g.bWhole = false;
    }
}

namespace {

bool IsValidUtf8(const std::string& str) {
    size_t i = 0;
    while (i < str.size()) {
        const unsigned char c = static_cast<unsigned char>(str[i]);
        // The number of continuation bytes that the lead byte announces, or -1 for a byte that
        // cannot start a character.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text fails: a two-byte lead in the last place gives
        // i + 1 == size. For a single byte the limit is one higher, so the last character passes.
        if (n < 0 || i + static_cast<size_t>(n) >= str.size() + (n == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(str[i + static_cast<size_t>(k)]) >> 6) != 2) return false;
        }
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// A letter the memory can spell: one of the code page, or one the
// transliteration spells.
bool IsSpellableLetter(char32_t cp) {
    int b = UnicodeToCp1251(cp);
    if (b >= 0) return IsUpper1251(static_cast<unsigned char>(b)) || IsLower1251(static_cast<unsigned char>(b));
    return TransliterateLetter(cp) != nullptr;
}

// Two marks in a row fail, as does one at either end, since a mark needs a spellable letter on
// both sides.
bool IsWord(const std::u32string& w) {
    if (w.empty()) return false;
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t cp = w[i];
        if (IsSpellableLetter(cp)) continue;
        // An apostrophe or hyphen inside a word (l'eau, Jean-Paul).
        if ((cp == U'\'' || cp == U'-') && i > 0 && i + 1 < w.size() && IsSpellableLetter(w[i - 1]) &&
            IsSpellableLetter(w[i + 1]))
            continue;
        return false;
    }
    return true;
}

}  // namespace

bool IsTeachingWord(const std::string& strUtf8) {
    // A 32-bit FNV-1a hash of the bytes. It depends on nothing but the spelling, so a word falls
    // in the same half on every run and machine.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : strUtf8) h = (h ^ c) * 16777619u;
    return (h >> 7) % 2 == 0;
}

bool ReadWordList(const std::string& strPath, size_t nMax, bool bTeachingHalf, std::vector<std::string>& words,
                  std::string& strError) {
    FILE* f = std::fopen(strPath.c_str(), "rb");
    if (f == nullptr) {
        strError = "cannot read the word list '" + strPath + "': " + std::strerror(errno);
        return false;
    }
    std::string strText;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) strText.append(buf, n);
    // The error state has to be read before fclose, after which the stream may not be used.
    const bool bError = std::ferror(f) != 0;
    std::fclose(f);
    if (bError) {
        strError = "cannot read the word list '" + strPath + "'";
        return false;
    }
    // The encoding is decided for the whole file: one malformed sequence makes all of it code page
    // 1251.
    if (!IsValidUtf8(strText)) strText = Cp1251ToUtf8(strText);

    // Starting from the words already collected lets several lists be read into one vector without
    // repeats.
    std::set<std::string> seen(words.begin(), words.end());
    std::vector<std::string> found;
    size_t nPos = 0;
    while (nPos < strText.size()) {
        size_t nEnd = strText.find('\n', nPos);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string strLine = strText.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        size_t nTab = strLine.find('\t');
        if (nTab != std::string::npos) strLine.resize(nTab);
        size_t i = 0;
        // A zero byte separates words too, because strchr also finds the terminator of its string.
        while (i < strLine.size()) {
            while (i < strLine.size() && std::strchr(" \t\r\f\v", strLine[i])) ++i;
            size_t j = i;
            while (j < strLine.size() && !std::strchr(" \t\r\f\v", strLine[j])) ++j;
            if (j > i) {
                std::string strWord = strLine.substr(i, j - i);
                if (IsWord(Utf8ToCodePoints(strWord)) && IsTeachingWord(strWord) == bTeachingHalf &&
                    seen.insert(strWord).second) {
                    found.push_back(strWord);
                }
            }
            i = j;
        }
    }
    // Lists are often sorted: words spread evenly over the whole list stand
    // for it better than its first ones.
    if (nMax == 0 || found.size() <= nMax) {
        words.insert(words.end(), found.begin(), found.end());
    } else {
        // With 10 words found and nMax 4 this takes indices 0, 2, 5 and 7. As there are more words
        // than nMax, no index comes twice. The limit counts the words added by this call, not
        // those already in the vector.
        for (size_t k = 0; k < nMax; ++k) words.push_back(found[k * found.size() / nMax]);
    }
    return true;
}

const std::vector<std::string>& DefaultTeachingFonts() {
    // fonts-dejavu-core and fonts-liberation2: the faces most Linux desktops
    // and browsers fall back to, in their sans, serif and monospace forms.
    static const std::vector<std::string> kFonts = {"DejaVu Sans",     "DejaVu Serif",     "DejaVu Sans Mono",
                                                    "Liberation Sans", "Liberation Serif", "Liberation Mono"};
    return kFonts;
}
