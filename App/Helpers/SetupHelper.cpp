// Reading the set-up helper's options and words, and running lpadmin for each action.
#include "App/Helpers/SetupHelper.hpp"

#include "App/Cups/SetupVerbs.hpp"
#include "App/Cups/Subprocess.hpp"

#include <cstring>
#include <vector>

namespace orlix::SetupHelper {
namespace {

// After failed, the actions before the failing one stay in force: nothing here undoes them.
constexpr int done = 0;
constexpr int failed = 1;
constexpr int refused = 2;

std::string prefix() { return std::string(name) + ": "; }

} // namespace

int run(std::span<const std::string> args, Settings settings, std::ostream& out, std::ostream& err) {
    std::size_t i = 0;
    while (i < args.size() && (args[i] == "--ppd" || args[i] == "--lpadmin" || args[i] == "--papersize")) {
        const std::string& option = args[i];
        // Tested before the path is looked at, so a raised caller's option changes no setting.
        if (settings.elevated) {
            err << prefix() << option << " is not taken when raised by pkexec\n";
            return refused;
        }
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].front() != '/') {
            err << prefix() << option << " needs an absolute path\n";
            return refused;
        }
        (option == "--ppd"           ? settings.ppdPath
             : option == "--lpadmin" ? settings.lpadmin
                                     : settings.paperSizeFile) = args[i + 1];
        // With "--ppd /a.ppd delete 3", i goes from 0 to 2 and the verbs start at "delete". The
        // first word that is no option ends this loop, so an option after a verb goes to parse
        // with the other words.
        i += 2;
    }
    // i is at most args.size(), since an option without its path was refused above; subspan is
    // then valid, if perhaps empty.
    const auto parsed = SetupVerbs::parse(args.subspan(i));
    if (const auto* text = std::get_if<std::string>(&parsed)) {
        err << prefix() << *text << "\n";
        return refused;
    }
    // Read once, so the queues created in one run share the same default paper.
    const std::optional<std::string> pageSize = SystemPaper::pageSize(settings.paperSizeFile);
    for (const auto& action : std::get<std::vector<SetupVerbs::Action>>(parsed)) {
        Subprocess::Request request;
        request.argv = {settings.lpadmin};
        for (auto& a : SetupVerbs::lpadminArguments(action, settings.ppdPath, pageSize))
            request.argv.push_back(std::move(a));
        request.captureStdout = true;
        request.captureStderr = true;
        request.timeLimit = settings.lpadminLimit;
        const auto outcome = Subprocess::run(request);
        // Passed on before the outcome is judged, so what lpadmin wrote before failing or being
        // killed still comes out, ahead of the helper's own message.
        out << outcome.out;
        err << outcome.err;
        if (!outcome.started) {
            err << prefix() << "cannot start " << settings.lpadmin << ": " << std::strerror(outcome.startError) << "\n";
            return failed;
        }
        // Tested before the exit code: an lpadmin killed at the limit has 128 + 9 = 137 and would
        // otherwise be reported as an ordinary status.
        if (outcome.timedOut) {
            err << prefix() << settings.lpadmin << " did not end within "
                << std::chrono::duration_cast<std::chrono::seconds>(settings.lpadminLimit).count() << " s\n";
            return failed;
        }
        if (outcome.exitCode != 0) {
            // Its own words say why; without any, its status does.
            if (outcome.err.empty())
                err << prefix() << settings.lpadmin << " ended with status " << outcome.exitCode << "\n";
            return failed;
        }
    }
    out.flush();
    return done;
}

} // namespace orlix::SetupHelper
