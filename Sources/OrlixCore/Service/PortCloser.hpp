// Closes a port when a run or a status look is done with it, on every way out. A failing close has
// nobody left to tell: a printer gone meanwhile (a link error, UsbGone) is expected and passes
// quietly; any other failure gets a log line and goes no further.
#pragma once

#include <memory>
#include <string>

#include "OrlixCore/Service/PrinterPorts.hpp"

namespace orlix {

class PortCloser {
public:
    // `serial` names the printer in the log line; an empty port closes nothing.
    PortCloser(std::shared_ptr<PrinterPort> port, std::string serial);
    ~PortCloser();
    PortCloser(const PortCloser&) = delete;
    PortCloser& operator=(const PortCloser&) = delete;

    const std::shared_ptr<PrinterPort>& port() const { return port_; }

private:
    std::shared_ptr<PrinterPort> port_;
    std::string serial_;
};

} // namespace orlix
