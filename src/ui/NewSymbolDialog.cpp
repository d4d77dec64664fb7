/*
 * Shows a glyph at two sizes and asks the user for its symbol. RunModal copies the controller's
 * cells into an image, gives it to both glyph views, lets the controller initialise the fields,
 * then waits for OK or Cancel. The controller reads and sets the text through GetSymbolText and
 * SetSymbolText, and is attached only while RunModal runs.
 */
#include "ui/NewSymbolDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Types.h"
#include "ui/QtText.h"
#include "recognition/GlyphImage.h"

namespace {
// Room for a few symbols' worth of text in the answer's box, in pixels.
constexpr int kSymbolEditWidth = 40;
}  // namespace

// Paints the glyph's image, scaled by whole cells, on a neutral frame.
class CNewSymbolDialog::CGlyphView : public QWidget {
public:
    CGlyphView(int nZoom, QWidget* pParent) : QWidget(pParent), m_nZoom(nZoom) {
        // Sized for the largest glyph, plus one pixel on each side for the frame.
        setFixedSize(kGlyphColumns * nZoom + 2, kGlyphRows * nZoom + 2);
    }
    void SetImage(const QImage& image) {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (m_image.isNull()) return;
        // Starts at (1, 1) to leave room for the frame. A glyph 10 cells wide at zoom 4 fills x
        // from 1 to 40, and the frame falls on 0 and 41.
        const QRect rcGlyph(1, 1, m_image.width() * m_nZoom, m_image.height() * m_nZoom);
        painter.drawImage(rcGlyph, m_image);
        painter.setPen(palette().mid().color());
        painter.drawRect(rcGlyph.adjusted(-1, -1, 0, 0));
    }

private:
    int m_nZoom;
    QImage m_image;
};

CNewSymbolDialog::CNewSymbolDialog(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("HoverlexNewSymbol"));
    setWindowTitle(QStringLiteral("New Symbol - Hoverlex"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);

    auto* pImageBox = new QGroupBox(QStringLiteral("Image"), this);
    m_pReal = new CGlyphView(1, pImageBox);
    m_pZoomed = new CGlyphView(kZoom, pImageBox);
    auto* pImageLayout = new QHBoxLayout(pImageBox);
    pImageLayout->addWidget(m_pReal, 0, Qt::AlignTop);
    pImageLayout->addWidget(m_pZoomed);

    auto* pSymbolBox = new QGroupBox(QStringLiteral("Symbol"), this);
    m_pEdit = new QLineEdit(pSymbolBox);
    m_pEdit->setObjectName(QStringLiteral("Symbol"));
    m_pEdit->setMinimumWidth(kSymbolEditWidth);
    auto* pSymbolLayout = new QVBoxLayout(pSymbolBox);
    pSymbolLayout->addWidget(m_pEdit);
    pSymbolLayout->addStretch();

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // accept() is virtual, so the click reaches the override below, which tells the controller
    // first.
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pButtons = new QVBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    pButtons->addStretch();

    auto* pLayout = new QHBoxLayout(this);
    pLayout->addWidget(pImageBox);
    pLayout->addWidget(pSymbolBox, 0, Qt::AlignTop);
    pLayout->addLayout(pButtons);
}

int CNewSymbolDialog::RunModal(CNewSymbolDlg& dlg) {
    m_pDlg = &dlg;
    // Cleared first, so that a glyph with no width or height leaves a null image, for which the
    // views paint only the background.
    m_image = QImage();
    if (dlg.GetWidth() > 0 && dlg.GetHeight() > 0) {
        // The new image's pixels are uninitialised; the loops below write each of them.
        m_image = QImage(dlg.GetWidth(), dlg.GetHeight(), QImage::Format_RGB32);
        for (int r = 0; r < dlg.GetHeight(); ++r) {
            for (int c = 0; c < dlg.GetWidth(); ++c) {
                const COLORREF clr = dlg.GetCell(c, r);
                m_image.setPixel(c, r, qRgb(GetRValue(clr), GetGValue(clr), GetBValue(clr)));
            }
        }
    }
    m_pReal->SetImage(m_image);
    m_pZoomed->SetImage(m_image);
    // Called once m_pDlg and the images are set, and before the window is shown.
    dlg.OnInitDialog();
    m_pEdit->setFocus();

    int nResult;
    // With the hook set no event loop runs here: the hook must call accept() itself for an OK, and
    // otherwise the result counts as Cancel.
    if (m_whileShown) {
        show();
        m_whileShown(*this);
        nResult = result() == QDialog::Accepted ? CNewSymbolDlg::kIdOk : CNewSymbolDlg::kIdCancel;
        hide();
    } else {
        show();
        raise();
        activateWindow();
        nResult = exec() == QDialog::Accepted ? CNewSymbolDlg::kIdOk : CNewSymbolDlg::kIdCancel;
    }
    // show() does not reset the result as exec() does, so an earlier OK would otherwise carry over
    // into the next hooked run.
    setResult(0);
    m_pDlg = nullptr;
    return nResult;
}

void CNewSymbolDialog::accept() {
    // Runs before the base call, which hides the dialog and ends exec(). Cancel has no such
    // notice; the controller's caller learns of it from the value RunModal returns.
    if (m_pDlg) m_pDlg->OnOK();
    QDialog::accept();
}

std::string CNewSymbolDialog::GetSymbolText() const { return FromQString(m_pEdit->text()); }

void CNewSymbolDialog::SetSymbolText(const std::string& strText) { m_pEdit->setText(ToQString(strText)); }
