#include "dictionary/DictionaryLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
                                LoadKeys keys, const LaterRowFunction& laterRow) {
    // The pairs are sorted first and go into the map in its order, each at
    // its end: a few hundred thousand keys load in a fraction of the time
    // that inserting them one by one at their place takes. Equal keys stay
    // in the order of their lines, so the first line wins.
    const PairedLines counts = {CountLines(source, 0), CountLines(target, 0)};
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    pairs.reserve(std::min(counts.nSourceLines, counts.nTargetLines));
    size_t nSource = 0, nTarget = 0;
    std::string_view key, value;
    while (NextLine(source, nSource, key) && NextLine(target, nTarget, value)) {
        if (key.empty() || value.empty()) continue;
        if (keys == LoadKeys::SingleWords && key.find(' ') != std::string_view::npos) continue;
        pairs.emplace_back(key, value);
    }
    // The sort compares the first sixteen bytes of the keys as two numbers
    // (most keys are no longer) and the rest only where those are equal: a
    // comparison of the text each time cost most of the load. Bytes count as
    // unsigned values, as the map's keys do; a key padded with zeros sorts
    // before a longer one that begins with it, and keys of other lengths are
    // compared whole where their numbers are equal. Line numbers break ties.
    struct SortKey {
        uint64_t nHigh, nLow;
        uint32_t nLine;
        uint32_t nSize;
    };
    auto bytesAt = [](std::string_view k, size_t nFrom) {
        uint64_t n = 0;
        for (size_t b = nFrom; b < nFrom + 8; ++b)
            n = (n << 8) | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
        return n;
    };
    std::vector<SortKey> order(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string_view k = pairs[i].first;
        order[i] = {bytesAt(k, 0), bytesAt(k, 8), static_cast<uint32_t>(i), static_cast<uint32_t>(k.size())};
    }
    // -1, 0 or 1 as the keys of two entries compare.
    auto compareKeys = [&](const SortKey& a, const SortKey& b) {
        if (a.nHigh != b.nHigh) return a.nHigh < b.nHigh ? -1 : 1;
        if (a.nLow != b.nLow) return a.nLow < b.nLow ? -1 : 1;
        if (a.nSize <= 16 && a.nSize == b.nSize) return 0;
        const int n = pairs[a.nLine].first.compare(pairs[b.nLine].first);
        return n < 0 ? -1 : n > 0 ? 1 : 0;
    };
    std::sort(order.begin(), order.end(), [&](const SortKey& a, const SortKey& b) {
        const int n = compareKeys(a, b);
        return n != 0 ? n < 0 : a.nLine < b.nLine;
    });
    const bool bWasEmpty = mapWords.empty();
    // The lines are taken in the keys' order, far apart in the files: their
    // bytes are fetched a few entries ahead, so that the copies into the map
    // do not wait for memory one after the other.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 2 * kAhead < order.size()) __builtin_prefetch(&pairs[order[i + 2 * kAhead].nLine]);
        if (i + kAhead < order.size()) {
            const auto& ahead = pairs[order[i + kAhead].nLine];
            __builtin_prefetch(ahead.first.data());
            __builtin_prefetch(ahead.second.data());
        }
        const auto& [k, v] = pairs[order[i].nLine];
        if (!bWasEmpty) {
            // A key already there keeps its value.
            if (!mapWords.emplace(k, v).second && laterRow) laterRow(k, v);
        } else if (i == 0 || compareKeys(order[i - 1], order[i]) != 0) {
            mapWords.emplace_hint(mapWords.end(), k, v);
        } else if (laterRow) {
            laterRow(k, v);  // a later line of a key: the first one stays
        }
    }
    return counts;
}

bool LoadDictionaries(WordMap& mapWords, const std::string& strFrom, const std::string& strTo,
                      LoadPolicy policy, IMessageBox& messageBox, IProcessControl& process,
                      const std::string& strFolder, LoadKeys keys, const LaterRowFunction& laterRow) {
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

    PairedLines counts = PairDictionaryLines(strSource, strTarget, mapWords, keys, laterRow);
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
