// Every key the code asks for is in the tables. The repository's sources are read as they are, so a
// key added anywhere under Sources/ or App/ is checked the next time the tests run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "App/L10n/Strings.hpp"

namespace fs = std::filesystem;
using namespace orlix;

namespace {

struct Use {
    std::string key;
    std::string where;
};

std::vector<fs::path> sourcesUnder(const fs::path& root) {
    std::vector<fs::path> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".c"))
            out.push_back(e.path());
    }
    return out;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<Use> find(const std::vector<fs::path>& files, const std::regex& pattern) {
    std::vector<Use> uses;
    for (const auto& f : files) {
        const std::string text = read(f);
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
            uses.push_back({(*it)[1].str(), f.string()});
    }
    return uses;
}

// A whole key literal handed to t or tryT (joined keys like "hint." + key cannot be checked here).
const std::regex lookedUpKey(R"re((?:^|[^A-Za-z0-9_])(?:t|tryT)\(\s*"([^"\\]*)"\s*\))re");
// Keys the print service and the stores keep for the views: message, state, printer-state and advice keys.
const std::regex storedKey(R"re("((?:job|state|hero|hint)\.[a-z0-9]+(?:\.[a-z0-9]+)*)")re");

} // namespace

TEST(KeysInUse, ThePatternsFindWhatTheCodeWrites) {
    const std::string sample = R"x(L10n::t("tray.open"); tryT( "hint.busy" ); L10n::t("job." + s); at("x.y"); )x"
                               R"x(r.messageKey = "job.linklost"; log("job " + id); tryT("hint." + key);)x";
    std::set<std::string> looked, stored;
    for (std::sregex_iterator it(sample.begin(), sample.end(), lookedUpKey), end; it != end; ++it)
        looked.insert((*it)[1].str());
    for (std::sregex_iterator it(sample.begin(), sample.end(), storedKey), end; it != end; ++it)
        stored.insert((*it)[1].str());
    EXPECT_EQ(looked, (std::set<std::string>{"tray.open", "hint.busy"}));
    EXPECT_EQ(stored, (std::set<std::string>{"hint.busy", "job.linklost"}));
}

TEST(KeysInUse, EveryKeyTheCodeLooksUpIsInTheTables) {
    const fs::path root = ORLIX_SOURCE_DIR;
    auto files = sourcesUnder(root / "Sources");
    const auto app = sourcesUnder(root / "App");
    files.insert(files.end(), app.begin(), app.end());
    ASSERT_FALSE(files.empty());
    for (const auto& u : find(files, lookedUpKey))
        EXPECT_TRUE(Strings::en().contains(u.key)) << "\"" << u.key << "\" looked up in " << u.where;
    for (const auto& u : find(sourcesUnder(root / "Sources"), storedKey))
        EXPECT_TRUE(Strings::en().contains(u.key)) << "\"" << u.key << "\" stored by " << u.where;
}

TEST(KeysInUse, KeysJoinedAtRunTimeExist) {
    // "job." + a job state's raw value, for the states a running job shows.
    for (auto state : {"queued", "rendering", "sending", "printing", "held"})
        EXPECT_TRUE(Strings::en().contains(std::string("job.") + state)) << state;
    // Every printer state that asks a person to act has its advice line.
    for (auto state : {"paper", "jam", "door", "toner", "service", "busy", "unbound", "unplugged", "warmup"}) {
        EXPECT_TRUE(Strings::en().contains(std::string("state.") + state)) << state;
        EXPECT_TRUE(Strings::en().contains(std::string("hint.") + state)) << state;
    }
    // The message keys a failed job can carry, with advice for the four that can be continued.
    for (auto key : {"job.render", "job.nofile", "job.notready", "job.stalled", "job.heldtoolong", "job.toolarge",
                     "job.failed", "job.service", "job.service.fuser", "job.service.laser", "job.linklost",
                     "job.interrupted", "job.canceled", "job.printerremoved", "job.dismissed", "job.printed"})
        EXPECT_TRUE(Strings::en().contains(key)) << key;
    for (auto key : {"job.linklost", "job.interrupted", "job.stalled", "job.heldtoolong"})
        EXPECT_TRUE(Strings::en().contains(std::string("hint.") + key)) << key;
}
