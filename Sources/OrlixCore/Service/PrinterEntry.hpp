// One printer of the book: its number, its queue's display name, the serial it prints to.
#pragma once

#include <cstdint>
#include <string>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix {

struct PrinterEntry {
    int64_t number = 0;    // above 0 in the book; 1..99 by convention
    std::string queueName; // the CUPS queue's display name
    std::string serial;    // upper-case USB serial; empty when unbound
    Date added;            // when the entry was made

    bool bound() const { return !serial.empty(); }
    friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};

} // namespace orlix
