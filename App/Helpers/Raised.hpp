// How a root helper was started: raised for another user (by pkexec or sudo, which name that user in
// PKEXEC_UID or SUDO_UID; pkexec gives its program a clean environment with only such variables of
// its own), or run directly by a caller that already has the helper's rights.
#pragma once

#include <optional>
#include <sys/types.h>

namespace orlix::Raised {

// The user who raised this process, when it was raised.
std::optional<uid_t> by();
// Whether the process runs with rights its caller does not have: raised, or set-user-id.
bool elevated();

}  // namespace orlix::Raised
