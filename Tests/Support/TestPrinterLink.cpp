// A CaptLink on a virtual clock over the test printer.
#include "Tests/Support/TestPrinterLink.hpp"

namespace orlix {

// Turns CaptLink calls into steps of a virtual clock over the printer. A send or receive first
// brings the printer up to clock_, then does its transfer, and time itself moves in advance, which
// wait and an unanswered receive go through. Actions queued with at run inside advance, in the
// middle of such a step.
TestPrinterLink::TestPrinterLink(TestPrinter& printer, double start) : printer_(printer), clock_(start) {
    printer_.advanceTo(clock_);
}

void TestPrinterLink::checkLimit() const {
    if (clock_ > clockLimit) throw CaptLinkError("the test clock ran past its limit");
}

void TestPrinterLink::send(const Bytes& packet) {
    checkLimit();
    printer_.advanceTo(clock_);
    if (!printer_.writePacket(packet)) throw CaptLinkError("the write to the printer failed");
}

std::optional<Bytes> TestPrinterLink::receive(int max, double timeout) {
    checkLimit();
    printer_.advanceTo(clock_);
    PrinterRead r = printer_.read(max);
    switch (r.kind) {
    case PrinterRead::Kind::data: return std::move(r.bytes);
    case PrinterRead::Kind::empty: return Bytes{};
    case PrinterRead::Kind::error: throw CaptLinkError("the read from the printer failed");
    case PrinterRead::Kind::nothing: break;
    }
    advance(timeout);
    return std::nullopt;
}

void TestPrinterLink::wait(double seconds) {
    checkLimit();
    waits += 1;
    waited += seconds;
    advance(seconds);
}

std::chrono::system_clock::time_point TestPrinterLink::date() {
    using namespace std::chrono;
    const sys_seconds base = sys_days{year{2026} / May / 4} + hours{10} + minutes{20} + seconds{30};
    return base + duration_cast<system_clock::duration>(duration<double>(clock_));
}

void TestPrinterLink::at(double time, std::function<void()> action) { actions_.emplace(time, std::move(action)); }

void TestPrinterLink::advance(double seconds) {
    const double target = clock_ + std::max(seconds, 0.0);
    while (!actions_.empty() && actions_.begin()->first <= target) {
        // The entry is moved out and erased before the call, so an action may queue another one;
        // if that is due by target, this same loop runs it.
        auto action = std::move(actions_.begin()->second);
        // An action queued for a past time must not turn the clock back: at clock 5, one set for 3
        // runs at 5.
        clock_ = std::max(clock_, actions_.begin()->first);
        actions_.erase(actions_.begin());
        printer_.advanceTo(clock_);
        action();
    }
    clock_ = target;
    printer_.advanceTo(clock_);
}

} // namespace orlix
