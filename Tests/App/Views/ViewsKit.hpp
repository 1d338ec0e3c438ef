// The views' test kit: one QApplication (offscreen unless the run asks for another platform), the
// real model on test printers in a private folder with a manual clock, the root view in its window,
// mouse clicks, colour checks at points of grab(), and screenshots under the build folder.
#pragma once

#include "Tests/Support/ModelTestKit.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "App/ContentView/ContentView.hpp"
#include "App/ContentView/WindowActivity.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/L10n/Qt/TextFont.hpp"
#include "App/Shell/Shell.hpp"
#include "App/Shell/StatusWindow.hpp"
#include "App/Theme/FrameClock.hpp"
#include "App/Update/SelfUpdater.hpp"
#include "App/Update/SelfUpdaterConfig.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/Support/ManualClock.hpp"
#include "Tests/Support/TestPorts.hpp"

#ifndef ORLIX_SCREENSHOT_DIR
#define ORLIX_SCREENSHOT_DIR "screenshots"
#endif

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

// Writes `widget` as PNG to <build>/screenshots/<platform>/<name>.png; answers the path.
inline QString screenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(ORLIX_SCREENSHOT_DIR "/") + QGuiApplication::platformName();
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    widget.grab().save(path, "PNG");
    return path;
}

class ViewsTest : public testing::ModelTest {
protected:
    static void SetUpTestSuite() {
        app();
        testing::ModelTest::SetUpTestSuite();
    }

    void SetUp() override {
        testing::ModelTest::SetUp();
        FrameClock::pin(600'000'000.0);
        WindowActivity::setOverride(ControlActive::key);
        L10n::shared().setLanguage("en");
    }

    void TearDown() override {
        window_.reset();
        settle();
        if (model_) model_->service()->stopAll();
        testPorts_->releaseAll();
        L10n::shared().setLanguage("en");
        WindowActivity::setOverride(std::nullopt);
        FrameClock::pin(std::nullopt);
        testing::ModelTest::TearDown();
    }

    // The model on test printers, with the PDF page source and the manual clock; not yet started.
    Model& makeViewsModel() {
        ModelParts parts;
        parts.ports = testPorts_;
        parts.clock = clock_;
        parts.watchUsb = false;
        Model& m = makeModel(std::move(parts));
        m.service()->waitStep = std::chrono::milliseconds(10);
        m.service()->wakeWait = std::chrono::milliseconds(50);
        return m;
    }

    // A book entry bound to an attached test printer.
    void printer(std::int64_t number, const std::string& serial, const std::string& name) {
        model_->book()->put(number, name, serial);
        testPorts_->attach(serial);
    }

    // Starts the service and lets the USB watch see the attached printers once.
    void start() {
        model_->start();
        model_->service()->tickUsb();
        settle();
    }

    // A one-page PDF in the incoming folder, submitted to printer `number`.
    JobRecord print(std::int64_t number, const std::string& name) {
        clock_->advance(1.0);
        test::TinyPage page;
        page.mediaBox = "0 0 200 200";
        page.content = "0 0 0 rg 20 20 160 160 re f";
        const std::string path = AppPaths::incomingDir() + "/" + name + ".pdf";
        std::ofstream(path, std::ios::binary) << test::tinyPdf({page});
        return model_->service()->submit(path, name, number, 1);
    }

    JobState stateOf(const std::string& id) { return model_->service()->jobs->get(id).value().state; }

    // The root view in its window, shown.
    ContentView& showWindow() {
        auto* content = new ContentView(*model_, L10n::shared(), shell_, updater_);
        window_ = std::make_unique<StatusWindow>(content);
        window_->show();
        shell_.setVisible(true);
        content_ = content;
        settle();
        return *content;
    }

    std::shared_ptr<test::ManualClock> clock_ = std::make_shared<test::ManualClock>(1'780'000'000.0);
    std::shared_ptr<test::TestPorts> testPorts_ = std::make_shared<test::TestPorts>();
    Shell shell_;
    SelfUpdater updater_{SelfUpdaterConfig::standard()};
    std::unique_ptr<StatusWindow> window_;
    ContentView* content_ = nullptr;
};

} // namespace orlix::views
