#include "platform/XdgPaths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/FileOps.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgOr(const char* name, const std::string& strFallback) {
    std::string v = Env(name);
    return !v.empty() && v[0] == '/' ? v : strFallback;
}

}  // namespace

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string ConfigHome() {
    return XdgOr("XDG_CONFIG_HOME", JoinPath(HomeFolder(), ".config"));
}

std::string DataHome() {
    return XdgOr("XDG_DATA_HOME", JoinPath(HomeFolder(), ".local/share"));
}

std::string UserRegistryFile() {
    return JoinPath(ConfigHome(), "hoverlex/user.reg");
}

std::string UserMachineRegistryFile() {
    return JoinPath(DataHome(), "hoverlex/machine.reg");
}

std::string SystemMachineRegistryFile() {
    std::string dir = Env("HOVERLEX_SYSTEM_DIR");
    return JoinPath(dir.empty() ? "/etc/hoverlex" : dir, "machine.reg");
}

bool WritesSystemMachineKey() {
    return ::geteuid() == 0;
}

std::string ProgramFilesDir() {
    std::string over = Env("HOVERLEX_PROGRAM_FILES");
    if (!over.empty()) return over;
    return WritesSystemMachineKey() ? "/opt" : DataHome();
}

std::string ShellFolder(const std::string& strName) {
    if (strName == "Startup") return JoinPath(ConfigHome(), "autostart");
    if (strName == "Programs") return JoinPath(DataHome(), "applications");
    if (strName != "Desktop") return {};
    // user-dirs.dirs holds lines like XDG_DESKTOP_DIR="$HOME/Desktop"; it is
    // read without blocking (a FIFO in its place is no file of settings).
    std::string text, strError;
    if (!ReadWholeFile(JoinPath(ConfigHome(), "user-dirs.dirs"), text, strError)) text.clear();
    std::istringstream in(text);
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = HomeFolder() + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return JoinPath(HomeFolder(), "Desktop");
}

std::string PrivateTempFolder(std::string* pError) {
    std::string runtime = Env("XDG_RUNTIME_DIR");
    struct stat st {};
    std::string dir;
    if (!runtime.empty() && runtime[0] == '/' && ::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid())
        dir = JoinPath(runtime, "hoverlex");
    else
        dir = JoinPath(XdgOr("XDG_CACHE_HOME", JoinPath(HomeFolder(), ".cache")), "hoverlex/tmp");
    // Every folder on the way must be closed to others, and the last one
    // ours alone, or another user could put a file of their own where we
    // expect ours (or swap the folder for one of theirs). The last one is
    // closed again when it was opened to others.
    std::string strError;
    const size_t slash = dir.rfind('/');
    const std::string strParent = dir.substr(0, slash), strName = dir.substr(slash + 1);
    int parent = OpenTrustedFolder(strParent, true, 0700, strError);
    if (parent >= 0) {
        ::mkdirat(parent, strName.c_str(), 0700);
        int fd = ::openat(parent, strName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            strError = "cannot open the folder " + dir + ": " + std::strerror(errno);
        else if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())
            strError = "the folder " + dir + " is not ours";
        else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
            strError = "cannot make the folder " + dir + " private: " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::close(parent);
    }
    if (strError.empty()) return dir;
    if (pError) *pError = strError;
    return {};
}

std::string InstallManifestFile() {
    const std::string strMachine = WritesSystemMachineKey() ? SystemMachineRegistryFile() : UserMachineRegistryFile();
    return JoinPath(strMachine.substr(0, strMachine.rfind('/')), "installed.lst");
}
