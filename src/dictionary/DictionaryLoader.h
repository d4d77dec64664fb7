#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "dictionary/WordMap.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

// How a caller of the loader reacts to a dictionary file that cannot be
// used: the translator warns and goes on with an empty dictionary, the
// dictionary window reports an error and ends the process.
enum class LoadPolicy { WarnAndGoOn, ErrorAndEndProcess };

// Which keys a caller needs: the dictionary window shows every entry; the
// translator looks up one word read off the screen at a time, so an entry
// of several words (a phrase, "von grosser Bedeutung") is never its answer
// and would only take its memory.
enum class LoadKeys { AllEntries, SingleWords };

// The caption of every dictionary report.
inline constexpr const char* kDictionaryCaption = "Hoverlex";
// The report of an unknown language code.
inline constexpr const char* kUnknownLanguageText = "Error dictionary";
// The report of a missing file: "Read error of the file: the file ru.dic is absent".
std::string MissingDictionaryText(std::string_view strFileName);

// The lines of two dictionary files, paired into the map: line k of the
// source becomes the key of line k of the target. Only the line feed ends a
// line (a carriage return right before it goes too); a last line without a
// line feed is still a line. A pair with an empty side is left out (its line
// still counts), a key already present keeps its first value, and pairing
// stops at the end of the shorter file. Gives the number of lines of each.
struct PairedLines {
    size_t nSourceLines = 0;
    size_t nTargetLines = 0;
};
// Later lines of a key that the map already holds, with their values, go to
// the laterRow callback where one is given (each key's in the order of its
// lines): the map keeps the first, a caller may want another sense.
using LaterRowFunction = std::function<void(std::string_view key, std::string_view value)>;
PairedLines PairDictionaryLines(std::string_view source, std::string_view target, WordMap& mapWords,
                                LoadKeys keys = LoadKeys::AllEntries, const LaterRowFunction& laterRow = {});

// Fills the map with the pairs of the dictionaries of two languages, found
// by the language table in the folder (empty: the current directory). The
// installer and older installations may have written a name in another
// letter case ("En.dic"): where the exact name is missing, the one file whose
// name differs from it only in the case of ASCII letters is read instead.
// - An unknown code (the source is checked first): the box "Error dictionary",
//   without icon or owner, then the process ends with exit code 0, whatever
//   the policy.
// - A file that is missing, or cannot be used (a folder, not a regular file
//   such as a FIFO, unreadable, empty, holding binary data): a box that says
//   which and why; with WarnAndGoOn a warning without owner, the result is
//   false and the map is left as it was; with ErrorAndEndProcess an error
//   owned by the window that asked, then the process ends with exit code 0.
// - Files whose line counts differ do not line up: a box names both files
//   and their counts; the translator goes on with the pairs as they are, the
//   dictionary window ends the process.
// True when both files were read. The map is expected to be empty; the loader
// only adds to it. When the process control is a fake that returns, the
// loader returns false right after asking it to end the process.
// With LoadKeys::SingleWords, the pairs whose key holds a space are left out
// (their lines still count).
// laterRow is handed the later lines of keys, as PairDictionaryLines does.
bool LoadDictionaries(WordMap& mapWords, const std::string& strFrom, const std::string& strTo,
                      LoadPolicy policy, IMessageBox& messageBox, IProcessControl& process,
                      const std::string& strFolder = std::string(), LoadKeys keys = LoadKeys::AllEntries,
                      const LaterRowFunction& laterRow = {});
