// The set-up helper: the root program that creates, renames and deletes the driver's CUPS queues.
// It takes the words of SetupVerbs.hpp, checks all of them before anything runs, and runs lpadmin
// itself with an argument vector for each action in order, stopping at the first that fails. The
// queue names, device URIs and the PPD come from the helper, never from its caller.
//
//   zavren-orlix-setup-helper [--ppd PATH] [--lpadmin PATH] [--papersize PATH] VERB ARGS [VERB ARGS]...
//
// A queue it creates takes the system's paper size (/etc/papersize) as its default paper, when the
// printer takes that paper.
//
// --ppd, --lpadmin and --papersize are for tests and the system tests' private scheduler: they are
// taken only when the helper was not raised by pkexec (a caller that runs it directly has its rights
// already).
//
// Exit status: 0 every action done; 1 lpadmin failed or could not be run (its own words on standard
// error); 2 the arguments were refused and nothing ran. Never 126 or 127, which are pkexec's.
#pragma once

#include "App/Cups/Cups.hpp"
#include "App/Cups/SystemPaper.hpp"

#include <chrono>
#include <ostream>
#include <span>
#include <string>

namespace orlix::SetupHelper {

inline constexpr const char* name = "zavren-orlix-setup-helper";

struct Settings {
    std::string lpadmin = Cups::adminTool;
    std::string ppdPath;                             // the build setting
    std::string paperSizeFile = SystemPaper::file;   // where the system's paper size is read
    bool elevated = true;                            // raised by pkexec: no test options
    std::chrono::milliseconds lpadminLimit{120'000}; // a stuck scheduler must not hold the model's set-up
};

// Runs the helper with its arguments (without the program name); returns the exit status.
int run(std::span<const std::string> args, Settings settings, std::ostream& out, std::ostream& err);

} // namespace orlix::SetupHelper
