// Runs a program the way CUPS would (arguments, environment, document on
// standard input) and collects what it says, so the backend can be tested as
// the separate executable it is. A run that overstays its limit is killed.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orlix::test {

struct ProcessResult {
    int exitCode = -1;     // exit status, or -1 when killed by a signal
    std::string out;       // everything written to standard output
    std::string err;       // everything written to standard error
    bool timedOut = false; // killed for running past the limit
    std::chrono::milliseconds elapsed{0};
    long maxResidentKiB = 0; // the child's peak resident memory
};

struct ProcessSpec {
    std::string program;
    std::vector<std::string> args;                                 // after the program name
    std::map<std::string, std::optional<std::string>> environment; // set, or unset when nullopt
    std::string input;                                             // standard input, then end of file
    std::string inputFile;                                         // or, when set, this file as standard input
    std::chrono::milliseconds limit{30'000};
    std::function<void(const std::string& errSoFar)> onErr; // called each time standard error grows
};

ProcessResult runProcess(const ProcessSpec& spec);

} // namespace orlix::test
