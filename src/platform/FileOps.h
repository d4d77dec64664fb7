#pragma once

#include <string>

// The file operations of the installer: copying with or without overwriting,
// deleting one file, removing an empty folder and making folders. Paths are
// file-system bytes. Each returns whether it succeeded; none follows a
// symbolic link at the place it writes or deletes.

// Copies the file's bytes and permission bits (without set-id bits). The copy
// is written beside the target under a temporary name and renamed over it,
// so a reader never sees half a file, a running program can be replaced, and
// a symbolic link at the target is replaced rather than written through.
// With bFailIfExists, an existing target is left alone and the call fails.
bool CopyFile(const std::string& strFrom, const std::string& strTo, bool bFailIfExists);

// Deletes one file (or symbolic link); never a folder.
bool DeleteFile(const std::string& strPath);

// Removes a folder, which succeeds only when it is empty.
bool RemoveDirectory(const std::string& strPath);

// Makes one folder; an existing folder counts as success.
bool CreateDirectory(const std::string& strPath);

// Makes the folder and every missing folder above it.
bool CreateDirectories(const std::string& strPath);

// Whether a file (of any kind but a folder) or a folder is there.
bool FileExists(const std::string& strPath);
bool DirectoryExists(const std::string& strPath);
