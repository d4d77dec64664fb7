#include "ui/TipWindow.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "ui/QtText.h"

namespace {
// The frame on each side and the text's inset from it, in logical pixels.
constexpr int kBorder = 1;
// The text's size: small enough that the width table holds for ordinary
// words.
constexpr int kFontPixels = 11;
}  // namespace

QFont CTipWindow::PopupFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixels);
    return font;
}

CTipWindow::CTipWindow(QWidget* pParent)
    : QWidget(pParent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      m_font(PopupFont()) {
    // Never activated: the window under the pointer keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Hoverlex popup"));
    setObjectName(QStringLiteral("HoverlexTip"));
    setFont(m_font);
}

void CTipWindow::SetText(const std::string& strText) {
    m_strText = ToQString(strText);
    update();
}

void CTipWindow::SetBackColour(COLORREF clr) {
    m_back = QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
    update();
}

void CTipWindow::MoveWindow(int x, int y, int cx, int cy) {
    if (m_bDestroyed) return;
    const QPoint pt = DeviceToLogical(x, y);
    setGeometry(pt.x(), pt.y(), std::max(1, DeviceToLogical(cx)), std::max(1, DeviceToLogical(cy)));
    update();
}

void CTipWindow::ShowTopmostNoActivate() {
    if (m_bDestroyed) return;
    show();
    raise();
}

void CTipWindow::HideNoActivate() { hide(); }

void CTipWindow::DestroyWindow() {
    hide();
    m_bDestroyed = true;
}

int CTipWindow::GetFontCharAdvance(unsigned char ch) const {
    const QString str = ToQString(std::string(1, static_cast<char>(ch)));
    return LogicalToDevice(QFontMetrics(m_font).horizontalAdvance(str));
}

int CTipWindow::GetDrawnTextWidth(const std::string& strText) const {
    const int nText = QFontMetrics(m_font).horizontalAdvance(ToQString(strText));
    return LogicalToDevice(nText + 2 * kBorder);
}

void CTipWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_back);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    // The text control keeps its own size: what lies beyond the right edge
    // is cut off by the window.
    const QRect rcText = rect().adjusted(kBorder, kBorder, 0, -kBorder);
    painter.drawText(rcText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
}
