// Real time for the test printer: every call first moves its clock to now. A read looks again every
// few milliseconds, since the printer's answers can also appear as its clock runs.
#include "Tests/Support/SimUsb/RealTimePrinter.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace orlix::SimUsb {

namespace {
// The longest sleep between two looks at the printer; a write or wakeAll ends it sooner.
constexpr auto lookAgain = std::chrono::milliseconds(5);

void writePbm(const std::string& dir, size_t number, const PrintedPage& page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%04zu.pbm", number);
    const std::string path = dir + "/" + name;
    const std::string part = path + ".part";
    {
        // The inner block closes the stream before the rename, so the buffered bytes have been
        // handed over by the time the final name appears.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        // The width is a whole number of bytes, so the raster's rows need no repacking for PBM.
        out << "P4\n" << page.lineSize * 8 << ' ' << page.lines << '\n';
        out.write(reinterpret_cast<const char*>(page.raster.data()), std::streamsize(page.raster.size()));
        if (!out) {
            std::fprintf(stderr, "orlix-sim: could not write %s\n", part.c_str());
            return;
        }
    }
    std::rename(part.c_str(), path.c_str()); // a watcher never sees half a page
}
} // namespace

RealTimePrinter::RealTimePrinter(TestPrinterConfig config, std::string pageDir)
    : core_(config), start_(std::chrono::steady_clock::now()), pageDir_(std::move(pageDir)) {}

void RealTimePrinter::script(const FaultScript& f) {
    std::lock_guard<std::mutex> g(lock_);
    core_.script(f);
}

void RealTimePrinter::script(const LinkFault& f) {
    std::lock_guard<std::mutex> g(lock_);
    core_.script(f);
}

void RealTimePrinter::advance() {
    core_.advanceTo(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    emitNewPages();
}

// Both counters index lists kept by the core, so each page and violation is handled once. Pages
// are counted even when no folder is set, and file numbers start at 1.
void RealTimePrinter::emitNewPages() {
    const auto& pages = core_.printed();
    for (; pagesWritten_ < pages.size(); ++pagesWritten_) {
        if (!pageDir_.empty()) writePbm(pageDir_, pagesWritten_ + 1, pages[pagesWritten_]);
    }
    const auto& broken = core_.violations();
    for (; violationsShown_ < broken.size(); ++violationsShown_) {
        std::fprintf(stderr, "orlix-sim: host rule broken: %s\n", broken[violationsShown_].c_str());
    }
}

OluTransfer RealTimePrinter::write(const uint8_t* bytes, uint32_t len) {
    std::lock_guard<std::mutex> g(lock_);
    // Brings the clock up to date first, so the core receives the bytes at their real arrival
    // time.
    advance();
    const bool ok = core_.write(Bytes(bytes, bytes + len));
    // The bytes themselves may have completed a page or broken a rule, after advance had already
    // looked.
    emitNewPages();
    changed_.notify_all();
    return ok ? OluTransfer{OluStatus::ok, len} : OluTransfer{OluStatus::failed, 0};
}

OluTransfer RealTimePrinter::read(uint8_t* buf, uint32_t len, uint32_t ms, const bool& abort) {
    // Taken before the lock, so time spent waiting for the lock counts against ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        advance();
        // The core takes an int, so the length is capped at 2^30 to keep a large uint32_t from
        // turning negative.
        PrinterRead r = core_.read(int(std::min<uint32_t>(len, 1u << 30)));
        switch (r.kind) {
        case PrinterRead::Kind::data: {
            const uint32_t n = uint32_t(std::min<size_t>(r.bytes.size(), len));
            std::copy_n(r.bytes.begin(), n, buf);
            return {OluStatus::ok, n};
        }
        // An empty answer is a successful transfer of 0 bytes and ends the read, unlike nothing,
        // which keeps it waiting.
        case PrinterRead::Kind::empty: return {OluStatus::ok, 0};
        case PrinterRead::Kind::error: return {OluStatus::failed, 0};
        case PrinterRead::Kind::nothing: break;
        }
        const auto now = std::chrono::steady_clock::now();
        // Checked after the look, so a read with ms = 0 still collects an answer that is ready.
        if (abort || now >= deadline) return {OluStatus::timedOut, 0};
        // The wait gives up the lock, letting writes in. With 12 ms left and no wake-up, it sleeps
        // about 5, 5 and 2 ms. An early wake-up only costs another look.
        changed_.wait_until(g, std::min(deadline, now + lookAgain));
    }
}

void RealTimePrinter::wakeAll() {
    // With the lock held, the notice cannot fall between a read's check of abort and the start of
    // its wait, where it would go unnoticed.
    std::lock_guard<std::mutex> g(lock_);
    changed_.notify_all();
}

std::vector<PrintedPage> RealTimePrinter::printed() {
    std::lock_guard<std::mutex> g(lock_);
    // Pages can finish through time alone, so the clock is moved before the list is copied.
    advance();
    return core_.printed();
}

std::vector<std::string> RealTimePrinter::violations() {
    std::lock_guard<std::mutex> g(lock_);
    return core_.violations();
}

std::vector<std::string> RealTimePrinter::names() {
    std::lock_guard<std::mutex> g(lock_);
    return core_.names();
}

} // namespace orlix::SimUsb
