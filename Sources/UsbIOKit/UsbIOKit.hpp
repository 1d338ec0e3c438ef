// The USB access layer: plain functions and records that find the printers on USB and move bytes over
// the bulk pipes of one printer interface. Its only caller is the application's USB port adapter, which
// turns these return codes into link errors.
#pragma once

#include <cstdint>

namespace orlix {

// The layer's return codes: 0 for success, these below it.
enum : int {
    OLU_ERR_FAILED = -1,   // any failure not named below
    OLU_ERR_TIMEOUT = -2,  // nothing arrived, or the write did not finish, within the time given
    OLU_ERR_BUSY = -3,     // another program holds the interface
    OLU_ERR_NOT_FOUND = -4 // the interface is not there
};

// One printer interface found on the bus.
struct olu_info_t {
    uint64_t id;     // stable key of the interface: bus number and port path (see OluKey.hpp)
    char serial[64]; // the device's serial number, NUL-terminated UTF-8; empty when absent or too long
};

// One open printer interface with its reader thread; opaque to callers.
struct olu_dev;
typedef struct olu_dev olu_dev_t;

// Fills up to max entries with the matching printer interfaces; returns how many were filled.
// Without a usable USB subsystem it returns 0.
int olu_list(olu_info_t* list, int max);

// Opens one interface exclusively and starts its reader. err: 0 on success, OLU_ERR_NOT_FOUND,
// OLU_ERR_BUSY or OLU_ERR_FAILED.
olu_dev_t* olu_open(uint64_t id, int* err);

// Copies the oldest received bytes (at most len): the count, OLU_ERR_TIMEOUT when nothing arrived within
// ms milliseconds, OLU_ERR_FAILED for a null or stopped handle or a dead IN pipe with nothing left.
int olu_read(olu_dev_t* dev, void* buf, uint32_t len, uint32_t ms);

// One bulk write of len bytes: 0 when all were written, OLU_ERR_TIMEOUT or OLU_ERR_FAILED.
int olu_write(olu_dev_t* dev, const void* bytes, uint32_t len, uint32_t ms);

// Stops the reader, releases the interface and frees the handle. A null handle is ignored.
void olu_close(olu_dev_t* dev);

} // namespace orlix
