// The driver's CUPS queues: one per printer of the printer book, named by AppPaths::cupsName, sending
// to the printer's device URI through the driver's PPD. Reading the list needs no privileges; every
// change runs as one administrator shell script (pkexec, or directly when already root) whose
// outcome comes back as a SetupResult. The model and the self-updater are the callers.
#pragma once

#include "App/Cups/SetupResult.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::Cups {

inline constexpr const char* listerTool = "/usr/bin/lpstat";
inline constexpr const char* adminTool = "/usr/sbin/lpadmin";
inline constexpr const char* elevator = "/usr/bin/pkexec";
inline constexpr const char* shell = "/bin/sh";
// How long a queue list is reused.
inline constexpr double listReuseSeconds = 5.0;
// How long lpstat may take before its answer counts as empty: a stuck scheduler must not hold up
// the window that asked.
inline constexpr std::chrono::milliseconds listerTimeLimit{3000};
// The exit status with which pkexec reports that the person dismissed the prompt.
inline constexpr int promptDismissed = 126;

// The PPD file every queue names (a build setting).
std::string ppdPath();

// Every CUPS destination name ("lpstat -e"), reused for 5 seconds. A lister that cannot be started,
// or that runs past its time limit, gives the empty set (kept for 5 seconds too). Main thread only.
std::set<std::string> queues();
// Forgets the reused list, so the next queues() asks CUPS again. Main thread only.
void dropCache();
// The queue's description ("lpstat -l -p NAME"), none when it has none or lpstat fails.
std::optional<std::string> description(const std::string& queue);

// The lpadmin line that creates (or re-creates) printer `number`'s queue.
std::string addCommand(std::int64_t number, const std::string& displayName);
// The lpadmin line that sets the description of printer `number`'s queue.
std::string renameCommand(std::int64_t number, const std::string& displayName);
// The lpadmin line that deletes printer `number`'s queue.
std::string deleteCommand(std::int64_t number);

// The text in single quotes for the POSIX shell, each inner ' written as '\''.
std::string shellQuoted(std::string_view text);

// Runs the commands, joined with " && ", as one administrator shell script on a background thread
// and calls `completion` there with the result. An empty list calls it at once on the caller's
// thread with done, running nothing and showing no prompt.
void run(std::vector<std::string> commands, std::function<void(SetupResult)> completion);
// The same run, blocking the calling thread (which must not be the main thread, since the person
// may take long to answer the prompt).
SetupResult runNow(const std::vector<std::string>& commands);

// ---- the pieces, exposed so they can be checked one by one ----

// The queue names in lpstat -e output: lines trimmed of blanks, empty ones dropped.
std::set<std::string> parseQueueList(std::string_view output);
// The description in lpstat -l -p output: what follows the first "Description:" line's label.
std::optional<std::string> parseDescription(std::string_view output);
// The commands joined with " && ".
std::string joined(const std::vector<std::string>& commands);
// The argument list that runs `script` as root. The script runs in a shell of its own, so that its
// exit status 126 or 127 reaches us as 1 and cannot be read as pkexec's dismissed prompt.
std::vector<std::string> adminArguments(const std::string& script, bool alreadyRoot);

// How an administrator run ended, as the runner reports it.
struct AdminOutcome {
    bool started = true;    // false: the elevator or the shell could not be started
    int exitCode = 0;
    std::string errorText;  // what the run wrote to standard error (or why it could not start)
};
SetupResult resultOf(const AdminOutcome& outcome);

// ---- seams for tests ----

// Runs one script as root. The default spawns adminArguments(script, geteuid() == 0).
using AdminRunner = std::function<AdminOutcome(const std::string& script)>;
void setAdminRunner(AdminRunner runner);  // an empty runner restores the default
void setListerPath(std::string path);     // empty restores /usr/bin/lpstat
void setClock(std::function<double()> secondsNow);  // steady seconds; empty restores the steady clock
void setPpdPath(std::string path);        // empty restores the build setting
void setListerTimeLimit(std::chrono::milliseconds limit);  // zero restores listerTimeLimit

}  // namespace orlix::Cups
