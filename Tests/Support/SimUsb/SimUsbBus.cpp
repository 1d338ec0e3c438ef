// olu_list and olu_open of simulated builds: the layer's handle and reader run unchanged over a
// transport that talks to the real-time test printer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Tests/Support/SimUsb/SimFaults.hpp"
#include "Tests/Support/SimUsb/SimUsb.hpp"
#include "UsbIOKit/OluTransport.hpp"
#include "UsbIOKit/UsbIOKit.hpp"

namespace orlix {

namespace {

// Puts one simulated printer behind olu_list and olu_open. olu_list answers from the environment
// alone, without making the printer; olu_open claims the port, makes the printer if there is none
// yet and hands a SimTransport over it to oluOpenOn. The claim and the printer live in the one
// Bus, and the port is free again when the transport is destroyed.
constexpr uint64_t printerId = 1;

std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : fallback;
}

// Everything the bus knows, under one lock.
struct Bus {
    std::mutex lock;
    std::shared_ptr<SimUsb::RealTimePrinter> printer; // made on first use
    bool portOpen = false;                            // a handle holds the printer
};

Bus& bus() {
    static Bus b;
    return b;
}

std::shared_ptr<SimUsb::RealTimePrinter> makePrinter(const TestPrinterConfig& config = {}) {
    auto p = std::make_shared<SimUsb::RealTimePrinter>(config, env("ORLIX_SIM_OUT", ""));
    const SimUsb::SimFaultList faults = SimUsb::parseFaults(env("ORLIX_SIM_FAULTS", ""));
    if (!faults.error.empty()) {
        // A test that scripted a fault must not pass on a printer without it.
        std::fprintf(stderr, "orlix-sim: ORLIX_SIM_FAULTS: %s\n", faults.error.c_str());
        std::abort();
    }
    // visit picks the script() overload for a printer or a link fault; the faults go in as the
    // text orders them.
    for (const auto& f : faults.faults) std::visit([&](const auto& v) { p->script(v); }, f);
    return p;
}

// The caller holds b.lock; taking it here as well would deadlock, since one thread cannot lock a
// std::mutex twice.
std::shared_ptr<SimUsb::RealTimePrinter> printerLocked(Bus& b) {
    if (!b.printer) b.printer = makePrinter();
    return b.printer;
}

class SimTransport final : public OluTransport {
public:
    explicit SimTransport(std::shared_ptr<SimUsb::RealTimePrinter> p) : p_(std::move(p)) {}
    ~SimTransport() override {
        std::lock_guard<std::mutex> g(bus().lock);
        bus().portOpen = false;
    }
    OluTransfer readIn(uint8_t* buf, uint32_t len, uint32_t ms) override { return p_->read(buf, len, ms, aborted_); }
    OluTransfer writeOut(const uint8_t* bytes, uint32_t len, uint32_t) override { return p_->write(bytes, len); }
    void clearStall(OluPipe) override {}
    void abortIn() override {
        {
            // A reader that checks the flag under this lock and then waits cannot miss the change
            // between the two steps. The flag is never cleared, so an aborted transport stays
            // aborted.
            std::lock_guard<std::mutex> g(p_->lock());
            aborted_ = true;
        }
        p_->wakeAll();
    }

private:
    std::shared_ptr<SimUsb::RealTimePrinter> p_;
    bool aborted_ = false; // read under the printer's lock
};

} // namespace

std::shared_ptr<SimUsb::RealTimePrinter> SimUsb::printer() {
    std::lock_guard<std::mutex> g(bus().lock);
    return printerLocked(bus());
}

void SimUsb::restart(const TestPrinterConfig& config) {
    std::lock_guard<std::mutex> g(bus().lock);
    bus().printer = makePrinter(config);
}

int olu_list(olu_info_t* list, int max) {
    if (list == nullptr || max < 1) return 0;
    const std::string serial = env("ORLIX_SIM_SERIAL", "SIM0001");
    list[0].id = printerId;
    std::memset(list[0].serial, 0, sizeof list[0].serial);
    // A serial that would leave no room for the closing NUL is left out rather than cut short, so
    // the device then shows an empty one.
    if (serial.size() < sizeof list[0].serial) serial.copy(list[0].serial, serial.size());
    return 1;
}

olu_dev_t* olu_open(uint64_t id, int* err) {
    *err = OLU_ERR_NOT_FOUND;
    if (id != printerId) return nullptr;
    std::shared_ptr<SimUsb::RealTimePrinter> p;
    {
        std::lock_guard<std::mutex> g(bus().lock);
        if (bus().portOpen) {
            *err = OLU_ERR_BUSY;
            return nullptr;
        }
        bus().portOpen = true;
        p = printerLocked(bus());
    }
    // Called after the lock is released: ~SimTransport takes the same lock, so a transport dropped
    // during the call would otherwise deadlock.
    return oluOpenOn(std::make_unique<SimTransport>(p), err);
}

} // namespace orlix
