#pragma once

#include <array>

// The files Setup installs, in copy order: shipped under one name in the
// distribution folder, installed under another in the installation folder.
struct InstalledFile {
    const char* pszShipped;
    const char* pszInstalled;
};
extern const std::array<InstalledFile, 16> kInstalledFileSet;

// The installed files the second stage of uninstalling deletes, in order.
extern const std::array<const char*, 16> kUninstalledFiles;

// Where a shortcut goes: the program group (the user's Programs folder +
// "/Hoverlex"), its "Lessons" folder, the Startup or the Desktop folder.
enum class ShortcutFolder { Group, Lessons, Startup, Desktop };

// One shortcut: its folder, its file name, its target in the installation
// folder, its description and the box of the options dialog that asks for it.
struct ShortcutEntry {
    ShortcutFolder folder;
    const char* pszLinkName;
    const char* pszTarget;
    const char* pszDescription;
    int nBox;
};
// In creation order.
extern const std::array<ShortcutEntry, 9> kShortcuts;

// The shortcut files the second stage deletes, in order.
struct UninstalledShortcut {
    ShortcutFolder folder;
    const char* pszLinkName;
};
extern const std::array<UninstalledShortcut, 9> kUninstalledShortcuts;
