// The seam between the handle's ring and reader logic and whatever carries the bytes: libusb in the
// product, the test printer in simulated builds, scripted transports in tests.
#pragma once

#include <cstdint>
#include <memory>

#include "UsbIOKit/UsbIOKit.hpp"

namespace orlix {

enum class OluStatus {
    ok,       // the transfer completed
    timedOut, // the time-out ran out (count says how many bytes still moved)
    stalled,  // the endpoint answered with a stall
    gone,     // the device is no longer there
    failed,   // any other failure
};

struct OluTransfer {
    OluStatus status = OluStatus::failed;
    uint32_t count = 0; // bytes moved, also on a time-out
};

enum class OluPipe { in, out };

// One claimed printer interface with a bulk IN and a bulk OUT pipe. readIn runs on the reader thread
// while writeOut may run on the caller's thread at the same time; destroying the transport releases
// the interface.
class OluTransport {
public:
    virtual ~OluTransport() = default;
    // One bulk read of at most len bytes, waiting at most ms milliseconds.
    virtual OluTransfer readIn(uint8_t* buf, uint32_t len, uint32_t ms) = 0;
    // One bulk write of len bytes with ms milliseconds for the whole transfer.
    virtual OluTransfer writeOut(const uint8_t* bytes, uint32_t len, uint32_t ms) = 0;
    // Clears a halted pipe at both ends.
    virtual void clearStall(OluPipe pipe) = 0;
    // Makes a pending readIn return soon; a transport that cannot abort relies on short reads.
    virtual void abortIn() {}
};

// Wraps an open transport into a handle and starts its reader thread. On failure the transport is
// released, null is returned and err is OLU_ERR_FAILED; on success err is 0.
olu_dev_t* oluOpenOn(std::unique_ptr<OluTransport> transport, int* err);

} // namespace orlix
