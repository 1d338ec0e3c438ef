// Turning the printer's status bytes into a condition and a log line.
#include "OrlixCore/Capt/CaptStatus.hpp"

#include <cstdio>

namespace orlix {

// Accepts a reply only if it is long enough for the fixed-offset accessors, then sorts its bytes
// into one condition through an ordered list of rules. Faults come before the job states, so an
// active job with a fault is not reported as printing. The short reply is optional and only adds
// evidence of missing paper.
std::optional<CaptStatus> CaptStatus::make(Bytes bytes) {
    // The highest field read is perPageDone at bytes 48 and 49, so 50 bytes keep the accessors in
    // bounds.
    if (bytes.size() < minLength) return std::nullopt;
    return CaptStatus(std::move(bytes));
}

bool shortReplyReportsNoPaper(const std::optional<Bytes>& shortReply) {
    // A missing reply, or one of six bytes or fewer, says nothing about paper and gives false.
    return shortReply && shortReply->size() > shortStatus::paperAt &&
        ((*shortReply)[shortStatus::paperAt] & shortStatus::paperBit) == 0;
}

// The first rule that matches gives the condition; the order is part of the meaning.
CaptCondition CaptStatus::condition(const std::optional<Bytes>& shortReply) const {
    if (serviceMarker()) return CaptCondition::serviceError;
    if (s4() == engine::service && s3() == activity::service) return CaptCondition::serviceError;
    if (s4() == engine::jamOrBusyHeld && flag(statusFlag::jam)) return CaptCondition::jam;
    // This engine state also occurs when merely busy, so the gate must confirm the jam as well as
    // the flag.
    if (s4() == engine::jamOrBusy && flag(statusFlag::jam) && gate() == gate::jam) return CaptCondition::jam;
    if (s3() == activity::warming) return CaptCondition::warming;
    if (flag(statusFlag::cover) && s5() == cover::open) return CaptCondition::coverOpen;
    if (flag(statusFlag::noCartridge)) return CaptCondition::noCartridge;
    // A reloaded tray outranks a short reply that still says no paper.
    if (noScope() && s1() == subState::paperReloaded) return CaptCondition::paperReloaded;
    if (shortReplyReportsNoPaper(shortReply)) return CaptCondition::paperOut;
    if (paperOutWait()) return CaptCondition::paperOut;
    if (gate() == gate::fault && s1() == subState::paperOutFault) return CaptCondition::paperOut;
    if (jobHeld()) return CaptCondition::paused;
    if (jobActive() && s3() == activity::warmingInJob) return CaptCondition::warming;
    if (jobActive() && gate() == gate::faultNoScope && s3() == activity::cleaning) return CaptCondition::cleaning;
    if (jobActive() && (sheetsMoving() || s1() == subState::printing || s1() == subState::printingSheetsMoving)) {
        return CaptCondition::printing;
    }
    // This must precede the general jobActive rule below, which would call the waiting job
    // printing.
    if (jobActive() && noScope() && s1() == subState::idle) return CaptCondition::waitingInit;
    if (isIdle() && sheetsMoving()) return CaptCondition::finishing;
    if (jobActive()) return CaptCondition::printing;
    // Ready is also the answer for combinations no rule names, so it does not prove the gate is
    // free of a fault.
    return CaptCondition::ready;
}

std::string CaptStatus::description() const {
    char line[256];
    // With every field at its widest the line is 135 characters, well inside the buffer; a longer
    // one would be cut off by snprintf.
    std::snprintf(line, sizeof line,
                  "gate %02X beat %02X S1 %04X S2 %04X S3 %04X S4 %04X S5 %04X"
                  " dec %u prt %u push %u done %u job %u held %u left %u ppd %u",
                  gate(), beat(), s1(), s2(), s3(), s4(), s5(), decoding(), printingCount(), pushout(), completed(),
                  jobCounter(), held(), pagesInJob(), perPageDone());
    return line;
}

} // namespace orlix
