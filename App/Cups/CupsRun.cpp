// The administrator run of a root helper: pkexec (or nothing, when already root) and the helper with
// its arguments as an argument vector, no shell anywhere. A dismissed prompt must read as declined,
// everything else that goes wrong as failed with what the run said.
#include "App/Cups/Cups.hpp"

#include "App/Cups/SetupVerbs.hpp"
#include "App/Cups/Subprocess.hpp"
#include "SpoolWire/Utf8.hpp"

#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace orlix::Cups {
namespace {

std::string trimmedMessage(std::string text) {
    text = Utf8::repaired(text);
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    const auto begin = text.find_first_not_of(" \t\r\n");
    text.erase(0, begin == std::string::npos ? text.size() : begin);
    return text;
}

AdminOutcome runAsRoot(const std::vector<std::string>& argv) {
    Subprocess::Request request;
    request.argv = adminArguments(argv, ::geteuid() == 0);
    request.captureStdout = false;
    request.captureStderr = true;
    request.maxCapture = 64 * 1024;
    const auto outcome = Subprocess::run(request);
    if (!outcome.started) {
        return {false, 0, "cannot start " + request.argv[0] + ": " + std::strerror(outcome.startError)};
    }
    return {true, outcome.exitCode, trimmedMessage(outcome.err)};
}

} // namespace

std::vector<std::string> adminArguments(const std::vector<std::string>& argv, bool alreadyRoot) {
    std::vector<std::string> args;
    if (!alreadyRoot) args.emplace_back(elevator);
    args.insert(args.end(), argv.begin(), argv.end());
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

namespace {

// Runs `argv` with `runner` on a thread of its own and answers there.
void runDetached(AdminRunner runner, std::vector<std::string> argv, std::function<void(SetupResult)> completion) {
    auto shared = std::make_shared<std::function<void(SetupResult)>>(std::move(completion));
    try {
        std::thread([runner = std::move(runner), argv = std::move(argv), shared] {
            (*shared)(resultOf(runner(argv)));
        }).detach();
    } catch (const std::system_error& e) {
        // No thread to run it on: nothing ran, and the caller still gets its answer.
        (*shared)(SetupResult::failed(std::string("cannot start the administrator run: ") + e.what()));
    }
}

// Why the set-up helper would refuse the commands, none when it takes them.
std::optional<std::string> refusal(const std::vector<Command>& commands) {
    std::vector<std::string> words;
    for (const auto& command : commands) words.insert(words.end(), command.begin(), command.end());
    const auto parsed = SetupVerbs::parse(words);
    if (const auto* text = std::get_if<std::string>(&parsed)) return *text;
    return std::nullopt;
}

} // namespace

AdminRunner Admin::runner() const { return tools_.runAsRoot ? tools_.runAsRoot : AdminRunner(runAsRoot); }

SetupResult Admin::runNow(const std::vector<Command>& commands) const {
    if (commands.empty()) return SetupResult::done();
    if (auto text = refusal(commands)) return SetupResult::failed(*text);
    return resultOf(runner()(setupArguments(commands)));
}

void Admin::run(std::vector<Command> commands, std::function<void(SetupResult)> completion) const {
    if (commands.empty()) {
        completion(SetupResult::done());
        return;
    }
    if (auto text = refusal(commands)) {
        completion(SetupResult::failed(*text));
        return;
    }
    runDetached(runner(), setupArguments(commands), std::move(completion));
}

void Admin::runHelper(std::vector<std::string> argv, std::function<void(SetupResult)> completion) const {
    runDetached(runner(), std::move(argv), std::move(completion));
}

} // namespace orlix::Cups
