#include "reader/FontFirstReader.h"

#include <utility>

CFontFirstReader::CFontFirstReader(IGlyphRasteriser& rasteriser, std::string strMemFile)
    : m_memory(std::move(strMemFile)), m_font(rasteriser) {
    m_font.SetMemory(&m_memory.Memory());
}

std::string CFontFirstReader::ReadWordAt(IScreenDC& dc, int x, int y) {
    // Training teaches the memory glyph by glyph, as designed.
    if (m_memory.GetMode() == 1) return m_memory.ReadWordAt(dc, x, y);
    return m_font.ReadWordAt(dc, x, y);
}
