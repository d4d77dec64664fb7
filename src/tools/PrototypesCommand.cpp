// "hoverlex prototypes --faces LIST --out FILE": teaches the prototypes of
// faces that are not installed. Each face of the list (font files of
// Debian's font packages) has every candidate character drawn once, large,
// smoothed and without hinting; the reader draws them again at the size and
// in the rendering of the line it reads. The file is written safely (the
// old one stays until the new one is whole) and comes out the same for the
// same inputs.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileOps.h"
#include "platform/freetype/FreeTypeRasteriser.h"
#include "reader/GlyphSet.h"
#include "reader/PrototypeData.h"
#include "tools/Command.h"

namespace {

// Turns a text list of font faces into one prototypes file. The arguments are parsed first, then
// ReadList turns the list into ListedFace entries, and RunPrototypes teaches them one after
// another to a single CPrototypeData through one rasteriser. The result is serialised in memory,
// parsed back as a check, and only then put in place of the output file. The first error ends the
// run with status 2 before the output is touched.
constexpr const char* kUsage = "prototypes --faces LIST --out FILE [--root DIR] [--master PIXELS] [--quiet]";
// The master size: large enough that the sizes read (up to 40 pixels of
// HiDPI text) are drawn from it by shrinking, or close to it.
constexpr int kDefaultMaster = 40;

// The caller picks the stream: standard output for --help, standard error when the arguments are
// wrong.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: hoverlex %s\n"
                 "  --faces LIST   the faces, one a line: FILE<TAB>FAMILY<TAB>STYLE (a font file,\n"
                 "                 optionally FILE#INDEX for a face of a collection); # starts a comment\n"
                 "  --out FILE     the prototypes file to write (prototypes.dat)\n"
                 "  --root DIR     a folder where packages are unpacked: a listed FILE is taken from\n"
                 "                 DIR/FILE when it is there, else from FILE\n"
                 "  --master N     the pixel size each glyph is drawn at (default %d)\n"
                 "  --quiet        no line per face\n"
                 "exit status: 0 written, 2 bad arguments, a face that cannot be read, or a file\n"
                 "that cannot be written\n",
                 kUsage, kDefaultMaster);
}

// Returns the exit status as well as printing, so that a caller can end with "return Fail(...)".
int Fail(const std::string& strMessage) {
    std::fprintf(stderr, "hoverlex prototypes: %s\n", strMessage.c_str());
    return 2;
}

// The line number stays with the face because a font is opened only after the whole list is
// parsed, and an error then must still point to its line.
struct ListedFace {
    FontFace face;
    int nLine = 0;
};

// Appends to faces and stops at the first bad line, with strError naming file and line; entries
// read before it stay in the vector, so the caller must not use them after false.
bool ReadList(const std::string& strPath, std::vector<ListedFace>& faces, std::string& strError) {
    std::string strText;
    if (!ReadWholeFile(strPath, strText, strError)) return false;
    std::size_t nStart = 0;
    int nLine = 0;
    while (nStart < strText.size()) {
        std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        // Counted before blank lines and comments are skipped, so that the number matches what an
        // editor shows.
        ++nLine;
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        if (strLine.empty() || strLine[0] == '#') continue;
        std::vector<std::string> fields;
        std::size_t a = 0;
        // Empty fields are kept: "/a.ttf<TAB>Foo<TAB>" gives three fields with an empty style,
        // which is accepted, while leaving out the last tab gives two and is refused.
        for (;;) {
            const std::size_t t = strLine.find('\t', a);
            fields.push_back(strLine.substr(a, t == std::string::npos ? std::string::npos : t - a));
            if (t == std::string::npos) break;
            a = t + 1;
        }
        // The leading slash matters later: --root is joined to the path by plain concatenation.
        if (fields.size() != 3 || fields[0].empty() || fields[0][0] != '/' || fields[1].empty()) {
            strError = strPath + ":" + std::to_string(nLine) + ": expected FILE<TAB>FAMILY<TAB>STYLE, FILE a full path";
            return false;
        }
        ListedFace f;
        f.nLine = nLine;
        f.face.strFile = fields[0];
        // "/f/a.ttc#2" becomes file "/f/a.ttc" with index 2. A suffix that is empty, not all
        // digits or longer than five digits stays part of the file name; the length limit also
        // keeps atoi within the range of int.
        if (const std::size_t h = fields[0].rfind('#'); h != std::string::npos && h + 1 < fields[0].size()) {
            const std::string strIndex = fields[0].substr(h + 1);
            if (strIndex.find_first_not_of("0123456789") == std::string::npos && strIndex.size() < 6) {
                f.face.strFile = fields[0].substr(0, h);
                f.face.nIndex = std::atoi(strIndex.c_str());
            }
        }
        f.face.strFamily = fields[1];
        f.face.strStyle = fields[2];
        if (f.face.strFamily.size() > CPrototypeData::kMaxName || f.face.strStyle.size() > CPrototypeData::kMaxName) {
            strError = strPath + ":" + std::to_string(nLine) + ": a name is longer than 255 bytes";
            return false;
        }
        faces.push_back(std::move(f));
    }
    return true;
}

int RunPrototypes(const std::vector<std::string>& args) {
    std::string strList, strOut, strRoot;
    int nMaster = kDefaultMaster;
    bool bQuiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options are handled in order, so help wins only over what follows it, and a repeated
        // option keeps its last value. An option that lacks its value falls through to the last
        // branch.
        if (a == "--help" || a == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (a == "--faces" && i + 1 < args.size()) {
            strList = args[++i];
        } else if (a == "--out" && i + 1 < args.size()) {
            strOut = args[++i];
        } else if (a == "--root" && i + 1 < args.size()) {
            strRoot = args[++i];
        } else if (a == "--master" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            char* pEnd = nullptr;
            const long n = std::strtol(v.c_str(), &pEnd, 10);
            // The end pointer refuses trailing text such as "40px"; a number too big for long
            // comes back as LONG_MAX or LONG_MIN and fails the range test.
            if (v.empty() || *pEnd != '\0' || n < 8 || n > CPrototypeData::kMaxMasterPixels)
                return Fail("--master takes a pixel size from 8 to " + std::to_string(CPrototypeData::kMaxMasterPixels));
            nMaster = static_cast<int>(n);
        } else if (a == "--quiet") {
            bQuiet = true;
        } else {
            PrintUsage(stderr);
            return Fail("unknown or incomplete option '" + a + "'");
        }
    }
    if (strList.empty() || strOut.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    std::vector<ListedFace> faces;
    std::string strError;
    if (!ReadList(strList, faces, strError)) return Fail("cannot read the list of faces: " + strError);
    if (faces.empty()) return Fail("the list '" + strList + "' names no face");

    CFreeTypeRasteriser rasteriser;
    if (!rasteriser.IsOpen()) return Fail("FreeType cannot be started");
    std::u32string chars;
    // One character string serves every face, and its length is the total in the per-face report.
    for (const CandidateChar& c : CandidateChars()) chars += c.ch;
    CPrototypeData data;
    data.Reset(nMaster, chars);
    for (ListedFace& f : faces) {
        // With root "/tmp/r", "/usr/a.ttf" is looked for as "/tmp/r/usr/a.ttf". The path is
        // replaced in the entry itself, so an error below names the file really tried.
        if (!strRoot.empty() && FileExists(strRoot + f.face.strFile)) f.face.strFile = strRoot + f.face.strFile;
        if (!data.TeachFace(rasteriser, f.face, strError))
            return Fail(strList + ":" + std::to_string(f.nLine) + ": " + f.face.strFile + ": " + strError);
        if (!bQuiet) {
            int nPresent = 0;
            // The face just taught is the last one; each bPresent adds 0 or 1.
            for (const PrototypeGlyph& g : data.Faces().back().glyphs) nPresent += g.bPresent;
            std::printf("%s %s: %d of %zu characters\n", f.face.strFamily.c_str(), f.face.strStyle.c_str(), nPresent,
                        chars.size());
        }
    }
    const std::string strBytes = data.Serialise();
    // What is written must read back whole.
    CPrototypeData check;
    // Must come before the replacement: a failure here leaves the previous output file as it was.
    if (!check.Parse(strBytes, strError)) return Fail("the file made does not read back: " + strError);
    if (!ReplaceFileContents(strOut, strBytes, strError, 0644)) return Fail("cannot write '" + strOut + "': " + strError);
    if (!bQuiet) std::printf("%s: %zu faces, %zu bytes\n", strOut.c_str(), faces.size(), strBytes.size());
    return 0;
}

// Built during static initialisation, which is how RunPrototypes becomes reachable: nothing else
// here refers to it. kUsage is a constant expression, so it is already set by then.
const CommandRegistrar s_prototypes({"prototypes", kUsage,
                                     "Teaches the prototypes of faces that are not installed (prototypes.dat) from "
                                     "font files.",
                                     &RunPrototypes});

}  // namespace
