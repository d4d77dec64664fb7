#pragma once

#include <string>

#include "platform/Sound.h"
#include "platform/Types.h"
#include "recognition/SymbolAsker.h"

class CNewSymbolDlg;

// What the New Symbol dialog asks of its window.
class INewSymbolView {
public:
    virtual ~INewSymbolView() = default;
    // Shows the dialog modally, in front of every window and with the focus
    // in the edit box; it paints the glyph from the controller (GetCell) in
    // its own "Image" box. Returns 1 (OK, also Enter in the edit box), 2
    // (Cancel, Escape, the close box) or -1 when it cannot be shown.
    virtual int RunModal(CNewSymbolDlg& dlg) = 0;
    // The edit box, in code page 1251.
    virtual std::string GetSymbolText() const = 0;
    virtual void SetSymbolText(const std::string& strText) = 0;
};

// The New Symbol dialog: shows a glyph that training could not recognise
// with certainty and takes what the user types for it.
class CNewSymbolDlg : public ISymbolAsker {
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    CNewSymbolDlg(INewSymbolView& view, ISound& sound);

    // One question: the information beep, then the dialog. True with the text
    // typed (whatever it holds, the empty text included) on OK.
    bool AskSymbol(const COLORREF* pPixels, int nWidth, int nHeight, std::string& strSymbol) override;

    // The glyph shown while the dialog runs.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The colour of cell (c, r) of the working image; CLR_INVALID outside it.
    COLORREF GetCell(int c, int r) const;

    // Handlers, called by the view.
    bool OnInitDialog();
    // Takes the edit box into m_strSymbol (the data exchange of OK).
    void OnOK();

    std::string m_strSymbol;

private:
    INewSymbolView& m_view;
    ISound& m_sound;
    const COLORREF* m_pPixels = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
