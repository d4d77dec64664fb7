#include "reader/GlyphSet.h"

#include <algorithm>
#include <map>

#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"

namespace {

// Pen phases, in 1/64 pixel, where glyphs may sit between whole pixels.
constexpr int kPhases[] = {0, 16, 32, 48};
// A quick set's candidates: the letters and digits, which most words are
// made of (the accented letters and punctuation are left out).
constexpr std::size_t kQuickCandidates = 26 + 26 + 10 + 66;

void AddRange(std::vector<CandidateChar>& out, char32_t first, char32_t last) {
    for (char32_t ch = first; ch <= last; ++ch) {
        const int n = UnicodeToCp1251(ch);
        if (n >= 0) {
            out.push_back({ch, std::string(1, static_cast<char>(n))});
        } else if (const char* p = TransliterateLetter(ch)) {
            out.push_back({ch, p});
        }
    }
}

}  // namespace

const std::vector<CandidateChar>& CandidateChars() {
    static const std::vector<CandidateChar> chars = [] {
        std::vector<CandidateChar> out;
        AddRange(out, 'a', 'z');
        AddRange(out, 'A', 'Z');
        AddRange(out, '0', '9');
        AddRange(out, 0x430, 0x44F);  // а-я
        AddRange(out, 0x410, 0x42F);  // А-Я
        AddRange(out, 0x451, 0x451);  // ё
        AddRange(out, 0x401, 0x401);  // Ё
        for (char32_t ch : std::u32string(U"-'.,!?:;\"()&/")) AddRange(out, ch, ch);
        for (char32_t ch : std::u32string(U"\u2019\u2014\u2013\u00AB\u00BB")) AddRange(out, ch, ch);
        for (char32_t ch : std::u32string(U"éèêëàâäçîïôöûùüÿœæßñáíóúÉÈÊÀÂÄÇÎÔÖÛÜ")) AddRange(out, ch, ch);
        return out;
    }();
    return chars;
}

EScript ScriptOf(char32_t ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0x24F)) return EScript::Latin;
    if (ch >= 0x400 && ch <= 0x4FF) return EScript::Cyrillic;
    return EScript::Neutral;
}

bool CGlyphSet::Build(IGlyphRasteriser& rasteriser, const FontChoice& choice, bool bQuick) {
    m_choice = choice;
    m_bQuick = bQuick;
    m_classes.clear();
    m_nBytes = 0;
    const std::vector<CandidateChar>& cands = CandidateChars();
    const std::size_t nCands = bQuick ? std::min(kQuickCandidates, cands.size()) : cands.size();
    std::u32string chars;
    for (std::size_t i = 0; i < nCands; ++i) chars += cands[i].ch;

    const bool bWhole = choice.rendering.hinting == EGlyphHinting::Full;
    const int nPhases = bWhole ? 1 : static_cast<int>(std::size(kPhases));
    // Templates per phase, per candidate.
    std::vector<std::vector<GlyphTemplate>> perPhase(static_cast<std::size_t>(nPhases));
    std::vector<bool> present(nCands, true);
    std::vector<RasterGlyph> rendered;
    if (!rasteriser.RenderGlyphPhases(choice.face, choice.dPixelSize, choice.rendering,
                                      std::vector<int>(kPhases, kPhases + nPhases), chars, rendered) ||
        rendered.size() != static_cast<std::size_t>(nPhases) * nCands)
        return false;
    for (int p = 0; p < nPhases; ++p) {
        perPhase[p].resize(nCands);
        for (std::size_t i = 0; i < nCands; ++i) {
            const RasterGlyph& g = rendered[static_cast<std::size_t>(p) * nCands + i];
            GlyphTemplate& t = perPhase[p][i];
            if (!g.bPresent) {
                present[i] = false;
                continue;
            }
            // The visible columns and rows.
            int nFirst = g.nWidth, nLast = -1, nRowFirst = g.nHeight, nRowLast = -1;
            for (int r = 0; r < g.nHeight; ++r) {
                for (int c = 0; c < g.nWidth; ++c) {
                    const std::uint8_t* px = &g.coverage[(static_cast<std::size_t>(r) * g.nWidth + c) * 3];
                    if (std::max({px[0], px[1], px[2]}) >= kVisible) {
                        nFirst = std::min(nFirst, c);
                        nLast = std::max(nLast, c);
                        nRowFirst = std::min(nRowFirst, r);
                        nRowLast = std::max(nRowLast, r);
                    }
                }
            }
            if (nLast < 0) {
                present[i] = false;  // a space-like glyph matches nothing
                continue;
            }
            t.nWidth = nLast - nFirst + 1;
            t.nHeight = g.nHeight;
            t.nTop = g.nTop;
            t.nInkTop = nRowFirst;
            t.nInkBottom = nRowLast;
            t.nLeftBearing = g.nLeft + nFirst;
            t.nAdvance64 = g.nAdvance64;
            t.coverage.assign(static_cast<std::size_t>(t.nWidth) * t.nHeight * 3, 0);
            t.columnMass.assign(static_cast<std::size_t>(t.nWidth), 0);
            t.solidTop.assign(static_cast<std::size_t>(t.nWidth), -1);
            t.solidBottom.assign(static_cast<std::size_t>(t.nWidth), -1);
            for (int c = 0; c < t.nWidth; ++c) {
                for (int r = 0; r < t.nHeight; ++r) {
                    const std::uint8_t* px = &g.coverage[(static_cast<std::size_t>(r) * g.nWidth + c + nFirst) * 3];
                    std::uint8_t* out = &t.coverage[(static_cast<std::size_t>(c) * t.nHeight + r) * 3];
                    for (int k = 0; k < 3; ++k) {
                        out[k] = px[k];
                        t.columnMass[c] += px[k];
                    }
                    if (px[0] + px[1] + px[2] >= 3 * kSolid && r < 128) {
                        if (t.solidTop[c] < 0) t.solidTop[c] = static_cast<std::int8_t>(r);
                        t.solidBottom[c] = static_cast<std::int8_t>(r);
                    }
                }
                t.nMass += t.columnMass[c];
            }
        }
    }
    // Candidates whose every phase is drawn alike form one class.
    std::map<std::vector<std::uint8_t>, std::size_t> byPixels;
    for (std::size_t i = 0; i < nCands; ++i) {
        if (!present[i]) continue;
        std::vector<std::uint8_t> key;
        for (int p = 0; p < nPhases; ++p) {
            const GlyphTemplate& t = perPhase[p][i];
            key.push_back(static_cast<std::uint8_t>(t.nWidth));
            key.push_back(static_cast<std::uint8_t>(t.nHeight));
            key.push_back(static_cast<std::uint8_t>(t.nTop + 128));
            key.insert(key.end(), t.coverage.begin(), t.coverage.end());
        }
        auto [it, bNew] = byPixels.emplace(std::move(key), m_classes.size());
        if (!bNew) {
            m_classes[it->second].chars.push_back(static_cast<int>(i));
            continue;
        }
        GlyphClass cls;
        cls.chars.push_back(static_cast<int>(i));
        for (int p = 0; p < nPhases; ++p) {
            m_nBytes += perPhase[p][i].coverage.size() + sizeof(GlyphTemplate);
            cls.phases.push_back(std::move(perPhase[p][i]));
        }
        m_classes.push_back(std::move(cls));
    }
    return true;
}
