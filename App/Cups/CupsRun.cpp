// The administrator shell run. The script goes to the shell as one argument of an argument list, so
// only the POSIX quoting of the names inside it matters; a dismissed prompt must read as declined,
// everything else that goes wrong as failed with what the run said.
#include "App/Cups/Cups.hpp"

#include "App/Cups/Subprocess.hpp"
#include "SpoolWire/Utf8.hpp"

#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace orlix::Cups {
namespace {

// The runner may be swapped by tests while earlier runs are still on their threads.
struct RunnerState {
    std::mutex lock;
    AdminRunner runner;  // empty: the real one
};

RunnerState& runnerState() {
    static RunnerState s;
    return s;
}

std::string trimmedMessage(std::string text) {
    text = Utf8::repaired(text);
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    const auto begin = text.find_first_not_of(" \t\r\n");
    text.erase(0, begin == std::string::npos ? text.size() : begin);
    return text;
}

AdminOutcome runAsRoot(const std::string& script) {
    Subprocess::Request request;
    request.argv = adminArguments(script, ::geteuid() == 0);
    request.captureStdout = false;
    request.captureStderr = true;
    request.maxCapture = 64 * 1024;
    const auto outcome = Subprocess::run(request);
    if (!outcome.started) {
        return {false, 0, "cannot start " + request.argv[0] + ": " + std::strerror(outcome.startError)};
    }
    return {true, outcome.exitCode, trimmedMessage(outcome.err)};
}

AdminRunner currentRunner() {
    auto& s = runnerState();
    std::lock_guard guard(s.lock);
    return s.runner ? s.runner : AdminRunner(runAsRoot);
}

}  // namespace

std::vector<std::string> adminArguments(const std::string& script, bool alreadyRoot) {
    // The inner shell runs the script; the outer one turns its 126 and 127 into 1. "$1" is the script,
    // passed as an argument and never pasted into this text.
    static const std::string guard =
        "/bin/sh -c \"$1\"; rc=$?; if [ \"$rc\" -eq 126 ] || [ \"$rc\" -eq 127 ]; then exit 1; fi; exit \"$rc\"";
    std::vector<std::string> args;
    if (!alreadyRoot) args.emplace_back(elevator);
    args.insert(args.end(), {shell, "-c", guard, "sh", script});
    return args;
}

SetupResult resultOf(const AdminOutcome& outcome) {
    if (!outcome.started) {
        return SetupResult::failed(outcome.errorText.empty() ? "error 0" : outcome.errorText);
    }
    if (outcome.exitCode == 0) return SetupResult::done();
    if (outcome.exitCode == promptDismissed) return SetupResult::declined();
    if (!outcome.errorText.empty()) return SetupResult::failed(outcome.errorText);
    return SetupResult::failed("error " + std::to_string(outcome.exitCode));
}

SetupResult runNow(const std::vector<std::string>& commands) {
    if (commands.empty()) return SetupResult::done();
    return resultOf(currentRunner()(joined(commands)));
}

void run(std::vector<std::string> commands, std::function<void(SetupResult)> completion) {
    if (commands.empty()) {
        completion(SetupResult::done());
        return;
    }
    auto shared = std::make_shared<std::function<void(SetupResult)>>(std::move(completion));
    try {
        std::thread([commands = std::move(commands), shared] { (*shared)(runNow(commands)); }).detach();
    } catch (const std::system_error& e) {
        // No thread to run it on: nothing ran, and the caller still gets its answer.
        (*shared)(SetupResult::failed(std::string("cannot start the administrator run: ") + e.what()));
    }
}

void setAdminRunner(AdminRunner runner) {
    auto& s = runnerState();
    std::lock_guard guard(s.lock);
    s.runner = std::move(runner);
}

}  // namespace orlix::Cups
