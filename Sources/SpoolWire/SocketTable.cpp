// Reading the kernel's IPv4 TCP socket table. A row reads
//   "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ..."
//   "   3: 0100007F:E508 0100007F:9C2A 01 00000000:00000000 00:00000000 00000000  1000        0 4711 ..."
// where an address is the 32-bit value of `s_addr` in hexadecimal as the
// machine stores it, and a port is hexadecimal in host order.
#include "SpoolWire/SocketTable.hpp"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace orlix::SocketTable {

namespace {

// The next field separated by blanks; empty at the end of the line.
std::string_view nextField(std::string_view& rest) {
    // Skips leading blanks, then cuts the field off `rest`, so successive calls walk along the
    // columns. Past the last column it keeps returning empty fields, which the number parsers turn
    // down.
    std::size_t start = 0;
    while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    const std::string_view field = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return field;
}

// Succeeds only if the digits fill the whole text: from_chars stops quietly at the first foreign
// character, hence the test of `end`. A value too large for Number is an error too, not cut down
// to fit.
template <typename Number>
std::optional<Number> parseWhole(std::string_view text, int base) {
    Number value{};
    if (text.empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "AAAAAAAA:PPPP"
std::optional<Endpoint> parseEndpoint(std::string_view text) {
    if (text.size() != 13 || text[8] != ':') return std::nullopt;
    const auto address = parseWhole<std::uint32_t>(text.substr(0, 8), 16);
    const auto port = parseWhole<std::uint16_t>(text.substr(9), 16);
    if (!address || !port) return std::nullopt;
    return Endpoint{*address, *port};
}

std::optional<Endpoint> endpointOf(const sockaddr_storage& address) {
    if (address.ss_family != AF_INET) return std::nullopt;
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    // The address stays in network order because the table prints that same stored value; only the
    // port needs turning into host order to compare equal.
    return Endpoint{in.sin_addr.s_addr, ntohs(in.sin_port)};
}

// Reads up to end of file, as a file under /proc does not tell its size beforehand. A read error
// drops what was gathered, so a partial table is never searched.
std::optional<std::string> readTable(const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(in);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(in);
    return text;
}

} // namespace

std::optional<Entry> parseLine(std::string_view line) {
    std::string_view rest = line;
    const std::string_view slot = nextField(rest);
    // The slot must be a decimal number with a colon, such as "3:"; this turns away the heading,
    // whose first field is "sl".
    if (slot.size() < 2 || slot.back() != ':' || !parseWhole<unsigned long>(slot.substr(0, slot.size() - 1), 10))
        return std::nullopt;
    const auto local = parseEndpoint(nextField(rest));
    const auto remote = parseEndpoint(nextField(rest));
    // The state is hexadecimal: "0A" is 10, a listening socket.
    const auto state = parseWhole<int>(nextField(rest), 16);
    // These three results are dropped, but the calls must stay: each moves `rest` one column on,
    // and without them the uid would be read from the wrong place.
    nextField(rest); // tx_queue:rx_queue
    nextField(rest); // tr:tm->when
    nextField(rest); // retrnsmt
    const auto uid = parseWhole<uid_t>(nextField(rest), 10);
    if (!local || !remote || !state || !uid) return std::nullopt;
    return Entry{*local, *remote, *state, *uid};
}

std::optional<uid_t> ownerOf(std::string_view table, Endpoint local, Endpoint remote) {
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        // A last line without a line feed takes all that is left, so the loop still ends.
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        const auto entry = parseLine(line);
        // Both ends must match, which tells apart connections sharing one local port. Time-wait
        // rows are passed over and the search goes on, so their uid 0 is not taken for root's.
        if (entry && entry->state != timeWait && entry->local == local && entry->remote == remote) return entry->uid;
    }
    return std::nullopt;
}

std::vector<std::optional<uid_t>> peerOwners(const std::vector<int>& fds, const std::string& tablePath) {
    // Both vectors run parallel to `fds`; a descriptor that fails below keeps its empty answer
    // without shifting the others.
    std::vector<std::optional<uid_t>> owners(fds.size());
    std::vector<std::optional<std::pair<Endpoint, Endpoint>>> ends(fds.size());
    bool any = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        sockaddr_storage mine{};
        sockaddr_storage theirs{};
        socklen_t mineSize = sizeof mine;
        socklen_t theirsSize = sizeof theirs;
        if (::getsockname(fds[i], reinterpret_cast<sockaddr*>(&mine), &mineSize) != 0) continue;
        if (::getpeername(fds[i], reinterpret_cast<sockaddr*>(&theirs), &theirsSize) != 0) continue;
        const auto local = endpointOf(mine);
        const auto remote = endpointOf(theirs);
        if (!local || !remote) continue;
        ends[i] = std::make_pair(*local, *remote);
        any = true;
    }
    // With no usable IPv4 connection the table is not read at all.
    if (!any) return owners;
    const auto table = readTable(tablePath);
    if (!table) return owners;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // The peer's row: its local end is our remote end and the other way round.
        if (ends[i]) owners[i] = ownerOf(*table, ends[i]->second, ends[i]->first);
    }
    return owners;
}

// One descriptor in gives exactly one answer out, so front() always has an element.
std::optional<uid_t> peerOwner(int fd, const std::string& tablePath) { return peerOwners({fd}, tablePath).front(); }

} // namespace orlix::SocketTable
