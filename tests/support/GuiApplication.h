#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

// The one QGuiApplication that tests drawing text with Qt need: made at the
// first call, on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise, and kept to the end of the test program.
inline QGuiApplication* EnsureApplication() {
    if (QGuiApplication::instance() == nullptr) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char arg0[] = "hoverlex_tests";
        static char* argv[] = {arg0, nullptr};
        static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return qobject_cast<QGuiApplication*>(QGuiApplication::instance());
}
