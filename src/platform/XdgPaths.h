#pragma once

#include <string>

// The folders of the Linux desktop that stand where Windows keeps its own:
// computed from HOME and the XDG variables every time (never cached), so
// that a test can point them at a temporary folder. Paths are file-system
// bytes, never code page 1251 text.

// $HOME, or the password database's home folder when HOME is unset.
std::string HomeFolder();
// ${XDG_CONFIG_HOME:-~/.config}
std::string ConfigHome();
// ${XDG_DATA_HOME:-~/.local/share}
std::string DataHome();

// The registry files: the user's key ("user.reg" under the config home), the
// user's own machine key ("machine.reg" under the data home) and the
// system's machine key ("machine.reg" in ${HOVERLEX_SYSTEM_DIR:-/etc/hoverlex}).
std::string UserRegistryFile();
std::string UserMachineRegistryFile();
std::string SystemMachineRegistryFile();

// Whether the process writes the system's machine key (it runs as root).
bool WritesSystemMachineKey();

// "ProgramFilesDir": where programs are installed, ~/.local/share for a user
// and /opt for root (HOVERLEX_PROGRAM_FILES overrides both).
std::string ProgramFilesDir();

// The user's shell folders by their registry names: "Startup"
// (~/.config/autostart), "Programs" (~/.local/share/applications) and
// "Desktop" (XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop). Empty for
// any other name.
std::string ShellFolder(const std::string& strName);

// A private temporary folder of the user's, created with mode 0700 when
// missing ($XDG_RUNTIME_DIR/hoverlex when that exists, else
// ~/.cache/hoverlex/tmp). Every folder on the way is checked from "/" down
// (OpenTrustedFolder): empty, with the reason in *pError, when any of them
// could be changed by another user or the folder cannot be made private.
std::string PrivateTempFolder(std::string* pError = nullptr);

// Setup's record of what it installed: "installed.lst" beside the machine
// key's file that this process writes (the system's for root).
std::string InstallManifestFile();
