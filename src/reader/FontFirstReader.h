#pragma once

#include <memory>
#include <string>

#include "platform/GlyphRasteriser.h"
#include "reader/FontReader.h"
#include "reader/ScreenReader.h"
#include "reader/WordReader.h"

// The reader HovLex uses by default: the font path for what desktops draw,
// with the symbols memory of the designed reader beside it. The memory
// reads the glyphs no installed font explains when it knows them for
// certain, and in training mode the whole read is the designed one, asking
// the user about each glyph it does not know.
class CFontFirstReader : public IWordReader {
public:
    // The rasteriser is not owned; the memory file is loaded (a missing one
    // is created, empty) as the designed reader loads it.
    CFontFirstReader(IGlyphRasteriser& rasteriser, std::string strMemFile);

    std::string ReadWordAt(IScreenDC& dc, int x, int y) override;
    int GetMode() const override { return m_memory.GetMode(); }
    int SetMode(int nMode) override { return m_memory.SetMode(nMode); }
    int ChangeMemoryFile(const std::string& strPath) override { return m_memory.ChangeMemoryFile(strPath); }
    const std::string& GetMemoryFile() const override { return m_memory.GetMemoryFile(); }
    int FlushMemory(bool bFinal) override { return m_memory.FlushMemory(bFinal); }

    // The designed reader's memory, for training's asker and message box.
    CSymbolMemory& Memory() { return m_memory.Memory(); }
    CFontReader& FontPath() { return m_font; }
    // The dictionary that judges look-alike readings; not owned, may be null.
    void SetJudge(const IWordJudge* pJudge) { m_font.SetJudge(pJudge); }

private:
    CScreenReader m_memory;
    CFontReader m_font;
};
