// The printer's full status reply, named byte by byte, with the tests the session steers by; and a
// status look (full status plus the short reply) for the printer worker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "OrlixCore/Capt/CaptCondition.hpp"
#include "OrlixCore/Capt/CaptLink.hpp"

namespace orlix {

// The engine states the printer reports in `s4`.
namespace engine {
inline constexpr uint16_t idle = 0x56;
inline constexpr uint16_t jobActive = 0x57;
inline constexpr uint16_t service = 0x59;
inline constexpr uint16_t jamOrBusy = 0x5D;
inline constexpr uint16_t jamOrBusyHeld = 0x5F;
} // namespace engine

class CaptStatus {
public:
    // A status from an A0A8 reply of at least 50 bytes; none for anything shorter. Extra bytes are
    // kept and ignored.
    static std::optional<CaptStatus> make(Bytes bytes);

    const Bytes& raw() const { return raw_; }

    uint8_t gate() const { return raw_[4]; }
    uint8_t beat() const { return raw_[5]; }
    bool serviceMarker() const { return raw_[6] == 8; }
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

    bool jobActive() const { return s4() == engine::jobActive; }
    bool isIdle() const { return s4() == engine::idle; }
    bool engineJamOrBusy() const { return s4() == engine::jamOrBusy || s4() == engine::jamOrBusyHeld; }
    bool isService() const { return serviceMarker() || (s4() == engine::service && s3() == 0x0002); }
    bool needsSettle() const { return (gate() == 0x12 && s1() == 0x4000) || (gate() == 0x02 && s1() == 0x4004); }
    bool isJam() const { return s4() == engine::jamOrBusyHeld && (raw_[17] & 0x01) != 0; }
    bool jamMid() const { return isJam() && s2() == 0x0180; }
    bool resumeFrame() const {
        return gate() == 0x10 && held() == 0 && jobActive() && jobCounter() != 0 && (s3() == 0 || s1() == 0x0020);
    }
    bool paperOutWait() const { return paperMark34() == 2 && paperMark42() == 1 && s1() != 0x0020; }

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
