#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "recognition/GlyphImage.h"

// A glyph drawn as text, one string per row: '#' ink (black), '.' or ' '
// background (white), 'x' a third colour, '?' a point the screen did not
// give.
struct CGlyphPicture {
    explicit CGlyphPicture(const std::vector<std::string>& rows) {
        m_pixels.fill(0x00123456);
        m_nHeight = static_cast<int>(rows.size());
        m_nWidth = rows.empty() ? 0 : static_cast<int>(rows[0].size());
        for (int r = 0; r < m_nHeight; ++r) {
            for (int c = 0; c < m_nWidth; ++c) {
                char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : '.';
                COLORREF v = RGB(255, 255, 255);
                if (ch == '#') v = RGB(0, 0, 0);
                if (ch == 'x') v = RGB(0x80, 0x80, 0x80);
                if (ch == '?') v = CLR_INVALID;
                m_pixels[c * kGlyphStride + r] = v;
            }
        }
    }
    GlyphImage Image() const { return GlyphImage{m_pixels.data(), m_nWidth, m_nHeight}; }

    std::array<COLORREF, kGlyphCells> m_pixels{};
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// A vertical stroke of nine ink cells with a margin round it: the letter l
// of the memory file's worked example.
inline CGlyphPicture StrokeGlyph() {
    return CGlyphPicture({
        "...",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        ".#.",
        "...",
    });
}
