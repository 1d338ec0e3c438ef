// One offscreen QApplication for the whole test executable, and a bounded wait on the event loop.
#pragma once

#include <chrono>
#include <functional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace orlix::test {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "AppShellTests";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window keeps its place in the settings; the tests keep theirs away from the person's own.
    static QTemporaryDir config;
    static const bool privateConfig = qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    (void)privateConfig;
    // Never destroyed: at exit Qt's own statics (input devices made by synthetic events) would outlive it.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Runs the event loop until `done` answers true or `limit` passes; answers `done()`.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    app();
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace orlix::test
