// One job per connection: header line (whole within the bounds' deadline),
// room on the disk, document streamed to a private file, hand-off to the main
// thread, one answer line. Every path closes the connection; only a job id
// from `take` leaves the stored file behind.
#include "App/Spool/IdBox.hpp"
#include "App/Spool/SpoolShared.hpp"
#include "App/Spool/StoredDocument.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace orlix {

namespace {

constexpr std::size_t chunk = 65536;

void answer(int connection, std::string_view line) {
    // One send; a backend that went away is no error of ours.
    (void)::send(connection, line.data(), line.size(), MSG_NOSIGNAL);
}

bool writeAll(int file, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(file, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// True when a byte can be read before `deadline`; false when the time is up.
bool readableBefore(int connection, std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{connection, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true; // the receive reports it
    }
}

// The header line without its line feed; none when the connection ended or
// the deadline passed first, the header too long (answered here) or the line
// not a job header (answered and logged here). Read a byte at a time, so no
// document byte is taken with it.
std::optional<SpoolWire::Header> readHeader(int connection, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::string line;
    for (;;) {
        if (!readableBefore(connection, deadline)) return std::nullopt;
        char byte = 0;
        const ssize_t n = ::recv(connection, &byte, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return std::nullopt;
        if (byte == '\n') break;
        if (line.size() >= SpoolWire::maxHeader) {
            answer(connection, SpoolWire::Answer::error("header too long"));
            return std::nullopt;
        }
        line.push_back(byte);
    }
    auto header = SpoolWire::decode(line);
    if (!header) {
        answer(connection, SpoolWire::Answer::error("not a job header"));
        Log::warn("spool: refused a connection that is not a job");
    }
    return header;
}

enum class Stored { whole, shortOfBytes, writeFailed };

// Streams exactly `size` bytes into the file; bytes beyond them stay unread.
Stored receiveDocument(int connection, int file, std::int64_t size, std::int64_t& received) {
    std::vector<char> buffer(chunk);
    received = 0;
    while (received < size) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - received, chunk));
        const ssize_t n = ::recv(connection, buffer.data(), want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Stored::shortOfBytes;
        if (!writeAll(file, buffer.data(), static_cast<std::size_t>(n))) return Stored::writeFailed;
        received += n;
    }
    return Stored::whole;
}

// Posts `take` to the main thread and waits for its result. When the task is
// destroyed unrun, the box says so instead of leaving this thread waiting.
IdBox::Outcome handOff(const SpoolServer::Shared& shared, const SpoolWire::Header& header, const std::string& path,
                       std::optional<std::string>& id) {
    struct Task {
        std::shared_ptr<IdBox> box = std::make_shared<IdBox>();
        SpoolServer::Take take;
        SpoolWire::Header header;
        std::string path;
        ~Task() { box->drop(); } // no effect once put ran
    };
    auto task = std::make_shared<Task>();
    task->take = shared.take;
    task->header = header;
    task->path = path;
    const std::shared_ptr<IdBox> box = task->box;
    shared.executor([task = std::move(task)] { task->box->put(task->take(task->header, task->path)); });
    const IdBox::Outcome outcome = box->wait();
    id = box->id();
    return outcome;
}

// Promises room for the document when the disk has it, less the reserve and
// what the documents still arriving may take; false when it has not (answered
// and logged here). Each true is paired with a release.
bool promiseRoom(SpoolServer::Shared& shared, int connection, std::int64_t size) {
    const std::optional<std::int64_t> free = shared.bounds.freeSpace(shared.dir);
    std::unique_lock lock(shared.lock);
    if (free && size > *free - shared.bounds.freeSpaceReserve - shared.promised) {
        const std::int64_t room = std::max<std::int64_t>(0, *free - shared.bounds.freeSpaceReserve - shared.promised);
        lock.unlock();
        answer(connection, SpoolWire::Answer::error("not enough disk space for the document"));
        Log::warn("spool: refused a document of " + std::to_string(size) + " B - room for " + std::to_string(room) +
                  " B on the disk");
        return false;
    }
    shared.promised += size;
    return true;
}

void releaseRoom(SpoolServer::Shared& shared, std::int64_t size) {
    std::lock_guard lock(shared.lock);
    shared.promised -= size;
}

void serve(SpoolServer::Shared& shared, int connection) {
    const auto header = readHeader(connection, shared.bounds.headerWithin);
    if (!header) return;
    if (!promiseRoom(shared, connection, header->size)) return;

    // Created exclusively and private: never follows or replaces an existing name.
    const std::string path = shared.dir + "/" +
        StoredDocument::name(header->printer, millisecondsSince1970(shared.clock->now()), StoredDocument::randomTag());
    const int file = StoredDocument::create(path);
    if (file < 0) {
        releaseRoom(shared, header->size);
        answer(connection, SpoolWire::Answer::error("cannot store the document"));
        return;
    }
    std::int64_t received = 0;
    const Stored stored = receiveDocument(connection, file, header->size, received);
    ::close(file);
    releaseRoom(shared, header->size); // on disk now, or deleted below
    if (stored == Stored::writeFailed) {
        ::unlink(path.c_str());
        answer(connection, SpoolWire::Answer::error("cannot store the document"));
        return;
    }
    if (stored == Stored::shortOfBytes) {
        ::unlink(path.c_str());
        Log::warn("spool: the backend stopped half-way (" + std::to_string(received) + " of " +
                  std::to_string(header->size) + " B)");
        return;
    }

    std::optional<std::string> id;
    switch (handOff(shared, *header, path, id)) {
    case IdBox::Outcome::taken: answer(connection, SpoolWire::Answer::ok(*id)); return;
    case IdBox::Outcome::refused:
        ::unlink(path.c_str());
        answer(connection, SpoolWire::Answer::error("refused"));
        return;
    case IdBox::Outcome::dropped:
        // The main thread never saw the job: no answer, so CUPS sends it again.
        ::unlink(path.c_str());
        return;
    }
}

} // namespace

void serveSpoolConnection(const std::shared_ptr<SpoolServer::Shared>& shared, int connection) {
    serve(*shared, connection);
    std::lock_guard lock(shared->lock);
    // Closed under the lock, so the server never shuts down a reused number.
    ::close(connection);
    shared->connections.erase(connection);
    shared->changed.notify_all();
}

} // namespace orlix
