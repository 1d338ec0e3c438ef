// What the accept thread and the connection threads share with the server.
// Held by shared pointer, so a thread that outlives its last use of the
// server object still touches only memory it co-owns.
#pragma once

#include "App/Spool/SpoolServer.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

namespace orlix {

struct SpoolServer::Shared {
    std::string dir;                  // where received documents are stored
    Take take;                        // the main thread's intake
    Executor executor;                // the hop onto the main thread
    std::uint16_t port = 0;           // the TCP port on 127.0.0.1
    std::shared_ptr<WallClock> clock; // the time in stored document names
    SpoolBounds bounds;               // deadlines, limits, and who may connect

    std::atomic<int> fd{-1};                      // the listening socket; -1 until the server listens
    std::atomic<std::uint64_t> acceptFailures{0}; // failed accept calls so far

    std::mutex lock;                 // guards everything below
    std::condition_variable changed; // stopping raised, or a connection thread ended
    bool stopping = false;           // the server object is going away
    std::set<int> connections;       // sockets of the running connection threads
    std::int64_t promised = 0;       // bytes of the documents being received that are not on disk yet
};

// Serves one connection on its own thread "spool-job"; closes the socket and
// deregisters it when done.
void serveSpoolConnection(const std::shared_ptr<SpoolServer::Shared>& shared, int connection);

} // namespace orlix
