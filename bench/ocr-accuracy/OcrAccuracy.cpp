// How well a symbols memory reads screen text: words of the four languages
// (the half of each word list that teaching leaves alone) are drawn in lines
// as screen text in each font and size, read at a point inside each word
// exactly as HovLex reads the screen, with the look-alike letters resolved
// for the word's language, and compared with what was drawn. Tesseract reads
// the same strips in single-line mode, and the word under the point is taken
// from its result: once the strip as it is (400 x 30, no upscaling), and once
// upscaled 3x (bicubic), its best setting for small text. Every miss of the
// reader is counted by its cause. (The reading-accuracy suite, run.sh, reads
// text of every client; this measures the symbols memory on Qt's two-colour
// text and traces each miss to its glyph.)

#include <tesseract/baseapi.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/LookAlikes.h"
#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"
#include "reader/ScreenReader.h"
#include "tools/ImageScreenDC.h"
#include "tools/RenderText.h"
#include "tools/TeachGlyphs.h"

namespace {

using Clock = std::chrono::steady_clock;

// The four entries live for the whole run, and words is filled by ReadWordList before anything is
// measured. pszCode does double duty: it chooses the look-alike rules in ResolveLookAlikes and is
// the key under which main keeps this language's Tesseract engine.
struct Language {
    const char* pszCode;       // the translator's code
    const char* pszTesseract;  // Tesseract's language
    std::string strList;       // the word list
    std::vector<std::string> words;
};

// The reader of the measurement: also tells why a symbol image was misread.
class CMeasuringReader : public CScreenReader {
public:
    explicit CMeasuringReader(const std::string& strMem) : CScreenReader(strMem) {}
    // 1 measured; the votes of the whole image.
    int Votes(const CutGlyph& g, CSymbolMemory::VoteMap& votes) {
        // votes is written only when LoadGlyph gives 1. On any other result the caller's map stays
        // as it was, so the return value has to be tested before the votes mean anything.
        CGlyphRecogniser& recogniser = Memory().Recogniser();
        int n = recogniser.LoadGlyph(g.Image());
        if (n == 1) votes = recogniser.CollectVotes();
        return n;
    }
    int GetPieces() const { return Memory().GetPieces(); }
};

// The score of one way of reading: main keeps one for the reader, one for Tesseract on the plain
// strip and one for Tesseract on the upscaled strip. The sums stay as raw counts, so that sizes
// and fonts can be added up before a percentage is taken.
struct Tally {
    long nWords = 0, nExact = 0, nChars = 0, nCharsRight = 0;
    // One entry per counted word, kept singly because a median cannot be worked out from sums.
    std::vector<double> times;  // microseconds
};

// Each misread word adds one to counts. It adds to collisions as well only when its first wrong
// glyph had all twelve votes for the true text and was not read in two pieces.
struct Causes {
    std::map<std::string, long> counts;
    std::map<std::string, long> collisions;  // "true -> read"
};

// Levenshtein distance with two rows in place of the full table: prev holds the costs for the
// first i-1 bytes of a, cur those for the first i. Insertion, deletion and replacement cost 1
// each, so "cat" to "cats" gives 1. With a empty the loop never runs and the result is b.size().
int EditDistance(const std::string& a, const std::string& b) {
    std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        // The finished row becomes prev for the next round. This is also why the answer is taken
        // from prev, not cur, after the last swap.
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// Both strings are in CP1251, one byte per letter, so size() and the edit distance count letters.
// An empty reading still counts as a word, with no letter right.
void Count(Tally& t, const std::string& strRead, const std::string& strTruth, double dMicros) {
    ++t.nWords;
    if (strRead == strTruth) ++t.nExact;
    t.nChars += static_cast<long>(strTruth.size());
    // A reading longer than the truth can have more errors than the truth has letters: "cat" read
    // as "catalogue" has distance 6, and 3 - 6 is held at 0 so that one bad word does not eat into
    // the letters of others.
    t.nCharsRight += std::max(0, static_cast<int>(strTruth.size()) - EditDistance(strRead, strTruth));
    t.times.push_back(dMicros);
}

// Takes a copy, since sorting must not disturb the caller's times. For an even count it gives the
// upper of the two middle values: 1, 2, 3, 4 gives 3. Nothing measured gives 0, which callers test
// before dividing.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Why the reader misread word nWord of the line.
std::string MissCause(CMeasuringReader& reader, int nFound, const CRenderedLine& line, int nWord, int nStripLeft,
                      int nStripTop, std::vector<CutGlyph>& glyphs, const char* pszLang, Causes& causes) {
    // Without a found word region the reader's positions used below say nothing about this word,
    // so this test comes first.
    if (nFound != 1) return "region search failed (\"?\")";
    // The reader gives its region relative to the strip; adding the strip's corner brings it into
    // the coordinates of the rendered line. Right and bottom are inclusive, hence the - 1: left 10
    // and width 5 end at 14.
    const int nLeft = nStripLeft + reader.GetWordLeft(), nRight = nLeft + reader.GetWordWidth() - 1;
    const int nTop = nStripTop + reader.GetLineTop(), nBottom = nTop + reader.GetLineHeight() - 1;
    // Any single ink pixel of another word inside the region is enough. This is judged before the
    // split below, so a region that both takes in a neighbour and loses part of its own word is
    // counted under the neighbour.
    bool bNeighbour = false;
    for (const RenderedChar& ch : line.Chars()) {
        if (ch.nWord == nWord) continue;
        for (const auto& [x, y] : ch.ink) {
            if (x >= nLeft && x <= nRight && y >= nTop && y <= nBottom) bNeighbour = true;
        }
    }
    if (bNeighbour) return "ran into a neighbouring word";
    // The region has to span the word's ink from its first to its last column; falling short on
    // either side means that the reader stopped inside the word.
    if (line.WordLeft(nWord) < nLeft || line.WordRight(nWord) > nRight) return "split at a gap inside the word";
    if (!LocateGlyphs(reader, glyphs)) return "symbol image not found again (measurement fault)";
    // One entry per character of the line, in the order of line.Chars(); a negative entry marks a
    // character that fell to no glyph.
    std::vector<int> charGlyph;
    AttributeGlyphs(line, reader, nStripLeft, nStripTop, glyphs, &charGlyph);
    for (const CutGlyph& g : glyphs) {
        // Compared after resolving, as the whole word was: a glyph that differs from the truth
        // only by a look-alike did not cause the miss. The first glyph that still differs decides
        // the cause, and later ones are not looked at.
        if (ResolveLookAlikes(g.strText, pszLang) == ResolveLookAlikes(g.strTruth, pszLang)) continue;
        if (!g.bWhole) {
            // Where the letter lost ink: cut off by the line rows, split
            // into two images, or painted over as an underline.
            return "letter cut off or torn by the reader";
        }
        // The glyph is measured again to see how many votes its true text gets. A text missing
        // from the map has 0 votes, and twelve means that all keys voted for it.
        CSymbolMemory::VoteMap votes;
        int nMeasured = reader.Votes(g, votes);
        if (nMeasured != 1) return "symbol image not measurable (too wide, or ink on its border)";
        auto it = votes.find(g.strTruth);
        const int nTruth = it == votes.end() ? 0 : it->second;
        if (g.chars.size() > 1 && nTruth < 12)
            return "letters merged into one glyph, fewer than twelve votes for their text";
        if (nTruth < 12) return "glyph with fewer than twelve votes for its true text";
        // Reached only when the true text has all twelve votes for the whole image, so those votes
        // do not explain the miss. Two pieces are then named as the cause before a collision is.
        if (reader.GetPieces() == 2) return "two-piece glyph read piece by piece";
        // The texts are held in CP1251 and turned into UTF-8 here because this key is printed as
        // it stands at the end of the run.
        ++causes.collisions["\"" + Cp1251ToUtf8(g.strTruth) + "\" read as \"" + Cp1251ToUtf8(g.strText) + "\""];
        return g.chars.size() > 1 ? "letters merged into one glyph, collided on all twelve keys"
                                  : "collided with another symbol on all twelve keys";
    }
    // Every glyph that was found reads correctly, so what remains is a letter of this word that no
    // glyph accounts for. c indexes both lists, which run in step.
    for (size_t c = 0; c < line.Chars().size(); ++c) {
        if (line.Chars()[c].nWord == nWord && charGlyph[c] < 0) return "letter outside the word region";
    }
    return "other";
}

// The settings as the command line leaves them. Exactly one of strMem and strPerFontDir must be
// set; main refuses both and neither.
struct Options {
    std::string strMem;
    std::string strPerFontDir;
    std::vector<std::string> fonts;
    // Both ends are measured: --sizes 10-12 gives three sizes, 10, 11 and 12.
    int nFrom = kSmallestTextSize, nTo = kLargestTextSize;
    size_t nWordsPerLanguage = 120;
    bool bTesseract = true;
    std::string strDataDir = HOVERLEX_DATA_DIR;
    std::string strDictd = "/usr/share/dictd";
    std::string strTessdata;
};

// The names must match those under which the memories were saved: family "DejaVu Sans" at size 12
// gives DIR/DejaVu-Sans-12.mem.
std::string PerFontFile(const Options& o, const std::string& strFamily, int nSize) {
    std::string strName = strFamily;
    std::replace(strName.begin(), strName.end(), ' ', '-');
    return o.strPerFontDir + "/" + strName + "-" + std::to_string(nSize) + ".mem";
}

// Returns the exit status 2, so that a caller can print the help and leave in one statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: ocr_accuracy (--mem FILE | --per-font DIR) [--font FAMILY]... [--sizes A-B] [--words N]\n"
                 "                    [--data DIR] [--dictd DIR] [--tessdata DIR] [--no-tesseract]\n"
                 "  --mem FILE       one memory for every font and size\n"
                 "  --per-font DIR   a memory per font and size, DIR/<Family-Name>-<size>.mem\n"
                 "  --words N        words per language (default 120)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so the loop does not take it for an option afterwards. At the
        // end of the line it gives an empty string: a closing --mem with nothing after it leaves
        // strMem empty and is caught by the check below the loop if no --per-font was given.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--mem") o.strMem = next();
        else if (a == "--per-font") o.strPerFontDir = next();
        else if (a == "--font") o.fonts.push_back(next());
        else if (a == "--sizes") {
            std::string v = next();
            // Both numbers are required; "12" alone converts one field and ends in the usage text.
            if (std::sscanf(v.c_str(), "%d-%d", &o.nFrom, &o.nTo) != 2) return Usage();
        } else if (a == "--words") o.nWordsPerLanguage = static_cast<size_t>(std::atoi(next().c_str()));
        else if (a == "--data") o.strDataDir = next();
        else if (a == "--dictd") o.strDictd = next();
        else if (a == "--tessdata") o.strTessdata = next();
        else if (a == "--no-tesseract") o.bTesseract = false;
        else return Usage();
    }
    // The two are equal when both are given or both are missing, and either way it would be
    // unclear which memory to measure.
    if (o.strMem.empty() == o.strPerFontDir.empty()) return Usage();
    if (o.fonts.empty()) o.fonts = DefaultTeachingFonts();

    // Has to stand before QGuiApplication is constructed, which is when Qt chooses its platform
    // plugin. Offscreen lets the fonts be drawn without a display; a value already set by the user
    // is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    // The German and French words keep their accents in the dictionaries'
    // own indexes; the built German and French dictionaries hold them
    // transliterated already.
    std::vector<Language> languages = {{"EN", "eng", o.strDataDir + "/en.dic", {}},
                                       {"RU", "rus", o.strDataDir + "/ru.dic", {}},
                                       {"GR", "deu", o.strDictd + "/freedict-deu-fra.index", {}},
                                       {"FR", "fra", o.strDictd + "/freedict-fra-deu.index", {}}};
    // All lists are read before the first measurement, so a missing dictionary ends the run at
    // once and not halfway through the table.
    for (Language& l : languages) {
        std::string strError;
        if (!ReadWordList(l.strList, o.nWordsPerLanguage, false, l.words, strError)) {
            std::fprintf(stderr, "ocr_accuracy: %s\n", strError.c_str());
            return 2;
        }
    }

    // One engine per language, started here and kept to the end, so that loading the language data
    // never falls into the measured times.
    std::map<std::string, std::unique_ptr<tesseract::TessBaseAPI>> engines;
    if (o.bTesseract) {
        for (const Language& l : languages) {
            auto api = std::make_unique<tesseract::TessBaseAPI>();
            // A null path leaves Tesseract to find its data in its usual place. A nonzero result
            // is a failure.
            if (api->Init(o.strTessdata.empty() ? nullptr : o.strTessdata.c_str(), l.pszTesseract) != 0) {
                std::fprintf(stderr, "ocr_accuracy: Tesseract has no '%s' language data\n", l.pszTesseract);
                return 2;
            }
            api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
            api->SetVariable("debug_file", "/dev/null");
            engines[l.pszCode] = std::move(api);
        }
    }

    // Filled only for --mem. With --per-font it stays null, and that null is what makes the size
    // loop below open a reader of its own.
    std::unique_ptr<CMeasuringReader> shared;
    if (!o.strMem.empty()) shared = std::make_unique<CMeasuringReader>(o.strMem);

    Tally totalReader, totalTess, totalTess3;
    Causes causes;
    std::printf("%-18s %4s %6s | %8s %8s %10s | %8s %8s %10s | %8s %8s | %7s\n", "font", "px", "words", "exact",
                "chars", "median", "tess.ex", "tess.ch", "tess.med", "tess3.ex", "tess3.ch", "ratio");
    for (const std::string& strFamily : o.fonts) {
        for (int nSize = o.nFrom; nSize <= o.nTo; ++nSize) {
            QFont font;
            std::string strError;
            if (!MakeScreenFont(strFamily, nSize, font, strError)) {
                std::fprintf(stderr, "ocr_accuracy: %s\n", strError.c_str());
                return 2;
            }
            // Declared outside the branch because pReader only borrows it: it must live until all
            // words of this font and size have been read.
            std::unique_ptr<CMeasuringReader> own;
            CMeasuringReader* pReader = shared.get();
            if (!pReader) {
                const std::string strFile = PerFontFile(o, strFamily, nSize);
                // Opened only to learn whether the file is there, so that a missing memory stops
                // the run with its name.
                if (std::FILE* f = std::fopen(strFile.c_str(), "rb")) {
                    std::fclose(f);
                } else {
                    std::fprintf(stderr, "ocr_accuracy: no memory %s\n", strFile.c_str());
                    return 2;
                }
                own = std::make_unique<CMeasuringReader>(strFile);
                pReader = own.get();
            }
            Tally tr, tt, tt3;
            for (const Language& l : languages) {
                // Lines of five words, as text stands on a screen.
                for (size_t w0 = 0; w0 < l.words.size(); w0 += 5) {
                    std::vector<std::string> lineWords(l.words.begin() + static_cast<long>(w0),
                                                       l.words.begin() + static_cast<long>(std::min(w0 + 5, l.words.size())));
                    CRenderedLine line;
                    if (!line.Render(font, lineWords, 230, 24, 0, 40, strError)) {
                        std::fprintf(stderr, "ocr_accuracy: %s\n", strError.c_str());
                        return 2;
                    }
                    CImageScreenDC dc;
                    dc.SetImage(line.Image());
                    for (int w = 0; w < line.WordCount(); ++w) {
                        int x = 0, y = 0;
                        // A word with no usable point is left out before any counting, so all
                        // three tallies cover the same words while Tesseract is on.
                        if (!line.PointInWord(w, x, y)) continue;
                        // The truth goes through the same transliteration and code page as
                        // Tesseract's answers below; comparing the UTF-8 word itself would count
                        // every accented or Cyrillic letter as wrong.
                        const std::string strTruth = Utf8ToCp1251Transliterated(lineWords[static_cast<size_t>(w)]);
                        CGlyphRecorder recorder;
                        // No observer during the timed read, so that recording glyphs adds nothing
                        // to the time.
                        pReader->SetGlyphObserver(nullptr);
                        auto t0 = Clock::now();
                        const std::string strRaw = pReader->ReadWordAt(dc, x, y);
                        const std::string strRead = ResolveLookAlikes(strRaw, l.pszCode);
                        const double dMicros = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                        Count(tr, strRead, strTruth, dMicros);
                        if (strRead != strTruth) {
                            // The same read again, watched, to tell why.
                            pReader->SetGlyphObserver(&recorder);
                            // The positions that MissCause asks the reader for come from this
                            // scan, so no other read may come in between.
                            const int nFound = pReader->ScanAt(dc, x, y);
                            // Detached again because the recorder belongs to this word alone and
                            // is gone when the loop moves on.
                            pReader->SetGlyphObserver(nullptr);
                            // The strip's corner in the image is the point less the cursor's place
                            // in the strip. MissCause itself adds only to causes.collisions; the
                            // count of the cause is raised here.
                            ++causes.counts[MissCause(*pReader, nFound, line, w, x - kStrobeCursorColumn,
                                                      y - kStrobeCursorRow, recorder.m_glyphs, l.pszCode, causes)];
                        }
                        if (!o.bTesseract) continue;
                        // The strip the reader captured, white where it
                        // leaves the image, in grey levels.
                        std::vector<unsigned char> grey(static_cast<size_t>(kStrobeColumns) * kStrobeRows, 255);
                        // Strip cell (c, r) is the image pixel at the same offset from the point
                        // as the cell has from the cursor's cell. Pixels outside the image come
                        // back as CLR_INVALID and keep the white fill. The green channel stands
                        // for the grey level.
                        for (int r = 0; r < kStrobeRows; ++r) {
                            for (int c = 0; c < kStrobeColumns; ++c) {
                                COLORREF v = dc.GetPixel(x - kStrobeCursorColumn + c, y - kStrobeCursorRow + r);
                                if (v != CLR_INVALID) grey[static_cast<size_t>(r) * kStrobeColumns + c] = static_cast<unsigned char>(GetGValue(v));
                            }
                        }
                        // The engine is sure to exist, as this part is reached only with Tesseract
                        // on; otherwise the [] would insert a null pointer.
                        tesseract::TessBaseAPI& api = *engines[l.pszCode];
                        // The word of Tesseract's reading nearest to the
                        // point's column.
                        auto recognise = [&api](const unsigned char* pGrey, int nWidth, int nHeight, int nColumn) {
                            // One byte per pixel and nWidth bytes per row: the buffer must have no
                            // padding between its rows.
                            api.SetImage(pGrey, nWidth, nHeight, 1, nWidth);
                            api.SetSourceResolution(96);
                            std::string strTess;
                            // A failed recognition gives an empty text, which is then counted as a
                            // missed word and not left out.
                            if (api.Recognize(nullptr) != 0) return strTess;
                            std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
                            if (!it) return strTess;
                            int nBestDistance = 1 << 30;
                            do {
                                int x1, y1, x2, y2;
                                // In a do-while, continue goes to the condition, so the iterator
                                // still moves to the next word.
                                if (!it->BoundingBox(tesseract::RIL_WORD, &x1, &y1, &x2, &y2)) continue;
                                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
                                if (!text) continue;
                                // Distance in columns, 0 inside the box. For column 50, a word at
                                // 60 to 90 is 10 away and one at 10 to 45 is 5 away, so the second
                                // wins. On equal distances the earlier word stays, as the test
                                // below is strict.
                                int d = nColumn < x1 ? x1 - nColumn : nColumn > x2 ? nColumn - x2 : 0;
                                if (d < nBestDistance) {
                                    nBestDistance = d;
                                    strTess = text.get();
                                }
                            } while (it->Next(tesseract::RIL_WORD));
                            return strTess;
                        };
                        auto t1 = Clock::now();
                        const std::string strTess = recognise(grey.data(), kStrobeColumns, kStrobeRows, kStrobeCursorColumn);
                        const double dTess = std::chrono::duration<double, std::micro>(Clock::now() - t1).count();
                        // Converted and resolved just as the reader's text is, so that Tesseract
                        // loses nothing over look-alikes or accents. This conversion is outside
                        // its measured time.
                        Count(tt, ResolveLookAlikes(Utf8ToCp1251Transliterated(strTess), l.pszCode), strTruth, dTess);
                        // Upscaled 3x: the bytes of the image, packed.
                        const QImage small(grey.data(), kStrobeColumns, kStrobeRows, kStrobeColumns,
                                           QImage::Format_Grayscale8);
                        // The smooth transformation also makes grey steps between ink and ground.
                        // small only points into grey, which therefore has to outlive it.
                        const QImage big = small.scaled(3 * kStrobeColumns, 3 * kStrobeRows, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation);
                        // QImage pads its rows to four bytes, so they are copied one by one into a
                        // buffer without gaps, as recognise expects.
                        std::vector<unsigned char> grey3(static_cast<size_t>(big.width()) * big.height());
                        for (int r = 0; r < big.height(); ++r)
                            std::memcpy(&grey3[static_cast<size_t>(r) * big.width()], big.constScanLine(r),
                                        static_cast<size_t>(big.width()));
                        // Started after the scaling, so the time covers recognition alone.
                        auto t2 = Clock::now();
                        // The point moves with the picture: its column is three times as far to
                        // the right in the enlarged strip.
                        const std::string strTess3 = recognise(grey3.data(), big.width(), big.height(), 3 * kStrobeCursorColumn);
                        const double dTess3 = std::chrono::duration<double, std::micro>(Clock::now() - t2).count();
                        Count(tt3, ResolveLookAlikes(Utf8ToCp1251Transliterated(strTess3), l.pszCode), strTruth, dTess3);
                    }
                }
            }
            // Guards the empty tallies of a run with --no-tesseract, whose columns then show 0.0%.
            auto pct = [](long a, long b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; };
            const double dMedian = Median(tr.times), dTessMedian = Median(tt.times);
            // The last column is how many times longer Tesseract's median on the plain strip is
            // than the reader's: 20000 us against 50 us prints 400x. It is 0 when there is nothing
            // to divide.
            std::printf("%-18s %4d %6ld | %7.1f%% %7.1f%% %8.1fus | %7.1f%% %7.1f%% %8.0fus | %7.1f%% %7.1f%% | %6.0fx\n",
                        strFamily.c_str(), nSize, tr.nWords, pct(tr.nExact, tr.nWords), pct(tr.nCharsRight, tr.nChars),
                        dMedian, pct(tt.nExact, tt.nWords), pct(tt.nCharsRight, tt.nChars), dTessMedian,
                        pct(tt3.nExact, tt3.nWords), pct(tt3.nCharsRight, tt3.nChars),
                        dMedian > 0 && o.bTesseract ? dTessMedian / dMedian : 0.0);
            // Shows each row as soon as it is done, even when the output goes to a pipe or a file.
            std::fflush(stdout);
            // The address of the total tells which tally of this row belongs to it. The times are
            // appended one by one, so the closing medians are taken over all words and are not
            // medians of medians.
            for (Tally* p : {&totalReader, &totalTess, &totalTess3}) {
                const Tally& src = p == &totalReader ? tr : p == &totalTess ? tt : tt3;
                p->nWords += src.nWords;
                p->nExact += src.nExact;
                p->nChars += src.nChars;
                p->nCharsRight += src.nCharsRight;
                p->times.insert(p->times.end(), src.times.begin(), src.times.end());
            }
        }
    }
    auto pct = [](long a, long b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    const double dMedian = Median(totalReader.times), dTessMedian = Median(totalTess.times);
    std::printf("%-18s %4s %6ld | %7.1f%% %7.1f%% %8.1fus | %7.1f%% %7.1f%% %8.0fus | %7.1f%% %7.1f%% | %6.0fx\n",
                "all", "", totalReader.nWords, pct(totalReader.nExact, totalReader.nWords),
                pct(totalReader.nCharsRight, totalReader.nChars), dMedian, pct(totalTess.nExact, totalTess.nWords),
                pct(totalTess.nCharsRight, totalTess.nChars), dTessMedian, pct(totalTess3.nExact, totalTess3.nWords),
                pct(totalTess3.nCharsRight, totalTess3.nChars), dMedian > 0 && o.bTesseract ? dTessMedian / dMedian : 0.0);

    // Turned into pairs with the count first, so that pairs sort by count. Sorting through reverse
    // iterators puts the largest first; equal counts follow in descending order of text.
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [s, n] : causes.counts) sorted.emplace_back(n, s);
    std::sort(sorted.rbegin(), sorted.rend());
    // This number equals the sum of the lines below it, since each inexact word was given exactly
    // one cause.
    std::printf("\nmisses of the reader by cause (%ld of %ld words):\n", totalReader.nWords - totalReader.nExact,
                totalReader.nWords);
    for (const auto& [n, s] : sorted) std::printf("  %6ld  %s\n", n, s.c_str());
    // The same list serves again for the collisions and has to be emptied of the causes first.
    sorted.clear();
    for (const auto& [s, n] : causes.collisions) sorted.emplace_back(n, s);
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("\ncollisions on all twelve keys (true symbol read as another), most frequent first:\n");
    // At most forty lines are shown; rarer collisions are dropped from the listing but remain in
    // the cause counts above.
    for (size_t i = 0; i < sorted.size() && i < 40; ++i) std::printf("  %6ld  %s\n", sorted[i].first, sorted[i].second.c_str());
    return 0;
}
