// The standard bounds and the system probes behind them.
#include "App/Spool/SpoolBounds.hpp"

#include "SpoolWire/SocketTable.hpp"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orlix {

namespace {

// Fills in the standard bounds with probes of the running system; limits not set here keep their
// header defaults. A failed probe gives none, which keeps unknown apart from zero.
std::optional<uid_t> uidOf(const char* user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
    return found->pw_uid;
}

std::optional<std::int64_t> statvfsFree(const std::string& dir) {
    struct statvfs st {};
    if (::statvfs(dir.c_str(), &st) != 0) return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

} // namespace

SpoolBounds SpoolBounds::standard() {
    SpoolBounds bounds;
    bounds.freeSpace = statvfsFree;
    bounds.peerOwners = [](const std::vector<int>& connections) { return SocketTable::peerOwners(connections); };
    bounds.allowedOwners = {0, ::geteuid()};
    // Without an lp account, only root and the effective user are allowed.
    if (const auto lp = uidOf("lp")) bounds.allowedOwners.push_back(*lp);
    return bounds;
}

} // namespace orlix
