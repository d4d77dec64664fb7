#include "platform/ShellLink.h"

#include <sys/stat.h>

#include "platform/FileOps.h"

namespace {

// Whether the bytes are UTF-8 with no control character other than tab,
// newline and carriage return (which the escaping of values can carry).
bool IsEntryText(const std::string& str) {
    size_t i = 0;
    while (i < str.size()) {
        unsigned char c = static_cast<unsigned char>(str[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
            ++i;
            continue;
        }
        int nMore = 0;
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0) {
            nMore = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            nMore = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            nMore = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(nMore) >= str.size()) return false;
        for (int k = 1; k <= nMore; ++k) {
            unsigned char cc = static_cast<unsigned char>(str[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[nMore] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(nMore) + 1;
    }
    return true;
}

bool EndsWithNoCase(const std::string& str, const std::string& suffix) {
    if (str.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = str[str.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

std::string BaseName(const std::string& strPath) {
    size_t pos = strPath.find_last_of('/');
    return pos == std::string::npos ? strPath : strPath.substr(pos + 1);
}

}  // namespace

std::string CShellLink::DesktopFileName(const std::string& strLinkFile) {
    if (EndsWithNoCase(strLinkFile, ".lnk"))
        return strLinkFile.substr(0, strLinkFile.size() - 4) + ".desktop";
    return strLinkFile + ".desktop";
}

std::string CShellLink::QuoteExecArgument(const std::string& strArg) {
    std::string out = "\"";
    for (char c : strArg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string CShellLink::EscapeValue(const std::string& strValue) {
    std::string out;
    for (char c : strValue) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    // A leading space would be taken for the space after "=".
    if (!out.empty() && out[0] == ' ') out = "\\s" + out.substr(1);
    return out;
}

bool CShellLink::IsProgramTarget() const {
    struct stat st {};
    if (::stat(m_strTarget.c_str(), &st) == 0) return S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
    return EndsWithNoCase(m_strTarget, ".exe");
}

std::string CShellLink::FormatDesktopEntry() const {
    if (m_strTarget.empty() || m_strTarget[0] != '/') return {};
    if (!IsEntryText(m_strTarget) || !IsEntryText(m_strWorkDir) || !IsEntryText(m_strDescription)) return {};
    // The description is the entry's name (a comment equal to the name is
    // noise to desktops); the target's file name stands in for a missing one.
    std::string strName = m_strDescription.empty() ? BaseName(m_strTarget) : m_strDescription;
    std::string strExec;
    if (!IsProgramTarget())
        strExec = "xdg-open " + QuoteExecArgument(m_strTarget);
    else if (m_strTarget.find('%') != std::string::npos)
        // GLib looks for the program of an entry before it turns "%%" into
        // "%", and so would not find it; as an argument of env it is found.
        strExec = "env " + QuoteExecArgument(m_strTarget);
    else
        strExec = QuoteExecArgument(m_strTarget);
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + EscapeValue(strName) + "\n";
    text += "Exec=" + EscapeValue(strExec) + "\n";
    if (!m_strWorkDir.empty()) text += "Path=" + EscapeValue(m_strWorkDir) + "\n";
    text += "Terminal=false\n";
    return text;
}

bool CShellLink::Save(const std::string& strLinkFile) const {
    std::string text = FormatDesktopEntry();
    if (text.empty() || strLinkFile.empty()) return false;
    std::string strError;
    return InstallFileContents(DesktopFileName(strLinkFile), text, 0644, strError);
}
