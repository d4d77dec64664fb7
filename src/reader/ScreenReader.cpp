#include "reader/ScreenReader.h"

#include <climits>
#include <utility>

#include "recognition/ColourPair.h"

namespace {

// The start rectangle of the region search, around the cursor's pixel.
constexpr int kStartLeft = 199;
constexpr int kStartWidth = 4;
constexpr int kStartTop = 8;
constexpr int kStartHeight = 10;
// The band of rows around the cursor's row that the line search starts from.
constexpr int kBandTop = 14;
constexpr int kBandHeight = 3;
// Blank columns that end a word: three, and four on a line taller than
// kTallLine, which is searched again with the wider gap.
constexpr int kWordGap = 3;
constexpr int kTallLine = 12;
constexpr int kTallLineWordGap = 4;
// Underline runs of this length or more are painted over.
constexpr int kUnderlineRun = 8;
// Columns copied into one symbol image at most (one more is background).
constexpr int kMaxCopiedColumns = 19;

}  // namespace

CScreenReader::CScreenReader(std::string strMemFile) : m_memory(std::move(strMemFile)) {
    m_strResult.clear();
    m_memory.SetMode(0);
}

CScreenReader::~CScreenReader() = default;

std::string CScreenReader::ReadWordAt(IScreenDC& dc, int x, int y) {
    if (ScanAt(dc, x, y) == 1) return m_strResult;
    return "?";
}

int CScreenReader::ScanAt(IScreenDC& dc, int x, int y) {
    if (m_pExplanation) *m_pExplanation = ReadExplanation{};
    const int nFound = Scan(dc, x, y);
    if (m_pExplanation && nFound == 1) {
        m_pExplanation->bRegion = true;
        m_pExplanation->nWordLeft = m_nWordLeft;
        m_pExplanation->nLineTop = m_nLineTop;
        m_pExplanation->nWordWidth = m_nWordWidth;
        m_pExplanation->nLineHeight = m_nLineHeight;
        m_pExplanation->nGap = m_nGap;
        m_pExplanation->strResult = m_strResult;
    }
    return nFound;
}

int CScreenReader::Scan(IScreenDC& dc, int x, int y) {
    ResetScan();
    const long long nLeft = static_cast<long long>(x) - kStrobeCursorColumn;
    const long long nTop = static_cast<long long>(y) - kStrobeCursorRow;
    if (nLeft < INT_MIN || nTop < INT_MIN) {
        // No screen has such points: the strip is unreadable throughout.
        for (COLORREF& clr : m_strobe) clr = CLR_INVALID;
    } else {
        CaptureStrobe(dc, static_cast<int>(nLeft), static_cast<int>(nTop));
    }
    QuantizeStrobe();
    if (FindWordRegion() == 0) return 0;
    RemoveUnderline();
    if (FindWordRegion() == 0) return 0;
    return SplitSymbols() == 1 ? 1 : 0;
}

int CScreenReader::ResetScan() {
    m_nWordLeft = m_nLineTop = m_nWordWidth = m_nLineHeight = m_nGap = 0;
    m_strResult.clear();
    return 1;
}

int CScreenReader::CaptureStrobe(IScreenDC& dc, int nLeft, int nTop) {
    // A strip that would run past the end of the coordinate range holds only
    // unreadable points; no such point is on any screen.
    if (nLeft > INT_MAX - kStrobeColumns || nTop > INT_MAX - kStrobeRows) {
        for (COLORREF& clr : m_strobe) clr = CLR_INVALID;
        return 1;
    }
    // One request for the strip, then every pixel of it from its copy.
    dc.CaptureRect(nLeft, nTop, kStrobeColumns, kStrobeRows);
    dc.GetPixels(nLeft, nTop, kStrobeColumns, kStrobeRows, m_strobe, kStrobeRows);
    return 1;
}

COLORREF CScreenReader::QuantizeColour(COLORREF clr) {
    unsigned nBright = (GetRValue(clr) >> 1) + 2 * GetGValue(clr) + (GetBValue(clr) >> 1);
    if (nBright >= 760) return clr;
    unsigned nLevel = (nBright / 95) * 32;
    return (clr & 0xFF000000u) | nLevel | (nLevel << 8) | (nLevel << 16);
}

int CScreenReader::QuantizeStrobe() {
    // The same reduction as QuantizeColour, written so that the compiler can
    // treat many pixels at once.
    for (COLORREF& clr : m_strobe) {
        const COLORREF v = clr;
        const unsigned nBright = ((v & 0xFF) >> 1) + ((v >> 7) & 0x1FE) + ((v >> 17) & 0x7F);
        // nBright is at most 764, where (n * 690) >> 16 is exactly n / 95.
        const unsigned nLevel = ((nBright * 690) >> 16) * 32;
        const COLORREF grey = (v & 0xFF000000u) | nLevel | (nLevel << 8) | (nLevel << 16);
        clr = nBright < 760 ? grey : v;
    }
    return 1;
}

bool CScreenReader::Pixel(int c, int r, COLORREF& clr) const {
    if (c < 0 || c >= kStrobeColumns || r < 0 || r >= kStrobeRows) return false;
    clr = m_strobe[c * kStrobeRows + r];
    return true;
}

COLORREF CScreenReader::PixelOr(int c, int r) const {
    COLORREF clr = CLR_INVALID;
    Pixel(c, r, clr);
    return clr;
}

bool CScreenReader::IsColumnUniform(int c, COLORREF clr, int nTop, int nBottom) const {
    for (int r = nTop; r <= nBottom; ++r) {
        COLORREF v;
        if (!Pixel(c, r, v) || v != clr) return false;
    }
    return true;
}

bool CScreenReader::IsRowUniform(int r, COLORREF clr, int nLeft, int nRight) const {
    for (int c = nLeft; c <= nRight; ++c) {
        COLORREF v;
        if (!Pixel(c, r, v) || v != clr) return false;
    }
    return true;
}

template <class TPair>
static void AddRect(const COLORREF* pStrip, TPair& pair, int nLeft, int nTop, int nWidth, int nHeight) {
    for (int c = nLeft; c < nLeft + nWidth; ++c) {
        if (c < 0 || c >= kStrobeColumns) continue;
        for (int r = nTop; r < nTop + nHeight; ++r) {
            if (r < 0 || r >= kStrobeRows) continue;
            pair.Add(pStrip[c * kStrobeRows + r]);
            if (pair.bThird) return;
        }
    }
}

// Moves the left edge outwards until G added columns in a row are uniform in
// the colour of the first of them; the column that would bring a third
// colour is left out.
int CScreenReader::ExtendLeft() {
    CColourPair pair;
    AddRect(m_strobe, pair, m_nWordLeft, m_nLineTop, m_nWordWidth, m_nLineHeight);
    if (!pair.IsTwoColour()) return 1;
    if (m_nWordLeft <= 0) return 0;
    int nRun = 0;
    COLORREF clrRef = 0;
    for (;;) {
        --m_nWordLeft;
        ++m_nWordWidth;
        if (nRun == 0) clrRef = StrobeAt(m_nWordLeft, m_nLineTop);
        AddRect(m_strobe, pair, m_nWordLeft, m_nLineTop, 1, m_nLineHeight);
        if (!pair.IsTwoColour()) {
            ++m_nWordLeft;
            --m_nWordWidth;
            return 1;
        }
        if (IsColumnUniform(m_nWordLeft, clrRef, m_nLineTop, m_nLineTop + m_nLineHeight - 1))
            ++nRun;
        else
            nRun = 0;
        if (m_nWordLeft == 0) return 0;
        if (nRun == m_nGap) return 1;
    }
}

// Moves the right edge outwards; the run is counted one column ahead, each
// column beyond the new edge tested against the top pixel of the column
// just added.
int CScreenReader::ExtendRight() {
    CColourPair pair;
    AddRect(m_strobe, pair, m_nWordLeft, m_nLineTop, m_nWordWidth, m_nLineHeight);
    if (!pair.IsTwoColour()) return 1;
    int nRun = 0;
    while (m_nWordLeft + m_nWordWidth < kStrobeColumns && nRun < m_nGap) {
        int n = m_nWordLeft + m_nWordWidth;
        COLORREF clrRef = StrobeAt(n, m_nLineTop);
        ++m_nWordWidth;
        AddRect(m_strobe, pair, n, m_nLineTop, 1, m_nLineHeight);
        if (!pair.IsTwoColour()) {
            --m_nWordWidth;
            return 1;
        }
        // Past the strip's last column there is nothing uniform.
        if (IsColumnUniform(n + 1, clrRef, m_nLineTop, m_nLineTop + m_nLineHeight - 1))
            ++nRun;
        else
            nRun = 0;
    }
    return m_nWordLeft + m_nWordWidth == kStrobeColumns ? 0 : 1;
}

// Upward from the band around the cursor's row: rows are added while the
// rectangle holds two colours, until two uniform rows (each compared with
// the leftmost pixel of the row below it) have been added. 0 when the band
// itself is not two-coloured; bDotCheck tells whether the row above may
// hold dots.
int CScreenReader::GrowLineUp(CColourPair& pair, bool& bDotCheck) {
    const int nLeft = m_nWordLeft, nWidth = m_nWordWidth;
    m_nLineTop = kBandTop;
    m_nLineHeight = kBandHeight;
    AddRect(m_strobe, pair, nLeft, m_nLineTop, nWidth, m_nLineHeight);
    if (!pair.IsTwoColour()) return 0;
    bDotCheck = false;
    int nUniform = 0;
    for (;;) {
        if (nUniform == 2) {
            bDotCheck = true;
            return 1;
        }
        if (!pair.IsTwoColour()) {
            bDotCheck = nUniform == 1 || nUniform == 2;
            return 1;
        }
        const COLORREF clrRef = StrobeAt(nLeft, m_nLineTop);
        --m_nLineTop;
        AddRect(m_strobe, pair, nLeft, m_nLineTop, nWidth, 1);
        if (IsRowUniform(m_nLineTop, clrRef, nLeft, nLeft + nWidth - 1)) {
            ++nUniform;
        } else if (nUniform == 1) {
            ++m_nLineTop;  // the step is undone, the height is not
            bDotCheck = true;
            return 1;
        }
        ++m_nLineHeight;
        if (m_nLineTop > 0) continue;
        bDotCheck = nUniform == 1 || nUniform == 2;
        return 1;
    }
}

// The row above the blank row that ended the upward search may hold the
// dots of i and j: up to three single pixels apart from its first colour.
// The region takes that row only together with the row above it, and only
// when that row is uniform; otherwise it stays where the search stopped.
// Either way the region's top row is a uniform row with no ink on it, as
// the symbol images cut from the region need (ink on an image's border is
// not measured). Points above the strip match nothing.
void CScreenReader::TakeDotRow() {
    const int nLeft = m_nWordLeft, nWidth = m_nWordWidth;
    const int nTop0 = m_nLineTop, nHeight0 = m_nLineHeight;
    m_nLineTop = nTop0 - 1;
    m_nLineHeight = nHeight0 + 1;
    COLORREF clrRef = 0;
    const bool bRef = Pixel(nLeft, m_nLineTop, clrRef);
    int nMiss = 0, nDots = 0;
    bool bEarly = false;
    for (int c = nLeft; c < nLeft + nWidth; ++c) {
        if (nMiss >= 2) {
            bEarly = true;
            break;
        }
        COLORREF v;
        if (bRef && Pixel(c, m_nLineTop, v) && v == clrRef) {
            if (nMiss > 0) ++nDots;
            nMiss = 0;
        } else {
            ++nMiss;
        }
    }
    if (bEarly || nDots == 0 || nDots >= 4) {
        m_nLineTop = nTop0;
        m_nLineHeight = nHeight0;
        return;
    }
    --m_nLineTop;
    ++m_nLineHeight;
    COLORREF clrRow = 0;
    if (!(Pixel(nLeft, m_nLineTop, clrRow) && IsRowUniform(m_nLineTop, clrRow, nLeft, nLeft + nWidth - 1))) {
        m_nLineTop += 2;
        m_nLineHeight -= 2;
    }
}

// Downward: rows are added until one uniform in its own leftmost pixel. 0
// when the line runs into the strip's bottom.
int CScreenReader::GrowLineDown() {
    const int nLeft = m_nWordLeft, nWidth = m_nWordWidth;
    bool bUniform = false;
    CColourPair down;
    AddRect(m_strobe, down, nLeft, m_nLineTop, nWidth, m_nLineHeight);
    while (m_nLineTop + m_nLineHeight < kStrobeRows && !bUniform) {
        if (!down.IsTwoColour()) break;
        const int nRow = m_nLineTop + m_nLineHeight;
        bUniform = IsRowUniform(nRow, StrobeAt(nLeft, nRow), nLeft, nLeft + nWidth - 1);
        ++m_nLineHeight;
        AddRect(m_strobe, down, nLeft, nRow, nWidth, 1);
    }
    return m_nLineTop + m_nLineHeight == kStrobeRows ? 0 : 1;
}

int CScreenReader::FindLineRows() {
    // The colours of the current rectangle, kept up to date as rows are
    // added.
    CColourPair pair;
    bool bDotCheck = false;
    if (GrowLineUp(pair, bDotCheck) == 0) return 0;
    if (bDotCheck) TakeDotRow();
    // A line that reaches the strip's top, or its bottom, is no line: the
    // whole height is taken.
    if (m_nLineTop == 0 || GrowLineDown() == 0) {
        m_nLineTop = 0;
        m_nLineHeight = kStrobeRows;
        return 0;
    }
    return 1;
}

int CScreenReader::FindWordRegion() {
    auto start = [this] {
        m_nWordLeft = kStartLeft;
        m_nWordWidth = kStartWidth;
        m_nLineTop = kStartTop;
        m_nLineHeight = kStartHeight;
    };
    m_nGap = kWordGap;
    start();
    if (ExtendLeft() == 0) return 0;
    if (ExtendRight() == 0) return 0;
    FindLineRows();

    if (m_nLineHeight > kTallLine) {
        m_nGap = kTallLineWordGap;
        start();
        if (ExtendLeft() == 0) return 0;
        if (ExtendRight() == 0) return 0;
        FindLineRows();
    }

    const int nBottom = m_nLineTop + m_nLineHeight - 1;
    if (!IsColumnUniform(m_nWordLeft, StrobeAt(m_nWordLeft, m_nLineTop), m_nLineTop, nBottom)) {
        if (ExtendLeft() == 0) return 0;
        FindLineRows();
    }
    const int nBottom2 = m_nLineTop + m_nLineHeight - 1;
    if (IsColumnUniform(m_nWordLeft + m_nWordWidth, StrobeAt(m_nWordLeft, m_nLineTop), m_nLineTop, nBottom2))
        return 1;
    if (ExtendRight() == 0) return 0;
    return FindLineRows();
}

int CScreenReader::RemoveUnderline() {
    const int L = m_nWordLeft, T = m_nLineTop, W = m_nWordWidth, H = m_nLineHeight;

    // The background is the most frequent colour of the region; the census
    // gives up on a sixth colour. Unreadable points are not counted.
    struct Entry {
        COLORREF clr;
        int nCount;
    };
    Entry aEntries[5] = {};
    int nEntries = 0;
    for (int r = T; r < T + H; ++r) {
        for (int c = L; c < L + W; ++c) {
            COLORREF v;
            if (!Pixel(c, r, v) || v == CLR_INVALID) continue;
            int i = 0;
            while (i < nEntries && aEntries[i].clr != v) ++i;
            if (i == nEntries) {
                if (nEntries == 5) return 0;
                aEntries[nEntries++] = Entry{v, 0};
            }
            ++aEntries[i].nCount;
        }
    }
    if (nEntries == 0) return 1;
    int nBest = 0;
    for (int i = 1; i < nEntries; ++i) {
        if (aEntries[i].nCount > aEntries[nBest].nCount) nBest = i;
    }
    const COLORREF b = aEntries[nBest].clr;

    // In the lower third, long runs of other colours are replaced by the
    // row above them, top to bottom, so that a thick underline goes too.
    auto paintOver = [this](int r, int nFrom, int nTo) {
        for (int k = nFrom; k <= nTo; ++k) m_strobe[k * kStrobeRows + r] = m_strobe[k * kStrobeRows + r - 1];
    };
    for (int r = T + (2 * H) / 3; r < T + H; ++r) {
        if (r < 1 || r >= kStrobeRows) continue;
        int nRun = 0, s = L;
        for (int c = L; c < L + W && c < kStrobeColumns; ++c) {
            if (m_strobe[c * kStrobeRows + r] != b) {
                if (nRun == 0) s = c;
                ++nRun;
            } else {
                if (nRun >= kUnderlineRun) paintOver(r, s, c);
                nRun = 0;
            }
        }
        if (nRun >= kUnderlineRun) paintOver(r, s, L + W - 1);
    }
    return 1;
}

void CScreenReader::CopyColumns(COLORREF* pDest, int nColumn, int nRow, int nColumns, int nRows, int nDestColumn,
                                int nDestRow) const {
    for (int i = 0; i < nColumns; ++i) {
        for (int j = 0; j < nRows; ++j) {
            pDest[(nDestColumn + i) * kGlyphStride + nDestRow + j] = PixelOr(nColumn + i, nRow + j);
        }
    }
}

void CScreenReader::Recognise(int nWidth) {
    GlyphImage glyph{m_glyph, nWidth, m_nLineHeight};
    std::string strText = m_memory.RecogniseSymbol(glyph);
    if (m_pObserver) m_pObserver->OnGlyph(*this, glyph, strText);
    if (m_pExplanation) Explain(glyph, strText);
    m_strResult += strText;
}

void CScreenReader::Explain(const GlyphImage& glyph, const std::string& strText) {
    ExplainedGlyph g;
    g.pixels.assign(glyph.pPixels, glyph.pPixels + kGlyphCells);
    g.nWidth = glyph.nWidth;
    g.nHeight = glyph.nHeight;
    g.strText = strText;
    // The whole image measured again: recognition left the measures of its
    // last piece.
    CGlyphRecogniser& recogniser = m_memory.Recogniser();
    g.nMeasured = recogniser.LoadGlyph(glyph);
    if (g.nMeasured == 1) {
        g.aKeys = recogniser.GlyphKeys();
        g.nPieces = recogniser.GetPieces();
        g.votes = recogniser.CollectVotes();
    }
    m_pExplanation->glyphs.push_back(std::move(g));
}

// Cuts the region at blank columns after ink, and after a column whose first
// ink lies in the line's two bottom rows when the next column is clear from
// one row above that ink down to the bottom; no image is wider than 20.
int CScreenReader::SplitSymbols() {
    const int L = m_nWordLeft, T = m_nLineTop, W = m_nWordWidth, H = m_nLineHeight;
    m_strResult.clear();
    if (W <= 0 || H <= 0 || H > kGlyphRows) return 1;
    const COLORREF b = PixelOr(L, T);
    auto isBackground = [&](int c, int r) {
        COLORREF v;
        return Pixel(c, r, v) && v == b;
    };
    auto fillBackground = [&](int nColumn) {
        for (int j = 0; j < H; ++j) m_glyph[nColumn * kGlyphStride + j] = b;
    };

    int s = L, k = 1;
    bool bInk = false;
    while (s + k <= L + W) {
        const int c = s + k - 1;
        int r = T;
        while (r < T + H && isBackground(c, r)) ++r;
        if (r == T + H) {
            if (bInk) {
                const int n = k < kMaxCopiedColumns ? k : kMaxCopiedColumns;
                fillBackground(0);
                CopyColumns(m_glyph, s, T, n, H, 1, 0);
                Recognise(n + 1);
                s = s + n - 1;
                k = 0;
                bInk = false;
            }
        } else {
            bInk = true;
            bool bCut = r >= T + H - 2 && isBackground(c + 1, r - 1);
            for (int q = r; bCut && q < T + H; ++q) bCut = isBackground(c + 1, q);
            if (bCut) {
                const int n = k < kMaxCopiedColumns ? k : kMaxCopiedColumns;
                CopyColumns(m_glyph, s, T, n, H, 0, 0);
                fillBackground(n);
                Recognise(n + 1);
                s = s + n;
                k = 0;
                bInk = false;
            }
        }
        ++k;
    }
    return 1;
}
