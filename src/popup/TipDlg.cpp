#include "popup/TipDlg.h"

#include <algorithm>

namespace {

// The popup's own character widths: a character advances its width plus one
// pixel. Cyrillic letters are given in code page 1251.
struct WidthRow {
    signed char nWidth;
    const char* pszChars;
};

const WidthRow kWidths[] = {
    {1, "Iijl"},
    {2, "frt-."},
    {4, "Jsxz\xE3\xF3\xF5\xF7"},  // г у х ч
    {5,
     "BEFLSTabcdeghknopquvy ?"
     "\xC1\xC2\xC3\xC5\xA8\xD2"                                  // Б В Г Е Ё Т
     "\xE0\xE1\xE2\xE5\xB8\xE7\xE8\xE9\xEA\xEB\xED\xEE\xEF\xF0"  // а б в е ё з и й к л н о п р
     "\xF1\xF2\xF6\xFC\xFD\xFF"},                                // с т ц ь э я
    {6,
     "CDGHKNOPQRU"
     "\xC7\xC8\xC9\xCA\xCB\xCD\xCE\xCF\xD0\xD1\xD3\xD6\xD7\xDC\xDD\xDF"  // З И Й К Л Н О П Р С У Ц Ч Ь Э Я
     "\xE4"},                                                            // д
    {7,
     "AMVXYZmw"
     "\xC0\xCC\xD5\xD8\xDE"                   // А М Х Ш Ю
     "\xE6\xEC\xF4\xF8\xFA\xFB\xFE"},         // ж м ф ш ъ ы ю
    {8, "\xC4\xD9\xDA\xDB\xF9"},              // Д Щ Ъ Ы щ
    {9, "\xD4"},                              // Ф
    {11, "W\xC6"},                            // W Ж
};

// Where the box goes: this far right of and below the point; pulled back to
// this far from the screen's right edge where it would stick out; moved up
// to this far above the bottom edge when its top lies less than the room
// above it.
constexpr int kCursorOffset = 15;
constexpr int kRightEdgeGap = 10;
constexpr int kBottomRoom = 20;
constexpr int kBottomLift = 50;

}  // namespace

CTipDlg::CTipDlg(ITipView& view, const IScreenMetrics& metrics) : m_view(view), m_metrics(metrics) {
    for (const WidthRow& row : kWidths) {
        for (const char* p = row.pszChars; *p; ++p) {
            m_mapCharWidth[std::string(1, *p)] = row.nWidth;
        }
    }
    m_view.SetBackColour(m_crBack);
}

int CTipDlg::GetTextWidth(const std::string& strText) const {
    int nWidth = 0;
    for (char ch : strText) {
        auto it = m_mapCharWidth.find(std::string(1, ch));
        if (it != m_mapCharWidth.end()) {
            nWidth += it->second + 1;
        } else {
            // Digits, commas, brackets and the rest: counting them as nothing
            // would cut the end of the text off, so the font measures them.
            nWidth += std::max(1, m_view.GetFontCharAdvance(static_cast<unsigned char>(ch)));
        }
    }
    return nWidth;
}

int CTipDlg::ShowTip(int x, int y, std::string strText) {
    if (m_bDestroyed) return 0;
    m_strText = " " + strText + " ";
    m_view.SetText(m_strText);

    // The table gives the box its size; where the font draws the text wider
    // than that, the box grows so that nothing is cut off.
    const int w = std::max(GetTextWidth(m_strText), m_view.GetDrawnTextWidth(m_strText));
    const int cx = m_metrics.GetScreenWidth();
    const int cy = m_metrics.GetScreenHeight();

    int left = x + kCursorOffset;
    if (left + w > cx) {
        left = cx - w - kRightEdgeGap;
    }
    int top = y + kCursorOffset;
    if (top + kBottomRoom > cy) {
        top = cy - kBottomLift;
    }
    m_view.MoveWindow(left, top, w, kHeight);
    m_view.ShowTopmostNoActivate();
    m_rcLast = RECT{left, top, left + w, top + kHeight};
    m_bShown = true;
    return 1;
}

void CTipDlg::HideTip() {
    if (m_bDestroyed) return;
    m_view.HideNoActivate();
    m_bShown = false;
}

void CTipDlg::DestroyWindow() {
    if (m_bDestroyed) return;
    m_view.HideNoActivate();
    m_view.DestroyWindow();
    m_bShown = false;
    m_bDestroyed = true;
}
