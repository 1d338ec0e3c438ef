// The product's transport: printer interfaces found and claimed through libusb. A machine without a
// usable USB subsystem simply has no printers: listing gives 0 and opening gives OLU_ERR_NOT_FOUND.
#include <libusb.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include "UsbIOKit/OluKey.hpp"
#include "UsbIOKit/OluTransport.hpp"
#include "UsbIOKit/UsbIOKit.hpp"

namespace orlix {

namespace {

constexpr uint16_t vendor = 0x04A9;
constexpr uint16_t product = 0x2676;
constexpr uint8_t printerClass = 7;

// One libusb session for the process, made on first use; a failed start is tried again next time.
libusb_context* session() {
    static std::mutex lock;
    static libusb_context* ctx = nullptr;
    std::lock_guard<std::mutex> g(lock);
    if (ctx == nullptr) {
        libusb_context* c = nullptr;
        if (libusb_init(&c) == 0) ctx = c;
    }
    return ctx;
}

struct DeviceList {
    libusb_device** devs = nullptr;
    ssize_t n = 0;
    explicit DeviceList(libusb_context* ctx) {
        n = libusb_get_device_list(ctx, &devs);
        if (n < 0) n = 0;
    }
    ~DeviceList() {
        if (devs != nullptr) libusb_free_device_list(devs, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
};

struct ConfigRef {
    libusb_config_descriptor* cfg = nullptr;
    ~ConfigRef() {
        if (cfg != nullptr) libusb_free_config_descriptor(cfg);
    }
};

// Where a printer interface sits in the active configuration, and its bulk pipes.
struct PrinterInterface {
    int number = -1;     // bInterfaceNumber
    int altSetting = -1; // the first alternate setting with a bulk IN and a bulk OUT pipe
    uint8_t in = 0;      // bulk IN endpoint address (0 = none)
    uint8_t out = 0;     // bulk OUT endpoint address (0 = none)
};

bool isOurPrinter(libusb_device* dev, libusb_device_descriptor& desc) {
    return libusb_get_device_descriptor(dev, &desc) == 0 && desc.idVendor == vendor && desc.idProduct == product;
}

// The first interface of class 7 in the active configuration; number stays -1 when there is none.
PrinterInterface findPrinterInterface(libusb_device* dev) {
    PrinterInterface found;
    ConfigRef c;
    if (libusb_get_active_config_descriptor(dev, &c.cfg) != 0) return found;
    for (int i = 0; i < c.cfg->bNumInterfaces && found.number < 0; ++i) {
        const libusb_interface& itf = c.cfg->interface[i];
        if (itf.num_altsetting < 1 || itf.altsetting[0].bInterfaceClass != printerClass) continue;
        found.number = itf.altsetting[0].bInterfaceNumber;
        for (int a = 0; a < itf.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            uint8_t in = 0, out = 0;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                const bool isIn = (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
                if (isIn && in == 0) in = ep.bEndpointAddress;
                if (!isIn && out == 0) out = ep.bEndpointAddress;
            }
            if (in != 0 && out != 0) {
                found.altSetting = alt.bAlternateSetting;
                found.in = in;
                found.out = out;
                break;
            }
        }
    }
    return found;
}

uint64_t keyOf(libusb_device* dev) {
    uint8_t ports[7] = {};
    const int depth = libusb_get_port_numbers(dev, ports, 7);
    return oluKey(libusb_get_bus_number(dev), ports, depth < 0 ? 0 : depth);
}

// The serial-number string descriptor in its first language, as UTF-8; empty when unreadable.
void readSerial(libusb_device* dev, uint8_t index, char (&out)[64]) {
    out[0] = '\0';
    if (index == 0) return;
    libusb_device_handle* h = nullptr;
    if (libusb_open(dev, &h) != 0) return;
    uint8_t langs[255];
    const int nl = libusb_get_string_descriptor(h, 0, 0, langs, sizeof langs);
    if (nl >= 4) {
        const uint16_t lang = uint16_t(langs[2] | langs[3] << 8);
        uint8_t desc[255];
        const int n = libusb_get_string_descriptor(h, index, lang, desc, sizeof desc);
        if (n > 0) oluSerialFromDescriptor(desc, size_t(n), out);
    }
    libusb_close(h);
}

OluTransfer transferResult(int rc, int moved) {
    OluTransfer t;
    t.count = moved > 0 ? uint32_t(moved) : 0;
    switch (rc) {
    case LIBUSB_SUCCESS: t.status = OluStatus::ok; break;
    case LIBUSB_ERROR_TIMEOUT: t.status = OluStatus::timedOut; break;
    case LIBUSB_ERROR_PIPE: t.status = OluStatus::stalled; break;
    case LIBUSB_ERROR_NO_DEVICE: t.status = OluStatus::gone; break;
    default: t.status = OluStatus::failed; break;
    }
    return t;
}

class LibUsbTransport final : public OluTransport {
public:
    LibUsbTransport(libusb_device_handle* h, const PrinterInterface& itf) : h_(h), itf_(itf) {}
    ~LibUsbTransport() override {
        libusb_release_interface(h_, itf_.number); // the kernel's driver is attached again here
        libusb_close(h_);
    }

    OluTransfer readIn(uint8_t* buf, uint32_t len, uint32_t ms) override {
        int moved = 0;
        const int rc =
            libusb_bulk_transfer(h_, itf_.in, buf, int(std::min<uint32_t>(len, INT_MAX)), &moved, ms == 0 ? 1 : ms);
        return transferResult(rc, moved);
    }

    OluTransfer writeOut(const uint8_t* bytes, uint32_t len, uint32_t ms) override {
        if (len > uint32_t(INT_MAX)) return {OluStatus::failed, 0};
        int moved = 0;
        // libusb reads a time-out of 0 as "wait for ever"; the caller asked for no wait at all.
        const int rc =
            libusb_bulk_transfer(h_, itf_.out, const_cast<uint8_t*>(bytes), int(len), &moved, ms == 0 ? 1 : ms);
        return transferResult(rc, moved);
    }

    void clearStall(OluPipe pipe) override { libusb_clear_halt(h_, pipe == OluPipe::in ? itf_.in : itf_.out); }

private:
    libusb_device_handle* h_; // the open device, interface claimed
    PrinterInterface itf_;    // the claimed interface and its pipes
};

int openError(int rc) {
    switch (rc) {
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: return OLU_ERR_NOT_FOUND;
    case LIBUSB_ERROR_BUSY: return OLU_ERR_BUSY;
    default: return OLU_ERR_FAILED;
    }
}

} // namespace

int olu_list(olu_info_t* list, int max) {
    libusb_context* ctx = session();
    if (ctx == nullptr || list == nullptr) return 0;
    DeviceList devices(ctx);
    int count = 0;
    for (ssize_t i = 0; i < devices.n && count < max; ++i) {
        libusb_device* dev = devices.devs[i];
        libusb_device_descriptor desc;
        if (!isOurPrinter(dev, desc) || findPrinterInterface(dev).number < 0) continue;
        const uint64_t id = keyOf(dev);
        bool seen = false;
        for (int k = 0; k < count; ++k) seen = seen || list[k].id == id;
        if (seen) continue;
        list[count].id = id;
        readSerial(dev, desc.iSerialNumber, list[count].serial);
        ++count;
    }
    return count;
}

olu_dev_t* olu_open(uint64_t id, int* err) {
    *err = OLU_ERR_NOT_FOUND;
    libusb_context* ctx = session();
    if (ctx == nullptr) return nullptr;
    DeviceList devices(ctx);
    libusb_device* dev = nullptr;
    PrinterInterface itf;
    for (ssize_t i = 0; i < devices.n && dev == nullptr; ++i) {
        libusb_device_descriptor desc;
        if (!isOurPrinter(devices.devs[i], desc) || keyOf(devices.devs[i]) != id) continue;
        itf = findPrinterInterface(devices.devs[i]);
        if (itf.number >= 0) dev = devices.devs[i];
    }
    if (dev == nullptr) return nullptr;
    *err = OLU_ERR_FAILED;
    if (itf.in == 0 || itf.out == 0) return nullptr;

    libusb_device_handle* h = nullptr;
    int rc = libusb_open(dev, &h);
    if (rc != 0) {
        *err = openError(rc);
        return nullptr;
    }
    libusb_set_auto_detach_kernel_driver(h, 1); // the kernel's printer driver steps aside while we hold it
    rc = libusb_claim_interface(h, itf.number);
    if (rc != 0) {
        *err = openError(rc);
        libusb_close(h);
        return nullptr;
    }
    if (itf.altSetting != 0) {
        rc = libusb_set_interface_alt_setting(h, itf.number, itf.altSetting);
        if (rc != 0) {
            *err = openError(rc);
            libusb_release_interface(h, itf.number);
            libusb_close(h);
            return nullptr;
        }
    }
    return oluOpenOn(std::make_unique<LibUsbTransport>(h, itf), err);
}

} // namespace orlix
