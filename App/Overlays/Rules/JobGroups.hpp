// The jobs of this computer grouped by printer, as the jobs panel and the header's job figures show
// them: one group per printer-book entry that has jobs worth showing. Pure: every input is a copy
// the caller took, so the rule is tested without a model or Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"
#include "OrlixCore/Service/PrinterState.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix {

struct JobGroup {
    PrinterEntry printer;        // the book entry
    PrinterState state;          // its state when the groups were built
    std::vector<JobRecord> jobs; // its jobs worth showing, oldest first
};

namespace JobGroups {

using StateOf = std::function<PrinterState(const PrinterEntry&)>;

// In book order, the entries that have jobs worth showing: every unfinished job, and failed jobs not
// dismissed that ended (or, without an end, were made) after now − keepDoneDays days. Printed and
// canceled jobs never show; a job whose printer number has no entry is in no group. `jobs` is the
// store's list (any order); `stateOf` is asked once per group.
std::vector<JobGroup> build(const std::vector<JobRecord>& jobs, const std::vector<PrinterEntry>& book, Date now,
                            std::int64_t keepDoneDays, const StateOf& stateOf);

// Jobs in all groups together.
std::size_t jobCount(const std::vector<JobGroup>& groups);

// Some group needs a person: its printer's state is attention or error, or one of its jobs failed.
bool needsHand(const std::vector<JobGroup>& groups);

} // namespace JobGroups

} // namespace orlix
