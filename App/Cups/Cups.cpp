// The queue list with its short reuse, descriptions, and the lpadmin lines. The list is asked for
// whenever the printer and settings tabs draw, so it is reused for 5 seconds; lpstat always runs
// with LC_ALL=C because its labels are translated otherwise.
#include "App/Cups/Cups.hpp"

#include "App/Cups/Subprocess.hpp"
#include "OrlixCore/Service/AppPaths.hpp"
#include "SpoolWire/SpoolWire.hpp"

#ifndef ORLIX_PPD_PATH
#define ORLIX_PPD_PATH "/usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd"
#endif

namespace orlix::Cups {
namespace {

// Everything the queue reader keeps; touched on the main thread only.
struct ListerState {
    std::optional<std::pair<std::set<std::string>, double>> cached;  // last list and when it was read
    std::string listerPath = listerTool;                             // the lpstat to run
    std::function<double()> clock;                                  // steady seconds; empty: steady_clock
    std::string ppdPath = ORLIX_PPD_PATH;                            // named by every create line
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

// lpstat's standard output; none when it could not start or ran past its time limit.
std::optional<std::string> lpstat(std::vector<std::string> args) {
    Subprocess::Request request;
    request.argv.push_back(state().listerPath);
    for (auto& a : args) request.argv.push_back(std::move(a));
    request.setEnv = {{"LC_ALL", "C"}};
    request.captureStdout = true;
    request.captureStderr = false;
    request.timeLimit = state().timeLimit;
    auto outcome = Subprocess::run(request);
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

std::optional<std::string> description(const std::string& queue) {
    const auto out = lpstat({"-l", "-p", queue});
    if (!out) return std::nullopt;
    return parseDescription(*out);
}

std::string addCommand(std::int64_t number, const std::string& displayName) {
    // The abort-job policy keeps the queue running when one job is refused.
    return std::string(adminTool) + " -p " + AppPaths::cupsName(number) + " -E -v " + SpoolWire::deviceUri(number) +
           " -P " + shellQuoted(ppdPath()) + " -D " + shellQuoted(displayName) +
           " -L USB -o printer-is-shared=false -o printer-error-policy=abort-job";
}

std::string renameCommand(std::int64_t number, const std::string& displayName) {
    return std::string(adminTool) + " -p " + AppPaths::cupsName(number) + " -D " + shellQuoted(displayName);
}

std::string deleteCommand(std::int64_t number) {
    return std::string(adminTool) + " -x " + AppPaths::cupsName(number);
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
