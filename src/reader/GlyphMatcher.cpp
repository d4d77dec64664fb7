#include "reader/GlyphMatcher.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Readings kept per column while cutting.
constexpr int kKeep = 6;
// Rows by which a template's ink may miss the ink over its columns.
constexpr int kRowSlack = 1;
// Columns a glyph may share with the one before it (kerning, overhangs,
// the smoothed edges of touching letters).
constexpr int kMaxOverlap = 2;
// The share (per cent) of a glyph's ink and the pixels' ink under it in
// which they may differ where the glyph is taken.
constexpr int kMaxDifference = 40;
// Where near misses are let in: a glyph whose shape misses the pixels'
// here and there, or which differs from them by up to this share, costs
// that and kNearMissPixels full pixels more (ink no glyph explains costs
// all of its own).
constexpr int kNearMissDifference = 65;
constexpr int kNearMissPixels = 2;
// How much dearer than a reading that reaches as far a reading may be and
// still be followed: full pixels, or a share (per cent) of the word's ink.
constexpr int kBeamPixels = 6;
constexpr int kBeamShare = 8;
// Ink of more than this many full pixels that no glyph explains is a glyph
// of its own, unknown.
constexpr int kUnknownPixels = 3;
// A template column without solid ink, in the shapes laid out for the
// quick comparison; and the columns that comparison takes at a step.
constexpr std::int16_t kNoSolid = INT16_MIN;
constexpr int kShapeStep = 8;
#if defined(__SSE2__)
// The bits set in each byte.
constexpr std::array<std::uint8_t, 256> kBits = [] {
    std::array<std::uint8_t, 256> a{};
    for (int n = 1; n < 256; ++n) a[n] = static_cast<std::uint8_t>((n & 1) + a[n >> 1]);
    return a;
}();
#endif

// Where a glyph starts before the pen of the glyph before would put it: the
// font's kerning and the rounding of pen positions move it back by up to
// a pixel and a half, or a share (in 1/64) of the size for large text;
// what goes farther back costs this many full pixels per pixel. Two glyphs
// cut out of one wider letter (r and n of an m, ! and K of a bold K) stand
// closer than their advances allow.
constexpr int kPenSlack64 = 96;
constexpr int kPenSlackShare64 = 5;  // 0.08 of the size
constexpr int kPenBackPixels = 2;

struct Entry {
    long long nCost;
    int nFrom;    // state the step came from
    int nRank;    // which of its entries
    int nClass;   // -2 start, -1 a blank or unexplained column, else a class
    int nPhase;
    int nLeft;    // first column of the step
    int nGlyphCost;
    std::uint64_t nHash;  // the classes so far, to keep readings apart
    // Where the last glyph's advance puts the pen (strip column, in 1/64),
    // INT_MIN before the first glyph.
    int nPen64;
};

// The readings kept for one column, cheapest first, in place: one more
// than are kept, for the moment between taking a reading and dropping the
// dearest.
class CKept {
public:
    CKept() {}
    int size() const { return m_n; }
    bool empty() const { return m_n == 0; }
    Entry* begin() { return m_a; }
    Entry* end() { return m_a + m_n; }
    const Entry* begin() const { return m_a; }
    const Entry* end() const { return m_a + m_n; }
    Entry& operator[](int i) { return m_a[i]; }
    const Entry& operator[](int i) const { return m_a[i]; }
    const Entry& front() const { return m_a[0]; }
    const Entry& back() const { return m_a[m_n - 1]; }
    void push_back(const Entry& e) { m_a[m_n++] = e; }
    void insert(Entry* pos, const Entry& e) {
        std::move_backward(pos, end(), end() + 1);
        *pos = e;
        ++m_n;
    }
    void pop_back() { --m_n; }

private:
    Entry m_a[kKeep + 1];
    int m_n = 0;
};

// A vector whose buffer is kept between uses on one thread: a read matches
// its line several times, and each match would otherwise allocate and free
// as much again. It starts empty, with the capacity of an earlier one.
template <class T>
class CReused : public std::vector<T> {
public:
    CReused() {
        std::vector<std::vector<T>>& pool = Pool();
        pool.reserve(kSpare);
        if (!pool.empty()) {
            this->swap(pool.back());
            pool.pop_back();
            this->clear();
        }
    }
    CReused(const CReused&) = delete;
    CReused& operator=(const CReused& o) {
        std::vector<T>::operator=(o);
        return *this;
    }
    ~CReused() {
        // The pool's room was reserved: giving the buffer back allocates
        // nothing.
        std::vector<std::vector<T>>& pool = Pool();
        if (pool.size() < pool.capacity()) {
            pool.emplace_back();
            pool.back().swap(*this);
        }
    }

private:
    static constexpr std::size_t kSpare = 16;
    static std::vector<std::vector<T>>& Pool() {
        thread_local std::vector<std::vector<T>> pool;
        return pool;
    }
};

// Over n bytes: the sum of |a - b| and the sum of a, leaving out the bytes
// where the mask m (when bMasked) is set.
template <bool bMasked>
inline void AddDifference(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* m, int n, int& nDiff,
                          int& nSum) {
    int j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i diff = zero, sum = zero;
    auto add = [&](__m128i va, __m128i vb, __m128i vm) {
        if (bMasked) {
            va = _mm_andnot_si128(vm, va);
            vb = _mm_andnot_si128(vm, vb);
        }
        diff = _mm_add_epi64(diff, _mm_sad_epu8(va, vb));
        sum = _mm_add_epi64(sum, _mm_sad_epu8(va, zero));
    };
    for (; j + 16 <= n; j += 16)
        add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j)),
            bMasked ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + j)) : zero);
    if (j + 8 <= n) {
        add(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + j)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + j)),
            bMasked ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + j)) : zero);
        j += 8;
    }
    nDiff += _mm_cvtsi128_si32(diff) + _mm_cvtsi128_si32(_mm_srli_si128(diff, 8));
    nSum += _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8));
#endif
    for (; j < n; ++j) {
        if (bMasked && m[j]) continue;
        const int d = static_cast<int>(a[j]) - static_cast<int>(b[j]);
        nSum += a[j];
        nDiff += d < 0 ? -d : d;
    }
}

// Over n bytes: the sum of how far a exceeds b, leaving out the bytes where
// the mask m (when bMasked) is set.
template <bool bMasked>
inline int Excess(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* m, int n) {
    int nExcess = 0, j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    auto add = [&](__m128i va, __m128i vb, __m128i vm) {
        __m128i over = _mm_subs_epu8(va, vb);
        if (bMasked) over = _mm_andnot_si128(vm, over);
        sum = _mm_add_epi64(sum, _mm_sad_epu8(over, zero));
    };
    for (; j + 16 <= n; j += 16)
        add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j)),
            bMasked ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + j)) : zero);
    if (j + 8 <= n) {
        add(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + j)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + j)),
            bMasked ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + j)) : zero);
        j += 8;
    }
    nExcess = _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8));
#endif
    for (; j < n; ++j)
        if (!bMasked || !m[j]) nExcess += std::max(0, static_cast<int>(a[j]) - static_cast<int>(b[j]));
    return nExcess;
}

// The columns of a template of nWidth columns, the first nShared shared
// with the glyph before, whose lowest ink must be the template's: the last
// kMaxOverlap columns may hold the next glyph's too (the hook of a j or a
// y under an n or a T), which may reach lower.
inline int InnerColumns(int nWidth, int nShared) {
    return std::max(nShared + 1, nWidth - kMaxOverlap);
}

// The line's coverage for one font choice and baseline, and the cost of a
// template placed on it.
class CPlacement {
public:
    // Only the columns from nFrom up to nTo are laid out (a few placements
    // are asked about, not the whole line), though a template may lie
    // wherever the line's columns reach.
    CPlacement(const CInkCoverage& cov, const LineMetrics& line, const CGlyphSet& set, int nBaselineShift,
               int nFrom = INT_MIN, int nTo = INT_MAX) {
        m_nBase = line.nBaseline + nBaselineShift;
        const int nPad = static_cast<int>(set.Choice().dPixelSize) + 4;
        m_nLineCol0 = std::max(0, line.nLeft - 2);
        m_nLineColEnd = std::min(cov.Columns(), line.nRight + 3);
        m_nCol0 = std::max(m_nLineCol0, nFrom);
        const int nColEnd = std::min(m_nLineColEnd, nTo);
        m_nCols = std::max(0, nColEnd - m_nCol0);
        m_nRow0 = std::min(line.nTop, m_nBase) - nPad;
        m_nRows = std::max(line.nBottom, m_nBase) + nPad - m_nRow0 + 1;
        m_px.assign(static_cast<std::size_t>(m_nCols) * m_nRows * 3, 0);
        m_colMass.assign(m_nCols, 0);
        m_colTop.assign(m_nCols, -1);
        m_colBottom.assign(m_nCols, -1);
        m_solidTop.assign(m_nCols, -1);
        m_solidBottom.assign(m_nCols, -1);
        m_unknown.assign(static_cast<std::size_t>(m_nCols) * m_nRows, 0);
        m_colUnknown.assign(m_nCols, 0);
        for (int c = m_nCol0; c < nColEnd; ++c) {
            const int i = c - m_nCol0;
            for (int r = std::max(line.nTop, 0); r <= line.nBottom && r < cov.Rows(); ++r) {
                const std::uint8_t* s = cov.At(c, r);
                if (cov.IsRule(c, r)) {
                    m_unknown[static_cast<std::size_t>(i) * m_nRows + (r - m_nRow0)] = 1;
                    m_colUnknown[i] = 1;
                }
                std::uint8_t* d = &m_px[(static_cast<std::size_t>(i) * m_nRows + (r - m_nRow0)) * 3];
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                const int n = s[0] + s[1] + s[2];
                m_colMass[i] += n;
                if (n >= 3 * CTextLine::kInk) {
                    if (m_colTop[i] < 0) m_colTop[i] = r;
                    m_colBottom[i] = r;
                }
                if (n >= 3 * CGlyphSet::kSolid) {
                    if (m_solidTop[i] < 0) m_solidTop[i] = r;
                    m_solidBottom[i] = r;
                }
            }
            m_nMass += m_colMass[i];
        }
        // Where a cleared rule lies under a column's ink, the letter may go
        // on into the rule's rows.
        m_colBottomMax = m_colBottom;
        m_solidBottomMax = m_solidBottom;
        for (int i = 0; i < m_nCols; ++i) {
            if (!m_colUnknown[i]) continue;
            int nLowest = -1;
            for (int y = 0; y < m_nRows; ++y)
                if (m_unknown[static_cast<std::size_t>(i) * m_nRows + y]) nLowest = m_nRow0 + y;
            if (m_colBottom[i] >= 0) m_colBottomMax[i] = std::max(m_colBottom[i], nLowest);
            if (m_solidBottom[i] >= 0) m_solidBottomMax[i] = std::max(m_solidBottom[i], nLowest);
        }
        // The pixels under a cleared rule as a mask over the coverage's
        // bytes, for the columns that hold any.
        if (std::find(m_colUnknown.begin(), m_colUnknown.end(), 1) != m_colUnknown.end()) {
            m_unknownBytes.assign(m_px.size(), 0);
            for (std::size_t n = 0; n < m_unknown.size(); ++n)
                if (m_unknown[n]) m_unknownBytes[3 * n] = m_unknownBytes[3 * n + 1] = m_unknownBytes[3 * n + 2] = 0xFF;
        }
        // The solid rows again, as the quick shape comparison takes them:
        // the rows a template's solid ink may begin and end on, and columns
        // past the end that fit nothing.
        const std::size_t nPadded = static_cast<std::size_t>(m_nCols) + kShapeStep;
        m_shapeTop.assign(nPadded, -1);
        m_shapeLow.assign(nPadded, 0);
        m_shapeHigh.assign(nPadded, 0);
        for (int i = 0; i < m_nCols; ++i) {
            m_shapeTop[i] = static_cast<std::int16_t>(m_solidTop[i]);
            m_shapeLow[i] = static_cast<std::int16_t>(m_solidBottom[i] - 1);
            m_shapeHigh[i] = static_cast<std::int16_t>(m_solidBottomMax[i] + 1);
        }
    }

    int Col0() const { return m_nCol0; }
    int Cols() const { return m_nCols; }
    long long Mass() const { return m_nMass; }
    int ColumnMass(int i) const { return m_colMass[i]; }
    int ColumnTop(int i) const { return m_colTop[i]; }
    int ColumnBottom(int i) const { return m_colBottom[i]; }
    // The lowest row the column's ink may reach (below its last ink where a
    // cleared rule lies under it).
    int ColumnBottomMax(int i) const { return m_colBottomMax[i]; }
    // Whether strip row r of column i lies under a cleared rule.
    bool Unknown(int i, int r) const {
        const int y = r - m_nRow0;
        return y >= 0 && y < m_nRows && m_unknown[static_cast<std::size_t>(i) * m_nRows + y] != 0;
    }
    int Base() const { return m_nBase; }

    // Whether the template's solid ink, column by column, lies where the
    // pixels' does (a row off allowed, and a column or two that another
    // glyph's ink or a blurred edge changes): for a template whose solid
    // rows are laid out on the strip's rows (kNoSolid where a column has
    // none, and past its width up to a whole step), several columns at a
    // time.
    bool ShapeFits(const std::int16_t* pTop, const std::int16_t* pBottom, int nWidth, int c, int nShared) const {
        const int i0 = c - m_nCol0;
        const int nAllowed = nWidth >= 8 ? 2 : 1;
        // The columns the next glyph may share: its ink there (a descender
        // hooked back under this glyph) may reach lower than this one's.
        const int nInner = InnerColumns(nWidth, nShared);
        int nMisses = 0;
#if defined(__SSE2__)
        static_assert(kShapeStep == 8, "eight columns of 16 bits to a step");
        const __m128i none = _mm_set1_epi16(kNoSolid);
        const __m128i minus1 = _mm_set1_epi16(-1), minus2 = _mm_set1_epi16(-2), two = _mm_set1_epi16(2);
        const __m128i shared = _mm_set1_epi16(static_cast<std::int16_t>(nShared - 1));
        const __m128i inner = _mm_set1_epi16(static_cast<std::int16_t>(nInner));
        __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        for (int k = 0; k < nWidth; k += kShapeStep) {
            auto load = [](const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            const __m128i tTop = load(pTop + k), tBottom = load(pBottom + k);
            const __m128i oTop = load(&m_shapeTop[i0 + k]);
            const __m128i d = _mm_sub_epi16(oTop, tTop);
            __m128i ok = _mm_and_si128(_mm_cmpgt_epi16(oTop, minus1),
                                       _mm_and_si128(_mm_cmpgt_epi16(d, minus2), _mm_cmplt_epi16(d, two)));
            ok = _mm_andnot_si128(
                _mm_and_si128(_mm_cmplt_epi16(tBottom, load(&m_shapeLow[i0 + k])), _mm_cmplt_epi16(lanes, inner)), ok);
            ok = _mm_andnot_si128(_mm_cmpgt_epi16(tBottom, load(&m_shapeHigh[i0 + k])), ok);
            const __m128i care = _mm_and_si128(_mm_cmpgt_epi16(tTop, none), _mm_cmpgt_epi16(lanes, shared));
            // One bit per column (the lanes' signs packed to bytes).
            const __m128i fail = _mm_andnot_si128(ok, care);
            nMisses += kBits[_mm_movemask_epi8(_mm_packs_epi16(fail, fail)) & 0xFF];
            if (nMisses > nAllowed) return false;
            lanes = _mm_add_epi16(lanes, _mm_set1_epi16(kShapeStep));
        }
#else
        for (int k = nShared; k < nWidth; ++k) {
            if (pTop[k] == kNoSolid) continue;
            const int i = i0 + k;
            const bool bFits = m_shapeTop[i] >= 0 && std::abs(m_shapeTop[i] - pTop[k]) <= 1 &&
                               (pBottom[k] >= m_shapeLow[i] || k >= nInner) && pBottom[k] <= m_shapeHigh[i];
            if (!bFits && ++nMisses > nAllowed) return false;
        }
#endif
        return true;
    }

    // The cost of template t with its first column at strip column c; the
    // first nShared columns are shared with the glyph before, so only ink
    // the template adds beyond what is there counts in them. INT_MAX when
    // the cost exceeds nLimit or the template's ink cannot be there.
    int Cost(const GlyphTemplate& t, int c, int nShared, int nLimit) const {
        if (c < m_nLineCol0 || c + t.nWidth > m_nLineColEnd || nShared >= t.nWidth) return INT_MAX;
        if (c < m_nCol0 || c + t.nWidth > m_nCol0 + m_nCols) return INT_MAX;  // outside the columns laid out
        // The ink's top and bottom rows over these columns must be the
        // template's, and the ink per column bounds the cost from below.
        const int nTopRow = m_nBase + 1 - t.nTop;  // strip row of the template's row 0
        int nObsTop = INT_MAX, nObsBottom = -1, nObsBottomMax = -1;
        int nBound = 0;
        const int nInner = InnerColumns(t.nWidth, nShared);
        for (int k = nShared; k < t.nWidth; ++k) {
            const int i = c + k - m_nCol0;
            if (m_colTop[i] >= 0) {
                nObsTop = std::min(nObsTop, m_colTop[i]);
                if (k < nInner) nObsBottom = std::max(nObsBottom, m_colBottom[i]);
                nObsBottomMax = std::max(nObsBottomMax, m_colBottomMax[i]);
            }
            nBound += std::abs(m_colMass[i] - t.columnMass[k]);
            if (nBound > nLimit) return INT_MAX;
        }
        if (nObsBottomMax < 0) return INT_MAX;
        const int nInkBottom = nTopRow + t.nInkBottom;
        if (std::abs(nObsTop - (nTopRow + t.nInkTop)) > kRowSlack || nInkBottom < nObsBottom - kRowSlack ||
            nInkBottom > nObsBottomMax + kRowSlack)
            return INT_MAX;
        int nCost = 0;
        const int yFirst = std::max(0, m_nRow0 - nTopRow);
        const int yEnd = std::min(t.nHeight, m_nRow0 + m_nRows - nTopRow);
        for (int k = 0; k < t.nWidth; ++k) {
            const int i = c + k - m_nCol0;
            const std::uint8_t* pT = &t.coverage[static_cast<std::size_t>(k) * t.nHeight * 3];
            const std::uint8_t* pO = &m_px[(static_cast<std::size_t>(i) * m_nRows + (nTopRow - m_nRow0)) * 3];
            // Template rows beyond the line's image meet no ink.
            for (int y = 0; y < yFirst; ++y) nCost += pT[3 * y] + pT[3 * y + 1] + pT[3 * y + 2];
            for (int y = yEnd; y < t.nHeight; ++y) nCost += pT[3 * y] + pT[3 * y + 1] + pT[3 * y + 2];
            const int nBytes = 3 * (yEnd - yFirst);
            if (m_colUnknown[i]) {
                // Pixels under a cleared rule cost nothing either way.
                const std::uint8_t* pM =
                    &m_unknownBytes[(static_cast<std::size_t>(i) * m_nRows + (nTopRow - m_nRow0)) * 3];
                if (k < nShared) {
                    if (nBytes > 0) nCost += Excess<true>(pT + 3 * yFirst, pO + 3 * yFirst, pM + 3 * yFirst, nBytes);
                } else {
                    int nInside = 0, nDiff = 0;
                    if (nBytes > 0)
                        AddDifference<true>(pO + 3 * yFirst, pT + 3 * yFirst, pM + 3 * yFirst, nBytes, nDiff, nInside);
                    nCost += nDiff + m_colMass[i] - nInside;
                }
            } else if (k < nShared) {
                if (nBytes > 0) nCost += Excess<false>(pT + 3 * yFirst, pO + 3 * yFirst, nullptr, nBytes);
            } else {
                int nInside = 0, nDiff = 0;
                if (nBytes > 0) AddDifference<false>(pO + 3 * yFirst, pT + 3 * yFirst, nullptr, nBytes, nDiff, nInside);
                nCost += nDiff;
                // The line's ink in this column above and below the template.
                nCost += m_colMass[i] - nInside;
            }
            if (nCost > nLimit) return INT_MAX;
        }
        return nCost;
    }

private:
    int m_nBase = 0;
    int m_nCol0 = 0, m_nCols = 0, m_nRow0 = 0, m_nRows = 0;
    int m_nLineCol0 = 0, m_nLineColEnd = 0;  // the columns a template may lie on
    CReused<std::uint8_t> m_px;  // column-major, 3 per pixel; zero outside the line's rows
    CReused<int> m_colMass;      // per column, within the line's rows
    CReused<int> m_colTop, m_colBottom;  // rows with ink, -1 none
    CReused<int> m_solidTop, m_solidBottom;  // rows with solid ink, -1 none
    CReused<int> m_colBottomMax, m_solidBottomMax;
    CReused<std::int16_t> m_shapeTop, m_shapeLow, m_shapeHigh;  // solid top, and the bounds of the bottom
    CReused<std::uint8_t> m_unknown;     // per pixel: under a cleared rule
    CReused<std::uint8_t> m_colUnknown;  // per column: any such pixel
    CReused<std::uint8_t> m_unknownBytes;  // per byte of m_px: under a cleared rule (only where a column has one)
    long long m_nMass = 0;
};

// The templates of a set by width and by the strip row of their first ink
// (on a given baseline), so that from a column only those whose ink can lie
// over the columns there are looked at. Within a cell the templates keep
// the set's order (class, then phase).
class CTemplateIndex {
public:
    struct Ref {
        int nClass;
        int nPhase;
        int nInkBottom;  // strip rows of the template's last ink and of its row 0
        int nRowOfTop;
        int nWidth;
        int nShape;      // where its solid rows and masses begin in shapeTop, shapeBottom and mass
    };

    CTemplateIndex(const CGlyphSet& set, int nBase) : m_classes(set.Classes()) {
        // One look at each template's measures; its columns are looked at
        // only when it is first compared (most never are).
        struct Measures {
            int nWidth, nRowOfTop, nInkTop, nInkBottom;
        };
        CReused<Measures> measures;
        int nTemplates = 0;
        for (const auto& cls : m_classes) {
            for (const GlyphTemplate& t : cls.phases) {
                const int nRowOfTop = nBase + 1 - t.nTop;
                measures.push_back(Measures{t.nWidth, nRowOfTop, nRowOfTop + t.nInkTop, nRowOfTop + t.nInkBottom});
                if (t.nWidth < 1) continue;
                ++nTemplates;
                nWidest = std::max(nWidest, t.nWidth);
                nTopMin = std::min(nTopMin, nRowOfTop + t.nInkTop);
                nTopMax = std::max(nTopMax, nRowOfTop + t.nInkTop);
            }
        }
        if (nTopMin > nTopMax) nTopMin = nTopMax = 0;
        m_nSpan = nTopMax - nTopMin + 1;
        const int nCells = nWidest * m_nSpan;
        cellStart.assign(static_cast<std::size_t>(nCells) + 1, 0);
        for (const Measures& m : measures)
            if (m.nWidth >= 1) ++cellStart[Cell(m.nWidth, m.nInkTop) + 1];
        for (int n = 0; n < nCells; ++n) cellStart[n + 1] += cellStart[n];
        refs.resize(static_cast<std::size_t>(nTemplates));
        m_shaped.assign(static_cast<std::size_t>(nTemplates), 0);
        int nShape = 0;
        CReused<int> next;
        next.assign(cellStart.begin(), cellStart.end() - 1);
        const Measures* pMeasures = measures.data();
        for (int g = 0; g < static_cast<int>(m_classes.size()); ++g) {
            const int nPhases = static_cast<int>(m_classes[g].phases.size());
            for (int p = 0; p < nPhases; ++p) {
                const Measures& m = *pMeasures++;
                if (m.nWidth < 1) continue;
                refs[next[Cell(m.nWidth, m.nInkTop)]++] = Ref{g, p, m.nInkBottom, m.nRowOfTop, m.nWidth, nShape};
                nShape += (m.nWidth + kShapeStep - 1) / kShapeStep * kShapeStep;
            }
        }
        shapeTop.resize(static_cast<std::size_t>(nShape));
        shapeBottom.resize(static_cast<std::size_t>(nShape));
        mass.resize(static_cast<std::size_t>(nShape));
    }

    // Lays out the solid rows (on the strip's rows, kNoSolid where a column
    // has none and past the width up to a whole step) and the column masses
    // of refs[n], the first time it is asked for.
    void Shape(int n) {
        if (m_shaped[n]) return;
        m_shaped[n] = 1;
        const Ref& ref = refs[n];
        const GlyphTemplate& t = m_classes[ref.nClass].phases[ref.nPhase];
        const int nRowOfTop = ref.nRowOfTop;
        const int nPadded = (t.nWidth + kShapeStep - 1) / kShapeStep * kShapeStep;
        for (int k = 0; k < nPadded; ++k) {
            const bool bSolid = k < t.nWidth && t.solidTop[k] >= 0;
            shapeTop[ref.nShape + k] = bSolid ? static_cast<std::int16_t>(nRowOfTop + t.solidTop[k]) : kNoSolid;
            shapeBottom[ref.nShape + k] = bSolid ? static_cast<std::int16_t>(nRowOfTop + t.solidBottom[k]) : kNoSolid;
            mass[ref.nShape + k] = k < t.nWidth ? t.columnMass[k] : 0;
        }
    }

    int Cell(int nWidth, int nInkTop) const { return (nWidth - 1) * m_nSpan + (nInkTop - nTopMin); }

    int nWidest = 1;
    int nTopMin = INT_MAX, nTopMax = INT_MIN;
    CReused<int> cellStart;  // per cell its first ref, and the end
    CReused<Ref> refs;
    CReused<std::int16_t> shapeTop, shapeBottom;
    CReused<int> mass;  // the templates' ink per column

private:
    const std::vector<CGlyphSet::GlyphClass>& m_classes;
    CReused<std::uint8_t> m_shaped;  // per ref: laid out
    int m_nSpan = 1;
};

// The width of the set's widest template.
int WidestOf(const CGlyphSet& set) {
    int nWidest = 0;
    for (const auto& cls : set.Classes())
        for (const GlyphTemplate& t : cls.phases) nWidest = std::max(nWidest, t.nWidth);
    return nWidest;
}

// Unknown ink a column wide (two for large text) that touches a glyph and
// lies within its rows is that glyph drawn a column wider than the font
// renders it (another client's hinting), not a letter of its own: no "?"
// stands for it. Its ink still counts in the reading's cost.
constexpr double kSliverSize = 24.0;  // pixels of size per column of a sliver
constexpr int kSliverRowSlack = 1;

bool IsSliver(const CPlacement& place, const CGlyphSet& set, int nLeft, int nRight, const Entry* pLeft,
              const MatchedGlyph* pRight) {
    const int nColumns = 1 + static_cast<int>(set.Choice().dPixelSize / kSliverSize);
    if (nRight - nLeft + 1 > nColumns) return false;
    int nTop = INT_MAX, nBottom = -1;
    for (int c = nLeft; c <= nRight; ++c) {
        const int i = c - place.Col0();
        if (i < 0 || i >= place.Cols() || place.ColumnTop(i) < 0) continue;
        nTop = std::min(nTop, place.ColumnTop(i));
        nBottom = std::max(nBottom, place.ColumnBottom(i));
    }
    if (nBottom < 0) return true;
    auto within = [&](int nClass, int nPhase) {
        const GlyphTemplate& t = set.Classes()[nClass].phases[nPhase];
        const int nRow0 = place.Base() + 1 - t.nTop;
        return nTop >= nRow0 + t.nInkTop - kSliverRowSlack && nBottom <= nRow0 + t.nInkBottom + kSliverRowSlack;
    };
    if (pRight && pRight->nLeft <= nRight + 1 && within(pRight->nClass, pRight->nPhase)) return true;
    if (pLeft && pLeft->nClass >= 0) {
        const int nLeftEnd = pLeft->nLeft + set.Classes()[pLeft->nClass].phases[pLeft->nPhase].nWidth - 1;
        if (nLeftEnd >= nLeft - 1 && within(pLeft->nClass, pLeft->nPhase)) return true;
    }
    return false;
}

std::uint64_t HashWith(std::uint64_t h, int nClass) {
    return (h ^ static_cast<std::uint64_t>(nClass + 7)) * 1099511628211ull;
}

}  // namespace

double WordMatch::Quality() const {
    if (nMass <= 0) return 1e9;
    return static_cast<double>(nCost - nPenalties) / static_cast<double>(nMass);
}

std::vector<std::pair<int, int>> CGlyphMatcher::Alternatives(const CInkCoverage& coverage, const LineMetrics& line,
                                                             const CGlyphSet& set, int nBaselineShift, int nLeft,
                                                             int nCount) {
    const CPlacement place(coverage, line, set, nBaselineShift, nLeft, nLeft + WidestOf(set));
    std::vector<std::pair<int, int>> out;
    for (int g = 0; g < static_cast<int>(set.Classes().size()); ++g) {
        int nBest = INT_MAX;
        for (const GlyphTemplate& t : set.Classes()[g].phases) nBest = std::min(nBest, place.Cost(t, nLeft, 0, INT_MAX - 1));
        if (nBest != INT_MAX) out.emplace_back(g, nBest);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (static_cast<int>(out.size()) > nCount) out.resize(nCount);
    return out;
}

std::vector<std::vector<CGlyphMatcher::PlacedCost>> CGlyphMatcher::CostsAt(
    const CInkCoverage& coverage, const LineMetrics& line, const CGlyphSet& set, int nBaselineShift,
    const std::vector<std::pair<int, std::vector<int>>>& queries) {
    int nFrom = INT_MAX, nTo = INT_MIN;
    for (const auto& query : queries) {
        nFrom = std::min(nFrom, query.first);
        nTo = std::max(nTo, query.first);
    }
    const int nWidest = WidestOf(set);
    const CPlacement place(coverage, line, set, nBaselineShift, nFrom, nTo > INT_MAX - nWidest ? INT_MAX : nTo + nWidest);
    std::vector<std::vector<PlacedCost>> out(queries.size());
    for (std::size_t q = 0; q < queries.size(); ++q) {
        for (int g : queries[q].second) {
            if (g < 0 || g >= static_cast<int>(set.Classes().size())) continue;
            PlacedCost best{g, 0, 0, INT_MAX};
            const auto& phases = set.Classes()[g].phases;
            for (int p = 0; p < static_cast<int>(phases.size()); ++p) {
                const int nCost = place.Cost(phases[p], queries[q].first, 0, INT_MAX - 1);
                if (nCost < best.nCost || p == 0) best = PlacedCost{g, p, phases[p].nWidth, nCost};
            }
            out[q].push_back(best);
        }
    }
    return out;
}

std::vector<WordMatch> CGlyphMatcher::Match(const CInkCoverage& cov, const LineMetrics& line, const CGlyphSet& set,
                                            int nBaselineShift, int nBest, bool bNearMisses, long long nBelow) {
    std::vector<WordMatch> results;
    if (line.nRight < line.nLeft || set.Classes().empty()) return results;
    const CPlacement place(cov, line, set, nBaselineShift);
    const int nCol0 = place.Col0();
    const int nStates = place.Cols() + 1;
    if (nStates < 2) return results;

    CReused<CKept> dp;
    dp.resize(static_cast<std::size_t>(nStates));
    dp[0].push_back(Entry{0, -1, 0, -2, 0, nCol0, 0, 1469598103934665603ull, INT_MIN});
    const int nPenSlack64 =
        std::max(kPenSlack64, static_cast<int>(set.Choice().dPixelSize * kPenSlackShare64 + 0.5));
    auto byCost = [](const Entry& a, const Entry& b) { return a.nCost < b.nCost; };
    CReused<long long> reached;
    auto push = [&](int s, const Entry& e) {
        // Costs only grow along a way through the word: one that costs
        // nBelow already ends no cheaper, and is not kept, nor counted as
        // reaching its column.
        if (e.nCost >= nBelow) return;
        CKept& v = dp[s];
        reached[s] = std::min(reached[s], e.nCost);
        if (static_cast<int>(v.size()) == kKeep && e.nCost >= v.back().nCost) return;
        for (Entry& x : v) {
            if (x.nHash == e.nHash) {
                // The same reading again: the cheaper way to it stays.
                if (e.nCost < x.nCost) {
                    x = e;
                    std::sort(v.begin(), v.end(), byCost);
                }
                return;
            }
        }
        v.insert(std::upper_bound(v.begin(), v.end(), e, byCost), e);
        if (static_cast<int>(v.size()) > kKeep) v.pop_back();
    };

    const auto& classes = set.Classes();
    // A glyph costs its penalty once for every letter it reads as: a
    // ligature of three letters is no cheaper a reading than the three.
    CReused<int> penalty;
    penalty.resize(classes.size());
    for (std::size_t g = 0; g < classes.size(); ++g) {
        const std::size_t nLetters = CandidateChars()[classes[g].chars.front()].str1251.size();
        penalty[g] = kGlyphPenalty * static_cast<int>(std::max<std::size_t>(1, nLetters));
    }
    CTemplateIndex index(set, place.Base());
    // No step goes farther than the widest template: from a column on,
    // only that many columns can be reached or asked about.
    const int nWidest = index.nWidest;
    struct Fit {
        int nClass;
        int nPhase;
        long long nBound;  // near misses ranked after the shapes that fit
        bool bShape;
    };
    CReused<Fit> fits;
    CReused<int> aTop, aBottom, aBottomMax;
    // Columns reached so far, cheapest first from the right: a column whose
    // best reading costs much more than one that reaches as far or farther
    // is not worth going on from.
    const long long nBeam = std::max<long long>(kBeamPixels * 3 * 255, place.Mass() * kBeamShare / 100);
    reached.assign(static_cast<std::size_t>(nStates), LLONG_MAX);
    reached[0] = 0;
    CReused<long long> suffix;
    suffix.assign(static_cast<std::size_t>(nStates), LLONG_MAX);
    // The ink of the columns before each.
    CReused<long long> prefix;
    prefix.assign(static_cast<std::size_t>(nStates), 0);
    for (int i = 1; i < nStates; ++i) prefix[i] = prefix[i - 1] + place.ColumnMass(i - 1);
    for (int s = 0; s < nStates - 1; ++s) {
        if (dp[s].empty()) continue;
        // The cheapest reading so far that reaches column i or beyond. No
        // reading reaches past nHorizon yet (the steps so far started left
        // of s), and nothing beyond it is asked about from s.
        const int nHorizon = std::min(nStates - 1, s + nWidest);
        suffix[nHorizon] = reached[nHorizon];
        for (int i = nHorizon - 1; i > s; --i) suffix[i] = std::min(suffix[i + 1], reached[i]);
        const long long nFarther = s + 1 < nStates ? suffix[s + 1] : LLONG_MAX;
        if (nFarther != LLONG_MAX && dp[s][0].nCost > nFarther + nBeam) continue;
        const int c = nCol0 + s;
        const int nColumnMass = place.ColumnMass(s);
        // A blank column, or one whose ink no glyph explains.
        for (int k = 0; k < static_cast<int>(dp[s].size()); ++k) {
            const Entry& e = dp[s][k];
            push(s + 1, Entry{e.nCost + nColumnMass, s, k, -1, 0, c, nColumnMass, e.nHash, e.nPen64});
        }
        const long long nBestHere = dp[s][0].nCost;
        // The ink's top and bottom rows over the columns from here on, by
        // how many columns.
        aTop.assign(1, INT_MAX);
        aBottom.assign(1, -1);
        aBottomMax.assign(1, -1);
        for (int i = s; i < nHorizon; ++i) {
            int nTop = aTop.back(), nBottom = aBottom.back(), nBottomMax = aBottomMax.back();
            if (place.ColumnTop(i) >= 0) {
                nTop = std::min(nTop, place.ColumnTop(i));
                nBottom = std::max(nBottom, place.ColumnBottom(i));
                nBottomMax = std::max(nBottomMax, place.ColumnBottomMax(i));
            }
            aTop.push_back(nTop);
            aBottom.push_back(nBottom);
            aBottomMax.push_back(nBottomMax);
        }
        // A glyph whose first own column is blank is never where it
        // belongs; nor is one that shares a blank column.
        if (nColumnMass == 0) continue;
        for (int nShared = 0; nShared <= kMaxOverlap; ++nShared) {
            // Sharing columns needs a glyph before.
            if (nShared > 0 && (s < nShared || dp[s].front().nClass < 0 || place.ColumnMass(s - nShared) == 0)) break;
            const int nStart = c - nShared;
            // The templates whose ink may lie over the columns from here
            // on: for each width, those whose first ink row is within a
            // row of the ink's top over that many columns, and whose ink
            // ends where the ink's bottom allows.
            fits.clear();
            for (int w = 1; w <= index.nWidest; ++w) {
                const int nLen = w - nShared;
                if (nLen <= 0 || s + nLen >= nStates || aTop[nLen] == INT_MAX) continue;
                for (int nRow = std::max(index.nTopMin, aTop[nLen] - kRowSlack);
                     nRow <= std::min(index.nTopMax, aTop[nLen] + kRowSlack); ++nRow) {
                    const int nCell = index.Cell(w, nRow);
                    for (int n = index.cellStart[nCell]; n < index.cellStart[nCell + 1]; ++n) {
                        const CTemplateIndex::Ref& ref = index.refs[n];
                        const int nInnerLen = InnerColumns(w, nShared) - nShared;
                        if (ref.nInkBottom < aBottom[nInnerLen] - kRowSlack ||
                            ref.nInkBottom > aBottomMax[nLen] + kRowSlack)
                            continue;
                        index.Shape(n);
                        const bool bShape = place.ShapeFits(&index.shapeTop[ref.nShape],
                                                            &index.shapeBottom[ref.nShape], w, nStart, nShared);
                        if (!bShape && !bNearMisses) continue;
                        const int* pMass = &index.mass[ref.nShape];
                        long long nBound = bShape ? 0 : kNearMissPixels * kGlyphPenalty;
                        for (int k = nShared; k < w; ++k) nBound += std::abs(place.ColumnMass(s + k - nShared) - pMass[k]);
                        fits.push_back(Fit{ref.nClass, ref.nPhase, nBound, bShape});
                    }
                }
            }
            // Class by class, in the order of the set, each class's phases
            // in their own order.
            std::sort(fits.begin(), fits.end(), [](const Fit& a, const Fit& b) {
                return a.nClass != b.nClass ? a.nClass < b.nClass : a.nPhase < b.nPhase;
            });
            for (std::size_t nFit = 0; nFit < fits.size();) {
                const int g = fits[nFit].nClass;
                const auto& phases = classes[g].phases;
                // The phases whose ink per column comes closest, by the
                // bound that ink gives on the cost.
                int aPhase[2] = {-1, -1};
                long long aBound[2] = {LLONG_MAX, LLONG_MAX};
                bool aShape[2] = {true, true};
                for (; nFit < fits.size() && fits[nFit].nClass == g; ++nFit) {
                    const int p = fits[nFit].nPhase;
                    const long long nBound = fits[nFit].nBound;
                    const bool bShape = fits[nFit].bShape;
                    if (nBound < aBound[0]) {
                        aBound[1] = aBound[0];
                        aPhase[1] = aPhase[0];
                        aShape[1] = aShape[0];
                        aBound[0] = nBound;
                        aPhase[0] = p;
                        aShape[0] = bShape;
                    } else if (nBound < aBound[1]) {
                        aBound[1] = nBound;
                        aPhase[1] = p;
                        aShape[1] = bShape;
                    }
                }
                for (int a = 0; a < 2; ++a) {
                    const int p = aPhase[a];
                    if (p < 0) continue;
                    const GlyphTemplate& t = phases[p];
                    const int nTo = s - nShared + t.nWidth;
                    const int nPenalty = penalty[g];
                    // A glyph costs at most what leaving its columns blank
                    // would plus its own ink, and only part of that where
                    // it is really there; no more than what the target
                    // column keeps already; nor more than the beam allows
                    // beside a reading that reaches as far already.
                    const long long nStrict = (t.nMass + prefix[nTo] - prefix[s]) * kMaxDifference / 100;
                    long long nLimit =
                        bNearMisses ? (t.nMass + prefix[nTo] - prefix[s]) * kNearMissDifference / 100 : nStrict;
                    if (static_cast<int>(dp[nTo].size()) == kKeep)
                        nLimit = std::min(nLimit, dp[nTo].back().nCost - nBestHere - nPenalty);
                    if (suffix[nTo] != LLONG_MAX)
                        nLimit = std::min(nLimit, suffix[nTo] + nBeam - nBestHere - nPenalty);
                    if (nBelow != LLONG_MAX) nLimit = std::min(nLimit, nBelow - 1 - nBestHere - nPenalty);
                    if (nLimit < 0) continue;
                    const int nCost =
                        place.Cost(t, nStart, nShared, static_cast<int>(std::min<long long>(nLimit, INT_MAX - 1)));
                    if (nCost == INT_MAX) continue;
                    const long long nNearMiss = !aShape[a] || nCost > nStrict ? kNearMissPixels * kGlyphPenalty : 0;
                    const int nPenAt64 = (nStart - t.nLeftBearing) * 64;
                    for (int k = 0; k < static_cast<int>(dp[s].size()); ++k) {
                        const Entry& e = dp[s][k];
                        // A glyph before that the shared columns would
                        // cover wholly explains no ink of its own.
                        if (nShared > 0 &&
                            (e.nClass < 0 || nShared >= classes[e.nClass].phases[e.nPhase].nWidth))
                            continue;
                        long long nBack = 0;
                        if (e.nPen64 != INT_MIN && e.nPen64 - nPenAt64 > nPenSlack64)
                            nBack = static_cast<long long>(e.nPen64 - nPenAt64 - nPenSlack64) * kPenBackPixels *
                                    3 * 255 / 64;
                        push(nTo, Entry{e.nCost + nCost + nPenalty + nBack + nNearMiss, s, k, g, p, nStart, nCost,
                                        HashWith(e.nHash, g), nPenAt64 + t.nAdvance64});
                    }
                }
            }
        }
    }

    // The readings that end at the last column, each walked back.
    const CKept& ends = dp[nStates - 1];
    for (int k = 0; k < static_cast<int>(ends.size()) && static_cast<int>(results.size()) < nBest; ++k) {
        WordMatch m;
        m.nCost = ends[k].nCost;
        m.nMass = place.Mass();
        m.nBaselineShift = nBaselineShift;
        std::vector<MatchedGlyph> rev;
        int s = nStates - 1, r = k;
        int nUnknownRight = -1, nUnknownLeft = 0, nUnknownMass = 0;
        // pLeft: the glyph just left of the unknown ink, if any.
        auto flushUnknown = [&](const Entry* pLeft) {
            if (nUnknownRight >= 0 && nUnknownMass >= kUnknownPixels * 3 * 255) {
                const MatchedGlyph* pRight = rev.empty() || rev.back().nClass < 0 ? nullptr : &rev.back();
                if (!IsSliver(place, set, nUnknownLeft, nUnknownRight, pLeft, pRight))
                    rev.push_back(MatchedGlyph{-1, 0, nUnknownLeft, nUnknownRight, nUnknownMass});
            }
            nUnknownRight = -1;
            nUnknownMass = 0;
        };
        while (s > 0) {
            const Entry& e = dp[s][r];
            if (e.nClass == -1) {
                if (e.nGlyphCost > 0) {
                    if (nUnknownRight < 0) nUnknownRight = e.nLeft;
                    nUnknownLeft = e.nLeft;
                    nUnknownMass += e.nGlyphCost;
                } else {
                    flushUnknown(nullptr);
                }
            } else {
                flushUnknown(&e);
                m.nPenalties += penalty[e.nClass];
                const GlyphTemplate& t = classes[e.nClass].phases[e.nPhase];
                rev.push_back(MatchedGlyph{e.nClass, e.nPhase, e.nLeft, e.nLeft + t.nWidth - 1, e.nGlyphCost});
            }
            const int nFrom = e.nFrom, nRank = e.nRank;
            s = nFrom;
            r = nRank;
        }
        flushUnknown(nullptr);
        m.glyphs.assign(rev.rbegin(), rev.rend());
        results.push_back(std::move(m));
    }
    return results;
}
