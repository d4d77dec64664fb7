#pragma once

#include <string>

#include "platform/Registry.h"

// The main program's settings in the registry: the user key and the machine
// key that records where the program was installed. (The dictionary window
// keeps its own values in the user key's "\Dic" key.)
inline constexpr const char* kUserKey = "Software\\Pelorin\\Hoverlex\\2.0";
inline constexpr const char* kMachineKey = "Software\\Pelorin\\Hoverlex\\2.0";

// What the main window reads from the user key at start.
struct CStartupSettings {
    bool bStart = true;
    std::string strLangIn = "EN";
    std::string strLangOut = "RU";
    std::string strNameMemFile = "base.mem";
    // The two language values as they are stored (see ShowValue), empty when
    // the value is missing.
    std::string strLangInShown;
    std::string strLangOutShown;
};

// A value as the settings file shows it, for a message: a string in quotes
// with every byte that is not printable ASCII as \xNN (embedded zeros
// included), "dword:0000002a", or "hex:01,02".
std::string ShowValue(const RegValue& value);

// Reads "Start", "LanguageIn", "LanguageOut" and "NameMemFile" from the user
// key. A value that is missing (or a missing key) reads as the value Setup
// writes, so that a program started without Setup works at once; a value
// that exists is taken as it is, whatever it holds, and strings are read
// whole. "Start" means started when its first byte is not 0.
CStartupSettings ReadStartupSettings(const IRegistry& registry);

// Writes "Start" (one byte, 1 or 0), "LanguageIn" and "LanguageOut" to the
// user key, whether or not they changed; returns 1.
int WriteState(IRegistry& registry, bool bStart, const std::string& strLangIn, const std::string& strLangOut);
