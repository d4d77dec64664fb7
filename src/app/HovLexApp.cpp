/*
 * Runs the main window modally; the false result ends the program.
 */
#include "app/HovLexApp.h"

bool CHovLexApp::InitInstance() {
    CHovLexDlg dlg(m_platform);
    dlg.DoModal();
    return false;
}
