// The test printer's job model: jobs and scopes, decoding and printing on the clock, the end of a
// job, scripted faults, and the status bytes that show all of it.
#include <algorithm>
#include <cmath>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "Tests/Support/TestPrinter.hpp"

namespace orlix {

namespace {

// Packets change one job record at once, while work that takes time is kept as countdowns, which
// advanceTo runs down by hopping from event to event. The usual path is declare, open a scope,
// receive and decode pages, fire, print, finalize, then E0A9 to close. The scope request consults
// statusBytes, so the gate the host sees is also the gate that decides. A broken rule is recorded
// as a violation, often without stopping the packet's effect. nextEvent and step must test the
// same conditions with the same tolerance, or a timer would expire late or be waited for in vain.
constexpr double tick = 1e-9; // timers this close to zero have run out

// A hard fault stops progress and abandons the sheet being printed; a soft one leaves the sheet
// and its remaining time in place.
bool isHard(PrinterFault k) {
    return k == PrinterFault::paperOut || k == PrinterFault::jam || k == PrinterFault::jamVariant ||
        k == PrinterFault::coverOpen || k == PrinterFault::noCartridge || k == PrinterFault::serviceError;
}

bool isSoft(PrinterFault k) {
    return k == PrinterFault::warming || k == PrinterFault::cleaning || k == PrinterFault::paused;
}

// Kinds outside both groups are quirks: they have no strike time or duration and are looked up
// through quirk().
bool isTimed(PrinterFault k) { return isHard(k) || isSoft(k); }

// Low byte first: 0x4004 at offset 12 puts 0x04 in byte 12 and 0x40 in byte 13.
void put16(Bytes& b, size_t at, unsigned v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

} // namespace

// Looks only at whether the kind was scripted, not at struck or done, so a quirk holds even before
// strikeDue has run.
bool TestPrinter::quirk(PrinterFault kind) const {
    return std::any_of(faults_.begin(), faults_.end(), [&](const ActiveFault& f) { return f.script.kind == kind; });
}

const TestPrinter::ActiveFault* TestPrinter::activeOf(PrinterFault kind) const {
    for (const ActiveFault& f : faults_) {
        if (f.script.kind == kind && f.struck && !f.done) return &f;
    }
    return nullptr;
}

// A fault that is fixed but not done still counts here, so a mended printer stays stopped until a
// new scope opens or the job is canceled.
TestPrinter::ActiveFault* TestPrinter::hardFault() {
    for (ActiveFault& f : faults_) {
        if (isHard(f.script.kind) && f.struck && !f.done) return &f;
    }
    return nullptr;
}

const TestPrinter::ActiveFault* TestPrinter::hardFault() const { return const_cast<TestPrinter*>(this)->hardFault(); }

// Gates decoding and printing alike; the countdowns of faults and of the job's end run regardless.
bool TestPrinter::running() const {
    if (!job_.open || job_.stale || job_.end != End::none || hardFault()) return false;
    for (const ActiveFault& f : faults_) {
        if (isSoft(f.script.kind) && f.struck && !f.done) return false;
    }
    // onFire sets anyFired_ before it tries to print, so under noMovement not even the first fired
    // page starts.
    return !(quirk(PrinterFault::noMovement) && anyFired_);
}

bool TestPrinter::roomToDecode() const {
    const auto waiting =
        std::count_if(scope_.begin(), scope_.end(), [](const ScopePage& p) { return p.decoded && !p.out; });
    // The page being printed still occupies its place. With decodeAhead 2 and pages 1 and 2
    // decoded, page 3 waits until page 1 is out.
    return waiting < config_.decodeAhead;
}

// ---- Requests that move the job ----

void TestPrinter::onA2A0(const Bytes& p) {
    Bytes r{0xA0, 0xA2, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00};
    if (p[4] == 0) {
        // A stale job is exempt, since the host may ask for a new sequence byte while that job is
        // still open.
        if (job_.open && !job_.stale) violation("A2A0 0 while job " + std::to_string(job_.number) + " is open");
        // Asking again before a job closes gives the same byte. Starting from 0x2A, the byte after
        // two closed jobs is 0x2C; the cast wraps it at 256.
        pendingSeq_ = static_cast<uint8_t>(config_.seq + jobsClosed_);
        seqHandedOut_ = true;
        r[6] = pendingSeq_;
    } else {
        // The request has one byte for the job, so just the low byte of the 16-bit counter is
        // compared.
        if (!job_.open || p[4] != (job_.number & 0xFF)) {
            violation("A2A0 " + std::to_string(p[4]) + " does not name the open job");
        }
        r[6] = job_.seq;
    }
    reply(p, std::move(r));
}

void TestPrinter::onE1A1(const Bytes& p) {
    if (p.size() != 36) return;
    const uint8_t phase = p[20];
    const uint8_t seq = p[22];
    if (phase == CaptPackets::phaseDeclare) {
        if (!seqHandedOut_) violation("job declared without A2A0 0");
        // A wrong sequence byte is noted, yet the job opens with the byte the host sent, and later
        // headers are checked against that one.
        if (seq != pendingSeq_) {
            violation("job header seq " + std::to_string(seq) + ", A2A0 gave " + std::to_string(pendingSeq_));
        }
        seqHandedOut_ = false;
        // Replacing the whole record also clears scopeOpen, which makes the gate show 0x10 and
        // lets E0A5 open the first scope.
        job_ = Job{};
        job_.open = true;
        job_.number = nextJobNumber_;
        nextJobNumber_ = static_cast<uint16_t>(nextJobNumber_ + 1 == 0 ? 1 : nextJobNumber_ + 1);
        job_.seq = seq;
        job_.declared = p[8];
        scope_.clear();
        printing_ = -1;
        return;
    }
    if (!job_.open) {
        violation("job header phase " + std::to_string(phase) + " without an open job");
        return;
    }
    // A stale job may be canceled under sequence byte 1 as well as under its own.
    const bool staleCancel = job_.stale && phase == CaptPackets::phaseCancel && seq == 1;
    if (seq != job_.seq && !staleCancel) {
        violation("job header phase " + std::to_string(phase) + " carries seq " + std::to_string(seq) +
                  ", the job has " + std::to_string(job_.seq));
    }
    if (phase == CaptPackets::phaseRedeclare) {
        for (ActiveFault& f : faults_) {
            // A redeclaration counts only once s2 shows 0x0180; one sent earlier leaves the jam
            // unsettled and has to be repeated.
            if (f.struck && !f.done && f.script.kind == PrinterFault::jam && f.jamMid) f.settled = true;
        }
    } else if (phase == CaptPackets::phaseCancel) {
        // Cancelling only marks the job, which stays open until E0A9. Faults that have not struck
        // yet are left armed.
        job_.canceled = true;
        for (ActiveFault& f : faults_) {
            if (f.struck && isTimed(f.script.kind) && f.script.kind != PrinterFault::serviceError) f.done = true;
        }
    } else if (phase == CaptPackets::phaseFinalize) {
        // Pages out before this scope plus those fired in it must cover the job: with 5 declared
        // and 2 out at the scope's opening, 3 fires are needed. Pages fired in an earlier scope
        // but never printed do not count.
        if (job_.scopeFirstOut + job_.firedInScope != job_.declared) {
            violation("job finalized after " + std::to_string(job_.scopeFirstOut + job_.firedInScope) + " of " +
                      std::to_string(job_.declared) + " pages fired");
        }
        job_.finalized = true;
    } else {
        violation("job header with phase " + std::to_string(phase));
    }
}

void TestPrinter::onE0A9(const Bytes& p) {
    if (!job_.open) {
        violation("E0A9 without an open job");
        return;
    }
    if (p[4] != (job_.number & 0xFF)) {
        violation("E0A9 " + std::to_string(p[4]) + " for job " + std::to_string(job_.number));
    }
    if (job_.canceled) {
        if (job_.stale && quirk(PrinterFault::staleJobStubborn)) {
            // Dropping the mark keeps the job open, so the host has to send the cancel header
            // again before another E0A9 is accepted.
            job_.canceled = false;
            return;
        }
        job_.end = End::closing;
        job_.endLeft = config_.closeSeconds;
        // Ending by cancel abandons the sheet in the printer and skips the finishing state.
        printing_ = -1;
    } else if (job_.finalized) {
        job_.closeOrdered = true;
        // When pages are still due, pageOut starts the ending instead. The test on `end` keeps a
        // repeated E0A9 from restarting the timer. With the defaults, an E0A9 sent after the last
        // page is out closes the job 1.3 s later: 1.0 finishing and 0.3 closing.
        if (job_.out >= job_.declared && printing_ < 0 && job_.end == End::none) {
            job_.end = End::finishing;
            job_.endLeft = config_.finishSeconds;
        }
    } else {
        violation("E0A9 before the job was finalized or canceled");
    }
}

void TestPrinter::onE0A5() {
    const Bytes s = statusBytes();
    // Bytes 4, 43 and 28 are the gate, the held mark and the low byte of s4. An open scope shows
    // gate 0x00, so a second E0A5 changes nothing, and a refused request is ignored without a
    // violation.
    if (job_.open && !job_.stale && job_.end == End::none && s[4] == 0x10 && s[43] == 0 && s[28] == 0x57 &&
        !quirk(PrinterFault::noScope)) {
        openScope();
    }
}

void TestPrinter::openScope() {
    for (ActiveFault& f : faults_) {
        // Opening a scope is what finally retires a mended hard fault; without it hardFault()
        // would keep the new scope from moving. A service error survives.
        if (f.struck && isHard(f.script.kind) && f.script.kind != PrinterFault::serviceError) f.done = true;
    }
    scope_.clear();
    intake_ = Intake{};
    printing_ = -1;
    job_.scopeOpen = true;
    // Page numbers restart with the scope: if 2 pages are out, page 1 of the new scope becomes
    // page 3 of the job. Pages received but not out must be sent again.
    job_.scopeFirstOut = job_.out;
    job_.firedInScope = 0;
    job_.completedInScope = 0;
}

void TestPrinter::onSettlePacket() {
    bool any = false;
    for (ActiveFault& f : faults_) {
        const PrinterFault k = f.script.kind;
        if (f.struck && !f.done &&
            (k == PrinterFault::paperOut || k == PrinterFault::coverOpen || k == PrinterFault::noCartridge)) {
            // Settling may come before or after the mending; the resume frame needs both.
            f.settled = true;
            any = true;
        }
    }
    if (!any) violation("settling sequence without a fault to settle");
}

void TestPrinter::onFire(const Bytes& p) {
    // Fire numbers count from 1 within the scope and must rise by one, so a repeated or skipped
    // number is refused without effect.
    const int n = p[4] | (p[5] << 8);
    if (!job_.open || !job_.scopeOpen) {
        violation("fire " + std::to_string(n) + " outside a scope");
        return;
    }
    if (n != job_.firedInScope + 1) {
        violation("fire " + std::to_string(n) + " after " + std::to_string(job_.firedInScope) + " in the scope");
        return;
    }
    if (n > static_cast<int>(scope_.size()) || !scope_[static_cast<size_t>(n - 1)].decoded) {
        // A fire may cross a fault that has stopped decoding, so it is no violation then. A page
        // received but not yet decoded is still marked fired and prints once decoded; one not
        // received at all is not counted.
        if (!hardFault()) violation("fire " + std::to_string(n) + " of a page not decoded");
        if (n > static_cast<int>(scope_.size())) return;
    }
    scope_[static_cast<size_t>(n - 1)].fired = true;
    job_.firedInScope = n;
    anyFired_ = true;
    // Printing starts before faults are checked, because a fault tied to a page strikes only while
    // that page is printing.
    startNextPrint();
    strikeDue();
}

// ---- The clock ----

void TestPrinter::startNextPrint() {
    if (printing_ >= 0 || !running()) return;
    for (size_t i = 0; i < scope_.size(); ++i) {
        if (scope_[i].fired && !scope_[i].out && scope_[i].decoded) {
            printing_ = static_cast<int>(i);
            printLeft_ = config_.pageSeconds;
            // Counts starts, so a page lost to a fault and printed again in a later scope adds two
            // here and one to pushout_.
            printingCount_ = static_cast<uint16_t>(printingCount_ + 1);
            return;
        }
        // The first page not yet out blocks those behind it, even if they are fired and decoded.
        if (!scope_[i].out) return; // pages come out in order
    }
}

// Needs a page in printing_. The page's entry stays in scope_ after its raster is moved away,
// because fire numbers and page order rely on positions there.
void TestPrinter::pageOut() {
    ScopePage& page = scope_[static_cast<size_t>(printing_)];
    page.out = true;
    printing_ = -1;
    job_.completedInScope += 1;
    job_.out += 1;
    pushout_ = static_cast<uint16_t>(pushout_ + 1);
    PrintedPage out;
    out.jobPage = job_.out;
    out.lineSize = page.lineSize;
    out.lines = page.lines;
    out.paperWidthPx = page.paperWidthPx;
    out.paperHeightPx = page.paperHeightPx;
    out.raster = std::move(page.raster);
    printed_.push_back(std::move(out));
    if (job_.out > job_.declared)
        violation("page " + std::to_string(job_.out) + " out of a job of " + std::to_string(job_.declared));
    // Covers an E0A9 that came while pages were still printing; onE0A9 handles the case where all
    // were out already.
    if (job_.finalized && job_.closeOrdered && job_.out >= job_.declared) {
        job_.end = End::finishing;
        job_.endLeft = config_.finishSeconds;
    }
}

void TestPrinter::closeJob() {
    job_ = Job{};
    scope_.clear();
    intake_ = Intake{};
    printing_ = -1;
    // The count also shifts the sequence byte of the next job. The decoding, printing and pushout
    // counters are left running.
    jobsClosed_ += 1;
}

void TestPrinter::strike(ActiveFault& f) {
    f.struck = true;
    // An infinite `lasting` stays infinite however much time is taken off, so such a fault is
    // never fixed by the clock.
    f.left = f.script.lasting;
    if (isHard(f.script.kind)) printing_ = -1; // the sheet in the printer never comes out
}

void TestPrinter::strikeDue() {
    for (ActiveFault& f : faults_) {
        if (f.struck) continue;
        if (!isTimed(f.script.kind)) {
            f.struck = true; // quirks hold from power-on
            continue;
        }
        // With atPage 3 the fault strikes when two pages of the job are out and another is
        // printing. Each fault strikes once.
        const bool due = f.script.atPage > 0 ? (printing_ >= 0 && job_.out + 1 == f.script.atPage)
                                             : clock_ + tick >= f.script.atTime;
        if (due) strike(f);
    }
}

// Gives the time left to the nearest change, or infinity when nothing is pending, in which case
// advanceTo goes straight to its target.
double TestPrinter::nextEvent() const {
    double next = std::numeric_limits<double>::infinity();
    auto consider = [&](double left) {
        // Expired timers are left out; returning zero would let advanceTo loop without moving the
        // clock.
        if (left > tick) next = std::min(next, left);
    };
    for (const ActiveFault& f : faults_) {
        if (!f.struck && isTimed(f.script.kind) && f.script.atPage == 0) consider(f.script.atTime - clock_);
        if (f.struck && !f.done && !f.fixed) consider(f.left);
        if (f.jamMidLeft > 0) consider(f.jamMidLeft);
    }
    if (running()) {
        for (const ScopePage& page : scope_) {
            if (!page.decoded) {
                if (roomToDecode()) consider(page.decodeLeft);
                // Pages are decoded one at a time, so only the first undecoded page has a running
                // timer.
                break;
            }
        }
        if (printing_ >= 0) consider(printLeft_);
    }
    if (job_.open && job_.end != End::none && !(job_.end == End::finishing && quirk(PrinterFault::finishingForever))) {
        consider(job_.endLeft);
    }
    return next;
}

// Expects dt to be no longer than nextEvent() gives, since a timer that runs past its end does not
// pass the excess on to the next stage.
void TestPrinter::step(double dt) {
    for (ActiveFault& f : faults_) {
        if (f.jamMidLeft > 0) {
            f.jamMidLeft -= dt;
            if (f.jamMidLeft <= tick) {
                f.jamMidLeft = -1;
                f.jamMid = true;
            }
        }
        if (!f.struck || f.done || f.fixed) continue;
        f.left -= dt;
        if (f.left <= tick) {
            f.fixed = true;
            // A fault between jobs, or one that needs nothing from the host, simply ends.
            if (isSoft(f.script.kind) || !job_.open) f.done = true;
        }
    }
    if (running()) {
        for (ScopePage& page : scope_) {
            if (page.decoded) continue;
            if (!roomToDecode()) break;
            page.decodeLeft -= dt;
            if (page.decodeLeft <= tick) {
                page.decoded = true;
                decoding_ = static_cast<uint16_t>(decoding_ + 1);
            }
            // One page at most is decoded per step. Decoding goes before pageOut, so room freed by
            // a page leaving is used from the next step on.
            break;
        }
        if (printing_ >= 0) {
            printLeft_ -= dt;
            if (printLeft_ <= tick) pageOut();
        }
        // Called after the time was taken off, so a page starting now keeps its full pageSeconds.
        startNextPrint();
    }
    // finishingForever freezes only the finishing state; a canceled job goes directly to closing
    // and still ends.
    if (job_.open && job_.end != End::none && !(job_.end == End::finishing && quirk(PrinterFault::finishingForever))) {
        job_.endLeft -= dt;
        if (job_.endLeft <= tick) {
            if (job_.end == End::finishing) {
                job_.end = End::closing;
                job_.endLeft = config_.closeSeconds;
            } else {
                closeJob();
            }
        }
    }
}

void TestPrinter::advanceTo(double time) {
    strikeDue();
    // Handles timers already at zero, which nextEvent leaves out, such as a page received with
    // decodeSeconds 0.
    step(0);
    while (clock_ < time) {
        const double dt = std::min(time - clock_, nextEvent());
        step(dt);
        clock_ += dt;
        // Runs after the clock has moved, since timed faults compare against clock_, and after
        // step, which may have started the page a fault waits for.
        strikeDue();
    }
}

// ---- Status ----

Bytes TestPrinter::statusBytes() const {
    Bytes s(64, 0);
    s[0] = 0xA8;
    s[1] = 0xA0;
    s[2] = 64;
    uint8_t gate = 0x10;
    unsigned s1 = 0, s2 = 0, s3 = 0, s4 = 0x56, s5 = 0;
    uint8_t flags = 0, held = 0, inJob = 0;
    unsigned counter = 0;
    if (!job_.open) {
        if (quirk(PrinterFault::finishingForever)) s1 = 0x0004;
    } else if (job_.end != End::none) {
        // During the ending s4 is already 0x56 as at idle; the gate 0x00 and the nonzero job
        // counter are what show the job as still open.
        gate = 0x00;
        s1 = job_.end == End::finishing ? 0x0004 : 0;
        counter = job_.number;
    } else {
        s4 = 0x57;
        gate = job_.scopeOpen ? 0x00 : (quirk(PrinterFault::noScope) ? 0x02 : 0x10);
        s1 = printing_ >= 0 ? 0x0080 : 0;
        counter = job_.number;
        // Pages still to come out: 5 declared and 2 out gives 3.
        inJob = static_cast<uint8_t>(std::clamp(job_.declared - job_.out, 0, 255));
    }
    if (quirk(PrinterFault::neverReady)) s3 = 0x1080;
    bool noPaperMarks = false;
    // Faults overwrite the job's values in the order they were scripted, so with two active at
    // once the later one decides the gate and s1.
    for (const ActiveFault& f : faults_) {
        if (!f.struck || f.done) continue;
        const bool resumable = f.settled && f.fixed && job_.open;
        switch (f.script.kind) {
        case PrinterFault::paperOut:
            if (resumable) {
                gate = 0x10;
                s1 = 0x0020;
                s3 = 0;
            } else {
                gate = 0x02;
                // Settling clears s1 at once, but the gate and the paper marks stay until paper is
                // back, so s1 alone does not tell the host that it may resume.
                s1 = f.settled ? 0 : 0x4004;
                noPaperMarks = true;
            }
            break;
        case PrinterFault::jam:
            if (resumable) {
                gate = 0x10;
                s1 = 0;
                s3 = 0;
            } else {
                s4 = 0x5F;
                flags |= 0x01;
                gate = 0x02;
                s1 = 0;
                s2 = f.jamMid ? 0x0180 : 0;
            }
            break;
        case PrinterFault::jamVariant:
            // Does not look at `settled`: time alone brings the resume frame for this form.
            if (f.fixed && job_.open) {
                gate = 0x10;
                s1 = 0;
                s3 = 0;
            } else {
                s4 = 0x5D;
                flags |= 0x01;
                gate = 0x13;
            }
            break;
        case PrinterFault::coverOpen:
        case PrinterFault::noCartridge:
            if (resumable) {
                gate = 0x10;
                s1 = 0;
                s3 = 0;
            } else {
                flags |= f.script.kind == PrinterFault::coverOpen ? 0x40 : 0x20;
                if (f.script.kind == PrinterFault::coverOpen) s5 = 0x0080;
                gate = 0x12;
                s1 = f.settled ? 0 : 0x4000;
            }
            break;
        // Reads s4 as left by the faults before it, so a jam scripted earlier makes this 0x1080
        // even in a job.
        case PrinterFault::warming: s3 = s4 == 0x57 ? 0x1000 : 0x1080; break;
        case PrinterFault::cleaning:
            if (s4 == 0x57) gate = 0x12;
            s3 = 0x0004;
            break;
        case PrinterFault::paused: held = 1; break;
        case PrinterFault::serviceError: s[6] = 8; break;
        default: break;
        }
    }
    s[4] = gate;
    put16(s, 12, s1);
    put16(s, 14, s2);
    put16(s, 16, s3);
    // The flags share byte 17 with the high byte of s3, so they are merged after s3 is written: s3
    // 0x1000 with flag 0x40 gives 0x50.
    s[17] = static_cast<uint8_t>(s[17] | flags);
    put16(s, 18, decoding_);
    put16(s, 20, printingCount_);
    put16(s, 22, pushout_);
    // This count restarts with each scope, while the one at offset 48 runs over the whole job.
    // After a fault with 2 pages out, a new scope shows 0 here and 2 there.
    put16(s, 24, job_.open ? static_cast<unsigned>(job_.completedInScope) : 0);
    put16(s, 28, s4);
    put16(s, 30, s5);
    put16(s, 32, counter);
    if (noPaperMarks) {
        s[34] = 2;
        s[42] = 1;
    }
    s[43] = held;
    s[44] = inJob;
    put16(s, 48, job_.open ? static_cast<unsigned>(job_.out) : 0);
    return s;
}

} // namespace orlix
