// The fault script of simulated builds: what it reads, and that it refuses what it cannot read.
#include <gtest/gtest.h>

#include <cmath>

#include "Tests/Support/SimUsb/SimFaults.hpp"

using namespace orlix;
using orlix::SimUsb::parseFaults;

// Checks that parseFaults turns a fault text into a list of faults, or into an error that names
// what it could not read. Semicolons part the faults and commas part a fault's settings. Each
// entry of the list holds either a FaultScript for the printer or a LinkFault for the connection,
// and the tests pick the kind with std::get, which throws when the other kind is held.
TEST(SimFaults, ReadsPrinterAndLinkFaults) {
    // Spaces around a fault are ignored, and so are empty pieces: the text splits at its
    // semicolons into six pieces, of which the last two are empty, leaving four faults.
    const auto list = parseFaults(" paperOut,page=2,lasting=3 ; noReply,op=A0A8,skip=4,after=1;"
                                  "serviceError,time=1.5,unit=-1;staleReplies,count=2;;");
    ASSERT_EQ(list.error, "");
    // Must stop the test on a mismatch, since the lines below index the list up to 3.
    ASSERT_EQ(list.faults.size(), 4u);
    const auto& paper = std::get<FaultScript>(list.faults[0]);
    EXPECT_EQ(paper.kind, PrinterFault::paperOut);
    EXPECT_EQ(paper.atPage, 2);
    EXPECT_EQ(paper.lasting, 3.0);
    const auto& noReply = std::get<LinkFault>(list.faults[1]);
    EXPECT_EQ(noReply.kind, LinkFaultKind::noReply);
    EXPECT_EQ(noReply.opcode, "A0A8");
    EXPECT_EQ(noReply.skip, 4);
    EXPECT_EQ(noReply.afterPagesOut, 1);
    const auto& service = std::get<FaultScript>(list.faults[2]);
    EXPECT_EQ(service.kind, PrinterFault::serviceError);
    EXPECT_EQ(service.atTime, 1.5);
    EXPECT_EQ(service.unit, -1);
    EXPECT_EQ(std::get<LinkFault>(list.faults[3]).count, 2);
    // A fault without a lasting setting gets infinity, so it does not end by itself.
    EXPECT_TRUE(std::isinf(std::get<FaultScript>(parseFaults("jam").faults[0]).lasting));
    EXPECT_TRUE(parseFaults("").faults.empty());
}

TEST(SimFaults, RefusesWhatItCannotRead) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The error quotes the whole setting as written, plus the fault it belongs to. Names are
    // case-sensitive, pages are whole numbers and 0 is refused, and a setting of one kind of fault
    // is refused on the other. The last row shows that a good first fault does not hide a bad
    // second one.
    const Case cases[] = {
        {"paperout", "unknown fault \"paperout\""},
        {"paperOut,page=0", "bad setting \"page=0\" of fault \"paperOut\""},
        {"paperOut,page=1.5", "bad setting \"page=1.5\" of fault \"paperOut\""},
        {"paperOut,lasting=soon", "bad setting \"lasting=soon\" of fault \"paperOut\""},
        {"paperOut,op=A0A8", "bad setting \"op=A0A8\" of fault \"paperOut\""},
        {"noReply,op=A0", "bad setting \"op=A0\" of fault \"noReply\""},
        {"noReply,page=2", "bad setting \"page=2\" of fault \"noReply\""},
        {"serviceError,unit=2", "bad setting \"unit=2\" of fault \"serviceError\""},
        {"jam,page", "bad setting \"page\" of fault \"jam\""},
        {"jam;bogus", "unknown fault \"bogus\""},
    };
    for (const Case& c : cases) EXPECT_EQ(parseFaults(c.text).error, c.error) << c.text;
}
