/*
 * Runs the command named by the first argument. Each CommandRegistrar adds its entry to one shared
 * list, and main searches that list, passes on the remaining arguments and returns the command's
 * result as the exit status.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/Command.h"

namespace {

std::vector<CommandInfo>& Commands() {
    // A local static is built on first use, so registrars in other source files can add to it
    // during static initialisation, in whatever order they run.
    static std::vector<CommandInfo> commands;
    return commands;
}

void PrintHelp(FILE* out) {
    std::fprintf(out, "usage: hoverlex COMMAND [ARGS...]\n\ncommands:\n");
    // A sorted copy, because the registration order depends on how the program was linked.
    std::vector<CommandInfo> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const CommandInfo& a, const CommandInfo& b) { return std::strcmp(a.pszName, b.pszName) < 0; });
    for (const CommandInfo& c : sorted) std::fprintf(out, "  hoverlex %s\n      %s\n", c.pszUsage, c.pszSummary);
}

}  // namespace

CommandRegistrar::CommandRegistrar(const CommandInfo& info) {
    Commands().push_back(info);
}

const std::vector<CommandInfo>& RegisteredCommands() {
    return Commands();
}

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const CommandInfo& c : Commands()) {
        if (std::strcmp(c.pszName, argv[1]) == 0) return c.pfnRun(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "hoverlex: unknown command '%s'\n\n", argv[1]);
    PrintHelp(stderr);
    return 2;
}
