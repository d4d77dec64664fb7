/*
 * Brings paths to one spelling and decides from that whether a folder may be treated as Setup's
 * own. The decision is made first on the text alone and then on the resolved path.
 */
#include "setup/SafeFolder.h"

#include "platform/FileOps.h"

#include <filesystem>
#include <system_error>
#include <vector>

std::string NormalisePath(const std::string& strPath) {
    const std::vector<std::string> parts = SplitPath(strPath);
    // The leading slash is put back separately; "/a/./b/" becomes "/a/b".
    std::string out = !strPath.empty() && strPath[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

bool IsOwnFolder(const std::string& strFolder, const std::string& strHome) {
    if (strFolder.empty() || strFolder[0] != '/') return false;
    std::string folder = NormalisePath(strFolder);
    // The slashes in the patterns confine the match to whole components, so "/a..b" passes.
    if (folder == "/" || folder == "/.." || folder.find("/../") != std::string::npos ||
        folder.ends_with("/.."))
        return false;
    std::string home = strHome.empty() ? std::string() : NormalisePath(strHome);
    if (!home.empty() && folder == home) return false;
    // The same folder under another name (a link to / or to the home folder).
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(folder, ec);
    // A folder that cannot be resolved, such as one that does not exist, is judged by its text
    // alone.
    if (!ec) {
        if (real == "/") return false;
        if (!home.empty()) {
            std::error_code ecHome;
            std::filesystem::path realHome = std::filesystem::canonical(home, ecHome);
            if (!ecHome && real == realHome) return false;
        }
    }
    return true;
}
