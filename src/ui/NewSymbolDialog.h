#pragma once

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <functional>

#include "recognition/NewSymbolDlg.h"

// The New Symbol dialog: the glyph in its "Image" box at real size and,
// beside it, enlarged; the "Symbol" box with the edit field; OK and Cancel.
// It comes to the front and stays above other windows.
class CNewSymbolDialog : public QDialog, public INewSymbolView {
    Q_OBJECT
public:
    static constexpr int kZoom = 4;

    explicit CNewSymbolDialog(QWidget* pParent = nullptr);

    int RunModal(CNewSymbolDlg& dlg) override;
    std::string GetSymbolText() const override;
    void SetSymbolText(const std::string& strText) override;

    QLineEdit* SymbolEdit() const { return m_pEdit; }
    // The glyph as the dialog paints it (one pixel per cell).
    QImage GlyphImage() const { return m_image; }

    // Runs instead of the user (tests), with the dialog shown.
    std::function<void(CNewSymbolDialog&)> m_whileShown;

public:
    void accept() override;

private:
    class CGlyphView;
    CNewSymbolDlg* m_pDlg = nullptr;
    QLineEdit* m_pEdit = nullptr;
    CGlyphView* m_pReal = nullptr;
    CGlyphView* m_pZoomed = nullptr;
    QImage m_image;
};
