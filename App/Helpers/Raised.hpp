// How a root helper was started: raised by pkexec for another user (pkexec gives its program a clean
// environment holding PKEXEC_UID, the user who asked), or run directly by a caller that already has
// the helper's rights (root itself, as in CI, or a user running it without rights).
#pragma once

#include <optional>
#include <sys/types.h>

namespace orlix::Raised {

// The user who raised this process through pkexec, when it was.
std::optional<uid_t> by();
// Whether the process runs with rights its caller does not have: raised by pkexec, or set-user-id.
bool elevated();

} // namespace orlix::Raised
