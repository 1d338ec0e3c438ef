// What every test of the window's views starts from: one QApplication (offscreen unless the run asks
// for another platform, the window's text font, a private settings folder), bounded waits on the
// event loop, mouse clicks, colour checks at points of grab(), and screenshots under the build folder.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "App/L10n/Qt/TextFont.hpp"

#ifndef ORLIX_SCREENSHOT_DIR
#define ORLIX_SCREENSHOT_DIR "screenshots"
#endif

// Texts in failure messages as text, not as a dump of their code units.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace orlix::views {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "AppViewsTests";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir config;
    static const bool privateConfig = qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    (void)privateConfig;
    // Never destroyed: Qt's own statics made by synthetic input would outlive it at exit.
    static QApplication* instance = [] {
        auto* made = new QApplication(argc, argv);
        TextFont::apply();
        return made;
    }();
    return *instance;
}

// Runs the event loop until `done` answers true or `limit` passes; answers `done()`.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets every posted event and queued refresh run.
inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

inline void click(QWidget* widget, QPoint at = {}) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    settle();
}

// The colour at a point of a grabbed picture, in the widget's own points.
inline QRgb colourAt(const QImage& image, QPoint p) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio)) | 0xFF000000u;
}

inline QImage grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Writes `widget` as PNG to <build>/screenshots/<platform>/<name>.png; answers the path, or nothing
// when it could not be written.
inline QString screenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(ORLIX_SCREENSHOT_DIR "/") + QGuiApplication::platformName();
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    return widget.grab().save(path, "PNG") ? path : QString();
}

} // namespace orlix::views
