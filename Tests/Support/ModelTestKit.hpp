// A model on a real Qt event loop in a private folder: fake USB ports (or the test printers), a fake
// lpstat script that answers from files, and a fake administrator runner that records each root helper
// run (its argument vector) and answers as told (optionally holding the answer until the test lets it go).
#pragma once

#include "App/Cups/Cups.hpp"
#include "App/Model/Model.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "Tests/Support/FakeLpstat.hpp"
#include "Tests/Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {
// Readable results in failure messages.
inline void PrintTo(const SetupResult& r, std::ostream* os) {
    *os << (r.isDone() ? "done" : r.isDeclined() ? "declined" : "failed(" + r.text + ")");
}
} // namespace orlix

namespace orlix::test {

namespace fs = std::filesystem;

class FakePorts : public PrinterPorts {
public:
    void set(std::vector<std::string> serials) {
        std::lock_guard g(lock_);
        serials_ = std::move(serials);
    }
    std::vector<std::string> connected() override {
        std::lock_guard g(lock_);
        return serials_;
    }
    std::shared_ptr<PrinterPort> open(const std::string&) override { throw UsbGone(); }

private:
    std::mutex lock_;
    std::vector<std::string> serials_;
};

// Stands in for the administrator run.
class FakeRunner {
public:
    void answer(Cups::AdminOutcome outcome) {
        std::lock_guard g(lock_);
        outcome_ = std::move(outcome);
    }
    // Later runs wait for release() before they answer.
    void hold() {
        std::lock_guard g(lock_);
        held_ = true;
    }
    void release() {
        std::lock_guard g(lock_);
        held_ = false;
        cv_.notify_all();
    }
    // The argument vector of each run, in order.
    std::vector<std::vector<std::string>> runs() {
        std::lock_guard g(lock_);
        return runs_;
    }
    // Waits (off the main thread's events) until `n` runs have arrived.
    bool waitForRuns(std::size_t n) {
        std::unique_lock g(lock_);
        return cv_.wait_for(g, std::chrono::seconds(5), [&] { return runs_.size() >= n; });
    }
    Cups::AdminRunner runner() {
        return [this](const std::vector<std::string>& argv) {
            std::unique_lock g(lock_);
            runs_.push_back(argv);
            cv_.notify_all();
            cv_.wait_for(g, std::chrono::seconds(10), [&] { return !held_; });
            return outcome_;
        };
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::vector<std::vector<std::string>> runs_;
    Cups::AdminOutcome outcome_{true, 0, ""};
    bool held_ = false;
};

class ModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "AppModelTests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override {
        folder_.emplace("orlix-model");
        dir_ = folder_->path();
        fs::create_directories(dir_ / "cups");
        AppPaths::setRoot((dir_ / "data").string());
        AppPaths::setLogDir((dir_ / "log").string());
        cups_ = std::make_shared<Cups::Admin>();
        cups_->tools().listerPath = test::writeFakeLpstat(dir_ / "cups").string();
        cups_->tools().ppdPath = "/usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd";
        cups_->tools().runAsRoot = runner_.runner();
        ports_ = std::make_shared<FakePorts>();
        Log::setLineWritten([this](const std::string& line) {
            std::lock_guard g(logLock_);
            log_.push_back(messageOf(line));
        });
    }

    void TearDown() override {
        runner_.release();
        if (model_) model_->service()->stopAll();
        model_.reset();
        drain();
        Log::setLineWritten({});
        folder_.reset();
    }

    Model& makeModel() {
        ModelParts parts;
        parts.ports = ports_;
        parts.watchUsb = false;
        parts.openDocument = [](const std::string&) -> std::shared_ptr<PageDocument> {
            throw std::runtime_error("no documents in these tests");
        };
        return makeModel(std::move(parts));
    }
    // A model of the given parts (the views' tests give test printers, documents and a clock).
    // Its queue lists are reused by the test's own steady clock (`steady_`), which moves only when told.
    Model& makeModel(ModelParts parts) {
        if (!parts.steadySeconds) parts.steadySeconds = [this] { return steady_.load(); };
        if (!parts.cups) parts.cups = cups_;
        model_ = Model::make(std::move(parts));
        return *model_;
    }

    // Asks which entries lack a CUPS queue and runs the event loop until the listing this started (if
    // any) has answered (10 s at most); then answers the question again.
    std::vector<std::string> listedMissing(Model& m) {
        m.missingInSystem();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!m.queuesListing()) loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (m.queuesListing()) loop.exec();
        return m.missingInSystem();
    }

    // The CUPS queues the fake lpstat lists.
    void setQueues(const std::vector<std::string>& lines) {
        std::ofstream out(dir_ / "cups" / "list");
        for (const auto& l : lines) out << l << "\n";
    }
    void setDescription(const std::string& queue, const std::string& description) {
        std::ofstream(dir_ / "cups" / ("desc-" + queue))
            << "printer " << queue << " is idle.\n\tDescription: " << description << "\n\tLocation: USB\n";
    }
    int lpstatCalls() {
        std::ifstream in(dir_ / "cups" / "calls");
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }

    // Runs every hop posted so far.
    static void drain() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Starts an action and runs the event loop until it completes (5 s at most).
    struct Awaited {
        std::optional<SetupResult> result;
        bool onMainThread = false;
        bool synchronous = false;
    };
    Awaited await(const std::function<void(Model::Completion)>& action) {
        Awaited a;
        QEventLoop loop;
        bool inCall = true;
        action([&](SetupResult r) {
            a.result = std::move(r);
            a.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            a.synchronous = inCall;
            loop.quit();
        });
        inCall = false;
        if (!a.result) {
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return a;
    }

    std::vector<std::string> logLines() {
        std::lock_guard g(logLock_);
        return log_;
    }
    bool logged(const std::string& message) {
        const auto lines = logLines();
        return std::find(lines.begin(), lines.end(), message) != lines.end();
    }
    // The log lines that begin with `prefix`.
    std::vector<std::string> loggedWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& l : logLines()) {
            if (l.rfind(prefix, 0) == 0) found.push_back(l);
        }
        return found;
    }

    static std::string messageOf(const std::string& line) {
        // "yyyy-MM-dd HH:mm:ss.SSS L message"
        return line.size() > 26 ? line.substr(26) : line;
    }

    std::optional<test::TestFolder> folder_;
    fs::path dir_;                       // the test's folder
    std::atomic<double> steady_{1000.0}; // the models' steady seconds
    std::shared_ptr<FakePorts> ports_;
    FakeRunner runner_;
    std::shared_ptr<Cups::Admin> cups_; // the fake lpstat and runner, handed to every model made here
    std::shared_ptr<Model> model_;
    std::mutex logLock_;
    std::vector<std::string> log_;
};

} // namespace orlix::test
