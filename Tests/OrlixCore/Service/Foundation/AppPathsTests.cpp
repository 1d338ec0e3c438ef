// Folder resolution, queue names and folder creation of AppPaths.
#include "OrlixCore/Service/Foundation/AppPaths.hpp"

#include "Tests/Support/StoreTestFolder.hpp"

#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace orlix {
namespace {

using test::StoreTestFolder;

// These tests drive AppPaths through static calls: first the pure naming functions, then folder
// resolution, then creation on disk. Resolution takes an Environment of callbacks, so
// fakeEnvironment can supply variables, an account home and a temp base without touching those of
// the process. Permissions, links and ownership are checked on real folders inside a
// StoreTestFolder. The last test changes settings shared by the whole process, and it must set
// them before it asks for the folders.
TEST(AppPaths, QueueAndCupsNames) {
    struct Case {
        int64_t n;
        const char* queue;
        const char* cups;
    };
    // Number 1 gets the bare name, and any other number is appended. For 12 the queue name adds "
    // (12)", while the CUPS name turns spaces into underscores and drops the parentheses. Zero and
    // negative numbers are formatted like the rest, not rejected or folded into the bare name.
    const Case cases[] = {
        {1, "Zavren Orlix", "Zavren_Orlix"},          {2, "Zavren Orlix (2)", "Zavren_Orlix_2"},
        {12, "Zavren Orlix (12)", "Zavren_Orlix_12"}, {0, "Zavren Orlix (0)", "Zavren_Orlix_0"},
        {-3, "Zavren Orlix (-3)", "Zavren_Orlix_-3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::queueName(c.n), c.queue) << c.n;
        EXPECT_EQ(AppPaths::cupsName(c.n), c.cups) << c.n;
    }
    EXPECT_STREQ(AppPaths::baseQueueName, "Zavren Orlix");
}

// The callbacks hold their own copies of the arguments, so the returned environment can outlive
// them.
AppPaths::Environment fakeEnvironment(std::map<std::string, std::string> vars, std::optional<std::string> account,
                                      std::string tempBase) {
    AppPaths::Environment env;
    // An unset variable gives nullopt and a variable set to nothing gives an empty string, so the
    // tests can tell the two apart.
    env.variable = [vars](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
    env.accountHome = [account] { return account; };
    env.tempBase = std::move(tempBase);
    return env;
}

TEST(AppPaths, XdgFoldersFollowTheBaseDirectoryRules) {
    StoreTestFolder tmp;
    struct Case {
        const char* what;
        std::map<std::string, std::string> vars;
        std::optional<std::string> account;
        std::string data;
        std::string state;
    };
    // The XDG variable wins when it is an absolute path. Otherwise .local/share or .local/state is
    // appended to HOME, and to the account's home when HOME is missing or relative. The value
    // "/s/" must give "/s/Zavren Orlix", without a double slash.
    const Case cases[] = {
        {"both set",
         {{"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s/"}, {"HOME", "/h"}},
         "/acct",
         "/d/Zavren Orlix",
         "/s/Zavren Orlix"},
        {"unset", {{"HOME", "/h"}}, "/acct", "/h/.local/share/Zavren Orlix", "/h/.local/state/Zavren Orlix"},
        {"relative ignored",
         {{"XDG_DATA_HOME", "rel"}, {"XDG_STATE_HOME", "./x"}, {"HOME", "/h"}},
         "/acct",
         "/h/.local/share/Zavren Orlix",
         "/h/.local/state/Zavren Orlix"},
        {"empty ignored",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
         "/acct",
         "/h/.local/share/Zavren Orlix",
         "/h/.local/state/Zavren Orlix"},
        {"no HOME", {}, "/acct", "/acct/.local/share/Zavren Orlix", "/acct/.local/state/Zavren Orlix"},
        {"relative HOME",
         {{"HOME", "h"}},
         "/acct",
         "/acct/.local/share/Zavren Orlix",
         "/acct/.local/state/Zavren Orlix"},
    };
    for (const auto& c : cases) {
        // Each row has an account home, so none of them should reach the temp base passed here.
        const auto env = fakeEnvironment(c.vars, c.account, tmp.path);
        EXPECT_EQ(AppPaths::productFolder(env, "XDG_DATA_HOME", ".local/share"), c.data) << c.what;
        EXPECT_EQ(AppPaths::productFolder(env, "XDG_STATE_HOME", ".local/state"), c.state) << c.what;
    }
}

// With no variable and no account home left, productFolder falls back to a per-user folder under
// the temp base. For uid 1000 that is orlix-1000, with the product folder named below it.
TEST(AppPaths, WithoutAnyHomeTheFallbackIsPrivate) {
    StoreTestFolder tmp;
    const auto env = fakeEnvironment({}, std::nullopt, tmp.path);
    const std::string folder = AppPaths::productFolder(env, "XDG_DATA_HOME", ".local/share");
    const std::string mine = tmp.file("orlix-" + std::to_string(getuid()));
    EXPECT_EQ(folder, mine + "/Zavren Orlix");
    // The mode is read from disk, so resolving the path must also have created this folder.
    EXPECT_EQ(StoreTestFolder::mode(mine), 0700u);
}

// Each block occupies the expected name with something unsuitable. privateTempFolder must then
// return a different folder instead of failing or adopting the one it found.
TEST(AppPaths, ForeignOrOpenTempFoldersAreNeverUsed) {
    const std::string name = "orlix-" + std::to_string(getuid());
    {
        StoreTestFolder tmp; // open to everyone
        // The umask can remove bits from the mode given to mkdir, so the chmod that follows is
        // what makes the folder open to everyone.
        ASSERT_EQ(::mkdir(tmp.file(name).c_str(), 0777), 0);
        ::chmod(tmp.file(name).c_str(), 0777);
        const auto got = AppPaths::privateTempFolder(tmp.path);
        ASSERT_TRUE(got);
        EXPECT_NE(*got, tmp.file(name));
        EXPECT_EQ(StoreTestFolder::mode(*got), 0700u);
    }
    {
        StoreTestFolder tmp; // a symbolic link planted by someone else
        StoreTestFolder elsewhere;
        ASSERT_EQ(::symlink(elsewhere.path.c_str(), tmp.file(name).c_str()), 0);
        const auto got = AppPaths::privateTempFolder(tmp.path);
        ASSERT_TRUE(got);
        EXPECT_NE(*got, tmp.file(name));
    }
    // Giving a folder away with chown normally needs root, so other users skip this block. The
    // mode is already 0700 here, which leaves the owner as the only reason to refuse the folder.
    if (getuid() == 0) {
        StoreTestFolder tmp; // owned by another user
        ASSERT_EQ(::mkdir(tmp.file(name).c_str(), 0700), 0);
        ASSERT_EQ(::chown(tmp.file(name).c_str(), 4242, 4242), 0);
        const auto got = AppPaths::privateTempFolder(tmp.path);
        ASSERT_TRUE(got);
        EXPECT_NE(*got, tmp.file(name));
    }
}

TEST(AppPaths, EnsureDirectoriesMakesEveryFolderPrivate) {
    StoreTestFolder tmp;
    // The trailing slash is deliberate: the paths expected below contain a single slash after the
    // root.
    AppPaths::setRoot(tmp.file("support/Zavren Orlix/"));
    AppPaths::setLogDir(tmp.file("state/Zavren Orlix"));
    AppPaths::ensureDirectories();
    const std::string root = tmp.file("support/Zavren Orlix");
    EXPECT_EQ(AppPaths::configFile(), root + "/config.json");
    EXPECT_EQ(AppPaths::printersFile(), root + "/printers.json");
    EXPECT_EQ(AppPaths::jobsFile(), root + "/jobs.jsonl");
    EXPECT_EQ(AppPaths::spoolDir(), root + "/spool");
    EXPECT_EQ(AppPaths::incomingDir(), root + "/spool/incoming");
    EXPECT_EQ(AppPaths::doneDir(), root + "/spool/done");
    for (const std::string& folder :
         {root, root + "/spool", root + "/spool/incoming", root + "/spool/done", tmp.file("state/Zavren Orlix")})
        EXPECT_EQ(StoreTestFolder::mode(folder), 0700u) << folder;
    // Both settings are static and outlive this test, so from here on they name folders that were
    // never made.
    AppPaths::setRoot(tmp.file("gone"));
    AppPaths::setLogDir(tmp.file("gone-logs"));
}

} // namespace
} // namespace orlix
