// The start, need and forget rules of a job change.
#include "App/Shell/RaisedFor.hpp"

#include "OrlixCore/Service/NoticeCenter.hpp"

namespace orlix {

// Set insertion tells whether a reason is new. With the setting on, job "7" gives start at
// rendering, and sending then finds "7:start" already there. With it off no start key is stored,
// so switching it on mid-job can still give one.
RaisedFor::Reaction RaisedFor::react(const JobRecord& job, bool showWindowOnPrint) {
    Reaction r;
    if (showWindowOnPrint && (job.state == JobState::rendering || job.state == JobState::sending))
        r.start = keys_.insert(job.id + ":start").second;

    const bool failed = job.state == JobState::failed;
    const bool waitsForHand =
        (job.state == JobState::queued || job.state == JobState::held) && NoticeCenter::needsHand(job.stateKey);
    if (failed || waitsForHand)
        if (keys_.insert(job.id + ":" + std::string(rawValue(job.state)) + job.stateKey).second) r.needsPerson = failed;

    if (job.isTerminal() && !failed) {
        // The colon keeps job "7" from matching "70:start"; sorted order puts all keys of one job
        // side by side.
        const std::string prefix = job.id + ":";
        for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->starts_with(prefix);) it = keys_.erase(it);
    }
    return r;
}

} // namespace orlix
