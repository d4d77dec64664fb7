#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "popup/TipDlg.h"

// The translation popup's window: a frameless tool window of one line that
// stays above every window and never takes the focus. It shows what its
// controller gives it and nothing else.
class CTipWindow : public QWidget, public ITipView {
    Q_OBJECT
public:
    explicit CTipWindow(QWidget* pParent = nullptr);

    void SetText(const std::string& strText) override;
    void SetBackColour(COLORREF clr) override;
    void MoveWindow(int x, int y, int cx, int cy) override;
    void ShowTopmostNoActivate() override;
    void HideNoActivate() override;
    void DestroyWindow() override;
    int GetFontCharAdvance(unsigned char ch) const override;
    int GetDrawnTextWidth(const std::string& strText) const override;

    // The text as shown, for the tests.
    QString Text() const { return m_strText; }

    // The font that draws the popup's text: small enough that the table's
    // widths hold for ordinary words.
    static QFont PopupFont();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strText;
    QColor m_back = Qt::white;
    QFont m_font;
    bool m_bDestroyed = false;
};
