// What the spool server holds every connection to, and who may connect at
// all. The intake is for the CUPS backend of this user's jobs: connections
// from other users are closed unanswered (and logged once a minute at most),
// a header must arrive in a few seconds, only so many connections are served
// at once, and a document must leave room on the disk. The standard values are the
// application's; tests narrow them and inject the probes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orlix {

struct SpoolBounds {
    // The whole header line must arrive within this time of the connection.
    std::chrono::milliseconds headerWithin{10'000};
    // One line per period at most about the connections of each user that are closed unanswered.
    std::chrono::milliseconds refusalsLogged{60'000};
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
