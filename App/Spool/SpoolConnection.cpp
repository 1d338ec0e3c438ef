// One job per connection: header line, document streamed to a private file,
// hand-off to the main thread, one answer line. Every path closes the
// connection; only a job id from `take` leaves the stored file behind.
#include "App/Spool/IdBox.hpp"
#include "App/Spool/SpoolShared.hpp"
#include "App/Spool/StoredDocument.hpp"

#include "OrlixCore/Service/Log.hpp"

#include <cerrno>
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

// The header line without its line feed; none when the connection ended
// first, the header too long (answered here) or the line not a job header
// (answered and logged here).
std::optional<SpoolWire::Header> readHeader(int connection) {
    std::string line;
    for (;;) {
        char byte = 0;
        const ssize_t n = ::recv(connection, &byte, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return std::nullopt;
        if (byte == '\n') break;
        if (line.size() >= SpoolWire::maxHeader) {
            answer(connection, "ERR header too long\n");
            return std::nullopt;
        }
        line.push_back(byte);
    }
    auto header = SpoolWire::decode(line);
    if (!header) {
        answer(connection, "ERR not a job header\n");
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
        ~Task() { box->drop(); }  // no effect once put ran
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

void serve(const SpoolServer::Shared& shared, int connection) {
    const auto header = readHeader(connection);
    if (!header) return;

    // Created exclusively and private: never follows or replaces an existing name.
    const std::string path =
        shared.dir + "/" +
        StoredDocument::name(header->printer, millisecondsSince1970(shared.clock->now()), StoredDocument::randomTag());
    const int file = StoredDocument::create(path);
    if (file < 0) {
        answer(connection, "ERR cannot store the document\n");
        return;
    }
    std::int64_t received = 0;
    const Stored stored = receiveDocument(connection, file, header->size, received);
    ::close(file);
    if (stored == Stored::writeFailed) {
        ::unlink(path.c_str());
        answer(connection, "ERR cannot store the document\n");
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
    case IdBox::Outcome::taken:
        answer(connection, "OK " + *id + "\n");
        return;
    case IdBox::Outcome::refused:
        ::unlink(path.c_str());
        answer(connection, "ERR refused\n");
        return;
    case IdBox::Outcome::dropped:
        // The main thread never saw the job: no answer, so CUPS sends it again.
        ::unlink(path.c_str());
        return;
    }
}

}  // namespace

void serveSpoolConnection(const std::shared_ptr<SpoolServer::Shared>& shared, int connection) {
    serve(*shared, connection);
    std::lock_guard lock(shared->lock);
    // Closed under the lock, so the server never shuts down a reused number.
    ::close(connection);
    shared->connections.erase(connection);
    shared->changed.notify_all();
}

}  // namespace orlix
