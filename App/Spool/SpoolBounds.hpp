// What the spool server holds every connection to, and who may connect at
// all. The intake is for the CUPS backend of this user's jobs: connections
// from other users are closed unanswered (and logged once a minute at most),
// a header must arrive in a few seconds and a document at a least rate, only
// so many connections are served at once, and a document must leave room on
// the disk and fit in the spool's cap. The standard values are the
// application's; tests narrow them and inject the probes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "SpoolWire/SpoolWire.hpp"

namespace orlix {

struct SpoolBounds {
    // What the spool holds after making room for a document: whether it fits, and the bytes held.
    struct Room {
        bool fits = true;
        std::int64_t held = 0;
    };

    // The whole header line must arrive within this time of the connection.
    std::chrono::milliseconds headerWithin{10'000};
    // The document must arrive at `bodyRate` bytes a second at least, counted from `bodyGrace` after
    // the header: a document of n bytes has bodyGrace + n / bodyRate in all.
    std::chrono::milliseconds bodyGrace{10'000};
    std::int64_t bodyRate = 64 << 10;
    // One line per period at most about the connections of each user that are closed unanswered.
    std::chrono::milliseconds refusalsLogged{60'000};
    // The most bytes the spool may hold (documents waiting, kept and arriving): two of the largest
    // documents the spool wire carries.
    std::int64_t spoolCap = 2 * SpoolWire::maxSize;
    // Runs on the main thread: makes room for `needed` more bytes in the spool under the cap. None:
    // the spool has no cap.
    std::function<Room(std::int64_t needed, std::int64_t cap)> makeRoom;
    // Connections served at once; one more is answered "ERR busy" and closed.
    std::size_t connectionsAtOnce = 16;
    // Bytes left free on the spool folder's file system after every document.
    std::int64_t freeSpaceReserve = 64LL << 20;
    // The bytes free for this user on the file system of a folder; none when unknown.
    std::function<std::optional<std::int64_t>(const std::string& dir)> freeSpace;
    // The uid that owns the other end of each connection; none when unknown.
    std::function<std::vector<std::optional<uid_t>>(const std::vector<int>& connections)> peerOwners;
    // The owners whose connections are served.
    std::vector<uid_t> allowedOwners;

    // The application's bounds: the probes of the system, and root, the CUPS
    // backend's user `lp` and this process's user as the allowed owners.
    static SpoolBounds standard();
};

} // namespace orlix
