#pragma once

// The names Setup writes and reads: registry keys, the product's folder and
// file names. Setup keeps its own copy of the settings' names, as it shares
// no code with HovLex.

// The settings key, the same path under both roots, and the keys above it.
inline constexpr const char* kSettingsKey = "Software\\Pelorin\\Hoverlex\\2.0";
inline constexpr const char* kDicKey = "Software\\Pelorin\\Hoverlex\\2.0\\Dic";
inline constexpr const char* kProductKey = "Software\\Pelorin\\Hoverlex";
inline constexpr const char* kMakerKey = "Software\\Pelorin";

// The uninstall entry (its name is spelt so on purpose: installed systems
// have it under this name) and the application path entry.
inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hovelex";
inline constexpr const char* kAppPathKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\HovLex.exe";

// The product's name: the installation folder's and the program group's.
inline constexpr const char* kProductName = "Hoverlex";

// What the destination label shows until the user browses: a fixed text,
// the usual installation folder of a user, even where the folder really used
// (the program files folder + "/Hoverlex") is another.
inline constexpr const char* kDefaultDestLabel = "~/.local/share/Hoverlex";

// The name of the temporary copy of Setup that runs the second stage of
// uninstalling, in the user's private temporary folder.
inline constexpr const char* kTempCopyName = "~hwp.tmp";

// Tells the second stage the process id of the first, so that it waits for
// the first to end before it deletes anything.
inline constexpr const char* kWaitPidVariable = "HOVERLEX_SETUP_WAIT_PID";

// The caption of the uninstall question, and of the boxes that tell what
// uninstalling could not do.
inline constexpr const char* kUninstallCaption = "Hoverlex: Uninstall";

// The command-line switches.
inline constexpr const char* kSwitchUninstall = "/UNINSTALL";
inline constexpr const char* kSwitchUninstall2 = "/UNINSTALL2";
