// The queue list with its short reuse, descriptions, and the set-up helper's commands. The list is
// asked for whenever the printer and settings tabs draw, so it is reused for 5 seconds; lpstat always
// runs with LC_ALL=C because its labels are translated otherwise.
#include "App/Cups/Cups.hpp"

#include "App/Cups/SetupVerbs.hpp"
#include "App/Cups/Subprocess.hpp"

#ifndef ORLIX_PPD_PATH
#define ORLIX_PPD_PATH "/usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd"
#endif
#ifndef ORLIX_SETUP_HELPER_PATH
#define ORLIX_SETUP_HELPER_PATH "/usr/libexec/zavren-orlix/zavren-orlix-setup-helper"
#endif

namespace orlix::Cups {
namespace {

Subprocess::Outcome runLister(const ListerSetup& setup, std::vector<std::string> args) {
    Subprocess::Request request;
    request.argv.push_back(setup.path);
    for (auto& a : args) request.argv.push_back(std::move(a));
    request.setEnv = {{"LC_ALL", "C"}};
    request.captureStdout = true;
    request.captureStderr = false;
    request.timeLimit = setup.timeLimit;
    return Subprocess::run(request);
}

// lpstat's standard output; none when it could not start or ran past its time limit.
std::optional<std::string> lpstat(const ListerSetup& setup, std::vector<std::string> args) {
    auto outcome = runLister(setup, std::move(args));
    if (!outcome.started || outcome.timedOut) return std::nullopt;
    return std::move(outcome.out);
}

} // namespace

std::string builtPpdPath() { return ORLIX_PPD_PATH; }

std::string builtSetupHelperPath() { return ORLIX_SETUP_HELPER_PATH; }

Admin::Admin(Tools tools) : tools_(std::move(tools)) {}

std::set<std::string> Admin::queues() {
    const double t = tools_.steadySeconds
        ? tools_.steadySeconds()
        : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (cached_ && t - cached_->second < listReuseSeconds) return cached_->first;
    const auto out = lpstat(listerSetup(), {"-e"});
    std::set<std::string> list = out ? parseQueueList(*out) : std::set<std::string>{};
    cached_ = std::make_pair(list, t);
    return list;
}

void Admin::dropCache() { cached_.reset(); }

ListerSetup Admin::listerSetup() const { return {tools_.listerPath, tools_.listerLimit}; }

std::optional<std::set<std::string>> listQueues(const ListerSetup& setup) {
    const auto listed = runLister(setup, {"-e"});
    if (!listed.started || listed.timedOut || listed.exitCode != 0) return std::nullopt;
    auto names = parseQueueList(listed.out);
    if (!names.empty()) return names;
    // lpstat lists nothing, and says nothing else, when it cannot reach the scheduler.
    const auto asked = runLister(setup, {"-r"});
    if (!asked.started || asked.timedOut || !schedulerRunning(asked.out)) return std::nullopt;
    return names;
}

bool schedulerRunning(std::string_view output) {
    for (const auto& line : parseQueueList(output)) {
        if (line == "scheduler is running") return true;
    }
    return false;
}

std::optional<std::string> Admin::description(const std::string& queue) const {
    const auto out = lpstat(listerSetup(), {"-l", "-p", queue});
    if (!out) return std::nullopt;
    return parseDescription(*out);
}

Command addCommand(std::int64_t number, const std::string& displayName) {
    return SetupVerbs::addWords(number, displayName);
}

Command renameCommand(std::int64_t number, const std::string& displayName) {
    return SetupVerbs::renameWords(number, displayName);
}

Command deleteCommand(std::int64_t number) { return SetupVerbs::deleteWords(number); }

std::vector<std::string> Admin::setupArguments(const std::vector<Command>& commands) const {
    std::vector<std::string> argv{tools_.setupHelperPath};
    if (tools_.ppdPath != builtPpdPath()) argv.insert(argv.end(), {"--ppd", tools_.ppdPath});
    if (!tools_.paperSizeFile.empty()) argv.insert(argv.end(), {"--papersize", tools_.paperSizeFile});
    for (const auto& command : commands) argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

} // namespace orlix::Cups
