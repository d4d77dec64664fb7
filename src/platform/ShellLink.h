#pragma once

#include <string>

// A shortcut to a file (a shell link), saved as a Desktop Entry file, which
// is what Linux desktops, menus and autostart read. A link file named
// "X.lnk" is saved as "X.desktop" in the same folder. The entry runs a
// program target directly and opens any other target with xdg-open, in the
// working directory given.
class CShellLink {
public:
    void SetPath(const std::string& strTarget) { m_strTarget = strTarget; }
    void SetWorkingDirectory(const std::string& strDir) { m_strWorkDir = strDir; }
    void SetDescription(const std::string& strDescription) { m_strDescription = strDescription; }

    // Writes the entry in place of any older file of that name (through a
    // temporary file renamed over it). Fails, writing nothing, when the
    // target is not an absolute path, or a text cannot be put in an entry
    // (desktop files are UTF-8 and hold no control characters).
    bool Save(const std::string& strLinkFile) const;

    // The entry's text; empty when it cannot be made (see Save).
    std::string FormatDesktopEntry() const;

    // Whether the target is started as a program: an executable regular file,
    // or, while it is missing, a name ending in ".exe".
    bool IsProgramTarget() const;

    // "dir/X.lnk" -> "dir/X.desktop"; any other name gets ".desktop" added.
    static std::string DesktopFileName(const std::string& strLinkFile);

    // One argument of an Exec line, quoted as the Desktop Entry format wants
    // it, before the escaping of string values: in double quotes, with '"',
    // '`', '$' and '\' escaped by a backslash and '%' doubled.
    static std::string QuoteExecArgument(const std::string& strArg);
    // The escaping of a string value: '\' doubled, newline, tab and carriage
    // return as \n, \t, \r.
    static std::string EscapeValue(const std::string& strValue);

private:
    std::string m_strTarget;
    std::string m_strWorkDir;
    std::string m_strDescription;
};
