// Who owns the other end of a loopback TCP connection. Both ends of the spool
// wire hand documents only to, or take them only from, a peer of the right
// user; the kernel's socket table (/proc/net/tcp) names the owner of every
// socket of the host, the peer's included. A connection not yet accepted
// carries the owner of the listening socket, an accepted one the owner of the
// process that accepted it (the listener's owner, in every program that
// listens and accepts itself).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace orlix::SocketTable {

// One end of a TCP connection. `address` holds the IPv4 address exactly as
// `sin_addr.s_addr` does (network byte order); `port` is in host order.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// One row of the table.
struct Entry {
    Endpoint local;
    Endpoint remote;
    int state = 0; // the kernel's TCP state number (1 established, 6 time-wait, 10 listen, ...)
    uid_t uid = 0; // the socket's owner
};

// The kernel's state number of a socket in TIME_WAIT: such rows show uid 0
// whoever owned the socket, so they name no owner.
inline constexpr int timeWait = 6;

// A data row of /proc/net/tcp; none for the heading and for anything malformed.
std::optional<Entry> parseLine(std::string_view line);

// The owner of the socket whose local end is `local` and whose remote end is
// `remote`, found in the table's text; none when no live row matches.
std::optional<uid_t> ownerOf(std::string_view table, Endpoint local, Endpoint remote);

// The owner of the socket at the other end of the connected IPv4 socket `fd`;
// none when the connection is not IPv4, the table cannot be read or holds no
// such socket (the peer went away, or it is an IPv6 socket).
std::optional<uid_t> peerOwner(int fd, const std::string& tablePath = "/proc/net/tcp");

// The same for several connections with one reading of the table (reading it
// costs the kernel a walk of all its sockets); one answer per descriptor.
std::vector<std::optional<uid_t>> peerOwners(const std::vector<int>& fds,
                                             const std::string& tablePath = "/proc/net/tcp");

} // namespace orlix::SocketTable
