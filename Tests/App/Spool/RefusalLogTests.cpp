// The lines about closed connections of other users: one per user per period, the rest counted and the
// count logged once the period is over, each user on their own.
#include "App/Spool/RefusalLog.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using namespace std::chrono_literals;

TEST(RefusalLog, OneLinePerUserPerPeriodWithTheCountOfTheRest) {
    const RefusalLog::Time t0{};
    RefusalLog log(60s);
    const std::string first = "spool: closed a connection from another user (uid 1001)";
    EXPECT_EQ(log.refused(1001, t0), first);
    EXPECT_FALSE(log.nextDue()) << "nothing counted yet";
    for (int i = 1; i <= 5000; ++i) EXPECT_EQ(log.refused(1001, t0 + i * 10ms), std::nullopt);
    EXPECT_EQ(log.refused(std::nullopt, t0 + 1s), "spool: closed a connection from an unknown user")
        << "each owner has a period of its own";
    EXPECT_EQ(log.refused(1002, t0 + 2s), "spool: closed a connection from another user (uid 1002)");
    EXPECT_EQ(log.nextDue(), t0 + 60s);
    EXPECT_TRUE(log.due(t0 + 59s).empty());
    EXPECT_EQ(log.due(t0 + 60s),
              std::vector<std::string>{"spool: closed 5000 more connections from another user (uid 1001) in the last "
                                       "60 s"});
    EXPECT_TRUE(log.due(t0 + 61s).empty()) << "a count is logged once";
    EXPECT_FALSE(log.nextDue()) << "the owners logged without a count wait for nothing";

    // The count's line starts a new period: a refusal within it is counted, and one after its end
    // that comes before the count is logged takes the count's place.
    EXPECT_EQ(log.refused(1001, t0 + 70s), std::nullopt);
    EXPECT_EQ(log.nextDue(), t0 + 120s);
    EXPECT_EQ(log.refused(1001, t0 + 125s),
              "spool: closed 2 more connections from another user (uid 1001) in the last 65 s");
    EXPECT_EQ(log.refused(1001, t0 + 126s), std::nullopt);
    EXPECT_EQ(
        log.due(t0 + 185s),
        std::vector<std::string>{"spool: closed 1 more connection from another user (uid 1001) in the last 60 s"});

    // A whole period without a refusal: the next one is logged as a first one again.
    EXPECT_TRUE(log.due(t0 + 250s).empty());
    EXPECT_EQ(log.refused(1001, t0 + 251s), first);
}

} // namespace
} // namespace orlix
