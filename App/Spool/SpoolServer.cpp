// Listening and accepting. A port that another program holds at the start
// is tried again, with a growing pause, until it is free, so the copy that
// starts second on a shared computer takes over once the first one is gone.
// A transient accept failure (an aborted connection, no descriptors left) is
// logged and retried after a short, growing pause, so one bad moment never
// ends the intake for good. Each accepted connection is checked here, before
// it costs a thread: another user's is closed unanswered (logged once a
// period per user), one beyond the limit is answered busy. The connections
// waiting are taken in batches, so that one reading of the socket table
// serves a whole flood of them.
#include "App/Spool/RefusalLog.hpp"
#include "App/Spool/SpoolServer.hpp"
#include "App/Spool/SpoolShared.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <cstdio>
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
// Between two tries at a port that another program holds.
constexpr milliseconds firstPortPause{100};
constexpr milliseconds longestPortPause{4000};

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

// True when the connection's owner may print here; otherwise the refusal is
// logged or counted and the caller closes it without a word.
bool allowedPeer(const SpoolServer::Shared& shared, RefusalLog& refusals, std::optional<uid_t> owner) {
    const auto& allowed = shared.bounds.allowedOwners;
    if (owner && std::find(allowed.begin(), allowed.end(), *owner) != allowed.end()) return true;
    if (const auto line = refusals.refused(owner, shared.clock->steadyNow())) Log::warn(*line);
    return false;
}

void startConnection(const std::shared_ptr<SpoolServer::Shared>& shared, RefusalLog& refusals, int connection,
                     std::optional<uid_t> owner) {
    if (!allowedPeer(*shared, refusals, owner)) {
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

// Waits for a connection, at most `wait` (none: for ever), and accepts it
// with every other one already waiting, up to a batch; the listening socket
// does not block, so a connection that goes away between the wake-up and the
// accept costs nothing. Empty with `error` set when accepting failed, empty
// with no error when the wait ran out.
std::vector<int> acceptBatch(int fd, std::optional<milliseconds> wait, int& error) {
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
            const int n = ::poll(&p, 1, wait ? static_cast<int>(std::max<milliseconds::rep>(wait->count(), 0)) : -1);
            if (n == 0) return batch;
            continue;
        }
        if (batch.empty()) error = errno;
        return batch;
    }
}

// A listening socket on 127.0.0.1 at the server's port, or -1 with `error` set.
int listenOn(std::uint16_t port, int& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    // Accepting never blocks; the accept thread waits in poll instead.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Tries the port again, pausing longer each time, until the server listens
// (true) or is going away (false).
bool waitForThePort(SpoolServer::Shared& shared) {
    const auto since = std::chrono::steady_clock::now();
    milliseconds pause = firstPortPause;
    for (;;) {
        std::unique_lock lock(shared.lock);
        if (shared.changed.wait_for(lock, pause, [&] { return shared.stopping; })) return false;
        int error = 0;
        const int fd = listenOn(shared.port, error);
        if (fd >= 0) {
            const auto waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f", waited);
            // Logged before the socket is handed on, so whoever sees the server listening finds the line.
            Log::info("spool: listening on 127.0.0.1:" + std::to_string(shared.port) + " after waiting " + seconds +
                      " s for the port");
            // Under the lock: a server going away either finds the socket to close or stopped the wait.
            shared.fd.store(fd);
            return true;
        }
        lock.unlock();
        pause = std::min(pause * 2, longestPortPause);
    }
}

void acceptLoop(const std::shared_ptr<SpoolServer::Shared>& shared) {
    pthread_setname_np(pthread_self(), "spool");
    if (shared->fd.load() < 0 && !waitForThePort(*shared)) return;
    RefusalLog refusals(shared->bounds.refusalsLogged);
    milliseconds pause = firstPause;
    for (;;) {
        // The wait ends when a count of refusals falls due, so a period's count is logged as it ends, also
        // when no connection follows; and it is logged before the connections that woke the wait count.
        std::optional<milliseconds> wait;
        if (const auto due = refusals.nextDue())
            wait = std::chrono::ceil<milliseconds>(*due - shared->clock->steadyNow());
        int error = 0;
        const std::vector<int> batch = acceptBatch(shared->fd.load(), wait, error);
        for (const std::string& line : refusals.due(shared->clock->steadyNow())) Log::warn(line);
        if (!batch.empty()) {
            pause = firstPause;
            const auto owners = shared->bounds.peerOwners(batch);
            for (std::size_t i = 0; i < batch.size(); ++i)
                startConnection(shared, refusals, batch[i], i < owners.size() ? owners[i] : std::nullopt);
            continue;
        }
        if (error == 0) continue; // the wait for the next count ran out
        std::unique_lock lock(shared->lock);
        if (shared->stopping) return;
        lock.unlock();
        Log::error("spool: accept failed (errno " + std::to_string(error) + ")");
        shared->acceptFailures.fetch_add(1); // after its line, so a count seen has its line written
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
    int error = 0;
    const int fd = listenOn(shared_->port, error);
    if (fd >= 0) {
        shared_->fd.store(fd);
        Log::info("spool: listening on 127.0.0.1:" + std::to_string(shared_->port));
    } else {
        Log::error("spool: cannot listen on 127.0.0.1:" + std::to_string(shared_->port) + " (errno " +
                   std::to_string(error) + ") - is another copy of the app running? Trying again until it is free");
    }
    acceptThread_ = std::thread([shared = shared_] { acceptLoop(shared); });
    return fd >= 0;
}

const std::string& SpoolServer::dir() const { return shared_->dir; }

int SpoolServer::fd() const { return shared_->fd.load(); }

std::uint64_t SpoolServer::acceptFailures() const { return shared_->acceptFailures.load(); }

} // namespace orlix
