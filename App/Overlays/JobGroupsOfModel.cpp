// Copies from the model's stores handed to the pure rule.
#include "App/Model/Model.hpp"

#include "App/Overlays/JobGroupsOfModel.hpp"

namespace orlix::JobGroups {

std::vector<JobGroup> build(const Model& m) {
    return build(m.allJobs(), m.entries(), m.now(), m.config().keepDoneDays,
                 [&m](const PrinterEntry& entry) { return m.stateOf(entry); });
}

} // namespace orlix::JobGroups
