/*
 * Fills a link object with the target, working directory and description, then writes it; only
 * Save's result is reported.
 */
#include "setup/Shortcut.h"

#include "platform/ShellLink.h"

bool CreateShortcut(const std::string& strTarget, const std::string& strLinkFile,
                    const std::string& strWorkDir, const std::string& strDescription) {
    CShellLink link;
    link.SetPath(strTarget);
    link.SetWorkingDirectory(strWorkDir);
    link.SetDescription(strDescription);
    return link.Save(strLinkFile);
}
