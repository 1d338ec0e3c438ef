// Filter, stable sort by creation, one group per entry with something left.
#include "App/Overlays/Rules/JobGroups.hpp"

#include <algorithm>

namespace orlix::JobGroups {

namespace {

// Sorts a flat job list into groups by printer and answers questions about the result. build walks
// the book, copies each entry's jobs that pass the filter here, orders them and attaches the
// printer's state. jobCount and needsHand read only those finished groups, so they see nothing
// that was filtered out.
bool worthShowing(const JobRecord& job, double cutOff) {
    if (!job.isTerminal()) return true;
    if (job.state != JobState::failed || job.messageKey == "job.dismissed") return false;
    const Date when = job.finished ? *job.finished : job.created;
    // Strictly later: with now at 1,000,000 and 2 days kept, the cut-off is 827,200, and a job
    // failed at exactly that second is dropped.
    return when.secondsSince1970 > cutOff;
}

} // namespace

std::vector<JobGroup> build(const std::vector<JobRecord>& jobs, const std::vector<PrinterEntry>& book, Date now,
                            std::int64_t keepDoneDays, const StateOf& stateOf) {
    // The days as a real number, unclamped: 0 keeps no failed job, a huge count keeps them all.
    const double cutOff = now.secondsSince1970 - static_cast<double>(keepDoneDays) * 86'400.0;
    std::vector<JobGroup> groups;
    for (const auto& entry : book) {
        std::vector<JobRecord> kept;
        for (const auto& job : jobs) {
            if (job.printer == entry.number && worthShowing(job, cutOff)) kept.push_back(job);
        }
        // Skipped before stateOf is called, so printers without jobs to show are not asked for
        // their state.
        if (kept.empty()) continue;
        // Stable, so jobs created at the same moment keep their order from the list.
        std::stable_sort(kept.begin(), kept.end(),
                         [](const JobRecord& a, const JobRecord& b) { return a.created < b.created; });
        groups.push_back(JobGroup{entry, stateOf(entry), std::move(kept)});
    }
    return groups;
}

std::size_t jobCount(const std::vector<JobGroup>& groups) {
    std::size_t n = 0;
    for (const auto& g : groups) n += g.jobs.size();
    return n;
}

bool needsHand(const std::vector<JobGroup>& groups) {
    for (const auto& g : groups) {
        if (g.state.kind == HeroKind::attention || g.state.kind == HeroKind::error) return true;
        for (const auto& job : g.jobs) {
            if (job.state == JobState::failed) return true;
        }
    }
    return false;
}

} // namespace orlix::JobGroups
