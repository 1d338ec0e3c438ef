// Turning the printer's status bytes into a condition and a log line.
#include "OrlixCore/Capt/CaptStatus.hpp"

#include <cstdio>

namespace orlix {

std::optional<CaptStatus> CaptStatus::make(Bytes bytes) {
    if (bytes.size() < 50) return std::nullopt;
    return CaptStatus(std::move(bytes));
}

bool shortReplyReportsNoPaper(const std::optional<Bytes>& shortReply) {
    return shortReply && shortReply->size() >= 7 && ((*shortReply)[6] & 0x40) == 0;
}

CaptCondition CaptStatus::condition(const std::optional<Bytes>& shortReply) const {
    const uint8_t flags = raw_[17];
    if (raw_[6] == 8) return CaptCondition::serviceError;
    if (s4() == engine::service && s3() == 0x0002) return CaptCondition::serviceError;
    if (s4() == engine::jamOrBusyHeld && (flags & 0x01)) return CaptCondition::jam;
    if (s4() == engine::jamOrBusy && (flags & 0x01) && gate() == 0x13) return CaptCondition::jam;
    if (s3() == 0x1080) return CaptCondition::warming;
    if ((flags & 0x40) && s5() == 0x0080) return CaptCondition::coverOpen;
    if (flags & 0x20) return CaptCondition::noCartridge;
    // A reloaded tray outranks a short reply that still says no paper.
    if (gate() == 0x10 && s1() == 0x0020) return CaptCondition::paperReloaded;
    if (shortReplyReportsNoPaper(shortReply)) return CaptCondition::paperOut;
    if (paperOutWait()) return CaptCondition::paperOut;
    if (gate() == 0x02 && s1() == 0x4004) return CaptCondition::paperOut;
    if (held() == 1) return CaptCondition::paused;
    if (jobActive() && s3() == 0x1000) return CaptCondition::warming;
    if (jobActive() && gate() == 0x12 && s3() == 0x0004) return CaptCondition::cleaning;
    if (jobActive() && (s1() == 0x0004 || s1() == 0x0080 || s1() == 0x0084)) return CaptCondition::printing;
    if (jobActive() && gate() == 0x10 && s1() == 0x0000) return CaptCondition::waitingInit;
    if (isIdle() && s1() == 0x0004) return CaptCondition::finishing;
    if (jobActive()) return CaptCondition::printing;
    return CaptCondition::ready;
}

std::string CaptStatus::description() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "gate %02X beat %02X S1 %04X S2 %04X S3 %04X S4 %04X S5 %04X"
                  " dec %u prt %u push %u done %u job %u held %u left %u ppd %u",
                  gate(), beat(), s1(), s2(), s3(), s4(), s5(), decoding(), printingCount(), pushout(), completed(),
                  jobCounter(), held(), pagesInJob(), perPageDone());
    return line;
}

} // namespace orlix
