// The job groups of the model as it is now: its job store, its printer book, its settings' days and
// its clock. Main thread only; nothing is cached, each call reads the stores afresh.
#pragma once

#include <vector>

#include "App/Overlays/Rules/JobGroups.hpp"

namespace orlix {

class Model;

namespace JobGroups {

std::vector<JobGroup> build(const Model& m);

} // namespace JobGroups

} // namespace orlix
