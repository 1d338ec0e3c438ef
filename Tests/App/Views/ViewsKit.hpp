// The views' test kit: the views' application and helpers, with the real model on test printers in
// a private folder with a manual clock and the root view in its window.
#pragma once

#include "Tests/Support/ModelTestKit.hpp"
#include "Tests/App/ViewsSupport/ViewsApp.hpp"

#include <memory>
#include <string>

#include "App/ContentView/ContentView.hpp"
#include "App/ContentView/WindowActivity.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/Shell/Shell.hpp"
#include "App/Shell/StatusWindow.hpp"
#include "App/Theme/FrameClock.hpp"
#include "App/Update/SelfUpdater.hpp"
#include "App/Update/SelfUpdaterConfig.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/Support/ManualClock.hpp"
#include "Tests/Support/TestPorts.hpp"

namespace orlix::views {

class ViewsTest : public test::ModelTest {
protected:
    static void SetUpTestSuite() {
        app();
        test::ModelTest::SetUpTestSuite();
    }

    void SetUp() override {
        test::ModelTest::SetUp();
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
        test::ModelTest::TearDown();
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

    // The printer's cable is pulled `seconds` printer seconds after the next opening of its link.
    void pullCableDuringNextJob(const std::string& serial, double seconds) {
        std::shared_ptr<test::TestPorts::Unit> unit;
        testPorts_->inspect(serial, [&](test::TestPorts::Unit& u) {
            unit = std::shared_ptr<test::TestPorts::Unit>(&u, [](test::TestPorts::Unit*) {});
            return 0;
        });
        testPorts_->onNextOpen(serial, [unit, seconds](TestPrinterLink& link) {
            link.at(link.now() + seconds, [unit] { unit->attached = false; });
        });
    }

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
