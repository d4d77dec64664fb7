#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "dictionary/WordMap.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

// How a caller of the loader reacts to a dictionary file that cannot be
// opened: the translator warns and goes on with an empty dictionary, the
// dictionary window reports an error and ends the process.
enum class LoadPolicy { WarnAndGoOn, ErrorAndEndProcess };

// The caption of every dictionary report.
inline constexpr const char* kDictionaryCaption = "Hoverlex";
// The report of an unknown language code.
inline constexpr const char* kUnknownLanguageText = "Error dictionary";
// The report of a missing file: "Read error of the file: the file ru.dic is absent".
std::string MissingDictionaryText(std::string_view strFileName);

struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a dictionary file by its name in the folder (empty: the current
// directory) for reading. The installer and older installations may have
// written the name in another letter case ("En.dic"), so where the exact name
// is missing, the one file whose name differs from it only in the case of
// ASCII letters is opened instead. Null when neither can be opened.
FilePtr OpenDictionaryFile(const std::string& strFolder, const std::string& strFileName);

// Reads the next line whole, whatever its length, into strLine and drops
// only its end: the line feed, and a carriage return right before it. False
// when the file had nothing more to read (strLine is then empty); a last line
// without a line feed is still a line.
bool ReadDictionaryLine(std::FILE* pFile, std::string& strLine);

// Pairs the lines of two open dictionary files into the map: line k of the
// source becomes the key of line k of the target. A pair with an empty side
// is left out (its line still counts), a key already present keeps its first
// value, and reading stops at the end of the shorter file.
void PairDictionaryFiles(std::FILE* pSource, std::FILE* pTarget, WordMap& mapWords);

// Fills the map with the pairs of the dictionaries of two languages, found
// by the language table in the folder (empty: the current directory).
// - An unknown code (the source is checked first): the box "Error dictionary",
//   without icon or owner, then the process ends with exit code 0, whatever
//   the policy.
// - A file that cannot be opened: the missing-file box; with WarnAndGoOn a
//   warning without owner, the result is false and the map is left as it
//   was; with ErrorAndEndProcess an error owned by the window that asked,
//   then the process ends with exit code 0.
// True when both files were read. The map is expected to be empty; the loader
// only adds to it. When the process control is a fake that returns, the
// loader returns false right after asking it to end the process.
bool LoadDictionaries(WordMap& mapWords, const std::string& strFrom, const std::string& strTo,
                      LoadPolicy policy, IMessageBox& messageBox, IProcessControl& process,
                      const std::string& strFolder = std::string());
