// The test printer behind a CaptLink on a virtual clock: waiting and a read that finds nothing move
// the clock instead of sleeping, so hours of printer time pass in milliseconds.
#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "OrlixCore/Capt/CaptLink.hpp"
#include "Tests/Support/TestPrinter.hpp"

namespace orlix {

class TestPrinterLink : public CaptLink {
public:
    explicit TestPrinterLink(TestPrinter& printer, double start = 0);

    void send(const Bytes& packet) override;
    std::optional<Bytes> receive(int max, double timeout) override;
    void wait(double seconds) override;
    double now() override { return clock_; }
    // 2026-05-04 10:20:30 UTC at clock 0, moving with the clock.
    std::chrono::system_clock::time_point date() override;

    // Runs `action` once, when the clock reaches `time` (e.g. a cancel raised by the person).
    void at(double time, std::function<void()> action);

    // A session that never ends would keep a test waiting for ever; past this clock every call fails.
    double clockLimit = 1e6;
    int waits = 0;     // calls of wait
    double waited = 0; // seconds waited through wait

private:
    void advance(double seconds);
    void checkLimit() const;

    TestPrinter& printer_;
    double clock_;
    std::multimap<double, std::function<void()>> actions_;
};

} // namespace orlix
