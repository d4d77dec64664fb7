#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

// Writes every registry value Setup installs, in order, one key at a time
// (created or opened, written, closed): the uninstall entry, the
// installation folder, HovLex's settings with their defaults, the dictionary
// window's state and the application path entry. bStartup is whether the
// Startup shortcut was asked for. The number of values that could not be
// written.
int WriteSetupValues(IRegistry& registry, const std::string& strInstallDir, bool bStartup);

// Deletes the keys uninstalling removes, in order, each only when it has no
// subkeys left: the dictionary key, the user's settings key, the product's
// and the maker's keys, the uninstall entry. What could not be deleted
// although it should have been (a key without subkeys that is still there,
// with the store's reason), one line each.
std::vector<std::string> DeleteSetupKeys(IRegistry& registry);
