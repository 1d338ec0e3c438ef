// The scripted bus behind olu_list and olu_open; handles are real ones over scripted transports.
#include "Tests/App/Usb/FakeOlu.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace orlix {

namespace {
// Guards both the printers and the record of opens, as callers may be on different threads.
std::mutex busLock;
std::vector<test::FakeOlu::Printer> bus;
std::vector<uint64_t> opens;
} // namespace

void test::FakeOlu::set(std::vector<Printer> printers) {
    std::lock_guard<std::mutex> g(busLock);
    bus = std::move(printers);
    // A new bus starts a new record, so opened() covers only the time since the last set().
    opens.clear();
}

std::vector<uint64_t> test::FakeOlu::opened() {
    std::lock_guard<std::mutex> g(busLock);
    return opens;
}

int olu_list(olu_info_t* list, int max) {
    std::lock_guard<std::mutex> g(busLock);
    int n = 0;
    for (const auto& p : bus) {
        if (n == max) break;
        list[n].id = p.id;
        std::memset(list[n].serial, 0, sizeof list[n].serial);
        // Copies at most 64 bytes; the zeros written above pad a shorter serial.
        std::memcpy(list[n].serial, p.serialField.data(), std::min<size_t>(p.serialField.size(), 64));
        ++n;
    }
    return n;
}

olu_dev_t* olu_open(uint64_t id, int* err) {
    std::lock_guard<std::mutex> g(busLock);
    // Noted before the lookup, so failed attempts and unknown ids appear in opened() too.
    opens.push_back(id);
    for (const auto& p : bus) {
        if (p.id != id) continue;
        if (p.openError != 0) {
            *err = p.openError;
            return nullptr;
        }
        // Each successful open gets a transport of its own, built from the printer's script.
        return oluOpenOn(std::make_unique<test::TestTransport>(p.script), err);
    }
    *err = -4;
    return nullptr;
}

} // namespace orlix
