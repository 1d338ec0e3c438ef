// Closing a port at the end of a run or a look: a printer gone meanwhile passes quietly, any other
// failure of the close gets one log line, and none of it goes further.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "OrlixCore/Service/PortCloser.hpp"
#include "Tests/OrlixCore/Service/ServiceRig.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// A port that only counts its closes and fails each as the test says.
class ClosingPort : public PrinterPort {
public:
    explicit ClosingPort(std::function<void()> fail) : fail_(std::move(fail)) {}
    void send(const Bytes&) override {}
    std::optional<Bytes> receive(int, double) override { return std::nullopt; }
    void wait(double) override {}
    double now() override { return 0; }
    void close() override {
        closes += 1;
        if (fail_) fail_();
    }
    int closes = 0;

private:
    std::function<void()> fail_;
};

} // namespace

TEST(PortCloser, APrinterGoneIsQuietAnythingElseIsLogged) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string line; // "" for no line
    };
    const Case cases[] = {
        {"closes", nullptr, ""},
        {"link error", [] { throw CaptLinkError("the printer is gone"); }, ""},
        {"unplugged", [] { throw UsbGone(); }, ""},
        {"other error", [] { throw std::runtime_error("stuck"); }, "W usb: closing the port of SER1: stuck"},
        {"no error at all", [] { throw 7; }, "W usb: closing the port of SER1: unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines log;
        auto port = std::make_shared<ClosingPort>(c.fail);
        { const PortCloser closer(port, "SER1"); }
        EXPECT_EQ(port->closes, 1);
        EXPECT_EQ(log.countPrefix("W usb: closing"), c.line.empty() ? 0 : 1);
        if (!c.line.empty()) {
            EXPECT_TRUE(log.has(c.line));
        }
    }
    const PortCloser none(nullptr, "SER1"); // an empty port closes nothing
    EXPECT_EQ(none.port(), nullptr);
}
