// The print service's access to the printers on USB, over the USB access layer. Stateless: the USB
// watch and the printer workers call it from their own threads at the same time.
#pragma once

#include "OrlixCore/Service/PrinterPorts.hpp"

namespace orlix {

class UsbPorts final : public PrinterPorts {
public:
    // Upper-cased serials of the printers on USB, in listing order; printers without a serial are left out.
    std::vector<std::string> connected() override;
    // A new UsbPort for the first listed printer whose serial matches ignoring case. Throws UsbGone,
    // UsbPortBusy or CaptLinkError.
    std::shared_ptr<PrinterPort> open(const std::string& serial) override;
};

} // namespace orlix
