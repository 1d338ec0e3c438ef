// The test printer: the printer's side of every CAPT exchange, as a state machine that is fed the
// bytes the host sends, asked for the bytes it answers, and moved on by a clock it does not own.
// Front ends put it behind a link: TestPrinterLink (a CaptLink on a virtual clock) for unit tests,
// or a real-time byte pipe. It decodes every page with the independent Hi-SCoA decoder, keeps the
// pages in the order they come out, checks the host's rules, and plays scripted faults. It is not
// thread-safe: a front end that reads and writes from two threads holds one lock around it.
//
// Choices where the printer's behaviour is left open (a real printer may differ in detail; the
// session must only rely on what the status bytes say):
// - Idle is s4 0x56, gate 0x10, s1 0. A0A8 replies are 64 bytes (the session needs 50), A0A1 and
//   E0A0 replies 8 bytes, A2A0 replies 8 bytes with the job's sequence byte at offset 6, A2A2
//   replies 12 bytes with the failing unit at offset 9; every other request gets a 6-byte
//   acknowledgement carrying its opcode. D0A9, C0A0 and C0A4 are never answered.
// - E0A0 says "changed" when the status bytes differ from the last A0A8 reply.
// - A2A0 with 0 while no job is open starts a job; E1A1 phase 1 opens it (s4 0x57, gate 0x10,
//   the job counter set). E0A5 opens a page scope (gate 0x00) whenever the gate shows 0x10 with
//   a job open and nothing held; the scope's `completed` restarts at 0 and every page received
//   in an earlier scope is dropped.
// - A page counts in `decoding` decodeSeconds after its C0A4, and only while fewer than
//   decodeAhead decoded pages wait to come out (the page buffer holds that many); `decoding` runs on from
//   decodingStart over the whole power-on and wraps at 2^16. A fired page prints for pageSeconds
//   (pages print one after another; `printingCount` counts starts, `completed`, `pushout` and
//   `perPageDone` count pages out). s1 shows 0x0080 while a page prints.
// - After the finalizing header and E0A9, once every page is out: s4 0x56 with s1 0x0004 for
//   finishSeconds, then s1 0 for closeSeconds, then gate 0x10 and the job counter 0 (closed).
//   A cancel header (phase 4) and E0A9 close the job the same way without the finishing part.
// - Paper out, cover open and no cartridge stop the page being printed (it never comes out) and
//   show a fault that wants settling (paper: gate 0x02 s1 0x4004 with the paper-out marks and a
//   short reply without paper; cover and cartridge: gate 0x12 s1 0x4000 with their flags). Once
//   settled and fixed (after `lasting` seconds) the printer shows the resume frame (gate 0x10, s4
//   0x57, s3 0; s1 0x0020 after paper was reloaded) until a new scope opens. Fixed but never
//   settled, it keeps showing the fault.
// - A jam (first form) shows s4 0x5F with flag 0x01, gate 0x02; half a second after A2A1 it
//   shows s2 0x0180; it resumes only after the job was declared again (E1A1 phase 2) and the jam
//   was cleared. The second form (s4 0x5D, gate 0x13) needs nothing from the host.
// - Warming (s3 0x1000 in a job, 0x1080 otherwise), cleaning (gate 0x12, s3 0x0004) and paused
//   (held 1) only stop progress for their time; nothing is lost.
// - A service error (byte 6 = 8) lasts; A2A2 names unit 0, unit 1, or is not answered.
// - A cancel header clears any fault of the job (the person is assumed to mend the printer).
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "OrlixCore/Capt/CaptLink.hpp"

namespace orlix {

struct TestPrinterConfig {
    double decodeSeconds = 0.2;  // from a page's C0A4 (or from room in the page buffer) to its count in `decoding`
    int decodeAhead = 2;         // decoded pages the printer holds before they come out
    double pageSeconds = 1.0;    // printing time of one page
    double finishSeconds = 1.0;  // s4 0x56 with s1 0x0004 after the last page
    double closeSeconds = 0.3;   // s1 0 before the gate shows the job closed
    uint8_t seq = 0x2A;          // the sequence byte a new job gets
    uint16_t jobNumber = 3;      // the job counter of the first job
    uint16_t decodingStart = 0;  // `decoding` at power-on
    int64_t ringLimit = 1450000; // compressed bytes the host may keep in the printer
};

// Faults a test can script; the quirks (staleJob ... finishingForever) are states from power-on.
enum class PrinterFault {
    paperOut,
    jam,        // s4 0x5F with flag 0x01, redeclared by the host
    jamVariant, // s4 0x5D with flag 0x01 and gate 0x13
    coverOpen,
    noCartridge,
    warming,
    cleaning,
    paused,
    serviceError,
    staleJob,         // a job left open (counter 5) that closes on the host's cancel
    staleJobStubborn, // a job left open that never closes
    neverReady,       // warming for ever
    noScope,          // a declared job never opens a scope
    noMovement,       // nothing moves after the first fire
    finishingForever, // s1 0x0004 stays after every job and at idle
};

struct FaultScript {
    PrinterFault kind = PrinterFault::paperOut;
    int atPage = 0;    // strikes while this page of the job (from 1) is printing; 0: by time
    double atTime = 0; // strikes at this time of the printer's clock when atPage is 0
    double lasting = std::numeric_limits<double>::infinity(); // until a person fixes it
    int unit = -1; // serviceError: unit named by A2A2 (0 or 1), -1 for no answer
};

enum class LinkFaultKind {
    noReply,       // the request is not answered
    shortReply,    // 3 bytes of the reply
    splitReply,    // the reply in two transfers
    stopReply,     // the first part of the reply and then nothing
    emptyTransfer, // the first part of the reply, then an empty transfer
    staleReplies,  // `count` replies to another request before the right one
    shrunkReply,   // the reply cut to `count` bytes, its length field saying so
    readError,     // the read fails, and so does everything after it
    writeFailure,  // the write fails, and so does everything after it
};

struct LinkFault {
    LinkFaultKind kind = LinkFaultKind::noReply;
    std::string opcode;    // the request it strikes ("A0A8"); empty for any request
    int afterPagesOut = 0; // only once this many pages of the job are out
    int skip = 0;          // matching requests to let through first
    int count = 1;         // staleReplies: how many; shrunkReply: bytes kept
};

// One read as the host sees it.
struct PrinterRead {
    enum class Kind { data, nothing, empty, error } kind = Kind::nothing;
    Bytes bytes;
};

struct TranscriptEntry {
    double time = 0;
    std::string name; // the opcode as CAPT names it
    size_t size = 0;
    Bytes bytes; // the packet when it is small (not raster data)
};

// A page as it came out of the printer, decoded.
struct PrintedPage {
    int jobPage = 0; // page of the job, from 1
    int64_t lineSize = 0;
    int64_t lines = 0;
    int64_t paperWidthPx = 0;
    int64_t paperHeightPx = 0;
    Bytes raster; // lineSize x lines bytes, bit 1 = black
};

class TestPrinter {
public:
    explicit TestPrinter(TestPrinterConfig config = {});

    void script(const FaultScript& fault);
    void script(const LinkFault& fault);

    // The host's side. writePacket takes exactly one packet (a link that writes whole packets);
    // write takes any bytes and frames them itself. Both return false when the write fails.
    bool writePacket(const Bytes& packet);
    bool write(const Bytes& bytes);
    PrinterRead read(int max);
    bool hasReply() const { return !out_.empty(); }

    // Moves the printer's clock forward to `time` (never back).
    void advanceTo(double time);
    double clock() const { return clock_; }

    // What the test checks.
    const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
    std::vector<std::string> names() const;   // transcript by name, raster chunks left out
    int count(const std::string& name) const; // packets of that name sent
    const std::vector<PrintedPage>& printed() const { return printed_; }
    const std::vector<std::string>& violations() const { return violations_; }
    const std::vector<Bytes>& received() const { return receivedStreams_; } // every compressed page, in arrival order
    int jobsClosed() const { return jobsClosed_; }
    bool jobOpen() const { return job_.open; }
    int maxAhead() const { return maxAhead_; }             // most pages received ahead of firing
    int64_t maxInPrinter() const { return maxInPrinter_; } // most compressed bytes held with an unfired page

    // The status bytes the printer would answer now.
    Bytes statusBytes() const;

private:
    struct ScopePage {
        Bytes raster;     // decoded
        int64_t size = 0; // compressed bytes
        int64_t lineSize = 0, lines = 0, paperWidthPx = 0, paperHeightPx = 0;
        double decodeLeft = 0;
        bool decoded = false;
        bool fired = false;
        bool out = false;
    };
    struct Intake { // the page being received
        bool active = false;
        Bytes params;
        Bytes stream;
        std::vector<size_t> chunks;
    };
    enum class End { none, finishing, closing };
    struct Job {
        bool open = false;
        bool stale = false;  // left open before the session came
        uint16_t number = 0; // the job counter
        uint8_t seq = 0;
        int declared = 0; // pages the header announced
        int out = 0;      // pages of the job out
        bool finalized = false;
        bool closeOrdered = false; // E0A9 after the finalizing header
        bool canceled = false;
        bool scopeOpen = false;
        int scopeFirstOut = 0; // pages out when the scope opened
        int firedInScope = 0;
        int completedInScope = 0;
        End end = End::none;
        double endLeft = 0;
    };
    struct ActiveFault {
        FaultScript script;
        bool struck = false;
        bool done = false;
        bool settled = false; // settling sequence (or, for a jam, the redeclaration) seen
        bool fixed = false;   // the person mended it
        double left = 0;      // time until fixed
        bool jamAsked = false;
        double jamMidLeft = -1; // time until s2 shows 0x0180
        bool jamMid = false;
    };
    struct PendingLinkFault {
        LinkFault fault;
        bool used = false;
    };

    void handle(const Bytes& packet);
    void reply(const Bytes& request, Bytes answer);
    Bytes ack(const Bytes& request) const;
    Bytes shortStatus() const;
    void violation(const std::string& text);
    void record(const Bytes& packet);

    // Job model.
    void onA2A0(const Bytes& p);
    void onE1A1(const Bytes& p);
    void onE0A9(const Bytes& p);
    void onE0A5();
    void onFire(const Bytes& p);
    void onSettlePacket();
    void openScope();
    void step(double dt);
    void startNextPrint();
    void pageOut();
    void strikeDue();
    void strike(ActiveFault& f);
    void closeJob();
    bool running() const;      // whether decoding and printing move
    bool roomToDecode() const; // whether the page buffer takes another decoded page
    ActiveFault* hardFault();
    const ActiveFault* hardFault() const;
    const ActiveFault* activeOf(PrinterFault kind) const;
    bool quirk(PrinterFault kind) const;
    double nextEvent() const;

    // Page intake.
    void onD0A9(const Bytes& p);
    void onC0A0(const Bytes& p);
    void onC0A4();

    TestPrinterConfig config_;
    double clock_ = 0;
    Bytes inBuffer_;
    std::deque<PrinterRead> out_;
    bool dead_ = false;
    std::vector<TranscriptEntry> transcript_;
    std::vector<std::string> violations_;
    std::vector<PrintedPage> printed_;
    std::vector<Bytes> receivedStreams_;
    std::vector<ActiveFault> faults_;
    std::vector<PendingLinkFault> linkFaults_;
    Job job_;
    std::vector<ScopePage> scope_; // pages received in the current scope
    Intake intake_;
    int printing_ = -1; // index in scope_ of the page printing, -1 for none
    double printLeft_ = 0;
    uint16_t decoding_ = 0;
    uint16_t printingCount_ = 0;
    uint16_t pushout_ = 0;
    uint16_t nextJobNumber_ = 0;
    uint8_t pendingSeq_ = 0; // the sequence byte handed out by A2A0 0
    bool seqHandedOut_ = false;
    bool anyFired_ = false;
    Bytes lastReported_;
    int jobsClosed_ = 0;
    int maxAhead_ = 0;
    int64_t maxInPrinter_ = 0;
};

} // namespace orlix
