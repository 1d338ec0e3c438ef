// The print service's way to the printers, over test printers: printers are attached, detached, held
// by another program or made to stop answering by the test, and every port is a link on the printer's
// own virtual clock, so a print run takes printer minutes in real milliseconds. Safe to drive from the
// test's threads while the service's threads use it: one lock guards every printer and port.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "OrlixCore/Service/PrinterPorts.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

namespace orlix::test {

class TestPorts : public PrinterPorts {
public:
    struct Unit {
        explicit Unit(const TestPrinterConfig& config) : printer(config) {}
        TestPrinter printer;
        bool attached = true;                                      // listed and openable
        bool busy = false;                                         // another program holds it: open throws UsbPortBusy
        std::string openError;                                     // when set, open throws this as a plain error
        bool hang = false;                                         // an open port's reads never answer until released
        int opens = 0;                                             // ports opened
        int closes = 0;                                            // ports closed
        std::vector<std::function<void(TestPrinterLink&)>> onOpen; // run on the next open's link, then dropped
    };

    // A printer with this serial (as the device reports it) is attached now.
    void attach(const std::string& serial, const TestPrinterConfig& config = fastPrinter()) {
        std::lock_guard<std::mutex> g(lock_);
        auto it = units_.find(serial);
        if (it == units_.end()) {
            units_.emplace(serial, std::make_shared<Unit>(config));
            order_.push_back(serial);
        } else {
            it->second->attached = true;
        }
    }
    void detach(const std::string& serial) {
        with(serial, [](Unit& u) { u.attached = false; });
    }
    void setBusy(const std::string& serial, bool busy) {
        with(serial, [busy](Unit& u) { u.busy = busy; });
    }
    void setOpenError(const std::string& serial, const std::string& text) {
        with(serial, [&](Unit& u) { u.openError = text; });
    }
    void setHang(const std::string& serial, bool hang) {
        with(serial, [hang](Unit& u) { u.hang = hang; });
        released_.notify_all();
    }
    // Lets every hanging printer answer again (their pending reads fail).
    void releaseAll() {
        {
            std::lock_guard<std::mutex> g(lock_);
            for (auto& [serial, unit] : units_) unit->hang = false;
        }
        released_.notify_all();
    }
    void failListing(const std::string& text) {
        std::lock_guard<std::mutex> g(lock_);
        listingError_ = text;
    }
    // Runs `action` on the link of the next port opened on that printer (e.g. to schedule a cancel).
    void onNextOpen(const std::string& serial, std::function<void(TestPrinterLink&)> action) {
        with(serial, [&](Unit& u) { u.onOpen.push_back(std::move(action)); });
    }
    // Reads a printer's state under the lock.
    template <class F>
    auto inspect(const std::string& serial, F&& f) {
        std::lock_guard<std::mutex> g(lock_);
        return f(*units_.at(serial));
    }
    // Scripts a fault on a printer.
    void script(const std::string& serial, const FaultScript& fault) {
        with(serial, [&](Unit& u) { u.printer.script(fault); });
    }

    std::vector<std::string> connected() override {
        std::lock_guard<std::mutex> g(lock_);
        if (!listingError_.empty()) throw std::runtime_error(listingError_);
        std::vector<std::string> out;
        for (const auto& s : order_)
            if (units_.at(s)->attached) out.push_back(s);
        return out;
    }

    std::shared_ptr<PrinterPort> open(const std::string& serial) override;

    // Pages short and quick, so runs stay cheap; the session's rules are the same.
    static TestPrinterConfig fastPrinter() {
        TestPrinterConfig c;
        c.pageSeconds = 0.5;
        c.finishSeconds = 0.2;
        c.closeSeconds = 0.1;
        return c;
    }

private:
    class Port;
    template <class F>
    void with(const std::string& serial, F&& f) {
        std::lock_guard<std::mutex> g(lock_);
        f(*units_.at(serial));
    }

    std::mutex lock_;                                    // guards everything below and every printer
    std::condition_variable released_;                   // a hanging printer was released
    std::map<std::string, std::shared_ptr<Unit>> units_; // by serial as reported
    std::vector<std::string> order_;                     // listing order
    std::string listingError_;                           // when set, connected() throws it
};

// One open port: a virtual-clock link over the printer, failing once the printer is detached.
class TestPorts::Port : public PrinterPort {
public:
    Port(TestPorts& ports, std::shared_ptr<Unit> unit)
        : ports_(ports), unit_(std::move(unit)), link_(unit_->printer, unit_->printer.clock()) {}

    TestPrinterLink& link() { return link_; }

    void send(const Bytes& packet) override {
        std::unique_lock<std::mutex> g(ports_.lock_);
        check();
        link_.send(packet);
    }
    std::optional<Bytes> receive(int max, double timeout) override {
        std::unique_lock<std::mutex> g(ports_.lock_);
        check();
        if (unit_->hang) {
            ports_.released_.wait(g, [&] { return !unit_->hang; });
            throw CaptLinkError("the printer stopped answering");
        }
        return link_.receive(max, timeout);
    }
    void wait(double seconds) override {
        std::unique_lock<std::mutex> g(ports_.lock_);
        link_.wait(seconds);
    }
    double now() override {
        std::unique_lock<std::mutex> g(ports_.lock_);
        return link_.now();
    }
    void close() override {
        std::unique_lock<std::mutex> g(ports_.lock_);
        if (closed_) return;
        closed_ = true;
        unit_->closes += 1;
    }

private:
    void check() {
        if (closed_) throw CaptLinkError("the port is closed");
        if (!unit_->attached) throw CaptLinkError("the printer is gone");
    }

    TestPorts& ports_;
    std::shared_ptr<Unit> unit_;
    TestPrinterLink link_;
    bool closed_ = false;
};

inline std::shared_ptr<PrinterPort> TestPorts::open(const std::string& serial) {
    std::vector<std::function<void(TestPrinterLink&)>> actions;
    std::shared_ptr<Port> port;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = units_.find(serial);
        if (it == units_.end() || !it->second->attached) throw UsbGone();
        Unit& u = *it->second;
        if (u.busy) throw UsbPortBusy();
        if (!u.openError.empty()) throw std::runtime_error(u.openError);
        u.opens += 1;
        port = std::make_shared<Port>(*this, it->second);
        actions.swap(u.onOpen);
        for (auto& a : actions) a(port->link());
    }
    return port;
}

} // namespace orlix::test
