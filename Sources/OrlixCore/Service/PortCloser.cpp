// Closing a port at the end of a run or a look.
#include "OrlixCore/Service/PortCloser.hpp"

#include <exception>
#include <utility>

#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix {

PortCloser::PortCloser(std::shared_ptr<PrinterPort> port, std::string serial)
    : port_(std::move(port)), serial_(std::move(serial)) {}

PortCloser::~PortCloser() {
    if (!port_) return;
    try {
        port_->close();
    } catch (const CaptLinkError&) {
        // The printer went away meanwhile: nothing is left open.
    } catch (const UsbGone&) {
    } catch (const std::exception& e) {
        Log::warn("usb: closing the port of " + serial_ + ": " + e.what());
    } catch (...) {
        Log::warn("usb: closing the port of " + serial_ + ": unknown error");
    }
}

} // namespace orlix
