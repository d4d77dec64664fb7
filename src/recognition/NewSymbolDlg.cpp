/*
 * Puts one glyph to the user as a modal question: AskSymbol beeps and runs the view, which paints
 * through GetCell, and the text that OnOK takes from the edit box is handed out only when the view
 * returns kIdOk.
 */
#include "recognition/NewSymbolDlg.h"

#include <algorithm>

#include "recognition/GlyphImage.h"

CNewSymbolDlg::CNewSymbolDlg(INewSymbolView& view, ISound& sound) : m_view(view), m_sound(sound) {}

bool CNewSymbolDlg::AskSymbol(const COLORREF* pPixels, int nWidth, int nHeight, std::string& strSymbol) {
    m_pPixels = pPixels;
    // The working image holds at most 20 columns of 30 rows; nothing beyond
    // it is ever read, whatever the caller says.
    m_nWidth = std::clamp(nWidth, 0, kGlyphColumns);
    m_nHeight = std::clamp(nHeight, 0, kGlyphRows);
    m_strSymbol.clear();

    m_sound.MessageBeep();
    const int nResult = m_view.RunModal(*this);
    // The pixels are the caller's, so the pointer is kept only while the dialog runs; afterwards
    // GetCell answers CLR_INVALID.
    m_pPixels = nullptr;
    if (nResult != kIdOk) return false;
    strSymbol = m_strSymbol;
    return true;
}

COLORREF CNewSymbolDlg::GetCell(int c, int r) const {
    if (!m_pPixels || c < 0 || r < 0 || c >= m_nWidth || r >= m_nHeight) return CLR_INVALID;
    return m_pPixels[c * kGlyphStride + r];
}

bool CNewSymbolDlg::OnInitDialog() {
    m_view.SetSymbolText(m_strSymbol);
    return true;
}

void CNewSymbolDlg::OnOK() { m_strSymbol = m_view.GetSymbolText(); }
