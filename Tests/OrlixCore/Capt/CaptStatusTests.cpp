// Status decoding: the condition rules in their order, the derived and steering tests, the other
// replies the session reads, texts and the log form.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "OrlixCore/Capt/CaptReplies.hpp"
#include "OrlixCore/Capt/CaptStatus.hpp"

using namespace orlix;

namespace {

// Status bytes built field by field at their offsets (u16 little-endian where the field is 16-bit).
struct St {
    // Fifty bytes is the shortest block CaptStatus::make accepts, and with the rest left at zero a
    // plain St() comes out as ready, so each test row spells out only the bytes it depends on.
    Bytes b = Bytes(50, 0);
    St() {
        // The block's own header, with its length 50 in byte 2. AccessorsReadTheirOffsets passes a
        // block starting 1, 2, 3 and still gets a status, so make() does not depend on these
        // values.
        b[0] = 0xA8;
        b[1] = 0xA0;
        b[2] = 50;
    }
    // Returns the object itself so that calls can be chained. When two calls in a chain touch the
    // same byte, the later one wins.
    St& u8(size_t at, uint8_t v) {
        b[at] = v;
        return *this;
    }
    // Low byte first: u16(12, 0x4004) puts 04 at 12 and 40 at 13. It writes two bytes, so 48 is
    // the last offset that fits the 50-byte block.
    St& u16(size_t at, uint16_t v) {
        b[at] = v & 0xFF;
        b[at + 1] = v >> 8;
        return *this;
    }
    St& gate(uint8_t v) { return u8(4, v); }
    St& s1(uint16_t v) { return u16(12, v); }
    St& s2(uint16_t v) { return u16(14, v); }
    // Covers bytes 16 and 17 and so overwrites what flags() put in 17. To combine both, call s3
    // first: s3(0x1080).flags(0x01) reads back as 0x0180, because the flags replace the whole high
    // byte.
    St& s3(uint16_t v) { return u16(16, v); }
    St& flags(uint8_t v) { return u8(17, v); } // high byte of s3
    St& s4(uint16_t v) { return u16(28, v); }
    St& s5(uint16_t v) { return u16(30, v); }
    St& job(uint16_t v) { return u16(32, v); }
    St& held(uint8_t v) { return u8(43, v); }
    // Dereferences without a check, which holds as long as b keeps at least its 50 bytes. It is
    // const and leaves b alone, so one row can be made into a status more than once.
    CaptStatus make() const { return *CaptStatus::make(b); }
};

// The size must be at least 2, since the first two bytes are written unconditionally. Byte 6 is
// written only if the reply reaches it, which lets a 6-byte reply stand for one that ends before
// the paper byte.
std::optional<Bytes> shortReply(uint8_t byte6, size_t size = 8) {
    Bytes r(size, 0);
    r[0] = 0xA1;
    r[1] = 0xA0;
    if (size > 6) r[6] = byte6;
    return r;
}

// The two replies differ only in byte 6, 0x40 against 0x00, so a different condition for the same
// status can come only from that byte.
const std::optional<Bytes> paper = shortReply(0x40);
const std::optional<Bytes> noPaper = shortReply(0x00);

} // namespace

TEST(CaptStatus, NeedsFiftyBytesAndKeepsExtras) {
    // One byte less than the minimum would cut the last 16-bit field, at bytes 48 and 49, in half.
    EXPECT_FALSE(CaptStatus::make(Bytes(49, 0)));
    EXPECT_FALSE(CaptStatus::make(Bytes{}));
    St s;
    s.u16(48, 0x1234);
    auto st = CaptStatus::make(s.b);
    // Has to be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(st);
    EXPECT_EQ(st->perPageDone(), 0x1234);
    Bytes longer = s.b;
    // Fourteen extra bytes of 0xEE must stay in raw() without moving the fields, which are counted
    // from the front of the block.
    longer.resize(64, 0xEE);
    EXPECT_EQ(CaptStatus::make(longer)->raw().size(), 64u);
    EXPECT_EQ(CaptStatus::make(longer)->perPageDone(), 0x1234);
}

TEST(CaptStatus, AccessorsReadTheirOffsets) {
    Bytes b(50);
    // Byte i holds i + 1, so each value names its own place and a wrong offset or swapped byte
    // order shows at once. S1 at offset 12 reads bytes 0x0D and 0x0E, low byte first, which makes
    // 0x0E0D; the gate at offset 4 reads 5.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i + 1);
    const CaptStatus s = *CaptStatus::make(b);
    EXPECT_EQ(s.gate(), 5);
    EXPECT_EQ(s.beat(), 6);
    EXPECT_EQ(s.s1(), 0x0E0D);
    EXPECT_EQ(s.s2(), 0x100F);
    EXPECT_EQ(s.s3(), 0x1211);
    EXPECT_EQ(s.decoding(), 0x1413);
    EXPECT_EQ(s.printingCount(), 0x1615);
    EXPECT_EQ(s.pushout(), 0x1817);
    EXPECT_EQ(s.completed(), 0x1A19);
    EXPECT_EQ(s.s4(), 0x1E1D);
    EXPECT_EQ(s.s5(), 0x201F);
    EXPECT_EQ(s.jobCounter(), 0x2221);
    EXPECT_EQ(s.paperMark34(), 35);
    EXPECT_EQ(s.paperMark42(), 43);
    EXPECT_EQ(s.held(), 44);
    EXPECT_EQ(s.pagesInJob(), 45);
    EXPECT_EQ(s.perPageDone(), 0x3231);
    // Byte 6 holds 7 at this point: a nonzero value there is not enough for the marker, while 8
    // is.
    EXPECT_FALSE(s.serviceMarker());
    b[6] = 8;
    EXPECT_TRUE(CaptStatus::make(b)->serviceMarker());
}

// Every rule of the condition, in order, with a case that shows it outranks the next.
TEST(CaptStatus, ConditionRules) {
    using C = CaptCondition;
    // The number that opens each text is the rule the row belongs to. Rows of the form "needs"
    // take one ingredient away and show which later rule, or ready, then applies.
    struct Case {
        const char* what;
        // Held by value on purpose: the setters return a reference to the temporary St(), and
        // copying it here keeps the bytes after that temporary is gone.
        St st;
        // Empty means that there was no short reply at all, which must not be read as missing
        // paper.
        std::optional<Bytes> shortR;
        C expected;
    };
    // Rows pile up bytes of later rules to prove the order. In the first, flags 0x61 joins jam
    // 0x01, cartridge 0x20 and cover 0x40, yet the marker in byte 6 wins. In "jam beats warming",
    // S3 is 0x1180, whose high byte 0x11 carries the jam bit beside the warming value. Rule 12
    // adds S3 0x1000, which alone would give warming by rule 13. In the gate 10 row of rule 15, S1
    // 0004 makes it printing; without it the same bytes are waitingInit by rule 16.
    const Case cases[] = {
        {"1 service marker beats everything", St().u8(6, 8).s4(0x5F).flags(0x61).s5(0x80).held(1), noPaper,
         C::serviceError},
        {"2 service engine state", St().s4(0x59).s3(0x0002), paper, C::serviceError},
        {"2 needs s3 2", St().s4(0x59).s3(0x0004), paper, C::ready},
        {"3 jam", St().s4(0x5F).flags(0x01), paper, C::jam},
        {"3 jam beats warming", St().s4(0x5F).s3(0x1080 | 0x0100), std::nullopt, C::jam},
        {"3 jam flag clear is ready", St().s4(0x5F), std::nullopt, C::ready},
        {"4 jam variant", St().s4(0x5D).flags(0x01).gate(0x13), paper, C::jam},
        {"4 needs gate 13", St().s4(0x5D).flags(0x01).gate(0x12), paper, C::ready},
        {"5 warming", St().s3(0x1080).s5(0x80), noPaper, C::warming},
        {"6 cover open", St().flags(0x40).s5(0x0080), noPaper, C::coverOpen},
        {"6 cover needs s5", St().flags(0x40), paper, C::ready},
        {"6 cover beats no cartridge", St().flags(0x60).s5(0x0080), paper, C::coverOpen},
        {"7 no cartridge", St().flags(0x20).gate(0x10).s1(0x0020), noPaper, C::noCartridge},
        {"8 reloaded beats a short reply without paper", St().gate(0x10).s1(0x0020), noPaper, C::paperReloaded},
        {"9 short reply without paper", St().s4(0x57).s1(0x0080), noPaper, C::paperOut},
        {"9 a 6-byte short reply says nothing", St(), shortReply(0x00, 6), C::ready},
        {"9 no short reply says nothing", St(), std::nullopt, C::ready},
        {"10 paper-out marks", St().u8(34, 2).u8(42, 1).held(1), paper, C::paperOut},
        {"10 marks with reloaded s1 fall through", St().u8(34, 2).u8(42, 1).s1(0x0020), paper, C::ready},
        {"11 gate 02 with 4004", St().gate(0x02).s1(0x4004).held(1), paper, C::paperOut},
        {"12 held", St().held(1).s4(0x57).s3(0x1000), paper, C::paused},
        {"13 warming in a job", St().s4(0x57).s3(0x1000).s1(0x0080), paper, C::warming},
        {"14 cleaning", St().s4(0x57).gate(0x12).s3(0x0004).s1(0x0080), paper, C::cleaning},
        {"14 needs gate 12", St().s4(0x57).gate(0x02).s3(0x0004), paper, C::printing},
        {"15 printing 0004", St().s4(0x57).s1(0x0004).gate(0x10), paper, C::printing},
        {"15 printing 0080", St().s4(0x57).s1(0x0080), paper, C::printing},
        {"15 printing 0084", St().s4(0x57).s1(0x0084), paper, C::printing},
        {"16 waiting for init", St().s4(0x57).gate(0x10), paper, C::waitingInit},
        {"17 finishing", St().s4(0x56).s1(0x0004), paper, C::finishing},
        {"18 any active job", St().s4(0x57).s1(0x4000), paper, C::printing},
        {"19 idle", St().s4(0x56), paper, C::ready},
        {"19 idle with s1 other", St().s4(0x56).s1(0x0080), paper, C::ready},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.st.make().condition(c.shortR), c.expected) << c.what;
        // The snapshot pairs the status with the short reply and must reach the same answer as the
        // direct call, so that callers may use either.
        const CaptSnapshot snap{c.st.make(), c.shortR};
        EXPECT_EQ(snap.condition(), c.expected) << c.what;
    }
}

TEST(CaptStatus, DerivedTests) {
    struct Case {
        const char* what;
        St st;
        // The rows fill these flags by position. Swapping two names here still compiles but
        // silently changes what each row expects.
        bool jobActive, isIdle, isService, needsSettle, isJam, jamMid, resumeFrame, paperOutWait;
    };
    // Near misses mark the limits. Settling goes with the pairs gate 12 and S1 4000, or gate 02
    // and S1 4004; gate 12 with 4004 does not count. S2 0180 means jamMid only together with a
    // jam. Resuming at gate 10 with job 3 is stopped by S3 1000, but allowed again once S1 has
    // 0020, and it is refused when held or when the job counter is 0. The same S1 0020 ends the
    // paper wait.
    const Case cases[] = {
        {"idle", St().s4(0x56), false, true, false, false, false, false, false, false},
        {"service marker", St().u8(6, 8).s4(0x57), true, false, true, false, false, false, false, false},
        {"service state", St().s4(0x59).s3(2), false, false, true, false, false, false, false, false},
        {"settle 12/4000", St().gate(0x12).s1(0x4000).s4(0x57), true, false, false, true, false, false, false, false},
        {"settle 02/4004", St().gate(0x02).s1(0x4004).s4(0x57), true, false, false, true, false, false, false, false},
        {"no settle 12/4004", St().gate(0x12).s1(0x4004).s4(0x57), true, false, false, false, false, false, false,
         false},
        {"jam", St().s4(0x5F).flags(1), false, false, false, false, true, false, false, false},
        {"jam mid", St().s4(0x5F).flags(1).s2(0x0180), false, false, false, false, true, true, false, false},
        {"s2 without jam", St().s4(0x5F).s2(0x0180), false, false, false, false, false, false, false, false},
        {"resume", St().gate(0x10).s4(0x57).job(3), true, false, false, false, false, false, true, false},
        {"resume reloaded busy", St().gate(0x10).s4(0x57).job(3).s3(0x1000).s1(0x20), true, false, false, false, false,
         false, true, false},
        {"no resume while busy", St().gate(0x10).s4(0x57).job(3).s3(0x1000), true, false, false, false, false, false,
         false, false},
        {"no resume held", St().gate(0x10).s4(0x57).job(3).held(1), true, false, false, false, false, false, false,
         false},
        {"no resume without job", St().gate(0x10).s4(0x57), true, false, false, false, false, false, false, false},
        {"paper wait", St().u8(34, 2).u8(42, 1), false, false, false, false, false, false, false, true},
        {"paper wait reloaded", St().u8(34, 2).u8(42, 1).s1(0x20), false, false, false, false, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        // All eight tests are asked of every row, so a row also guards the ones that must stay
        // false.
        const CaptStatus s = c.st.make();
        EXPECT_EQ(s.jobActive(), c.jobActive) << c.what;
        EXPECT_EQ(s.isIdle(), c.isIdle) << c.what;
        EXPECT_EQ(s.isService(), c.isService) << c.what;
        EXPECT_EQ(s.needsSettle(), c.needsSettle) << c.what;
        EXPECT_EQ(s.isJam(), c.isJam) << c.what;
        EXPECT_EQ(s.jamMid(), c.jamMid) << c.what;
        EXPECT_EQ(s.resumeFrame(), c.resumeFrame) << c.what;
        EXPECT_EQ(s.paperOutWait(), c.paperOutWait) << c.what;
    }
}

// The tests the session steers by besides the derived ones, on the raw bytes they name.
TEST(CaptStatus, SteeringTests) {
    struct Case {
        const char* what;
        St st;
        // Positional like the table above. jobHeld and heldAtAll differ on purpose: a held byte of
        // 1 sets both, while 2 sets only heldAtAll.
        bool scopeOpen, noScope, gateShowsFault, busy, sheetsMoving, idleAndStill, jobHeld, heldAtAll;
    };
    // A row that sets no gate has gate 0, which is why the printing and held rows expect
    // scopeOpen; with S4 56 the same gate gives false. The flags are not exclusive: the warming
    // row is both busy and idleAndStill. S1 0004 at S4 56 turns sheetsMoving on and idleAndStill
    // off, whereas S1 0084 at S4 57 leaves sheetsMoving false.
    const Case cases[] = {
        {"idle and still", St().s4(0x56), false, false, false, false, false, true, false, false},
        {"idle, sheets finishing", St().s4(0x56).s1(4), false, false, false, false, true, false, false, false},
        {"scope open", St().gate(0).s4(0x57), true, false, false, false, false, false, false, false},
        {"gate 0 without a job", St().gate(0).s4(0x56), false, false, false, false, false, true, false, false},
        {"no scope", St().gate(0x10).s4(0x57), false, true, false, false, false, false, false, false},
        {"fault, scope open", St().gate(0x02).s4(0x57), false, false, true, true, false, false, false, false},
        {"fault, no scope", St().gate(0x12).s4(0x57), false, false, true, true, false, false, false, false},
        {"jam gate", St().gate(0x13).s4(0x5D), false, false, false, true, false, false, false, false},
        {"engine 5D", St().s4(0x5D), false, false, false, true, false, false, false, false},
        {"engine 5F", St().s4(0x5F), false, false, false, true, false, false, false, false},
        {"warming", St().s3(0x1080).s4(0x56), false, false, false, true, false, true, false, false},
        {"printing, sheets moving", St().s4(0x57).s1(0x84), true, false, false, false, false, false, false, false},
        {"held 1", St().s4(0x57).held(1), true, false, false, false, false, false, true, true},
        {"held 2", St().s4(0x57).held(2), true, false, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const CaptStatus s = c.st.make();
        EXPECT_EQ(s.scopeOpen(), c.scopeOpen) << c.what;
        EXPECT_EQ(s.noScope(), c.noScope) << c.what;
        EXPECT_EQ(s.gateShowsFault(), c.gateShowsFault) << c.what;
        EXPECT_EQ(s.busy(), c.busy) << c.what;
        EXPECT_EQ(s.sheetsMoving(), c.sheetsMoving) << c.what;
        EXPECT_EQ(s.idleAndStill(), c.idleAndStill) << c.what;
        EXPECT_EQ(s.jobHeld(), c.jobHeld) << c.what;
        EXPECT_EQ(s.heldAtAll(), c.heldAtAll) << c.what;
    }
}

// The replies the session reads besides the status: a reply too short for its byte says nothing.
TEST(CaptReplies, ShortOrMissingRepliesSayNothing) {
    // Builds a zeroed reply and sets one byte if it lies inside, so reply(5) is simply five zeros.
    const auto reply = [](size_t size, size_t at = 0, uint8_t value = 0) {
        Bytes r(size, 0);
        if (at < size) r[at] = value;
        return std::optional<Bytes>(r);
    };
    EXPECT_FALSE(CaptReplies::statusChanged(std::nullopt));
    EXPECT_FALSE(CaptReplies::statusChanged(reply(5)));
    // Only the lowest bit of byte 5 counts: 0xFE sets the other seven and still means no change,
    // while 0x01 and 0x03 both mean one.
    EXPECT_FALSE(CaptReplies::statusChanged(reply(6, 5, 0xFE)));
    EXPECT_TRUE(CaptReplies::statusChanged(reply(6, 5, 0x01)));
    EXPECT_TRUE(CaptReplies::statusChanged(reply(8, 5, 0x03)));

    // Without a byte 6 to read, the sequence falls back to 1. A 0 that was really received is kept
    // as 0, as the last of these lines checks.
    EXPECT_EQ(CaptReplies::jobSequence(std::nullopt), 1);
    EXPECT_EQ(CaptReplies::jobSequence(reply(6)), 1);
    EXPECT_EQ(CaptReplies::jobSequence(reply(7, 6, 0x2A)), 42);
    EXPECT_EQ(CaptReplies::jobSequence(reply(12, 6, 0)), 0);

    // Here there is no fallback number: byte 9 needs a reply of ten bytes, and anything shorter
    // gives an empty optional.
    EXPECT_EQ(CaptReplies::failingUnit(std::nullopt), std::nullopt);
    EXPECT_EQ(CaptReplies::failingUnit(reply(9)), std::nullopt);
    EXPECT_EQ(CaptReplies::failingUnit(reply(10, 9, 1)), std::optional<uint8_t>(1));
}

TEST(CaptCondition, TextsOrderAndPersons) {
    // Listed in the order of the enum's values, 0 to 12. A condition added or moved in the enum
    // has to be added or moved here as well.
    const std::pair<CaptCondition, const char*> names[] = {
        {CaptCondition::ready, "ready"},
        {CaptCondition::printing, "printing"},
        {CaptCondition::finishing, "finishing"},
        {CaptCondition::waitingInit, "waitingInit"},
        {CaptCondition::warming, "warming"},
        {CaptCondition::paused, "paused"},
        {CaptCondition::paperOut, "paperOut"},
        {CaptCondition::paperReloaded, "paperReloaded"},
        {CaptCondition::jam, "jam"},
        {CaptCondition::coverOpen, "coverOpen"},
        {CaptCondition::noCartridge, "noCartridge"},
        {CaptCondition::cleaning, "cleaning"},
        {CaptCondition::serviceError, "serviceError"},
    };
    int order = 0;
    int persons = 0;
    for (auto [c, text] : names) {
        EXPECT_EQ(static_cast<int>(c), order++);
        EXPECT_EQ(rawValue(c), text);
        EXPECT_EQ(captConditionFromRaw(text), c);
        // Adds one for each condition that needs a person, to be compared with the total after the
        // loop.
        persons += needsPerson(c);
    }
    // Together with the five checked by name below, the total proves that the remaining eight
    // conditions do not need a person.
    EXPECT_EQ(persons, 5);
    for (CaptCondition c : {CaptCondition::paperOut, CaptCondition::jam, CaptCondition::coverOpen,
                            CaptCondition::noCartridge, CaptCondition::serviceError}) {
        EXPECT_TRUE(needsPerson(c)) << rawValue(c);
    }
    // The lookup is exact: different case, an empty text, an inner space and a trailing space must
    // all be refused.
    for (const char* bad : {"Ready", "", "paper out", "jam ", "serviceerror"})
        EXPECT_FALSE(captConditionFromRaw(bad)) << bad;
}

TEST(CaptStatus, LogForm) {
    // The eight counters get eight different values, so two that trade places in the text are
    // noticed.
    const CaptStatus s = St().gate(0x12)
                             .u8(5, 0xAB)
                             .s1(0x4000)
                             .s2(0x180)
                             .s3(0x1080)
                             .s4(0x57)
                             .s5(0x80)
                             .u16(18, 7)
                             .u16(20, 6)
                             .u16(22, 5)
                             .u16(24, 4)
                             .job(300)
                             .held(1)
                             .u8(44, 2)
                             .u16(48, 65535)
                             .make();
    const std::string d = s.description();
    // rfind with position 0 can match only at the very start, so this is a prefix test. It also
    // fixes the padding: S2 was set as 0x180 and must print as 0180.
    EXPECT_EQ(d.rfind("gate 12 beat AB S1 4000 S2 0180 S3 1080 S4 0057 S5 0080 ", 0), 0u) << d;
    // The eight counters follow in order, each as " label value".
    size_t at = std::string("gate 12 beat AB S1 4000 S2 0180 S3 1080 S4 0057 S5 0080").size();
    for (const char* v : {"7", "6", "5", "4", "300", "1", "2", "65535"}) {
        // At the top of each round, at stands on the space before a label. The next space ends the
        // label and the one after it ends the value, so a label must not contain spaces itself.
        ASSERT_EQ(d[at], ' ') << d;
        const size_t label = d.find(' ', at + 1);
        ASSERT_NE(label, std::string::npos) << d;
        // The last value has no space after it. The search then gives npos, the value runs to the
        // end of the text, and at becomes the text's length.
        const size_t end = d.find(' ', label + 1);
        EXPECT_EQ(d.substr(label + 1, end == std::string::npos ? std::string::npos : end - label - 1), v) << d;
        at = end == std::string::npos ? d.size() : end;
    }
    // Nothing may follow the eighth value.
    EXPECT_EQ(at, d.size());
}
