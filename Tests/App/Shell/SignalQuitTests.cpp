// SIGTERM and SIGINT reach the main loop as a call, not as the default end of the process.
#include <gtest/gtest.h>

#include <csignal>

#include "App/Shell/SignalQuit.hpp"
#include "TestApp.hpp"

using namespace orlix;

TEST(SignalQuit, TermAndIntBecomeOneQuitEach) {
    test::app();
    for (int sig : {SIGTERM, SIGINT}) {
        int quits = 0;
        SignalQuit quit([&] { ++quits; });
        ASSERT_TRUE(quit.active());
        ASSERT_EQ(::raise(sig), 0); // the default action would end this test program
        EXPECT_TRUE(test::runUntil([&] { return quits == 1; })) << sig;
    }
}

TEST(SignalQuit, TheQuitRunsOnTheMainLoopNotInTheHandler) {
    test::app();
    int quits = 0;
    SignalQuit quit([&] { ++quits; });
    ::raise(SIGTERM);
    EXPECT_EQ(quits, 0) << "nothing runs before the loop reads the byte";
    EXPECT_TRUE(test::runUntil([&] { return quits == 1; }));
}
