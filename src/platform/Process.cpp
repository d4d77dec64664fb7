/*
 * Ends the process through the system's _exit, with no cleanup first.
 */
#include "platform/Process.h"

#include <unistd.h>

void CProcessControl::ExitProcess(int nExitCode) {
    ::_exit(nExitCode);
}
