#pragma once

#include <string>

// Whether Setup may delete its own files in this folder: an absolute path,
// with no ".." in it, that is neither "/" nor the home folder itself (also
// when reached through a symbolic link). A folder read from the registry
// or the desktop's settings that fails this is left alone, so a damaged or
// empty value can never make the uninstaller delete files of the same names
// elsewhere.
bool IsOwnFolder(const std::string& strFolder, const std::string& strHome);

// The path with "//" and "/./" collapsed and no trailing "/"; ".." is kept.
std::string NormalisePath(const std::string& strPath);
