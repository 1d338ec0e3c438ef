// The printer's full status reply, named byte by byte, with the tests the session steers by; and a
// status look (full status plus the short reply) for the printer worker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "OrlixCore/Capt/CaptCondition.hpp"
#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Capt/CaptStatusBytes.hpp"

namespace orlix {

class CaptStatus {
public:
    static constexpr size_t minLength = 50; // the shortest A0A8 reply that is a status

    // A status from an A0A8 reply of at least minLength bytes; none for anything shorter. Extra bytes
    // are kept and ignored.
    static std::optional<CaptStatus> make(Bytes bytes);

    const Bytes& raw() const { return raw_; }

    uint8_t gate() const { return raw_[4]; }
    uint8_t beat() const { return raw_[5]; }
    bool serviceMarker() const { return raw_[statusMark::serviceAt] == statusMark::service; }
    uint16_t s1() const { return u16(12); }
    uint16_t s2() const { return u16(14); }
    uint16_t s3() const { return u16(16); }
    uint16_t decoding() const { return u16(18); }
    uint16_t printingCount() const { return u16(20); }
    uint16_t pushout() const { return u16(22); }
    uint16_t completed() const { return u16(24); }
    uint16_t s4() const { return u16(28); }
    uint16_t s5() const { return u16(30); }
    uint16_t jobCounter() const { return u16(32); }
    uint8_t paperMark34() const { return raw_[34]; }
    uint8_t paperMark42() const { return raw_[42]; }
    uint8_t held() const { return raw_[43]; }
    uint8_t pagesInJob() const { return raw_[44]; }
    uint16_t perPageDone() const { return u16(48); }
    bool flag(uint8_t bit) const { return (raw_[statusFlag::at] & bit) != 0; }

    bool jobActive() const { return s4() == engine::jobActive; }
    bool isIdle() const { return s4() == engine::idle; }
    bool engineJamOrBusy() const { return s4() == engine::jamOrBusy || s4() == engine::jamOrBusyHeld; }
    bool isService() const { return serviceMarker() || (s4() == engine::service && s3() == activity::service); }
    bool needsSettle() const {
        return (gate() == gate::faultNoScope && s1() == subState::faultToSettle) ||
            (gate() == gate::fault && s1() == subState::paperOutFault);
    }
    bool isJam() const { return s4() == engine::jamOrBusyHeld && flag(statusFlag::jam); }
    bool jamMid() const { return isJam() && s2() == jamStage::redeclarable; }
    bool resumeFrame() const {
        return noScope() && !heldAtAll() && jobActive() && jobCounter() != 0 &&
            (s3() == activity::none || s1() == subState::paperReloaded);
    }
    bool paperOutWait() const {
        return paperMark34() == statusMark::paperOut34 && paperMark42() == statusMark::paperOut42 &&
            s1() != subState::paperReloaded;
    }

    // More of what the session steers by: the gate, how busy the printer is, whether sheets move.
    bool scopeOpen() const { return gate() == gate::scopeOpen && jobActive(); }
    bool noScope() const { return gate() == gate::noScope; }
    bool gateShowsFault() const { return gate() == gate::fault || gate() == gate::faultNoScope; }
    // Busy: the gate's busy bit, a jam or busy engine, or any activity.
    bool busy() const { return (gate() & gate::busyBit) != 0 || engineJamOrBusy() || s3() != activity::none; }
    // Sheets are still under way (the printer prints or finishes).
    bool sheetsMoving() const { return s1() == subState::sheetsMoving; }
    // Idle with nothing under way: a job ended on the printer.
    bool idleAndStill() const { return isIdle() && s1() == subState::idle; }
    // The `held` byte: exactly 1 is a held job; anything but 0 keeps a scope from being opened.
    bool jobHeld() const { return held() == statusMark::jobHeld; }
    bool heldAtAll() const { return held() != statusMark::notHeld; }

    // The printer's condition, given the short status reply when one was read.
    CaptCondition condition(const std::optional<Bytes>& shortReply) const;
    // One line for the log.
    std::string description() const;

private:
    explicit CaptStatus(Bytes raw) : raw_(std::move(raw)) {}
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(raw_[at] | (raw_[at + 1] << 8)); }

    Bytes raw_;
};

// Whether a short status reply (A0A1) says the printer has no paper.
bool shortReplyReportsNoPaper(const std::optional<Bytes>& shortReply);

// One status look: the full status and the short reply (absent when none was read). The short reply
// is the field the format calls `short`, a reserved word here.
struct CaptSnapshot {
    CaptStatus status;
    std::optional<Bytes> shortReply;

    CaptCondition condition() const { return status.condition(shortReply); }
};

} // namespace orlix
