// Starting a helper program and collecting what it writes, with an optional time limit. The CUPS
// tools and the administrator shell are run through an argument list only, never through a shell
// line built here, so no name can turn into a command on the way.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orlix::Subprocess {

struct Request {
    std::vector<std::string> argv;                           // argv[0] is the program's absolute path
    std::vector<std::pair<std::string, std::string>> setEnv; // added to (or replacing in) our environment
    bool captureStdout = true;
    bool captureStderr = false;                         // otherwise discarded
    std::optional<std::chrono::milliseconds> timeLimit; // none: wait as long as it runs
    std::size_t maxCapture = 1 << 20;                   // bytes kept of each stream; the rest is read and dropped
};

struct Outcome {
    bool started = false;  // false: the program could not be started (startError says why)
    int startError = 0;    // errno of the failed start
    bool timedOut = false; // killed when the time limit ran out
    int exitCode = -1;     // the exit status, or 128 + signal when it was killed by a signal
    std::string out;
    std::string err;
};

// Runs the program to its end (or to the time limit, then kills it and reaps it). Blocks the caller.
Outcome run(const Request& request);

} // namespace orlix::Subprocess
