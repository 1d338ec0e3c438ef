// Plain blocking socket helpers for tests that play one end of the spool
// wire: a listener on 127.0.0.1 and byte-exact reads and writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace orlix::test {

// A listening socket on 127.0.0.1. Another test run on the same machine
// may hold the port for a moment, so binding is retried for a while.
class LoopbackListener {
public:
    explicit LoopbackListener(std::uint16_t port, std::chrono::milliseconds patience = std::chrono::seconds(30),
                              std::optional<uid_t> owner = std::nullopt);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // True when a connection waits to be accepted (within `wait`).
    bool pending(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;
    // The accepted connection, or -1 when none came within `wait`.
    int accept(std::chrono::milliseconds wait) const;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A TCP socket whose owner the kernel records as `owner` (made under that
// file-system uid; needs root for any other user than the caller), or -1.
int socketOwnedBy(uid_t owner);

// The name of the user the tests run as.
std::string currentUserName();

// A port on 127.0.0.1 that was free a moment ago.
std::uint16_t freeLoopbackPort();

// A connection to 127.0.0.1:port (receives time out after 20 s), or -1;
// its socket owned by `owner` when given.
int connectLoopback(std::uint16_t port, std::optional<uid_t> owner = std::nullopt);

// Bytes up to a line feed (not kept); absent when the peer closed first.
std::optional<std::string> readLineFrom(int fd, std::size_t max = 1 << 20);
// Up to `count` bytes, fewer only when the peer closed.
std::string readBytes(int fd, std::size_t count);
// Everything until the peer closes.
std::string readToEnd(int fd);
bool sendAllTo(int fd, std::string_view bytes);
// Closes so that the peer sees a reset rather than an orderly end.
void closeWithReset(int fd);

} // namespace orlix::test
