#include "dictionary/DictionaryLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "dictionary/Languages.h"
#include "platform/FileOps.h"

namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return false;
    }
    return true;
}

std::string PathIn(const std::string& strFolder, const std::string& strName) {
    return strFolder.empty() ? strName : JoinPath(strFolder, strName);
}

// Reads a dictionary file whole; on failure strReport is the report's text.
bool ReadDictionaryFile(const std::string& strFolder, const std::string& strFileName, std::string& strBytes,
                        std::string& strReport) {
    std::string strError;
    if (ReadWholeFile(PathIn(strFolder, strFileName), strBytes, strError)) return true;
    int nErrno = errno;
    if (nErrno == ENOENT) {
        // Look for the name in another letter case; several such files
        // (en.dic and EN.DIC) are taken in name order, so the choice does not
        // depend on the order the file system lists them in.
        std::error_code ec;
        std::filesystem::directory_iterator it(strFolder.empty() ? "." : strFolder, ec);
        std::vector<std::string> candidates;
        if (!ec) {
            for (const std::filesystem::directory_entry& entry : it) {
                std::string strName = entry.path().filename().string();
                if (EqualIgnoringAsciiCase(strName, strFileName)) candidates.push_back(strName);
            }
        }
        std::sort(candidates.begin(), candidates.end());
        for (const std::string& strName : candidates)
            if (ReadWholeFile(PathIn(strFolder, strName), strBytes, strError)) return true;
        if (candidates.empty()) {
            strReport = MissingDictionaryText(strFileName);
            return false;
        }
        nErrno = errno;
    }
    // Something is there but is no dictionary: say what it is.
    strReport = "Read error of the file: the file " + strFileName;
    if (nErrno == EISDIR)
        strReport += " is a folder";
    else if (nErrno == EINVAL)
        strReport += " is not a regular file";
    else
        strReport += std::string(" cannot be read: ") + std::strerror(nErrno);
    return false;
}

// What makes a file that was read no dictionary.
bool CheckDictionaryBytes(const std::string& strFileName, std::string_view bytes, std::string& strReport) {
    if (bytes.empty()) {
        strReport = "Read error of the file: the file " + strFileName + " is empty";
        return false;
    }
    if (bytes.find('\0') != std::string_view::npos) {
        strReport = "Read error of the file: the file " + strFileName + " holds binary data, not lines of text";
        return false;
    }
    return true;
}

// The next line of the text from nPos, without its end; false at the end.
bool NextLine(std::string_view text, size_t& nPos, std::string_view& line) {
    if (nPos >= text.size()) return false;
    size_t nEnd = text.find('\n', nPos);
    if (nEnd == std::string_view::npos) nEnd = text.size();
    line = text.substr(nPos, nEnd - nPos);
    if (nEnd < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    nPos = nEnd + 1;
    return true;
}

size_t CountLines(std::string_view text, size_t nPos) {
    if (nPos >= text.size()) return 0;
    std::string_view rest = text.substr(nPos);
    size_t n = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n'));
    return rest.back() == '\n' ? n : n + 1;
}

}  // namespace

std::string MissingDictionaryText(std::string_view strFileName) {
    std::string strText = "Read error of the file: the file ";
    strText += strFileName;
    strText += " is absent";
    return strText;
}

PairedLines PairDictionaryLines(std::string_view source, std::string_view target, WordMap& mapWords,
                                LoadKeys keys) {
    // The pairs are sorted first and go into the map in its order, each at
    // its end: a few hundred thousand keys load in a fraction of the time
    // that inserting them one by one at their place takes. A stable sort
    // keeps the first line of equal keys first, and that one wins.
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    size_t nSource = 0, nTarget = 0;
    std::string_view key, value;
    while (NextLine(source, nSource, key) && NextLine(target, nTarget, value)) {
        if (key.empty() || value.empty()) continue;
        if (keys == LoadKeys::SingleWords && key.find(' ') != std::string_view::npos) continue;
        pairs.emplace_back(key, value);
    }
    // string_view orders bytes as unsigned values, as the map's keys do.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [k, v] : pairs) {
        if (!mapWords.empty() && !(std::string_view(mapWords.rbegin()->first) < k)) {
            mapWords.emplace(k, v);  // an equal key (the first one stays), or a map that was not empty
            continue;
        }
        mapWords.emplace_hint(mapWords.end(), k, v);
    }
    return {CountLines(source, 0), CountLines(target, 0)};
}

bool LoadDictionaries(WordMap& mapWords, const std::string& strFrom, const std::string& strTo,
                      LoadPolicy policy, IMessageBox& messageBox, IProcessControl& process,
                      const std::string& strFolder, LoadKeys keys) {
    const std::string strSourceName = GetDictionaryFileName(strFrom);
    const std::string strTargetName = strSourceName.empty() ? std::string() : GetDictionaryFileName(strTo);
    if (strSourceName.empty() || strTargetName.empty()) {
        messageBox.MessageBox(kUnknownLanguageText, kDictionaryCaption, MessageStyle::Plain, MessageOwner::None);
        process.ExitProcess(0);
        return false;
    }

    std::string strSource, strTarget, strReport;
    bool bRead = ReadDictionaryFile(strFolder, strSourceName, strSource, strReport) &&
                 CheckDictionaryBytes(strSourceName, strSource, strReport) &&
                 ReadDictionaryFile(strFolder, strTargetName, strTarget, strReport) &&
                 CheckDictionaryBytes(strTargetName, strTarget, strReport);
    const bool bEnd = policy == LoadPolicy::ErrorAndEndProcess;
    const MessageStyle style = bEnd ? MessageStyle::Error : MessageStyle::Warning;
    const MessageOwner owner = bEnd ? MessageOwner::Window : MessageOwner::None;
    if (!bRead) {
        messageBox.MessageBox(strReport, kDictionaryCaption, style, owner);
        if (bEnd) process.ExitProcess(0);
        return false;
    }

    PairedLines counts = PairDictionaryLines(strSource, strTarget, mapWords, keys);
    // A line lost in one file pairs every later line with its neighbour's
    // translation: never silently.
    if (counts.nSourceLines != counts.nTargetLines) {
        messageBox.MessageBox("Read error of the file: the files " + strSourceName + " (" +
                                  std::to_string(counts.nSourceLines) + " lines) and " + strTargetName + " (" +
                                  std::to_string(counts.nTargetLines) + " lines) do not line up",
                              kDictionaryCaption, style, owner);
        if (bEnd) {
            process.ExitProcess(0);
            return false;
        }
    }
    return true;
}
