// Listening and accepting. A transient accept failure (an aborted
// connection, no descriptors left) is logged and retried after a short,
// growing pause, so one bad moment never ends the intake for good. Each
// accepted connection is checked here, before it costs a thread: another
// user's is closed unanswered, one beyond the limit is answered busy. The
// connections waiting are taken in batches, so that one reading of the
// socket table serves a whole flood of them.
#include "App/Spool/SpoolServer.hpp"
#include "App/Spool/SpoolShared.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace orlix {

namespace {

using std::chrono::milliseconds;

// Room in the kernel's queue for a burst of connections: a connection that
// finds the queue full waits a second or more to try again, so a short queue
// would let a flood of idle connections keep a backend out for long.
constexpr int backlog = 128;
constexpr milliseconds firstPause{50};
constexpr milliseconds longestPause{2000};

// Errors after which accepting again can succeed: a connection that died in
// the queue, exhausted descriptors or memory, network errors that Linux
// passes on from the pending connection.
bool transient(int error) {
    switch (error) {
    case ECONNABORTED:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case EPROTO:
    case EPERM:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EAGAIN: return true;
    default: return false;
    }
}

constexpr std::size_t batchSize = backlog;

// True when the connection's owner may print here; otherwise it is logged
// once and the caller closes it without a word.
bool allowedPeer(const SpoolServer::Shared& shared, std::optional<uid_t> owner) {
    const auto& allowed = shared.bounds.allowedOwners;
    if (owner && std::find(allowed.begin(), allowed.end(), *owner) != allowed.end()) return true;
    Log::warn(owner ? "spool: closed a connection from another user (uid " + std::to_string(*owner) + ")"
                    : std::string("spool: closed a connection from an unknown user"));
    return false;
}

void startConnection(const std::shared_ptr<SpoolServer::Shared>& shared, int connection, std::optional<uid_t> owner) {
    if (!allowedPeer(*shared, owner)) {
        ::close(connection);
        return;
    }
    const timeval receive{120, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
    {
        std::lock_guard lock(shared->lock);
        if (shared->stopping) {
            ::close(connection);
            return;
        }
        if (shared->connections.size() >= shared->bounds.connectionsAtOnce) {
            // Never waits: the backend reads the answer, or meets the closed connection, and tries again later.
            static const std::string busy = SpoolWire::Answer::error(SpoolWire::Answer::busy);
            (void)::send(connection, busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            ::close(connection);
            return;
        }
        shared->connections.insert(connection);
    }
    try {
        std::thread([shared, connection] {
            pthread_setname_np(pthread_self(), "spool-job");
            serveSpoolConnection(shared, connection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the backend sees no answer and CUPS tries again later.
        {
            std::lock_guard lock(shared->lock);
            shared->connections.erase(connection);
        }
        ::close(connection);
    }
}

// Waits for a connection and accepts it with every other one already
// waiting, up to a batch; the listening socket does not block, so a
// connection that goes away between the wake-up and the accept costs nothing.
// Empty with `error` set when accepting failed.
std::vector<int> acceptBatch(int fd, int& error) {
    std::vector<int> batch;
    error = 0;
    for (;;) {
        const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            batch.push_back(connection);
            if (batch.size() == batchSize) return batch;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!batch.empty()) return batch;
            pollfd p{fd, POLLIN, 0};
            (void)::poll(&p, 1, -1);
            continue;
        }
        if (batch.empty()) error = errno;
        return batch;
    }
}

void acceptLoop(const std::shared_ptr<SpoolServer::Shared>& shared) {
    pthread_setname_np(pthread_self(), "spool");
    milliseconds pause = firstPause;
    for (;;) {
        int error = 0;
        const std::vector<int> batch = acceptBatch(shared->fd.load(), error);
        if (!batch.empty()) {
            pause = firstPause;
            const auto owners = shared->bounds.peerOwners(batch);
            for (std::size_t i = 0; i < batch.size(); ++i)
                startConnection(shared, batch[i], i < owners.size() ? owners[i] : std::nullopt);
            continue;
        }
        std::unique_lock lock(shared->lock);
        if (shared->stopping) return;
        lock.unlock();
        Log::error("spool: accept failed (errno " + std::to_string(error) + ")");
        if (!transient(error)) return;
        lock.lock();
        if (shared->changed.wait_for(lock, pause, [&] { return shared->stopping; })) return;
        pause = std::min(pause * 2, longestPause);
    }
}

} // namespace

SpoolServer::SpoolServer(std::string dir, Take take, Executor executor, std::uint16_t port,
                         std::shared_ptr<WallClock> clock, SpoolBounds bounds)
    : shared_(std::make_shared<Shared>()) {
    assert(take && executor && clock && bounds.freeSpace && bounds.peerOwners);
    shared_->bounds = std::move(bounds);
    shared_->dir = std::move(dir);
    shared_->take = std::move(take);
    shared_->executor = std::move(executor);
    shared_->port = port;
    shared_->clock = std::move(clock);
    PrivateFiles::makeFolders(shared_->dir);
}

SpoolServer::~SpoolServer() {
    std::unique_lock lock(shared_->lock);
    shared_->stopping = true;
    const int fd = shared_->fd.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR); // wakes the blocked accept
    for (const int connection : shared_->connections) ::shutdown(connection, SHUT_RDWR);
    shared_->changed.notify_all();
    lock.unlock();
    if (acceptThread_.joinable()) acceptThread_.join();
    lock.lock();
    shared_->changed.wait(lock, [this] { return shared_->connections.empty(); });
    lock.unlock();
    if (fd >= 0) ::close(fd);
}

bool SpoolServer::start() {
    assert(shared_->fd.load() < 0 && !acceptThread_.joinable());
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(shared_->port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        const int error = errno;
        Log::error("spool: cannot listen on 127.0.0.1:" + std::to_string(shared_->port) + " (errno " +
                   std::to_string(error) + ") - is another copy of the app running?");
        ::close(fd);
        return false;
    }
    // Accepting never blocks; the accept thread waits in poll instead.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    shared_->fd.store(fd);
    acceptThread_ = std::thread([shared = shared_] { acceptLoop(shared); });
    Log::info("spool: listening on 127.0.0.1:" + std::to_string(shared_->port));
    return true;
}

const std::string& SpoolServer::dir() const { return shared_->dir; }

int SpoolServer::fd() const { return shared_->fd.load(); }

} // namespace orlix
