// The application's end of the spool wire: listens on 127.0.0.1, takes one
// job per connection from the CUPS backend, stores the document in the
// incoming folder, hands header and path to `take` on the main thread and
// answers the backend with one line. The server owns a stored document until
// `take` returns a job id and deletes it on every failure and refusal. Only
// the connections its bounds allow are served (see SpoolBounds). When the
// port is taken at the start, the server waits for it rather than giving up.
#pragma once

#include "App/Spool/SpoolBounds.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace orlix {

class SpoolServer {
public:
    // Runs on the main thread, one call at a time: the job id to report, or
    // none to refuse the job. Once it returns an id the file belongs to the job.
    using Take = std::function<std::optional<std::string>(const SpoolWire::Header&, const std::string& path)>;
    // Queues a task to run later on the main thread; it must not wait for it.
    // Called from connection threads, so it must be safe to call from any thread.
    using Executor = std::function<void(std::function<void()>)>;

    // Creates `dir` (and its parents) when missing; a failure shows later as
    // "ERR cannot store the document" per job.
    SpoolServer(std::string dir, Take take, Executor executor, std::uint16_t port = SpoolWire::port,
                std::shared_ptr<WallClock> clock = WallClock::system(), SpoolBounds bounds = SpoolBounds::standard());
    // The application keeps its server for the whole process. Destroying one
    // (tests do) stops accepting, ends open connections and waits for their
    // threads, so it must not run on the executor's thread while a hand-off
    // is queued there.
    ~SpoolServer();
    SpoolServer(const SpoolServer&) = delete;
    SpoolServer& operator=(const SpoolServer&) = delete;

    // Opens the listening socket and starts the accept thread "spool". False
    // when the port cannot be had now (another program holds it): the thread
    // then tries again, pausing longer each time up to a few seconds, until
    // it listens; the start and the end of that wait are logged once each.
    // Call once.
    bool start();

    const std::string& dir() const;
    // The listening socket; -1 until the server listens.
    int fd() const;
    bool listening() const { return fd() >= 0; }
    // Accept calls that failed so far (each one is logged and tried again).
    std::uint64_t acceptFailures() const;

    struct Shared; // the state the server's threads share with it

private:
    std::shared_ptr<Shared> shared_;
    std::thread acceptThread_;
};

} // namespace orlix
