// The whole print service on test printers: stores in a private folder, a wall clock that stands still,
// documents that are small text files ("pages N") opened as in-memory documents, and pages drawn as
// tiny marked rasters whose marks tell which document page came out. The service's own waits are cut to
// milliseconds; the printers run on their virtual clocks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OrlixCore/Capt/HiScoa.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Service/PrintService.hpp"
#include "Tests/Support/Elapsed.hpp"
#include "Tests/Support/ManualClock.hpp"
#include "Tests/Support/StoreTestFolder.hpp"
#include "Tests/Support/TestPorts.hpp"

namespace orlix::test {

// A geometry small enough that a page costs microseconds; the printer takes any geometry it is told.
inline constexpr CaptPage tinyPage{PaperKind::A5, 64, 16, 100, 30, 36.0, 7.2};

// The raster of document page `index` (from 0): its marks are its own.
inline Bytes pageRaster(int64_t index) {
    Bytes raster(static_cast<size_t>(tinyPage.rasterBytes()), 0);
    std::mt19937 rng(static_cast<uint32_t>(1000 + index));
    for (size_t line = 0; line < static_cast<size_t>(tinyPage.lines); ++line)
        raster[line * static_cast<size_t>(tinyPage.lineSize()) + rng() % static_cast<size_t>(tinyPage.lineSize())] =
            static_cast<uint8_t>(1 + rng() % 255);
    return raster;
}

// A document of blank pages whose widths name them: page i is 100 + i points wide, so whoever draws it
// (through copies or not) can tell which page it is.
class TinyDocument : public PageDocument {
public:
    explicit TinyDocument(int64_t pages) : pages_(pages) {}
    int64_t pageCount() const override { return pages_; }
    PageSizePt pageSizePt(int64_t index) const override { return {100.0 + static_cast<double>(index), 200.0}; }
    GrayImage renderGray(int64_t, double) override { throw std::runtime_error("tiny documents are drawn by the test"); }

private:
    int64_t pages_;
};

// What the PDF source throws for a file that is no PDF: an error no second try mends.
struct NotADocument : std::runtime_error, UnusableDocument {
    NotADocument() : std::runtime_error("not a PDF document") {}
};

// Opens "pages N" files; a file "unreadable" cannot be read just now; anything else is "not a PDF
// document" (unusable), a missing file "no such file".
inline std::shared_ptr<PageDocument> openTiny(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no such file");
    std::string word;
    int64_t pages = -1;
    in >> word >> pages;
    if (word == "unreadable") throw std::runtime_error("the document cannot be read: Input/output error");
    if (word != "pages" || pages < 0) throw NotADocument();
    return std::make_shared<TinyDocument>(pages);
}

inline RenderedPage drawTiny(PageDocument& document, int64_t index) {
    const auto inner = static_cast<int64_t>(document.pageSizePt(index).width) - 100;
    const Bytes raster = pageRaster(inner);
    return RenderedPage(CaptPageData(tinyPage, HiScoa::encode(raster, tinyPage.lines, tinyPage.hiScoa())), 0,
                        PlaceMode::actual, false);
}

// The document page each page that came out shows, in order (-1 for a page that is none of them).
inline std::vector<int64_t> pagesOut(const std::vector<PrintedPage>& printed, int64_t documentPages) {
    std::vector<int64_t> out;
    for (const auto& p : printed) {
        int64_t which = -1;
        for (int64_t i = 0; i < documentPages; ++i)
            if (p.raster == pageRaster(i)) which = i;
        out.push_back(which);
    }
    return out;
}

// Collects the lines of the process log (without their stamps) while it lives.
struct LogLines {
    LogLines() {
        Log::setLineWritten([this](const std::string& line) {
            std::lock_guard<std::mutex> g(lock);
            lines.push_back(line.substr(24));
        });
    }
    ~LogLines() { Log::setLineWritten(nullptr); }
    bool has(const std::string& line) const { return count(line) > 0; }
    int count(const std::string& line) const {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    int countPrefix(const std::string& prefix) const {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> all() const {
        std::lock_guard<std::mutex> g(lock);
        return lines;
    }
    mutable std::mutex lock;
    std::vector<std::string> lines;
};

// Polls until `done` holds, real time `seconds` at most (the service's threads work meanwhile).
inline bool eventually(const std::function<bool()>& done, double seconds = 10.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct ServiceRig {
    StoreTestFolder tmp;
    std::string incoming = tmp.file("spool/incoming");
    std::string done = tmp.file("spool/done");
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'780'000'000.0);
    std::shared_ptr<WallClock> serviceClock; // the service's own clock when `setUp` sets one; else `clock`
    std::shared_ptr<PrinterBook> book = std::make_shared<PrinterBook>(tmp.file("printers.json"), clock);
    std::shared_ptr<JobStore> jobs;
    std::shared_ptr<NoticeCenter> notices =
        std::make_shared<NoticeCenter>([](const std::string& serial) { return "printer " + serial; });
    std::shared_ptr<TestPorts> ports = std::make_shared<TestPorts>();
    std::mutex configLock;
    AppConfig config;
    std::shared_ptr<PrintService> service;
    LogLines log;

    std::mutex seenLock;
    std::vector<JobRecord> changes; // every record jobChanged saw
    int printersChanged = 0;
    std::vector<std::vector<std::string>> bindingAsks;

    // `setUp` runs on the fresh stores before the service is made (a crash left behind, say).
    explicit ServiceRig(const std::function<void(ServiceRig&)>& setUp = {}) {
        PrivateFiles::makeFolders(incoming);
        PrivateFiles::makeFolders(done);
        if (setUp) setUp(*this);
        jobs = std::make_shared<JobStore>(tmp.file("jobs.jsonl"), 200, clock);
        service = PrintService::create(
            [this] {
                std::lock_guard<std::mutex> g(configLock);
                return config;
            },
            book, jobs, notices, ports, openTiny, incoming, done, serviceClock ? serviceClock : clock);
        service->waitStep = std::chrono::milliseconds(10);
        service->wakeWait = std::chrono::milliseconds(50);
        service->watchPeriod = std::chrono::milliseconds(20);
        service->renderOverride = drawTiny;
        service->jobChanged = [this](const JobRecord& r) {
            std::lock_guard<std::mutex> g(seenLock);
            changes.push_back(r);
        };
        service->printersChanged = [this] {
            std::lock_guard<std::mutex> g(seenLock);
            ++printersChanged;
        };
        service->bindingNeeded = [this](const std::vector<std::string>& serials) {
            std::lock_guard<std::mutex> g(seenLock);
            bindingAsks.push_back(serials);
        };
    }
    ~ServiceRig() {
        if (service) service->stopAll();
        ports->releaseAll();
        // Let go of the service and wait until no thread holds it, so nothing outlives the folder.
        std::weak_ptr<PrintService> gone = service;
        service.reset();
        eventually([&] { return gone.expired(); }, 30.0);
    }

    // A printer-book entry (queue "Queue n"), bound when a serial is given.
    void entry(int64_t n, const std::string& serial = "") { book->put(n, "Queue " + std::to_string(n), serial); }
    // An entry bound to an attached test printer that the watch already knows.
    void printer(int64_t n, const std::string& serial) {
        entry(n, serial);
        ports->attach(serial);
    }
    // A document in the incoming folder.
    std::string document(const std::string& name, int64_t pages) {
        const std::string path = PrivateFiles::join(incoming, name);
        StoreTestFolder::write(path, "pages " + std::to_string(pages) + "\n");
        return path;
    }

    // Starts without the timer; the watch pass runs once by hand so the attached printers are known.
    void start() {
        service->start(false);
        service->tickUsb();
    }

    // Submits a job a second after the previous one, so the store's oldest-first order is the test's.
    JobRecord submit(const std::string& path, int64_t printer, int64_t copies = 1, const std::string& name = "doc") {
        clock->advance(1.0);
        return service->submit(path, name, printer, copies);
    }

    JobRecord job(const std::string& id) const { return jobs->get(id).value(); }
    bool reaches(const std::string& id, JobState state, double seconds = 10.0) const {
        return eventually([&] { return jobs->get(id)->state == state; }, seconds);
    }
    bool keyed(const std::string& id, const std::string& stateKey, double seconds = 10.0) const {
        return eventually([&] { return jobs->get(id)->stateKey == stateKey; }, seconds);
    }
    int printersChangedCount() {
        std::lock_guard<std::mutex> g(seenLock);
        return printersChanged;
    }
    std::vector<JobRecord> changesOf(const std::string& id) {
        std::lock_guard<std::mutex> g(seenLock);
        std::vector<JobRecord> out;
        for (const auto& r : changes)
            if (r.id == id) out.push_back(r);
        return out;
    }
    std::vector<PrintedPage> printed(const std::string& serial) {
        return ports->inspect(serial, [](TestPorts::Unit& u) { return u.printer.printed(); });
    }
};

} // namespace orlix::test
