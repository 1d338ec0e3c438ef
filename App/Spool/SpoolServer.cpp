// Listening and accepting. A transient accept failure (an aborted
// connection, no descriptors left) is logged and retried after a short,
// growing pause, so one bad moment never ends the intake for good.
#include "App/Spool/SpoolServer.hpp"
#include "App/Spool/SpoolShared.hpp"

#include "OrlixCore/Service/Log.hpp"
#include "OrlixCore/Service/PrivateFiles.hpp"

#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace orlix {

namespace {

using std::chrono::milliseconds;

constexpr int backlog = 8;
constexpr milliseconds firstPause{50};
constexpr milliseconds longestPause{2000};

// Errors after which accepting again can succeed: a connection that died in
// the queue, exhausted descriptors or memory, network errors that Linux
// passes on from the pending connection.
bool transient(int error) {
    switch (error) {
    case ECONNABORTED: case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: case EPROTO: case EPERM:
    case ETIMEDOUT: case ENETDOWN: case ENOPROTOOPT: case EHOSTDOWN: case ENONET: case EHOSTUNREACH:
    case EOPNOTSUPP: case ENETUNREACH: case EAGAIN:
        return true;
    default:
        return false;
    }
}

void startConnection(const std::shared_ptr<SpoolServer::Shared>& shared, int connection) {
    const timeval receive{120, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
    {
        std::lock_guard lock(shared->lock);
        if (shared->stopping) {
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

void acceptLoop(const std::shared_ptr<SpoolServer::Shared>& shared) {
    pthread_setname_np(pthread_self(), "spool");
    milliseconds pause = firstPause;
    for (;;) {
        const int connection = ::accept4(shared->fd.load(), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            pause = firstPause;
            startConnection(shared, connection);
            continue;
        }
        const int error = errno;
        if (error == EINTR) continue;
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

}  // namespace

SpoolServer::SpoolServer(std::string dir, Take take, Executor executor, std::uint16_t port,
                         std::shared_ptr<WallClock> clock)
    : shared_(std::make_shared<Shared>()) {
    assert(take && executor && clock);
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
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);  // wakes the blocked accept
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
    shared_->fd.store(fd);
    acceptThread_ = std::thread([shared = shared_] { acceptLoop(shared); });
    Log::info("spool: listening on 127.0.0.1:" + std::to_string(shared_->port));
    return true;
}

const std::string& SpoolServer::dir() const { return shared_->dir; }

int SpoolServer::fd() const { return shared_->fd.load(); }

}  // namespace orlix
