#pragma once

#include "app/HovLexDlg.h"

// The application object: runs the main window for the whole life of the
// program.
class CHovLexApp {
public:
    explicit CHovLexApp(const CHovLexPlatform& platform) : m_platform(platform) {}

    // Constructs the main window on its own stack frame, runs it modally and
    // returns false, so that the program ends with the main window.
    bool InitInstance();

private:
    CHovLexPlatform m_platform;
};
