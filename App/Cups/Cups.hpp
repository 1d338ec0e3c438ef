// The driver's CUPS queues: one per printer of the printer book, named by AppPaths::cupsName, sending
// to the printer's device URI through the driver's PPD. Reading the list needs no privileges; every
// change runs the set-up helper (a small root program with fixed verbs, see SetupVerbs.hpp) once,
// through pkexec, or directly when already root, and its outcome comes back as a SetupResult. One
// Cups::Admin holds the tools all of that runs; the model and the self-updater (which runs its own
// root helper the same way) each get one.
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
// How long a queue list is reused.
inline constexpr double listReuseSeconds = 5.0;
// How long lpstat may take before its answer counts as empty: a stuck scheduler must not hold up
// the window that asked.
inline constexpr std::chrono::milliseconds listerTimeLimit{3000};
// The exit status with which pkexec reports that the person dismissed the prompt.
inline constexpr int promptDismissed = 126;

// The PPD file every queue names and the set-up helper to run, as the build set them.
std::string builtPpdPath();
std::string builtSetupHelperPath();

// What one listing away from the main thread needs, taken on the main thread.
struct ListerSetup {
    std::string path;                       // the lpstat to run
    std::chrono::milliseconds timeLimit{0}; // for each lpstat run
};
// One listing of the CUPS destinations, on any thread, waiting for lpstat. None when the list is not
// known: lpstat could not start, ran past its limit or failed, or listed nothing while the scheduler
// does not answer ("lpstat -r"), which is how lpstat reports a stopped CUPS. Unknown is never empty.
std::optional<std::set<std::string>> listQueues(const ListerSetup& setup);
// Whether "lpstat -r" output says the scheduler is running.
bool schedulerRunning(std::string_view output);

// One queue change in the set-up helper's words (SetupVerbs.hpp), e.g. {"add", "3", "Zavren Orlix (3)"}.
using Command = std::vector<std::string>;

// Creates (or re-creates) printer `number`'s queue.
Command addCommand(std::int64_t number, const std::string& displayName);
// Sets the description of printer `number`'s queue.
Command renameCommand(std::int64_t number, const std::string& displayName);
// Deletes printer `number`'s queue.
Command deleteCommand(std::int64_t number);

// The text in single quotes for the POSIX shell, each inner ' written as '\''.
std::string shellQuoted(std::string_view text);

// ---- the pieces, exposed so they can be checked one by one ----

// The queue names in lpstat -e output: lines trimmed of blanks, empty ones dropped.
std::set<std::string> parseQueueList(std::string_view output);
// The description in lpstat -l -p output: what follows the first "Description:" line's label.
std::optional<std::string> parseDescription(std::string_view output);
// The argument list that runs the helper `argv` as root: through pkexec, so that the prompt names the
// helper's own polkit action, or the helper itself when already root. No shell.
std::vector<std::string> adminArguments(const std::vector<std::string>& argv, bool alreadyRoot);

// How an administrator run ended, as the runner reports it.
struct AdminOutcome {
    bool started = true; // false: the elevator or the helper could not be started
    int exitCode = 0;
    std::string errorText; // what the run wrote to standard error (or why it could not start)
};
// The helpers never end with 126 or 127 themselves, so those are pkexec's own: dismissed, or refused.
SetupResult resultOf(const AdminOutcome& outcome);

// Runs one root helper (`argv[0]` and its arguments) as root.
using AdminRunner = std::function<AdminOutcome(const std::vector<std::string>& argv)>;

// What the queue administration runs, and the clock its list reuse follows. The defaults are the
// system's tools and the build settings; tests put in their own.
struct Tools {
    std::string listerPath = listerTool;                     // the lpstat to run
    std::chrono::milliseconds listerLimit = listerTimeLimit; // for each lpstat run
    std::string setupHelperPath = builtSetupHelperPath();    // the root helper that runs lpadmin
    std::string ppdPath = builtPpdPath();                    // named by every create line
    std::string paperSizeFile;                               // empty: the system's (tests name their own)
    AdminRunner runAsRoot;                                   // empty: adminArguments(argv, geteuid() == 0) spawned
    std::function<double()> steadySeconds;                   // empty: the steady clock
};

// The driver's queue administration on one set of tools: the application makes one with the
// defaults and hands it to the model; tests hand in their own. The queue list and its reuse are
// for the main thread; the runs answer on threads of their own, each with the runner it started with.
class Admin {
public:
    explicit Admin(Tools tools = {});

    // The tools, which a test may change between steps (main thread only; runs under way keep theirs).
    Tools& tools() { return tools_; }
    const Tools& tools() const { return tools_; }

    // Every CUPS destination name ("lpstat -e"), reused for 5 seconds. A lister that cannot be
    // started, or that runs past its time limit, gives the empty set (kept for 5 seconds too).
    std::set<std::string> queues();
    // Forgets the reused list, so the next queues() asks CUPS again.
    void dropCache();
    // What a listing away from the main thread (listQueues) runs.
    ListerSetup listerSetup() const;
    // The queue's description ("lpstat -l -p NAME"), none when it has none or lpstat fails.
    std::optional<std::string> description(const std::string& queue) const;

    // Runs the commands, in order and stopping at the first that fails, in one run of the set-up
    // helper as root, on a background thread, and calls `completion` there with the result. An empty
    // list calls it at once on the caller's thread with done, running nothing and showing no prompt;
    // so does a list the helper would refuse (failed, with the reason), so the person is never asked
    // for a password in vain.
    void run(std::vector<Command> commands, std::function<void(SetupResult)> completion) const;
    // The same run, blocking the calling thread (which must not be the main thread, since the person
    // may take long to answer the prompt).
    SetupResult runNow(const std::vector<Command>& commands) const;
    // Runs a root helper (`argv[0]` its absolute path) as root on a background thread and calls
    // `completion` there with the result, as `run` does; the self-updater's package installer goes here.
    void runHelper(std::vector<std::string> argv, std::function<void(SetupResult)> completion) const;

    // The set-up helper's argument vector for the commands: the helper, "--ppd PATH" when the PPD is
    // not the build setting and "--papersize PATH" when the tools name a paper-size file (tests only:
    // the helper takes neither when raised by pkexec), and every command's words.
    std::vector<std::string> setupArguments(const std::vector<Command>& commands) const;

private:
    AdminRunner runner() const;

    Tools tools_;
    std::optional<std::pair<std::set<std::string>, double>> cached_; // last list and when it was read
};

} // namespace orlix::Cups
