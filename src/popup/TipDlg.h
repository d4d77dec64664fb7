#pragma once

#include <map>
#include <string>

#include "platform/ScreenMetrics.h"
#include "platform/Types.h"

// What the popup asks of its window. Coordinates are device pixels of the
// screen; text is code page 1251.
class ITipView {
public:
    virtual ~ITipView() = default;
    virtual void SetText(const std::string& strText) = 0;
    // The colour of the box behind the text (0x00BBGGRR).
    virtual void SetBackColour(COLORREF clr) = 0;
    // Moves and sizes the window in one step; cx and cy are its outer size.
    virtual void MoveWindow(int x, int y, int cx, int cy) = 0;
    // Above every window, topmost ones included, without taking the focus.
    virtual void ShowTopmostNoActivate() = 0;
    // Hidden; place, size and text stay.
    virtual void HideNoActivate() = 0;
    // The window goes for good (the program is ending).
    virtual void DestroyWindow() = 0;
    // The advance in pixels of one character as the window's font draws it,
    // for the characters that the popup's own width table lacks.
    virtual int GetFontCharAdvance(unsigned char ch) const = 0;
    // The outer width the window needs to show the whole text as its font
    // draws it, border and margins included.
    virtual int GetDrawnTextWidth(const std::string& strText) const = 0;
};

// The translation popup: a pale-yellow box of one line beside the cursor.
class CTipDlg {
public:
    static constexpr COLORREF kBackColour = 0x00E1FFFF;
    static constexpr int kHeight = 17;

    CTipDlg(ITipView& view, const IScreenMetrics& metrics);

    // Shows the text 15 pixels right of and below the point, pulled back
    // inside the primary screen where it would stick out. Returns 1.
    int ShowTip(int x, int y, std::string strText);
    void HideTip();
    // Destroys the popup's window; it is not shown again.
    void DestroyWindow();
    // The width of the text by the width table; a character the table lacks
    // is measured by the font that draws it.
    int GetTextWidth(const std::string& strText) const;

    // The background colour of the box and its text control, which the
    // window is given when the popup is made.
    COLORREF GetBackColour() const { return m_crBack; }
    const std::string& GetText() const { return m_strText; }
    bool IsShown() const { return m_bShown; }
    // Where the last ShowTip put the box.
    RECT GetLastRect() const { return m_rcLast; }

private:
    ITipView& m_view;
    const IScreenMetrics& m_metrics;
    std::string m_strText;
    COLORREF m_crBack = kBackColour;
    std::map<std::string, signed char> m_mapCharWidth;
    bool m_bShown = false;
    bool m_bDestroyed = false;
    RECT m_rcLast;
};
