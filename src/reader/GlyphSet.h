#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GlyphRasteriser.h"

// The characters a word may hold, as the font path looks for them: Latin
// and Cyrillic letters, digits, the punctuation inside and around words,
// and the accented Latin letters, whose text is their spelling in code page
// 1251 (as the dictionaries store them).
struct CandidateChar {
    char32_t ch;
    std::string str1251;
};
const std::vector<CandidateChar>& CandidateChars();

// The text's script, for keeping one word in one script.
enum class EScript : std::uint8_t { Neutral, Latin, Cyrillic };
EScript ScriptOf(char32_t ch);

// One font, size and rendering, which a line is matched against.
struct FontChoice {
    FontFace face;
    double dPixelSize = 0;
    GlyphRendering rendering;
    bool SameAs(const FontChoice& o) const {
        return face == o.face && dPixelSize == o.dPixelSize && rendering == o.rendering;
    }
};

// One rendering of a candidate: its visible columns (any coverage), with
// the rows relative to the baseline.
struct GlyphTemplate {
    int nWidth = 0;        // visible columns
    int nTop = 0;          // rows above the baseline of its first row
    int nHeight = 0;
    int nInkTop = 0;       // first and last row (relative to nTop) with ink
    int nInkBottom = 0;
    int nLeftBearing = 0;  // from the pen's whole pixel to the first visible column
    int nAdvance64 = 0;
    int nMass = 0;                       // sum of its coverage
    std::vector<std::uint8_t> coverage;  // column-major, nHeight x 3 per column
    std::vector<int> columnMass;
    // Per column, the first and last row whose coverage reaches kSolid
    // (-1 when none): the glyph's shape in a few numbers.
    std::vector<std::int8_t> solidTop, solidBottom;
};

// The glyphs of every candidate in one font choice, at the pen phases the
// rendering needs. Candidates that render identically (l and I in some
// faces, Latin and Cyrillic look-alikes) share one class: a reading of it
// has several texts.
class CGlyphSet {
public:
    // Renders the set; false when the face could not be opened. A quick set
    // has the letters and digits only: enough to tell faces apart.
    bool Build(IGlyphRasteriser& rasteriser, const FontChoice& choice, bool bQuick = false);
    bool IsQuick() const { return m_bQuick; }

    struct GlyphClass {
        std::vector<int> chars;                  // indexes into CandidateChars()
        std::vector<GlyphTemplate> phases;       // one per pen phase
    };
    const std::vector<GlyphClass>& Classes() const { return m_classes; }
    const FontChoice& Choice() const { return m_choice; }
    std::size_t Bytes() const { return m_nBytes; }

    // The set as bytes for a file, and back. The bytes hold the font choice,
    // the classes with their characters and each phase's coverage; what
    // follows from the coverage (ink rows, masses, solid runs) is computed
    // again on reading. FromBytes checks every count, size and value against
    // what is left of the input and a checksum over the whole; on any fault
    // it says what is wrong in strError and leaves the set as it was.
    std::string ToBytes() const;
    bool FromBytes(std::string_view bytes, std::string& strError);
    // The checksum that ends a set's bytes, of the bytes before it.
    static std::uint64_t Checksum(std::string_view bytes);
    // Changes whenever the bytes or the candidates change: older files are
    // foreign then.
    static constexpr std::uint32_t kFormatVersion = 3;

    // Coverage that counts as visible in a template.
    static constexpr int kVisible = 24;
    // Coverage (mean of the channels) that counts as solid ink.
    static constexpr int kSolid = 128;

private:
    FontChoice m_choice;
    bool m_bQuick = false;
    std::vector<GlyphClass> m_classes;
    std::size_t m_nBytes = 0;
};
