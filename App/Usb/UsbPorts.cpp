// Listing and opening printers through the layer, with its open codes mapped to the service's errors.
#include "App/Usb/UsbPorts.hpp"

#include "App/Usb/UsbPort.hpp"
#include "App/Usb/UsbSerial.hpp"
#include "UsbIOKit/UsbIOKit.hpp"

namespace orlix {

namespace {
// Both methods list the printers afresh into a fixed array of 16 entries and decode each serial
// the same way, so a serial reported by connected() can be handed to open() later. A printer
// unplugged before open() lists again ends in UsbGone.
constexpr int room = 16;
}

std::vector<std::string> UsbPorts::connected() {
    olu_info_t list[room] = {};
    const int n = olu_list(list, room);
    std::vector<std::string> serials;
    for (int i = 0; i < n; ++i) {
        std::string s = UsbSerial::upper(UsbSerial::decode(list[i].serial));
        if (!s.empty()) serials.push_back(std::move(s));
    }
    return serials;
}

std::shared_ptr<PrinterPort> UsbPorts::open(const std::string& serial) {
    olu_info_t list[room] = {};
    const int n = olu_list(list, room);
    for (int i = 0; i < n; ++i) {
        // The first match settles the outcome: if it does not open, an error is thrown and later
        // entries are not tried.
        if (!UsbSerial::sameIgnoringCase(UsbSerial::decode(list[i].serial), serial)) continue;
        int err = OLU_ERR_FAILED;
        olu_dev_t* dev = olu_open(list[i].id, &err);
        if (dev != nullptr) return std::make_shared<UsbPort>(dev);
        if (err == OLU_ERR_NOT_FOUND) throw UsbGone();
        if (err == OLU_ERR_BUSY) throw UsbPortBusy();
        throw CaptLinkError("the printer's USB interface did not open (" + std::to_string(err) + ")");
    }
    throw UsbGone();
}

} // namespace orlix
