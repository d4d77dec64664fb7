#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

// Points HOME, the XDG folders and the system's settings folder at a
// temporary folder for the life of the object, so that a test never touches
// the real home or /etc. The old values come back at the end.
class CTempHome {
public:
    CTempHome() {
        Set("HOME", m_folder.Path());
        Set("XDG_CONFIG_HOME", m_folder / ".config");
        Set("XDG_DATA_HOME", m_folder / ".local/share");
        Set("XDG_CACHE_HOME", m_folder / ".cache");
        Set("XDG_RUNTIME_DIR", "");
        Set("HOVERLEX_SYSTEM_DIR", m_folder / "etc-hoverlex");
        Set("HOVERLEX_PROGRAM_FILES", m_folder / "programs");
    }
    ~CTempHome() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->bHad)
                ::setenv(it->strName.c_str(), it->strValue.c_str(), 1);
            else
                ::unsetenv(it->strName.c_str());
        }
    }
    CTempHome(const CTempHome&) = delete;
    CTempHome& operator=(const CTempHome&) = delete;

    const std::string& Path() const { return m_folder.Path(); }
    std::string operator/(const std::string& strName) const { return m_folder / strName; }

    // The same variables as "NAME=value" entries, for a child process.
    std::vector<std::string> Environment() const {
        std::vector<std::string> env;
        for (const Saved& s : m_saved) {
            const char* v = std::getenv(s.strName.c_str());
            env.push_back(s.strName + "=" + (v ? v : ""));
        }
        return env;
    }

private:
    struct Saved {
        std::string strName;
        bool bHad;
        std::string strValue;
    };
    void Set(const char* pszName, const std::string& strValue) {
        const char* old = std::getenv(pszName);
        m_saved.push_back({pszName, old != nullptr, old ? old : ""});
        if (strValue.empty())
            ::unsetenv(pszName);
        else
            ::setenv(pszName, strValue.c_str(), 1);
    }
    CTempFolder m_folder;
    std::vector<Saved> m_saved;
};
