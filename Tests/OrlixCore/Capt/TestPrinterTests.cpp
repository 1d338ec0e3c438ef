// The test printer itself: framing of a raw byte stream, its checks of the host's packets, and the
// clock-driven faults, so that what the session tests rely on is known to hold.
#include <gtest/gtest.h>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptStatus.hpp"
#include "Tests/Support/TestPrinter.hpp"

using namespace orlix;
namespace P = orlix::CaptPackets;

namespace {

// Drains the printer by reading up to 512 bytes at a time until a read brings something other than
// data. The replies are joined end to end with no marks between them, so the caller has to split
// them by their known sizes.
Bytes readAll(TestPrinter& printer) {
    Bytes all;
    for (;;) {
        PrinterRead r = printer.read(512);
        if (r.kind != PrinterRead::Kind::data) return all;
        all.insert(all.end(), r.bytes.begin(), r.bytes.end());
    }
}

} // namespace

// A packet starts with two bytes of opcode and two of length, so a piece of 3 bytes never holds a
// whole one. The printer must keep partial packets between writes to find all three.
TEST(TestPrinter, FramesAByteStreamInAnyPieces) {
    TestPrinter printer;
    Bytes stream = P::A1A1;
    stream.insert(stream.end(), P::A0A8.begin(), P::A0A8.end());
    stream.insert(stream.end(), P::A0A1.begin(), P::A0A1.end());
    for (size_t at = 0; at < stream.size(); at += 3) {
        // The last piece is shorter when the stream is not a multiple of 3 bytes.
        const Bytes piece(stream.begin() + static_cast<ptrdiff_t>(at),
                          stream.begin() + static_cast<ptrdiff_t>(std::min(at + 3, stream.size())));
        ASSERT_TRUE(printer.write(piece));
    }
    const std::vector<std::string> names{"A1A1", "A0A8", "A0A1"};
    EXPECT_EQ(printer.names(), names);
    const Bytes replies = readAll(printer);
    // Replies come in the order of the commands: 6 bytes, then 64, then 8. The test stops here on
    // another size, because the slices below cut at offsets 6 and 70.
    ASSERT_EQ(replies.size(), 6u + 64u + 8u);
    EXPECT_EQ(P::name(replies), "A1A1");
    const Bytes status(replies.begin() + 6, replies.begin() + 70);
    EXPECT_EQ(P::name(status), "A0A8");
    // The condition is worked out from the long status and the short A0A1 reply together.
    EXPECT_EQ(CaptStatus::make(status)->condition(Bytes(replies.begin() + 70, replies.end())), CaptCondition::ready);
    EXPECT_TRUE(printer.violations().empty());
}

TEST(TestPrinter, ChecksFramingAndOpcodes) {
    struct Case {
        const char* what;
        Bytes packet;
        const char* violation;
    };
    // Opcode and length are sent low byte first: A8 A0 08 00 reads as opcode A0A8 with length 8,
    // against 4 bytes given. The chunk's length of 5 is right, so only the absent page parameters
    // are reported.
    const Case cases[] = {
        {"length field too long", Bytes{0xA8, 0xA0, 0x08, 0x00}, "A0A8: length field 8 on a packet of 4 B"},
        {"unknown opcode", Bytes{0x01, 0x02, 0x04, 0x00}, "unknown opcode 0201"},
        {"fire without a scope", P::fire(1), "fire 1 outside a scope"},
        {"chunk without a page", Bytes{0xA0, 0xC0, 0x05, 0x00, 0x11}, "raster chunk without page parameters"},
        {"E0A9 without a job", P::E0A9(3), "E0A9 without an open job"},
    };
    for (const Case& c : cases) {
        // A new printer for each case keeps the count of violations at one.
        TestPrinter printer;
        printer.writePacket(c.packet);
        ASSERT_EQ(printer.violations().size(), 1u) << c.what;
        EXPECT_EQ(printer.violations().front(), c.violation) << c.what;
    }
}

TEST(TestPrinter, FaultsStrikeAtATimeAndEnd) {
    TestPrinter printer;
    // Active from 10 to 15 on the virtual clock. The checks step forward through absolute times
    // and include the start itself, but not the exact end.
    FaultScript paused{PrinterFault::paused};
    paused.atTime = 10;
    paused.lasting = 5;
    printer.script(paused);
    EXPECT_EQ(printer.statusBytes()[43], 0);
    printer.advanceTo(9.5);
    EXPECT_EQ(printer.statusBytes()[43], 0);
    printer.advanceTo(10);
    EXPECT_EQ(printer.statusBytes()[43], 1);
    printer.advanceTo(14.9);
    EXPECT_EQ(printer.statusBytes()[43], 1);
    printer.advanceTo(15.1);
    EXPECT_EQ(printer.statusBytes()[43], 0);
}

// Some faults share a condition, such as jam and jamVariant, so this shows what the host sees and
// not which fault was scripted.
TEST(TestPrinter, StatusShowsEachFault) {
    struct Case {
        PrinterFault kind;
        CaptCondition condition;
    };
    const Case cases[] = {
        {PrinterFault::paperOut, CaptCondition::paperOut},
        {PrinterFault::jam, CaptCondition::jam},
        {PrinterFault::jamVariant, CaptCondition::jam},
        {PrinterFault::coverOpen, CaptCondition::coverOpen},
        {PrinterFault::noCartridge, CaptCondition::noCartridge},
        {PrinterFault::warming, CaptCondition::warming},
        {PrinterFault::paused, CaptCondition::paused},
        {PrinterFault::serviceError, CaptCondition::serviceError},
        {PrinterFault::neverReady, CaptCondition::warming},
        {PrinterFault::staleJob, CaptCondition::waitingInit},
        {PrinterFault::finishingForever, CaptCondition::finishing},
    };
    for (const Case& c : cases) {
        TestPrinter printer;
        printer.script(FaultScript{c.kind});
        printer.writePacket(P::A0A8);
        printer.writePacket(P::A0A1);
        // One read gives one reply, so the reads must follow the order of the two commands above.
        PrinterRead status = printer.read(512);
        PrinterRead shortReply = printer.read(512);
        ASSERT_EQ(status.kind, PrinterRead::Kind::data);
        EXPECT_EQ(CaptStatus::make(status.bytes)->condition(shortReply.bytes), c.condition) << static_cast<int>(c.kind);
    }
}
