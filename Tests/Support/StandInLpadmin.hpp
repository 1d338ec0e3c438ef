// A stand-in lpadmin that writes the arguments it was given to a file, NUL after each, and an
// administrator runner that runs the real set-up helper (as root already) against it: what the
// helper would hand the real lpadmin, read back argument by argument.
#pragma once

#include "App/Cups/Cups.hpp"
#include "App/Cups/Subprocess.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orlix::test {

struct StandInLpadmin {
    std::string path;     // the stand-in program
    std::string argsFile; // what its last run was given

    explicit StandInLpadmin(const std::filesystem::path& dir)
        : path((dir / "lpadmin").string()), argsFile((dir / "args").string()) {
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                            << Cups::shellQuoted(argsFile) << "\n";
        ::chmod(path.c_str(), 0755);
    }

    // The arguments of the last run.
    std::vector<std::string> lastArgs() const {
        std::ifstream in(argsFile, std::ios::binary);
        std::vector<std::string> args;
        for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
        return args;
    }

    // Runs the helper named by argv[0] with the stand-in in place of lpadmin; onRun is told of each run.
    Cups::AdminRunner runner(std::function<void()> onRun = {}) const {
        return [lpadmin = path, onRun](const std::vector<std::string>& argv) {
            if (onRun) onRun();
            Subprocess::Request request;
            request.argv = {argv[0], "--lpadmin", lpadmin};
            request.argv.insert(request.argv.end(), argv.begin() + 1, argv.end());
            request.captureStderr = true;
            const auto outcome = Subprocess::run(request);
            return Cups::AdminOutcome{outcome.started, outcome.exitCode, outcome.err};
        };
    }
};

} // namespace orlix::test
