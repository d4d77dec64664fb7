#pragma once

#include <string>

// Writes one shortcut file: the target, the shortcut file's path (a ".lnk"
// name, saved as the ".desktop" file beside it), the working directory and
// the description. Whether it was written.
bool CreateShortcut(const std::string& strTarget, const std::string& strLinkFile,
                    const std::string& strWorkDir, const std::string& strDescription);
