// The reading-accuracy suite's own steps (run.sh drives them):
//   plan      the lines to draw: words of the four languages (the half of
//             each word list that teaching leaves alone, split again into a
//             tuning part and a final part) and words of no dictionary, in
//             every condition of every client
//   render-qt draws the Qt client's lines (the raster engine into images)
//   prepare   joins the drawn lines to the plan: finds each word's box where
//             the client did not tell it, picks the point to read at, and
//             writes the samples and the list for "hoverlex read --batch"
//   tesseract reads every sample's strip with Tesseract as it is and
//             upscaled 3x
//   score     the table: words exactly right, characters right, median and
//             99th-percentile read time per condition, beside Tesseract, and
//             the misses counted by cause (and each listed with --misses)
// Files between the steps are tab-separated text, one record a line.

#include <tesseract/baseapi.h>

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/LookAlikes.h"
#include "dictionary/Transliteration.h"
#include "platform/Cp1251.h"
#include "tools/TeachGlyphs.h"

namespace {

// ---------------------------------------------------------------- helpers

std::vector<std::string> Split(const std::string& s, char c) {
    std::vector<std::string> out;
    size_t n = 0;
    for (;;) {
        size_t e = s.find(c, n);
        out.push_back(s.substr(n, e == std::string::npos ? std::string::npos : e - n));
        if (e == std::string::npos) return out;
        n = e + 1;
    }
}

std::string Join(const std::vector<std::string>& v, const std::string& sep) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
    return s;
}

// Every line split at its tabs; with bComments, lines starting with '#' and
// empty ones are left out (the plan's header), and only then: a word read may
// start with '#'.
std::vector<std::vector<std::string>> ReadTsv(const std::string& strPath, bool bComments = true) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(strPath);
    if (!in) {
        std::fprintf(stderr, "reading_accuracy: cannot read %s\n", strPath.c_str());
        std::exit(2);
    }
    std::string line;
    while (std::getline(in, line)) {
        if (bComments && (line.empty() || line[0] == '#')) continue;
        rows.push_back(Split(line, '\t'));
    }
    return rows;
}

// A fixed hash, the same on every machine: the splits and choices of the
// plan come out the same every time.
std::uint32_t Fnv(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// A small generator whose sequence the standard does not leave open.
struct Lcg {
    std::uint64_t n;
    explicit Lcg(std::uint64_t seed) : n(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    std::uint32_t Next() {
        n = n * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(n >> 33);
    }
    std::uint32_t Below(std::uint32_t k) { return k ? Next() % k : 0; }
};

int EditDistance(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::map<std::string, std::string> Options(int argc, char** argv, int nFirst) {
    std::map<std::string, std::string> o;
    for (int i = nFirst; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            std::fprintf(stderr, "reading_accuracy: unexpected '%s'\n", a.c_str());
            std::exit(2);
        }
        if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
            o[a.substr(2)] = argv[++i];
        } else {
            o[a.substr(2)] = "1";
        }
    }
    return o;
}

std::string Need(const std::map<std::string, std::string>& o, const std::string& k) {
    auto it = o.find(k);
    if (it == o.end()) {
        std::fprintf(stderr, "reading_accuracy: --%s is needed\n", k.c_str());
        std::exit(2);
    }
    return it->second;
}

std::string Get(const std::map<std::string, std::string>& o, const std::string& k, const std::string& d) {
    auto it = o.find(k);
    return it == o.end() ? d : it->second;
}

// ---------------------------------------------------------------- plan

struct Theme {
    const char* pszName;
    const char* pszFore;
    const char* pszBack;
    const char* pszBand;  // the background of the line itself (a selected menu item), or ""
    bool bUnderline;
};

// Each theme has a few colourings; a line takes one by its number.
const std::vector<std::vector<Theme>>& Themes() {
    static const std::vector<std::vector<Theme>> k = {
        {{"dark-on-light", "#000000", "#ffffff", "", false},
         {"dark-on-light", "#2e3436", "#f6f5f4", "", false},
         {"dark-on-light", "#333333", "#fafafa", "", false}},
        {{"light-on-dark", "#ffffff", "#000000", "", false},
         {"light-on-dark", "#eeeeec", "#242424", "", false},
         {"light-on-dark", "#d4d4d4", "#1e1e1e", "", false}},
        {{"coloured", "#ffd700", "#003366", "", false},
         {"coloured", "#004d00", "#ffe4e1", "", false},
         {"coloured", "#8b0000", "#fff8dc", "", false},
         {"coloured", "#e0ffff", "#5c3566", "", false}},
        {{"link", "#0000ee", "#ffffff", "", true},
         {"link", "#1a0dab", "#ffffff", "", true},
         {"link", "#8ab4f8", "#202124", "", true}},
        {{"selected-menu-item", "#ffffff", "#f6f5f4", "#3584e4", false},
         {"selected-menu-item", "#ffffff", "#ffffff", "#308cc6", false},
         {"selected-menu-item", "#000000", "#efefef", "#aec9ec", false}},
    };
    return k;
}

struct ClientPlan {
    std::string strClient;
    std::vector<std::string> smoothings;  // none, grey, rgb
    std::vector<std::string> hintings;    // default, and one other
    std::vector<std::string> families;    // installed faces
    bool bHoldOut;                        // can load a face from a file
    bool bHiDpi;
    bool bBands;                          // can draw a line's own background
};

struct Word {
    std::string strLang, strKind, strUtf8;
};

// Names, codes and mixed-case words of no dictionary, made of the
// language's letters.
std::vector<std::string> MadeUpWords(const std::string& strLang, const std::string& strSeed, size_t n,
                                     const std::set<std::string>& known) {
    const std::vector<std::string> latin = {"ka", "ro", "vel", "tan", "dor", "mi", "sul", "bre", "qua", "zen",
                                            "lo", "fi", "gar", "ny", "wex", "har", "ti", "pol"};
    const std::vector<std::string> cyr = {"ка", "ро", "вел", "тан", "дор", "ми", "сул", "бре", "жа", "зен",
                                          "ло", "фи", "гар", "ны", "щу", "хар", "ти", "пол"};
    const std::vector<std::string>& syl = strLang == "RU" ? cyr : latin;
    Lcg rng(Fnv(strLang + strSeed) + 7);
    std::vector<std::string> out;
    auto upperFirst = [](const std::string& s) {
        QString q = QString::fromStdString(s);
        if (!q.isEmpty()) q[0] = q[0].toUpper();
        return q.toStdString();
    };
    while (out.size() < n) {
        std::string w;
        switch (rng.Below(4)) {
            case 0: {  // a name
                int k = 2 + static_cast<int>(rng.Below(2));
                for (int i = 0; i < k; ++i) w += syl[rng.Below(static_cast<std::uint32_t>(syl.size()))];
                w = upperFirst(w);
                break;
            }
            case 1: {  // a code: letters, a dash, digits
                const char* pszLetters = strLang == "RU" ? nullptr : "ABCDEFGHKMNPRSTXZ";
                if (pszLetters) {
                    w += pszLetters[rng.Below(17)];
                    w += pszLetters[rng.Below(17)];
                } else {
                    const std::vector<std::string> caps = {"Б", "Г", "Д", "Ж", "З", "И", "Л", "П", "Ф", "Ц", "Ш", "Я"};
                    w += caps[rng.Below(static_cast<std::uint32_t>(caps.size()))] +
                         caps[rng.Below(static_cast<std::uint32_t>(caps.size()))];
                }
                w += "-" + std::to_string(10 + rng.Below(990));
                break;
            }
            case 2: {  // mixed case
                std::string a = syl[rng.Below(static_cast<std::uint32_t>(syl.size()))];
                std::string b = syl[rng.Below(static_cast<std::uint32_t>(syl.size()))];
                std::string c = syl[rng.Below(static_cast<std::uint32_t>(syl.size()))];
                w = upperFirst(a) + upperFirst(b) + c;
                break;
            }
            default: {  // letters and digits
                w = syl[rng.Below(static_cast<std::uint32_t>(syl.size()))] +
                    syl[rng.Below(static_cast<std::uint32_t>(syl.size()))] + std::to_string(rng.Below(100));
                break;
            }
        }
        QString q = QString::fromStdString(w).toLower();
        if (known.count(q.toStdString())) continue;
        out.push_back(w);
    }
    return out;
}

int RunPlan(const std::map<std::string, std::string>& o) {
    const std::string strData = Need(o, "data");
    const std::string strDictd = Get(o, "dictd", "/usr/share/dictd");
    const std::string strSet = Get(o, "set", "tune");  // tune, final or all
    const int nLinesPerRow = std::atoi(Get(o, "lines", "12").c_str());
    const std::string strHoldBack = Get(o, "hold-back-client", "xterm");
    const std::vector<std::string> onlyClients =
        o.count("clients") ? Split(o.at("clients"), ',') : std::vector<std::string>{};
    const std::vector<std::string> holdOut = o.count("hold-out") ? Split(o.at("hold-out"), ',') : std::vector<std::string>{};
    const std::vector<std::string> installed = Split(
        Get(o, "fonts", "DejaVu Sans,DejaVu Serif,DejaVu Sans Mono,Liberation Sans,Liberation Serif,Liberation Mono,"
                        "Noto Sans,Noto Serif,Cantarell"),
        ',');
    const std::vector<std::string> mono = Split(Get(o, "mono-fonts", "DejaVu Sans Mono,Liberation Mono"), ',');
    const std::vector<std::string> cyrillicLess = Split(Get(o, "no-cyrillic", ""), ',');
    const std::vector<std::string> core = Split(Get(o, "core-fonts", ""), ',');

    // The words: the half of each list that teaching leaves alone, split
    // again by a fixed hash, a quarter kept for the final figures.
    struct Lang {
        const char* pszCode;
        std::string strList;
    };
    const std::vector<Lang> langs = {{"EN", strData + "/en.dic"},
                                     {"RU", strData + "/ru.dic"},
                                     {"GR", strDictd + "/freedict-deu-fra.index"},
                                     {"FR", strDictd + "/freedict-fra-deu.index"}};
    std::map<std::string, std::vector<std::string>> dictWords, madeUp;
    std::set<std::string> known;
    for (const Lang& l : langs) {
        std::vector<std::string> all;
        std::string strError;
        if (!ReadWordList(l.strList, 0, false, all, strError)) {
            std::fprintf(stderr, "reading_accuracy: %s\n", strError.c_str());
            return 2;
        }
        for (const std::string& w : all) known.insert(QString::fromStdString(w).toLower().toStdString());
        std::vector<std::string>& mine = dictWords[l.pszCode];
        for (const std::string& w : all) {
            const bool bFinal = Fnv(w) % 4 == 0;
            if (strSet == "all" || (strSet == "final") == bFinal) mine.push_back(w);
        }
        // A fixed order that mixes common and rare words.
        std::sort(mine.begin(), mine.end(),
                  [](const std::string& a, const std::string& b) { return Fnv(a + "#") < Fnv(b + "#"); });
    }
    for (const Lang& l : langs) madeUp[l.pszCode] = MadeUpWords(l.pszCode, strSet, 4000, known);

    std::vector<ClientPlan> clients = {
        // Qt's raster engine smooths text into an image in grey only
        // (sub-pixel smoothing is for windows on a screen that asks for it).
        {"qt", {"none", "grey"}, {"default", "full"}, installed, true, true, true},
        {"pango", {"none", "grey", "rgb"}, {"default", "full"}, installed, false, true, true},
        {"chromium", {"none", "grey", "rgb"}, {"default", "full"}, installed, true, true, true},
        {"xterm", {"none", "grey", "rgb"}, {"default", "full"}, mono, false, true, true},
        {"xcore", {"none"}, {"default"}, core, false, false, false},
    };
    std::printf("# JOB\tCLIENT\tSMOOTH\tHINT\tTHEME\tFORE\tBACK\tBAND\tUNDERLINE\tGROUP\tFAMILY\tFONTFILE\tSIZE\t"
                "SCALE\tLANG\tWORDS\tKINDS\n");
    std::map<std::string, size_t> nextDict, nextMade;
    const int kWordsPerLine = 6, kLinesPerJob = 3;
    int nJob = 0;
    // Each row starts its cycles of themes, faces and sizes at another
    // place, so that a few lines a row still cover them all over the rows.
    int nRow = 0;
    for (const ClientPlan& c : clients) {
        if (!onlyClients.empty() && std::find(onlyClients.begin(), onlyClients.end(), c.strClient) == onlyClients.end())
            continue;
        // The held-back client reads only in the final figures.
        if (strSet == "tune" && c.strClient == strHoldBack) continue;
        if (c.families.empty() || c.families[0].empty()) continue;
        for (const std::string& strSmooth : c.smoothings) {
            for (const std::string& strHint : c.hintings) {
                ++nRow;
                // Lines in groups of three (one image, same face, size and
                // colours), each group its own theme, face, size.
                const int nJobs = std::max(1, nLinesPerRow / kLinesPerJob);
                const int nHoldOutJobs = c.bHoldOut && !holdOut.empty() ? std::max(1, nJobs / 3) : 0;
                for (int j = 0; j < nJobs + nHoldOutJobs; ++j) {
                    const bool bHoldOut = j >= nJobs;
                    const std::string strKey = c.strClient + strSmooth + strHint + std::to_string(j);
                    Lcg rng(Fnv(strKey));
                    const size_t k = static_cast<size_t>(j + nRow);
                    const std::vector<Theme>& themeSet = Themes()[k % Themes().size()];
                    Theme theme = themeSet[rng.Below(static_cast<std::uint32_t>(themeSet.size()))];
                    if (!c.bBands && theme.pszBand[0]) theme = Themes()[0][0];
                    // A message window draws no underline: its link is the
                    // colour alone.
                    std::string strTheme = theme.pszName;
                    if (!c.bBands && theme.bUnderline) {
                        theme.bUnderline = false;
                        strTheme += " (colour only)";
                    }
                    std::string strFamily, strFile;
                    if (bHoldOut) {
                        const std::string& h = holdOut[(k - static_cast<size_t>(nJobs)) % holdOut.size()];
                        // FAMILY=FILE
                        const size_t nEq = h.find('=');
                        strFamily = h.substr(0, nEq);
                        strFile = nEq == std::string::npos ? "" : h.substr(nEq + 1);
                    } else {
                        strFamily = c.families[(static_cast<size_t>(j) * 7 + static_cast<size_t>(nRow) * 3) % c.families.size()];
                        if (c.strClient == "xcore") {
                            // NAME=XLFD
                            const size_t nEq = strFamily.find('=');
                            strFile = strFamily.substr(nEq + 1);
                            strFamily = strFamily.substr(0, nEq);
                        }
                    }
                    int nSize = 9 + static_cast<int>((k * 5 + rng.Below(3)) % 12);
                    int nScale = c.bHiDpi && Fnv(strKey + "HiDPI") % 5 == 0 ? 2 : 1;
                    if (c.strClient == "xcore") {
                        // The pixel size is the bitmap font's own: after the
                        // last '=' of the name.
                        nSize = 0;
                        nScale = 1;
                    }
                    const std::string strGroup = bHoldOut ? "not-installed" : "installed";
                    for (int l = 0; l < kLinesPerJob; ++l) {
                        std::string strLang = langs[static_cast<size_t>(j * kLinesPerJob + l) % langs.size()].pszCode;
                        const bool bNoCyr = std::find(cyrillicLess.begin(), cyrillicLess.end(), strFamily) != cyrillicLess.end();
                        if (strLang == "RU" && bNoCyr) strLang = "EN";
                        std::vector<std::string> words, kinds;
                        for (int w = 0; w < kWordsPerLine; ++w) {
                            const bool bMade = w == static_cast<int>(rng.Below(kWordsPerLine)) || (w == 3 && l == 1);
                            if (bMade) {
                                const std::vector<std::string>& v = madeUp[strLang];
                                words.push_back(v[nextMade[strLang]++ % v.size()]);
                                kinds.push_back("n");
                            } else {
                                const std::vector<std::string>& v = dictWords[strLang];
                                if (v.empty()) continue;
                                words.push_back(v[nextDict[strLang]++ % v.size()]);
                                kinds.push_back("d");
                            }
                        }
                        std::printf("%s-%d-%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\t%d\t%d\t%s\t%s\t%s\n",
                                    c.strClient.c_str(), nJob, l, c.strClient.c_str(), strSmooth.c_str(),
                                    strHint.c_str(), strTheme.c_str(), theme.pszFore, theme.pszBack, theme.pszBand,
                                    theme.bUnderline ? 1 : 0, strGroup.c_str(), strFamily.c_str(), strFile.c_str(),
                                    nSize, nScale, strLang.c_str(), Join(words, " ").c_str(), Join(kinds, "").c_str());
                    }
                    ++nJob;
                }
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- plan records

struct PlanLine {
    std::string strId, strJob, strClient, strSmooth, strHint, strTheme, strFore, strBack, strBand, strGroup,
        strFamily, strFile, strLang, strKinds;
    bool bUnderline = false;
    int nSize = 0, nScale = 1, nLine = 0;
    std::vector<std::string> words;
};

std::vector<PlanLine> ReadPlan(const std::string& strPath) {
    std::vector<PlanLine> out;
    for (const auto& f : ReadTsv(strPath)) {
        if (f.size() < 17) continue;
        PlanLine p;
        p.strId = f[0];
        p.strJob = f[0].substr(0, f[0].rfind('-'));
        p.nLine = std::atoi(f[0].substr(f[0].rfind('-') + 1).c_str());
        p.strClient = f[1];
        p.strSmooth = f[2];
        p.strHint = f[3];
        p.strTheme = f[4];
        p.strFore = f[5];
        p.strBack = f[6];
        p.strBand = f[7];
        p.bUnderline = f[8] == "1";
        p.strGroup = f[9];
        p.strFamily = f[10];
        p.strFile = f[11];
        p.nSize = std::atoi(f[12].c_str());
        p.nScale = std::atoi(f[13].c_str());
        p.strLang = f[14];
        p.words = Split(f[15], ' ');
        p.strKinds = f[16];
        out.push_back(std::move(p));
    }
    return out;
}

// ---------------------------------------------------------------- render-qt

// The Qt client: the raster engine draws the job's lines into an opaque
// image, as a widget paints itself, and the word boxes come from the font's
// metrics.
int RunRenderQt(const std::map<std::string, std::string>& o) {
    const std::vector<PlanLine> plan = ReadPlan(Need(o, "plan"));
    const std::string strOut = Need(o, "out");
    std::map<std::string, std::vector<const PlanLine*>> jobs;
    for (const PlanLine& p : plan)
        if (p.strClient == "qt") jobs[p.strJob].push_back(&p);
    std::map<std::string, QString> loaded;  // font file -> family
    for (const auto& [strJob, lines] : jobs) {
        const PlanLine& first = *lines[0];
        QFont font;
        QString family = QString::fromStdString(first.strFamily);
        if (!first.strFile.empty()) {
            auto it = loaded.find(first.strFile);
            if (it == loaded.end()) {
                const int id = QFontDatabase::addApplicationFont(QString::fromStdString(first.strFile));
                const QStringList fams = QFontDatabase::applicationFontFamilies(id);
                it = loaded.emplace(first.strFile, fams.isEmpty() ? family : fams[0]).first;
            }
            family = it->second;
        }
        font.setFamily(family);
        font.setPixelSize(first.nSize * first.nScale);
        font.setUnderline(first.bUnderline);
        QFont::StyleStrategy strategy = QFont::PreferDefault;
        if (first.strSmooth == "none") strategy = QFont::NoAntialias;
        if (first.strSmooth == "grey") strategy = QFont::NoSubpixelAntialias;
        font.setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy | QFont::PreferMatch));
        font.setHintingPreference(first.strHint == "full" ? QFont::PreferFullHinting : QFont::PreferDefaultHinting);
        const QFontMetrics fm(font);
        const int nLineHeight = fm.height();
        const int nMargin = 24 * first.nScale;
        int nWidth = 0;
        for (const PlanLine* p : lines)
            nWidth = std::max(nWidth, fm.horizontalAdvance(QString::fromStdString(Join(p->words, " "))));
        nWidth += 2 * nMargin;
        const int nHeight = nLineHeight * static_cast<int>(lines.size()) + 2 * nMargin;
        QImage image(nWidth, nHeight, QImage::Format_RGB32);
        image.fill(QColor(QString::fromStdString(first.strBack)));
        QPainter painter(&image);
        painter.setFont(font);
        const std::string strImage = strOut + "/" + strJob + ".png";
        std::vector<std::string> records;
        for (size_t i = 0; i < lines.size(); ++i) {
            const PlanLine& p = *lines[i];
            const int nTop = nMargin + static_cast<int>(i) * nLineHeight;
            if (!p.strBand.empty()) {
                // A selected menu item: its own background behind the line,
                // with a little padding.
                painter.fillRect(nMargin / 2, nTop, nWidth - nMargin, nLineHeight,
                                 QColor(QString::fromStdString(p.strBand)));
            }
            painter.setPen(QColor(QString::fromStdString(p.strFore)));
            const int nBaseline = nTop + fm.ascent();
            painter.drawText(nMargin, nBaseline, QString::fromStdString(Join(p.words, " ")));
            std::vector<std::string> boxes;
            QString prefix;
            for (size_t w = 0; w < p.words.size(); ++w) {
                const QString word = QString::fromStdString(p.words[w]);
                const int x0 = nMargin + fm.horizontalAdvance(prefix);
                const int x1 = x0 + fm.horizontalAdvance(word) - 1;
                boxes.push_back(std::to_string(x0) + "," + std::to_string(x1));
                prefix += word + " ";
            }
            records.push_back(p.strId + "\t" + strImage + "\t" + std::to_string(nTop) + "\t" +
                              std::to_string(nTop + nLineHeight - 1) + "\t" + Join(boxes, ";"));
        }
        painter.end();
        if (!image.save(QString::fromStdString(strImage), "PNG")) {
            std::fprintf(stderr, "reading_accuracy: cannot write %s\n", strImage.c_str());
            return 2;
        }
        for (const std::string& r : records) std::printf("%s\n", r.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------- prepare

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The most common colour of a rectangle.
QRgb CommonColour(const QImage& img, int x0, int y0, int x1, int y1) {
    std::map<QRgb, int> n;
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(img.width() - 1, x1); ++x) ++n[img.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0xFFFFFF;
    int nBest = -1;
    for (const auto& [c, k] : n)
        if (k > nBest) {
            nBest = k;
            best = c;
        }
    return best;
}

constexpr int kInkDistance = 60;

// Words' ink columns in a line band found from the gaps: the widest blank
// runs between ink are the spaces between the words.
std::vector<std::pair<int, int>> BoxesFromGaps(const QImage& img, int y0, int y1, QRgb back, size_t nWords) {
    std::vector<bool> ink(static_cast<size_t>(img.width()), false);
    // Only where the line's own background is (a selected item's band may
    // be narrower than the image).
    int xFirst = img.width(), xLast = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
            if ((img.pixel(x, y) & 0xFFFFFF) == back) {
                xFirst = std::min(xFirst, x);
                xLast = std::max(xLast, x);
            }
    for (int x = xFirst; x <= xLast; ++x)
        for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
            if (Distance(img.pixel(x, y), back) > kInkDistance) {
                ink[static_cast<size_t>(x)] = true;
                break;
            }
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < img.width(); ++x) {
        if (!ink[static_cast<size_t>(x)]) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    if (runs.size() < nWords) return {};
    std::vector<std::pair<int, size_t>> gaps;  // width, index of the run after it
    for (size_t i = 1; i < runs.size(); ++i) gaps.push_back({runs[i].first - runs[i - 1].second - 1, i});
    std::stable_sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<size_t> cuts;
    for (size_t i = 0; i + 1 < nWords; ++i) cuts.push_back(gaps[i].second);
    // Words must stand apart from their letters' gaps.
    if (nWords > 1 && gaps.size() >= nWords && gaps[nWords - 2].first <= gaps[nWords - 1].first) return {};
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<int, int>> out;
    size_t nStart = 0;
    for (size_t c : cuts) {
        out.push_back({runs[nStart].first, runs[c - 1].second});
        nStart = c;
    }
    out.push_back({runs[nStart].first, runs.back().second});
    return out;
}

// The point to read a word at: on its ink, near the middle of its box, in
// the middle of the band where most of the word's ink is (its x-height).
bool PickPoint(const QImage& img, int x0, int x1, int y0, int y1, QRgb back, int& px, int& py) {
    std::vector<int> rows;
    int nMax = 0;
    for (int y = y0; y <= y1; ++y) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            if (Distance(img.pixel(x, y), back) > kInkDistance) ++n;
        rows.push_back(n);
        nMax = std::max(nMax, n);
    }
    if (nMax == 0) return false;
    int b0 = -1, b1 = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[static_cast<size_t>(i)] * 2 >= nMax) {
            if (b0 < 0) b0 = i;
            b1 = i;
        }
    const int yMid = y0 + (b0 + b1) / 2, xMid = (x0 + x1) / 2;
    long best = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int d = Distance(img.pixel(x, y), back);
            if (d <= kInkDistance) continue;
            // Strong ink near the middle.
            const long score = static_cast<long>(d) * 4 - 40L * (std::abs(x - xMid) + 3 * std::abs(y - yMid));
            if (best < 0 || score > best) {
                best = score;
                px = x;
                py = y;
            }
        }
    return best >= 0;
}

int RunPrepare(const std::map<std::string, std::string>& o) {
    const std::vector<PlanLine> plan = ReadPlan(Need(o, "plan"));
    std::map<std::string, const PlanLine*> byId;
    for (const PlanLine& p : plan) byId[p.strId] = &p;
    std::ofstream samples(Need(o, "samples")), batch(Need(o, "batch"));
    long nLost = 0;
    std::map<std::string, QImage> images;
    for (const std::string& strLinesFile : Split(Need(o, "lines"), ',')) {
        for (const auto& f : ReadTsv(strLinesFile)) {
            if (f.size() < 4) continue;
            auto it = byId.find(f[0]);
            if (it == byId.end()) continue;
            const PlanLine& p = *it->second;
            QImage& img = images[f[1]];
            if (img.isNull()) img = QImage(QString::fromStdString(f[1])).convertToFormat(QImage::Format_RGB32);
            if (img.isNull()) {
                std::fprintf(stderr, "reading_accuracy: cannot read %s\n", f[1].c_str());
                nLost += static_cast<long>(p.words.size());
                continue;
            }
            // No rows given: the image is the line.
            const int y0 = f[2].empty() ? 0 : std::max(0, std::atoi(f[2].c_str()));
            const int y1 = f[3].empty() ? img.height() - 1 : std::min(img.height() - 1, std::atoi(f[3].c_str()));
            const QRgb back = CommonColour(img, 0, y0, img.width() - 1, y1);
            std::vector<std::pair<int, int>> boxes;
            if (f.size() > 4 && f[4].rfind("masks=", 0) == 0) {
                // Every other word drawn alone: the gaps between the words
                // drawn are whole words wide.
                const std::vector<std::string> masks = Split(f[4].substr(6), '|');
                std::vector<std::vector<std::pair<int, int>>> parts;
                for (size_t m = 0; m < masks.size() && m < 2; ++m) {
                    const QImage mask = QImage(QString::fromStdString(masks[m])).convertToFormat(QImage::Format_RGB32);
                    const size_t nDrawn = (p.words.size() + 1 - m) / 2;
                    parts.push_back(mask.isNull() ? std::vector<std::pair<int, int>>{}
                                                  : BoxesFromGaps(mask, y0, y1, CommonColour(mask, 0, y0, mask.width() - 1, y1), nDrawn));
                }
                if (parts.size() == 2 && parts[0].size() == (p.words.size() + 1) / 2 && parts[1].size() == p.words.size() / 2)
                    for (size_t w = 0; w < p.words.size(); ++w) boxes.push_back(parts[w % 2][w / 2]);
            } else if (f.size() > 4 && !f[4].empty()) {
                for (const std::string& b : Split(f[4], ';')) {
                    const auto xs = Split(b, ',');
                    boxes.push_back({std::atoi(xs[0].c_str()), std::atoi(xs[1].c_str())});
                }
            } else {
                boxes = BoxesFromGaps(img, y0, y1, back, p.words.size());
            }
            if (boxes.size() != p.words.size()) {
                std::fprintf(stderr, "reading_accuracy: %s: the words of the line are not told apart\n", p.strId.c_str());
                nLost += static_cast<long>(p.words.size());
                continue;
            }
            for (size_t w = 0; w < boxes.size(); ++w) {
                int x = 0, y = 0;
                const int bx0 = std::max(0, boxes[w].first), bx1 = std::min(img.width() - 1, boxes[w].second);
                if (bx1 < bx0 || !PickPoint(img, bx0, bx1, y0, y1, back, x, y)) {
                    ++nLost;
                    continue;
                }
                samples << p.strId << '\t' << w << '\t' << f[1] << '\t' << x << '\t' << y << '\t' << p.strLang << '\t'
                        << p.words[w] << '\t' << p.strKinds[w] << '\t' << bx0 << '\t' << y0 << '\t' << bx1 << '\t'
                        << y1 << '\n';
                batch << f[1] << '\t' << x << '\t' << y << '\t' << p.strLang << '\n';
            }
        }
    }
    if (nLost) std::fprintf(stderr, "reading_accuracy: %ld words could not be placed\n", nLost);
    return 0;
}

// ---------------------------------------------------------------- tesseract

struct Sample {
    std::string strId, strImage, strLang, strTruth;
    char cKind = 'd';
    int nWord = 0, x = 0, y = 0, bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
};

std::vector<Sample> ReadSamples(const std::string& strPath) {
    std::vector<Sample> out;
    for (const auto& f : ReadTsv(strPath)) {
        if (f.size() < 12) continue;
        Sample s;
        s.strId = f[0];
        s.nWord = std::atoi(f[1].c_str());
        s.strImage = f[2];
        s.x = std::atoi(f[3].c_str());
        s.y = std::atoi(f[4].c_str());
        s.strLang = f[5];
        s.strTruth = f[6];
        s.cKind = f[7].empty() ? 'd' : f[7][0];
        s.bx0 = std::atoi(f[8].c_str());
        s.by0 = std::atoi(f[9].c_str());
        s.bx1 = std::atoi(f[10].c_str());
        s.by1 = std::atoi(f[11].c_str());
        out.push_back(std::move(s));
    }
    return out;
}

const char* TesseractLanguage(const std::string& strLang) {
    return strLang == "RU" ? "rus" : strLang == "GR" ? "deu" : strLang == "FR" ? "fra" : "eng";
}

// The word of Tesseract's reading whose box is nearest to the point (the
// distance in columns plus the distance in rows).
std::string TesseractWord(tesseract::TessBaseAPI& api, const QImage& strip, int nPointColumn, int nPointRow) {
    api.SetImage(strip.constBits(), strip.width(), strip.height(), 4, static_cast<int>(strip.bytesPerLine()));
    api.SetSourceResolution(96);
    std::string strBest;
    if (api.Recognize(nullptr) != 0) return strBest;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return strBest;
    int nBest = 1 << 30;
    do {
        int x1, y1, x2, y2;
        if (!it->BoundingBox(tesseract::RIL_WORD, &x1, &y1, &x2, &y2)) continue;
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!text) continue;
        const int d = (nPointColumn < x1 ? x1 - nPointColumn : nPointColumn > x2 ? nPointColumn - x2 : 0) +
                      (nPointRow < y1 ? y1 - nPointRow : nPointRow > y2 ? nPointRow - y2 : 0);
        if (d < nBest) {
            nBest = d;
            strBest = text.get();
        }
    } while (it->Next(tesseract::RIL_WORD));
    return strBest;
}

// Tesseract gets the strip the reader gets (400 x 30 around the point; 400 x
// 60 for text taller than 24 pixels, as the reader takes a taller strip for
// it), as it is, and the same strip upscaled 3x with bicubic smoothing.
int RunTesseract(const std::map<std::string, std::string>& o) {
    const std::vector<Sample> samples = ReadSamples(Need(o, "samples"));
    const int nThreads = std::max(1, std::atoi(Get(o, "threads", "4").c_str()));
    // Block mode by default: the strip holds parts of the lines above and
    // below, and Tesseract reads far better taking them as lines of their
    // own than as one line (86 % of words against 73 % on a quick table).
    const int nPsm = std::atoi(Get(o, "psm", "6").c_str());
    std::vector<std::string> plain(samples.size()), scaled(samples.size());
    std::vector<double> tPlain(samples.size()), tScaled(samples.size());
    std::atomic<size_t> next{0};
    std::mutex imagesLock;
    std::map<std::string, QImage> images;
    auto work = [&]() {
        std::map<std::string, std::unique_ptr<tesseract::TessBaseAPI>> apis;
        for (;;) {
            const size_t i = next++;
            if (i >= samples.size()) return;
            const Sample& s = samples[i];
            QImage img;
            {
                std::lock_guard<std::mutex> lock(imagesLock);
                QImage& cached = images[s.strImage];
                if (cached.isNull()) cached = QImage(QString::fromStdString(s.strImage)).convertToFormat(QImage::Format_RGB32);
                img = cached;
            }
            std::unique_ptr<tesseract::TessBaseAPI>& api = apis[s.strLang];
            if (!api) {
                api = std::make_unique<tesseract::TessBaseAPI>();
                if (api->Init(nullptr, TesseractLanguage(s.strLang)) != 0) {
                    std::fprintf(stderr, "reading_accuracy: Tesseract has no '%s' data\n", TesseractLanguage(s.strLang));
                    std::exit(2);
                }
                api->SetPageSegMode(static_cast<tesseract::PageSegMode>(nPsm));
                api->SetVariable("debug_file", "/dev/null");
            }
            const int nRows = s.by1 - s.by0 + 1 > 24 ? 60 : 30;
            QImage strip(400, nRows, QImage::Format_RGB32);
            // Off the image the screen goes on in the line's background.
            strip.fill(QColor::fromRgb(CommonColour(img, 0, s.by0, img.width() - 1, s.by1)));
            {
                QPainter p(&strip);
                p.drawImage(0, 0, img, s.x - 200, s.y - nRows / 2, 400, nRows);
            }
            // Tesseract takes four bytes a pixel in the order R, G, B, A.
            const QImage rgba = strip.convertToFormat(QImage::Format_RGBA8888);
            auto t0 = std::chrono::steady_clock::now();
            plain[i] = TesseractWord(*api, rgba, 200, nRows / 2);
            auto t1 = std::chrono::steady_clock::now();
            const QImage big = rgba.scaled(rgba.width() * 3, rgba.height() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            auto t2 = std::chrono::steady_clock::now();
            scaled[i] = TesseractWord(*api, big, 600, 3 * (nRows / 2));
            auto t3 = std::chrono::steady_clock::now();
            tPlain[i] = std::chrono::duration<double, std::micro>(t1 - t0).count();
            tScaled[i] = std::chrono::duration<double, std::micro>(t3 - t2).count();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < samples.size(); ++i) {
        auto clean = [](std::string s) {
            for (char& c : s)
                if (c == '\t' || c == '\n' || c == '\r') c = ' ';
            return s;
        };
        std::printf("%s\t%.0f\t%s\t%.0f\n", clean(plain[i]).c_str(), tPlain[i], clean(scaled[i]).c_str(), tScaled[i]);
    }
    return 0;
}

// ---------------------------------------------------------------- score

struct Tally {
    long nWords = 0, nExact = 0, nChars = 0, nCharsRight = 0;
    std::vector<double> times;
    void Add(bool bExact, long nChars_, long nRight, double dMicros) {
        ++nWords;
        nExact += bExact;
        nChars += nChars_;
        nCharsRight += nRight;
        if (dMicros >= 0) times.push_back(dMicros);
    }
    double Percentile(double q) const {
        if (times.empty()) return 0;
        std::vector<double> v = times;
        std::sort(v.begin(), v.end());
        const size_t k = std::min(v.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - (q > 0 ? 1 : 0));
        return v[k];
    }
};

struct Row {
    Tally ours, tess, tess3;
};

std::vector<std::uint32_t> Points1251(const std::string& s) {
    std::vector<std::uint32_t> v;
    for (unsigned char c : s) v.push_back(c);
    return v;
}

// The word as the reader and the dictionaries compare it: code page 1251,
// letters outside it transliterated, look-alikes in the language's script.
std::string Comparable(const std::string& strUtf8, const std::string& strLang) {
    return ResolveLookAlikes(Utf8ToCp1251Transliterated(strUtf8), strLang);
}

// Why a word was misread, told from the outside.
std::string MissCause(const std::string& strRead, const std::string& strTruth, int nStatus,
                      std::map<std::string, long>& confusions) {
    if (nStatus == 2) return "not read (the tool refused the line)";
    if (strRead.empty()) return "nothing read: no symbol in the region";
    if (strRead.find_first_not_of('?') == std::string::npos) return "nothing read: no region, or no symbol recognised";
    if (strRead.size() < strTruth.size() && strTruth.find(strRead) != std::string::npos)
        return "part of the word only (the word cut short)";
    if (strRead.size() > strTruth.size() && strRead.find(strTruth) != std::string::npos)
        return "more than the word (ran into a neighbour)";
    if (strRead.size() == strTruth.size()) {
        int nWrong = 0;
        for (size_t i = 0; i < strRead.size(); ++i) {
            if (strRead[i] == strTruth[i]) continue;
            ++nWrong;
            ++confusions["\"" + Cp1251ToUtf8(strTruth.substr(i, 1)) + "\" read as \"" + Cp1251ToUtf8(strRead.substr(i, 1)) + "\""];
        }
        if (QString::fromStdString(Cp1251ToUtf8(strRead)).toLower() == QString::fromStdString(Cp1251ToUtf8(strTruth)).toLower())
            return "letters of the wrong case";
        if (strRead.find('?') != std::string::npos) return "some letters not recognised (\"?\"), length right";
        return nWrong == 1 ? "one letter misread, length right" : "letters misread, length right";
    }
    if (strRead.find('?') != std::string::npos) return "some letters not recognised (\"?\"), length wrong";
    return "letters split or merged (length wrong)";
}

int RunScore(const std::map<std::string, std::string>& o) {
    const std::vector<PlanLine> plan = ReadPlan(Need(o, "plan"));
    std::map<std::string, const PlanLine*> byId;
    for (const PlanLine& p : plan) byId[p.strId] = &p;
    const std::vector<Sample> samples = ReadSamples(Need(o, "samples"));
    const auto reads = ReadTsv(Need(o, "reads"), false);
    std::vector<std::vector<std::string>> tess;
    if (o.count("tess")) tess = ReadTsv(o.at("tess"), false);
    if (reads.size() != samples.size() || (!tess.empty() && tess.size() != samples.size())) {
        std::fprintf(stderr, "reading_accuracy: %zu samples, %zu reads, %zu Tesseract readings\n", samples.size(),
                     reads.size(), tess.size());
        return 2;
    }
    const std::string strEngine = Get(o, "engine", "default");

    // Every table: its rows by one key of the condition.
    struct Table {
        std::string strTitle;
        std::map<std::string, Row> rows;
    };
    std::vector<Table> tables = {{"client, smoothing, hinting", {}}, {"theme", {}},  {"fonts", {}},
                                 {"face", {}},                       {"size", {}},   {"words", {}},
                                 {"client", {}}};
    Row all, installedDict;
    // Every miss on a line of its own, for looking at them: the truth, what
    // was read, the cause, the condition and the point.
    std::ofstream misses;
    if (o.count("misses")) {
        misses.open(o.at("misses"));
        if (!misses) {
            std::fprintf(stderr, "reading_accuracy: cannot write %s\n", o.at("misses").c_str());
            return 2;
        }
        misses << "# TRUTH\tREAD\tCAUSE\tCLIENT\tSMOOTH\tHINT\tTHEME\tFAMILY\tSIZE\tSCALE\tIMAGE\tX\tY\tLANG\n";
    }
    std::map<std::string, long> causes, confusions;
    std::map<std::string, std::map<std::string, long>> causesByClient;
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        auto itPlan = byId.find(s.strId);
        if (itPlan == byId.end()) continue;
        const PlanLine& p = *itPlan->second;
        const std::string strTruth = Comparable(s.strTruth, s.strLang);
        const std::vector<std::string>& r = reads[i];
        const std::string strRead = r.empty() ? "" : Comparable(r[0], s.strLang);
        const int nStatus = r.size() > 1 ? std::atoi(r[1].c_str()) : 2;
        const double dMicros = r.size() > 2 ? std::atof(r[2].c_str()) : -1;
        const long nChars = static_cast<long>(strTruth.size());
        auto right = [&](const std::string& strGot) {
            return std::max(0L, nChars - EditDistance(Points1251(strGot), Points1251(strTruth)));
        };
        Row one;
        one.ours.Add(strRead == strTruth, nChars, right(strRead), dMicros);
        if (!tess.empty()) {
            const auto& t = tess[i];
            const std::string t0 = t.size() > 0 ? Comparable(t[0], s.strLang) : "";
            const std::string t1 = t.size() > 2 ? Comparable(t[2], s.strLang) : "";
            one.tess.Add(t0 == strTruth, nChars, right(t0), t.size() > 1 ? std::atof(t[1].c_str()) : -1);
            one.tess3.Add(t1 == strTruth, nChars, right(t1), t.size() > 3 ? std::atof(t[3].c_str()) : -1);
        }
        if (strRead != strTruth) {
            const std::string strCause = MissCause(strRead, strTruth, nStatus, confusions);
            ++causes[strCause];
            ++causesByClient[p.strClient][strCause];
            if (misses)
                misses << Cp1251ToUtf8(strTruth) << '\t' << Cp1251ToUtf8(strRead) << '\t' << strCause << '\t'
                       << p.strClient << '\t' << p.strSmooth << '\t' << p.strHint << '\t' << p.strTheme << '\t'
                       << p.strFamily << '\t' << p.nSize << '\t' << p.nScale << '\t' << s.strImage << '\t' << s.x
                       << '\t' << s.y << '\t' << s.strLang << '\n';
        }
        const std::string strSize = p.nScale == 2 ? "HiDPI 2x (18-40 px)"
                                    : p.strClient == "xcore" ? "bitmap font's own"
                                    : p.nSize <= 12 ? "9-12 px" : p.nSize <= 16 ? "13-16 px" : "17-20 px";
        const std::string keys[] = {
            p.strClient + " " + p.strSmooth + " " + p.strHint,
            p.strTheme,
            p.strGroup + (s.cKind == 'n' ? "" : ""),
            p.strFamily + (p.strGroup == "not-installed" ? " (not installed)" : ""),
            strSize,
            s.cKind == 'n' ? "not in any dictionary" : "dictionary words",
            p.strClient,
        };
        for (size_t t = 0; t < tables.size(); ++t) {
            Row& row = tables[t].rows[keys[t]];
            for (auto [pDst, pSrc] : {std::pair{&row.ours, &one.ours}, {&row.tess, &one.tess}, {&row.tess3, &one.tess3}}) {
                pDst->nWords += pSrc->nWords;
                pDst->nExact += pSrc->nExact;
                pDst->nChars += pSrc->nChars;
                pDst->nCharsRight += pSrc->nCharsRight;
                pDst->times.insert(pDst->times.end(), pSrc->times.begin(), pSrc->times.end());
            }
        }
        for (auto [pDst, pSrc] : {std::pair{&all.ours, &one.ours}, {&all.tess, &one.tess}, {&all.tess3, &one.tess3}}) {
            pDst->nWords += pSrc->nWords;
            pDst->nExact += pSrc->nExact;
            pDst->nChars += pSrc->nChars;
            pDst->nCharsRight += pSrc->nCharsRight;
            pDst->times.insert(pDst->times.end(), pSrc->times.begin(), pSrc->times.end());
        }
    }
    auto pct = [](long a, long b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    auto print = [&](const std::string& strName, const Row& row) {
        std::printf("%-34s %6ld | %6.1f%% %6.1f%% %8.0f %8.0f | %6.1f%% %6.1f%% | %6.1f%% %6.1f%%\n", strName.c_str(),
                    row.ours.nWords, pct(row.ours.nExact, row.ours.nWords), pct(row.ours.nCharsRight, row.ours.nChars),
                    row.ours.Percentile(0.5), row.ours.Percentile(0.99), pct(row.tess.nExact, row.tess.nWords),
                    pct(row.tess.nCharsRight, row.tess.nChars), pct(row.tess3.nExact, row.tess3.nWords),
                    pct(row.tess3.nCharsRight, row.tess3.nChars));
    };
    std::printf("engine: %s; words: %s\n", strEngine.c_str(), Get(o, "set", "tune").c_str());
    std::printf("Times are of the read alone, in-process (hoverlex read --batch), in microseconds. Tesseract gets\n"
                "the strip the reader gets as it is (400 x 30, 400 x 60 for text over 24 px), and the same strip\n"
                "upscaled 3x (bicubic), its best for small text; it reads the strip as a block of lines, and its\n"
                "word nearest the point counts.\n");
    for (const Table& t : tables) {
        std::printf("\n%-34s %6s | %7s %7s %8s %8s | %15s | %15s\n", ("by " + t.strTitle).c_str(), "words", "exact",
                    "chars", "median", "p99", "Tesseract", "Tesseract 3x");
        for (const auto& [k, row] : t.rows) print(k, row);
    }
    std::printf("\n");
    print("all", all);
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [s, n] : causes) sorted.emplace_back(n, s);
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("\nmisses by cause (%ld of %ld words):\n", all.ours.nWords - all.ours.nExact, all.ours.nWords);
    for (const auto& [n, s] : sorted) std::printf("  %6ld  %s\n", n, s.c_str());
    std::printf("\nmisses by cause and client:\n");
    for (const auto& [c, m] : causesByClient) {
        std::printf("  %s:", c.c_str());
        for (const auto& [s, n] : m) std::printf(" [%s] %ld;", s.c_str(), n);
        std::printf("\n");
    }
    sorted.clear();
    for (const auto& [s, n] : confusions) sorted.emplace_back(n, s);
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("\nletters misread in words of the right length, most frequent first:\n");
    for (size_t i = 0; i < sorted.size() && i < 30; ++i) std::printf("  %6ld  %s\n", sorted[i].first, sorted[i].second.c_str());
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: reading_accuracy plan --data DIR [--dictd DIR] [--set tune|final|all] [--lines N]\n"
                 "                          [--clients a,b] [--hold-back-client C] [--hold-out FAMILY=FILE,...]\n"
                 "                          [--fonts F,...] [--mono-fonts F,...] [--core-fonts NAME=XLFD,...]\n"
                 "                          [--no-cyrillic F,...]\n"
                 "       reading_accuracy render-qt --plan PLAN --out DIR\n"
                 "       reading_accuracy prepare --plan PLAN --lines A,B --samples OUT --batch OUT\n"
                 "       reading_accuracy tesseract --samples S [--threads N] [--psm N]\n"
                 "       reading_accuracy score --plan PLAN --samples S --reads R [--tess T] [--engine E] [--set S]\n"
                 "                          [--misses FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string strCommand = argv[1];
    const auto o = Options(argc, argv, 2);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (strCommand == "plan") return RunPlan(o);
    if (strCommand == "render-qt") return RunRenderQt(o);
    if (strCommand == "prepare") return RunPrepare(o);
    if (strCommand == "tesseract") return RunTesseract(o);
    if (strCommand == "score") return RunScore(o);
    return Usage();
}
