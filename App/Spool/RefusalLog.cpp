// One line per owner per period: the refusal itself, or the count of the
// refusals not logged since the last line.
#include "App/Spool/RefusalLog.hpp"

#include <cmath>

namespace orlix {

namespace {

std::string whose(const RefusalLog::Owner& owner) {
    return owner ? "another user (uid " + std::to_string(*owner) + ")" : std::string("an unknown user");
}

} // namespace

std::string RefusalLog::countLine(const Owner& owner, const Seen& seen, Time now) const {
    const auto seconds = std::chrono::duration<double>(now - seen.logged).count();
    return "spool: closed " + std::to_string(seen.count) + " more connection" + (seen.count == 1 ? "" : "s") +
        " from " + whose(owner) + " in the last " + std::to_string(std::llround(seconds)) + " s";
}

std::optional<std::string> RefusalLog::refused(const Owner& owner, Time now) {
    auto it = seen_.find(owner);
    if (it == seen_.end()) {
        seen_.emplace(owner, Seen{now, 0});
        return "spool: closed a connection from " + whose(owner);
    }
    Seen& seen = it->second;
    if (now - seen.logged < period_) {
        ++seen.count;
        return std::nullopt;
    }
    // The period is over and its count not yet logged: this refusal joins it.
    std::string line = "spool: closed a connection from " + whose(owner);
    if (seen.count > 0) {
        ++seen.count;
        line = countLine(owner, seen, now);
    }
    seen = Seen{now, 0};
    return line;
}

std::vector<std::string> RefusalLog::due(Time now) {
    std::vector<std::string> lines;
    for (auto it = seen_.begin(); it != seen_.end();) {
        Seen& seen = it->second;
        if (now - seen.logged < period_) {
            ++it;
        } else if (seen.count > 0) {
            lines.push_back(countLine(it->first, seen, now));
            seen = Seen{now, 0};
            ++it;
        } else {
            it = seen_.erase(it); // quiet for a whole period: the next refusal is logged as a first one
        }
    }
    return lines;
}

std::optional<RefusalLog::Time> RefusalLog::nextDue() const {
    std::optional<Time> next;
    for (const auto& [owner, seen] : seen_) {
        if (seen.count == 0) continue;
        const Time at = seen.logged + period_;
        if (!next || at < *next) next = at;
    }
    return next;
}

} // namespace orlix
