// Socket helpers for the spool-wire tests; every call fails loudly in the
// test rather than hanging (accept waits are bounded by poll).
#include "Tests/zavrenorlix/Support/Loopback.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orlix::test {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

// On Linux setfsuid changes the calling thread alone and returns the previous uid even when it
// fails, so the uid is switched just around the socket call and then put back.
int socketOwnedBy(uid_t owner) {
    const uid_t before = static_cast<uid_t>(::setfsuid(owner));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setfsuid(before);
    return fd;
}

// Backends are started from several threads at once: the reentrant lookup, as getpwuid shares one
// static entry between all callers.
std::string currentUserName() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> text(16384);
    if (::getpwuid_r(::geteuid(), &entry, text.data(), text.size(), &found) != 0 || found == nullptr) {
        throw std::runtime_error("the tests run as a user without a name");
    }
    // pw_name points into the text buffer, so the name is copied into the returned string before
    // that buffer goes away.
    return entry.pw_name;
}

// Only an address in use is retried, with a new socket every 100 ms until the patience runs out;
// other errors throw at once. With a patience of 0 the first clash normally throws.
LoopbackListener::LoopbackListener(std::uint16_t port, std::chrono::milliseconds patience, std::optional<uid_t> owner)
    : port_(port) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        fd_ = owner ? socketOwnedBy(*owner) : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const sockaddr_in a = loopback(port);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 64) == 0) return;
        // Saved first, because close may overwrite errno. The socket is closed here since a
        // constructor that throws gets no destructor call.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error != EADDRINUSE || std::chrono::steady_clock::now() > until) {
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                     std::strerror(error));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
}

// A poll that fails or is interrupted counts as nothing pending, the same as a timeout.
bool LoopbackListener::pending(std::chrono::milliseconds wait) const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
}

int LoopbackListener::accept(std::chrono::milliseconds wait) const {
    if (!pending(wait)) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose; getsockname then writes the chosen port back into this
    // address. Nothing reserves it after the close, so bind it soon.
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

int connectLoopback(std::uint16_t port, std::optional<uid_t> owner) {
    const int fd = owner ? socketOwnedBy(*owner) : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A server that never answers fails the test instead of hanging it.
    const timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const sockaddr_in a = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes one byte per call so that nothing after the line feed is consumed. At max bytes it returns
// without having seen a line feed: with max 4, "abcdef" gives "abcd" and leaves "ef" unread. A
// timeout or error drops the partial line and gives nullopt, as a close does.
std::optional<std::string> readLineFrom(int fd, std::size_t max) {
    std::string line;
    while (line.size() < max) {
        char c = 0;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return line;
}

std::string readBytes(int fd, std::size_t count) {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < count) {
        // The request is capped at what is still missing, so later bytes stay in the socket: for a
        // count of 100000, a full first read of 65536 leaves at most 34464 to ask for.
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::string readToEnd(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // A receive timeout or a reset ends the read too, and the caller gets what had arrived by
        // then.
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool sendAllTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into a false return instead of a SIGPIPE that would end
        // the test.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void closeWithReset(int fd) {
    // Lingering switched on with zero seconds makes close discard unsent data and send a reset.
    const linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

} // namespace orlix::test
