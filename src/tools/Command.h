#pragma once

#include <string>
#include <vector>

// A subcommand of the "hoverlex" tool. Arguments and output are UTF-8, as a
// Linux terminal speaks; the core is called in code page 1251.
struct CommandInfo {
    const char* pszName;     // "read"
    const char* pszUsage;    // one line: "read [--mem FILE] [--explain] IMAGE X Y"
    const char* pszSummary;  // one sentence for the help text
    // Runs with the arguments after the subcommand's name; returns the exit
    // status (0 success, 1 a result the command defines, 2 bad arguments or
    // unreadable input).
    int (*pfnRun)(const std::vector<std::string>& args);
};

// Adds a subcommand; called from a static object in the subcommand's file:
//   static const CommandRegistrar s_read({"read", "...", "...", &RunRead});
struct CommandRegistrar {
    explicit CommandRegistrar(const CommandInfo& info);
};

const std::vector<CommandInfo>& RegisteredCommands();
