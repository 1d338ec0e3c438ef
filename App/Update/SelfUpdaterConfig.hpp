// Everything the self-updater takes from outside: the build settings (installed path, support
// folder, root helper), the running copy, the clock and the waits, the texts, and the hooks into the
// rest of the application (print service, window, modal windows, quitting, the administrator run).
// `standard()` gives the values of the real application; tests replace what they need.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "App/Cups/SetupResult.hpp"
#include "App/Update/PrintIntake.hpp"

namespace orlix {

struct SelfUpdaterConfig {
    using Milliseconds = std::chrono::milliseconds;
    // Runs a root helper as root: argv[0] is the helper's absolute path, the rest its arguments.
    using AdminRun = std::function<void(const std::vector<std::string>& argv, std::function<void(SetupResult)> done)>;

    // How long each wait of the updater lasts.
    struct Timing {
        Milliseconds firstCheck{20'000};     // after start, once
        Milliseconds repeatCheck{120'000};   // after start, for ever
        Milliseconds requestTimeout{60'000}; // an HTTP request that receives nothing for this long fails
        Milliseconds quietTry{100};          // between two looks for an idle print service
        int quietTries = 30;
        Milliseconds beforeQuit{300};        // after starting the swap script
        Milliseconds afterInstaller{10'000}; // for the restart after the root helper installed the package
    };

    // Texts of the current language.
    struct Texts {
        std::function<std::string(std::string_view key)> t;
        std::function<std::string(std::chrono::system_clock::time_point)> time; // "HH:mm"
    };

    std::string installedPath;      // the installed program; the updater works only when running from it
    std::string runningPath;        // the program this process runs
    std::string packagedAppPath;    // where the program lies inside a package (absolute, as installed)
    std::string packagedSupportDir; // where "rootparts.sha256" lies inside a package
    std::string defaultSupportDir;  // the installed support folder unless ORLIX_SUPPORT_DIR says otherwise
    std::string helperPath;         // the root helper that checks and installs a package
    std::string work;               // the updater's work folder (caches)
    std::string currentVersion;     // the running copy's version
    std::string defaultBase;        // the update folder unless ORLIX_UPDATE_URL says otherwise
    std::string publicKeyHex;       // the key that signs manifests
    int64_t pid = 0;                // this process, as the swap and restart scripts wait for it
    Timing timing;
    Texts texts;

    std::shared_ptr<PrintIntake> intake; // none: nothing is printing and nothing to pause (the
                                         // application hands in its print service's with setIntake)
    std::function<bool()> modalOpen;     // a modal window is open
    std::function<void()> quit;          // ends the application the normal way
    AdminRun admin;                      // one administrator run of a root helper
    std::function<std::chrono::system_clock::time_point()> now;

    // The real application's values: build settings, this process, the application's texts and modal
    // windows, the administrator run of root helpers and QCoreApplication::quit. No intake: the
    // application, which owns the print service, hands it in.
    static SelfUpdaterConfig standard();
};

} // namespace orlix
