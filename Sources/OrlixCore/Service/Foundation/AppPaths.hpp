// Where the application keeps its files, and the names of the CUPS queues of each printer number.
// The two base folders follow the XDG base-directory rules; both can be set before first use, which
// is how tests keep away from the real home folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orlix::AppPaths {

inline constexpr const char* productName = "Zavren Orlix";
// Printer 1's queue name, and the tooltip's fallback text.
inline constexpr const char* baseQueueName = "Zavren Orlix";

// The support folder: "${XDG_DATA_HOME:-$HOME/.local/share}/Zavren Orlix". Fixed on first use.
std::string root();
void setRoot(const std::string& path);
// The log folder: "${XDG_STATE_HOME:-$HOME/.local/state}/Zavren Orlix". Fixed on first use.
std::string logDir();
void setLogDir(const std::string& path);

std::string spoolDir();
std::string configFile();
std::string printersFile();
std::string jobsFile();
std::string incomingDir();
std::string doneDir();

// "Zavren Orlix" for 1, "Zavren Orlix (n)" otherwise.
std::string queueName(int64_t n);
// "Zavren_Orlix" for 1, "Zavren_Orlix_n" otherwise.
std::string cupsName(int64_t n);

// Creates root, incoming, done and the log folder (0700); each failure is ignored.
void ensureDirectories();

// How the base folders are found, apart from the process's environment so it can be tested.
struct Environment {
    // The value of an environment variable, none when unset.
    std::function<std::optional<std::string>(const std::string&)> variable;
    // The user's home folder from the account database, none when unknown.
    std::function<std::optional<std::string>()> accountHome;
    // Where the private fallback folder is made ("/tmp" unless TMPDIR says otherwise).
    std::string tempBase;
};
Environment processEnvironment();

// The XDG base folder named by `variable` (absolute values only), else `home` + `homeRelative`,
// else a private temporary folder; with the product component appended.
std::string productFolder(const Environment& env, const std::string& variable, const std::string& homeRelative);

// A folder only this user can use under `base`: "orlix-<uid>" when it is ours, a folder and 0700
// (made if missing), otherwise a fresh folder from mkdtemp. None when neither can be had.
std::optional<std::string> privateTempFolder(const std::string& base);

} // namespace orlix::AppPaths
