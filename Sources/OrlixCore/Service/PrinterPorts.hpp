// How the print service reaches the printers on USB. The application implements these over the USB
// access layer; tests implement them over the test printer.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "OrlixCore/Capt/CaptLink.hpp"

namespace orlix {

// No printer with the asked serial is attached (or it vanished before it opened).
struct UsbGone : std::runtime_error {
    UsbGone() : std::runtime_error("UsbGone") {}
};

// Another program holds the printer's interface.
struct UsbPortBusy : std::runtime_error {
    UsbPortBusy() : std::runtime_error("UsbPortBusy") {}
};

// One open printer: a link that can be closed. Whoever opens a port closes it when done with it.
class PrinterPort : public CaptLink {
public:
    // Releases the printer's interface.
    virtual void close() = 0;
};

class PrinterPorts {
public:
    virtual ~PrinterPorts() = default;
    // The USB serial numbers of the printers attached now, as the devices report them (the service
    // upper-cases them itself). May throw.
    virtual std::vector<std::string> connected() = 0;
    // Opens the printer whose serial equals the argument. Throws UsbPortBusy when another program
    // holds its interface, UsbGone when no such printer is attached, any other error for other causes.
    virtual std::shared_ptr<PrinterPort> open(const std::string& serial) = 0;
};

} // namespace orlix
