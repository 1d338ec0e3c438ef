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

// Everything the queue reader keeps; touched on the main thread only.
struct ListerState {
    std::optional<std::pair<std::set<std::string>, double>> cached;  // last list and when it was read
    std::string listerPath = listerTool;                             // the lpstat to run
    std::function<double()> clock;                                  // steady seconds; empty: steady_clock
    std::string ppdPath = ORLIX_PPD_PATH;                            // named by every create line
    std::string setupHelper = ORLIX_SETUP_HELPER_PATH;               // the root helper that runs lpadmin
    std::chrono::milliseconds timeLimit = listerTimeLimit;           // for each lpstat run
};

ListerState& state() {
    static ListerState s;
    return s;
}

double now() {
    auto& s = state();
    if (s.clock) return s.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
std::optional<std::string> lpstat(std::vector<std::string> args) {
    auto outcome = runLister(listerSetup(), std::move(args));
    if (!outcome.started || outcome.timedOut) return std::nullopt;
    return std::move(outcome.out);
}

}  // namespace

std::string ppdPath() {
    return state().ppdPath;
}

std::set<std::string> queues() {
    auto& s = state();
    const double t = now();
    if (s.cached && t - s.cached->second < listReuseSeconds) return s.cached->first;
    const auto out = lpstat({"-e"});
    std::set<std::string> list = out ? parseQueueList(*out) : std::set<std::string>{};
    s.cached = std::make_pair(list, t);
    return list;
}

void dropCache() {
    state().cached.reset();
}

ListerSetup listerSetup() {
    return {state().listerPath, state().timeLimit};
}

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

std::optional<std::string> description(const std::string& queue) {
    const auto out = lpstat({"-l", "-p", queue});
    if (!out) return std::nullopt;
    return parseDescription(*out);
}

Command addCommand(std::int64_t number, const std::string& displayName) {
    return SetupVerbs::addWords(number, displayName);
}

Command renameCommand(std::int64_t number, const std::string& displayName) {
    return SetupVerbs::renameWords(number, displayName);
}

Command deleteCommand(std::int64_t number) {
    return SetupVerbs::deleteWords(number);
}

std::vector<std::string> setupArguments(const std::vector<Command>& commands) {
    std::vector<std::string> argv{state().setupHelper};
    if (state().ppdPath != ORLIX_PPD_PATH) argv.insert(argv.end(), {"--ppd", state().ppdPath});
    for (const auto& command : commands) argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

std::string setupHelperPath() {
    return state().setupHelper;
}

void setSetupHelperPath(std::string path) {
    state().setupHelper = path.empty() ? std::string(ORLIX_SETUP_HELPER_PATH) : std::move(path);
}

void setListerPath(std::string path) {
    state().listerPath = path.empty() ? std::string(listerTool) : std::move(path);
}

void setClock(std::function<double()> secondsNow) {
    state().clock = std::move(secondsNow);
}

void setPpdPath(std::string path) {
    state().ppdPath = path.empty() ? std::string(ORLIX_PPD_PATH) : std::move(path);
}

void setListerTimeLimit(std::chrono::milliseconds limit) {
    state().timeLimit = limit.count() > 0 ? limit : listerTimeLimit;
}

}  // namespace orlix::Cups
