// One job per connection: header line (whole within the bounds' deadline),
// room on the disk and in the spool's cap, document streamed to a private
// file at the bounds' least rate, hand-off to the main thread, one answer
// line. Every path closes the connection; only a job id from `take` leaves
// the stored file behind.
#include "App/Spool/IdBox.hpp"
#include "App/Spool/SpoolShared.hpp"
#include "App/Spool/StoredDocument.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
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

enum class Stored { whole, shortOfBytes, tooSlow, writeFailed };

// Streams exactly `size` bytes into the file; bytes beyond them stay unread.
// By `grace` and n / `rate` seconds after it, n bytes must have arrived (so
// the whole document has a deadline that follows its size), and no receive
// waits longer than the 120 s of the socket's time-out. Each chunk on disk is
// taken off the bytes the server has promised room for.
Stored receiveDocument(SpoolServer::Shared& shared, int connection, int file, std::int64_t size,
                       std::int64_t& received) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const milliseconds grace = shared.bounds.bodyGrace;
    const std::int64_t rate = std::max<std::int64_t>(shared.bounds.bodyRate, 1);
    std::vector<char> buffer(chunk);
    received = 0;
    while (received < size) {
        const auto owed = start + grace + milliseconds(received / rate * 1000 + received % rate * 1000 / rate);
        const auto silent = steady_clock::now() + seconds(120);
        if (!readableBefore(connection, std::min(owed, silent)))
            return owed <= silent ? Stored::tooSlow : Stored::shortOfBytes;
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - received, chunk));
        const ssize_t n = ::recv(connection, buffer.data(), want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Stored::shortOfBytes;
        if (!writeAll(file, buffer.data(), static_cast<std::size_t>(n))) return Stored::writeFailed;
        received += n;
        std::lock_guard lock(shared.lock);
        shared.promised -= n;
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

void releaseRoom(SpoolServer::Shared& shared, std::int64_t bytes) {
    std::lock_guard lock(shared.lock);
    shared.promised -= bytes;
}

// Runs `work` on the main thread and waits for its result; none when the
// task was destroyed unrun (its executor went away).
template <typename T>
std::optional<T> onMainThread(const SpoolServer::Shared& shared, std::function<T()> work) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    shared.executor([promise, work = std::move(work)] {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    try {
        return result.get();
    } catch (...) {
        return std::nullopt;
    }
}

// Promises room for the document when the disk has it, less the reserve and
// what the documents still arriving may take, and when the spool's cap has
// it once kept documents are let go; false when not (answered and logged
// here). Each true is paired with a release of what did not reach the disk.
bool promiseRoom(SpoolServer::Shared& shared, int connection, std::int64_t size) {
    const std::optional<std::int64_t> free = shared.bounds.freeSpace(shared.dir);
    std::unique_lock lock(shared.lock);
    if (free && size > *free - shared.bounds.freeSpaceReserve - shared.promised) {
        const std::int64_t room = std::max<std::int64_t>(0, *free - shared.bounds.freeSpaceReserve - shared.promised);
        lock.unlock();
        answer(connection, SpoolWire::Answer::error(SpoolWire::Answer::noDiskSpace));
        Log::warn("spool: refused a document of " + std::to_string(size) + " B - room for " + std::to_string(room) +
                  " B on the disk");
        return false;
    }
    shared.promised += size;
    lock.unlock();
    if (!shared.bounds.makeRoom) return true;

    // The bytes still to land are read before the spool is counted, so a chunk landing in between is
    // counted twice rather than not at all.
    const std::int64_t cap = shared.bounds.spoolCap;
    const auto room = onMainThread<SpoolBounds::Room>(shared, [&shared, cap] {
        std::int64_t arriving = 0;
        {
            std::lock_guard guard(shared.lock);
            arriving = shared.promised;
        }
        return shared.bounds.makeRoom(arriving, cap);
    });
    if (room && room->fits) return true;
    releaseRoom(shared, size);
    if (!room) return false; // the main thread never saw it: no answer, so CUPS sends the job again
    answer(connection, SpoolWire::Answer::error(SpoolWire::Answer::spoolFull));
    Log::warn("spool: refused a document of " + std::to_string(size) + " B - the spool holds " +
              std::to_string(room->held) + " B of its " + std::to_string(cap) + " B");
    return false;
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
    const auto started = std::chrono::steady_clock::now();
    const Stored stored = receiveDocument(shared, connection, file, header->size, received);
    ::close(file);
    releaseRoom(shared, header->size - received); // the rest never comes; what came is on disk or deleted below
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
    if (stored == Stored::tooSlow) {
        ::unlink(path.c_str());
        char took[32];
        std::snprintf(took, sizeof took, "%.1f",
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        Log::warn("spool: the document came too slowly (" + std::to_string(received) + " of " +
                  std::to_string(header->size) + " B in " + took + " s)");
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
