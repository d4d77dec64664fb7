#include "dictionary/DictionaryLoader.h"

#include <algorithm>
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

// A folder of that name opens for reading on Linux but reads nothing; it is
// no dictionary file.
FilePtr OpenRegularFile(const std::string& strPath) {
    std::error_code ec;
    if (std::filesystem::is_directory(strPath, ec)) return nullptr;
    return FilePtr{std::fopen(strPath.c_str(), "rb")};
}

}  // namespace

std::string MissingDictionaryText(std::string_view strFileName) {
    std::string strText = "Read error of the file: the file ";
    strText += strFileName;
    strText += " is absent";
    return strText;
}

FilePtr OpenDictionaryFile(const std::string& strFolder, const std::string& strFileName) {
    if (strFileName.empty()) return nullptr;
    if (FilePtr pFile = OpenRegularFile(JoinPath(strFolder, strFileName))) return pFile;

    // Look for the name in another letter case; several such files (en.dic
    // and EN.DIC) are taken in name order, so the choice does not depend on
    // the order the file system lists them in.
    std::error_code ec;
    std::filesystem::directory_iterator it(strFolder.empty() ? "." : strFolder, ec);
    if (ec) return nullptr;
    std::vector<std::string> candidates;
    for (const std::filesystem::directory_entry& entry : it) {
        std::string strName = entry.path().filename().string();
        if (EqualIgnoringAsciiCase(strName, strFileName)) candidates.push_back(strName);
    }
    std::sort(candidates.begin(), candidates.end());
    for (const std::string& strName : candidates)
        if (FilePtr pFile = OpenRegularFile(JoinPath(strFolder, strName))) return pFile;
    return nullptr;
}

bool ReadDictionaryLine(std::FILE* pFile, std::string& strLine) {
    strLine.clear();
    bool bAny = false;
    int ch;
    while ((ch = getc_unlocked(pFile)) != EOF) {
        bAny = true;
        if (ch == '\n') {
            if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
            return true;
        }
        strLine += static_cast<char>(ch);
    }
    return bAny;
}

void PairDictionaryFiles(std::FILE* pSource, std::FILE* pTarget, WordMap& mapWords) {
    std::string strKey, strValue;
    while (ReadDictionaryLine(pSource, strKey) && ReadDictionaryLine(pTarget, strValue)) {
        if (!strKey.empty() && !strValue.empty()) mapWords.emplace(strKey, strValue);
    }
}

bool LoadDictionaries(WordMap& mapWords, const std::string& strFrom, const std::string& strTo,
                      LoadPolicy policy, IMessageBox& messageBox, IProcessControl& process,
                      const std::string& strFolder) {
    const std::string strSourceName = GetDictionaryFileName(strFrom);
    const std::string strTargetName = strSourceName.empty() ? std::string() : GetDictionaryFileName(strTo);
    if (strSourceName.empty() || strTargetName.empty()) {
        messageBox.MessageBox(kUnknownLanguageText, kDictionaryCaption, MessageStyle::Plain,
                              MessageOwner::None);
        process.ExitProcess(0);
        return false;
    }

    FilePtr pSource = OpenDictionaryFile(strFolder, strSourceName);
    FilePtr pTarget = pSource ? OpenDictionaryFile(strFolder, strTargetName) : nullptr;
    if (!pSource || !pTarget) {
        const bool bEnd = policy == LoadPolicy::ErrorAndEndProcess;
        messageBox.MessageBox(MissingDictionaryText(pSource ? strTargetName : strSourceName),
                              kDictionaryCaption, bEnd ? MessageStyle::Error : MessageStyle::Warning,
                              bEnd ? MessageOwner::Window : MessageOwner::None);
        if (bEnd) process.ExitProcess(0);
        return false;
    }

    PairDictionaryFiles(pSource.get(), pTarget.get(), mapWords);
    return true;
}
