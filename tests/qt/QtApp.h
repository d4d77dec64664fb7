#pragma once

#include <QApplication>

// The one QApplication of the widget tests (Qt's offscreen platform, which
// ctest sets).
inline QApplication& TestApp() {
    static int argc = 1;
    static char arg0[] = "qt_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* pApp = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *pApp;
}
