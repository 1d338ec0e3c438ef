// One open printer interface as the engine's link: the layer's return codes become link errors.
#pragma once

#include "OrlixCore/Service/PrinterPorts.hpp"
#include "UsbIOKit/UsbIOKit.hpp"

namespace orlix {

class UsbPort final : public PrinterPort {
public:
    // Takes ownership of an open handle.
    explicit UsbPort(olu_dev_t* dev);
    // Closes the handle when it is still open.
    ~UsbPort() override;
    UsbPort(const UsbPort&) = delete;
    UsbPort& operator=(const UsbPort&) = delete;

    // One bulk transfer of all the bytes, 30 s allowed.
    void send(const Bytes& packet) override;
    // One read of up to max(max, 64) bytes; nullopt when nothing arrived within timeout seconds.
    std::optional<Bytes> receive(int max, double timeout) override;
    // Sleeps the calling thread.
    void wait(double seconds) override;
    // Seconds on the steady clock.
    double now() override;
    // Closes the handle when it is open and forgets it; later calls do nothing.
    void close() override;

private:
    olu_dev_t* dev_; // the layer's handle; null once the port is closed
};

} // namespace orlix
