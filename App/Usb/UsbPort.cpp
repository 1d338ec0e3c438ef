// The link over one open handle; the texts are the errors the session and the job record show.
#include "App/Usb/UsbPort.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace orlix {

namespace {
// Turns the calls of the printer link into olu_ calls on one handle, and their return codes into
// results or exceptions. close() nulls the handle and the destructor goes through it too, so the
// handle is released once; after that send() and receive() throw "closed".
constexpr uint32_t writeTimeoutMs = 30000;
}

UsbPort::UsbPort(olu_dev_t* dev) : dev_(dev) {}

UsbPort::~UsbPort() { close(); }

void UsbPort::send(const Bytes& packet) {
    if (dev_ == nullptr) throw CaptLinkError("closed");
    assert(packet.size() <= std::numeric_limits<uint32_t>::max());
    const int r = olu_write(dev_, packet.data(), uint32_t(packet.size()), writeTimeoutMs);
    if (r == 0) return;
    if (r == OLU_ERR_TIMEOUT) throw CaptLinkError("USB write timed out");
    throw CaptLinkError("USB write failed");
}

std::optional<Bytes> UsbPort::receive(int max, double timeout) {
    if (dev_ == nullptr) throw CaptLinkError("closed");
    const int size = std::max(max, 64);
    // 0.25 s gives 250 ms; zero, negative and NaN timeouts all become 1 ms.
    double ms = std::isnan(timeout) ? 1.0 : std::max(timeout * 1000.0, 1.0);
    assert(ms < 4294967296.0);
    Bytes buf(static_cast<size_t>(size));
    const int n = olu_read(dev_, buf.data(), uint32_t(size), uint32_t(ms));
    if (n == OLU_ERR_TIMEOUT) return std::nullopt;
    if (n < 0) throw CaptLinkError("USB read failed");
    // A read of zero bytes returns an empty buffer, which is distinct from the nullopt of a
    // timeout.
    buf.resize(size_t(n));
    return buf;
}

void UsbPort::wait(double seconds) {
    // Written as a negation so that NaN returns too.
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double UsbPort::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void UsbPort::close() {
    if (dev_ == nullptr) return;
    olu_close(dev_);
    dev_ = nullptr;
}

} // namespace orlix
