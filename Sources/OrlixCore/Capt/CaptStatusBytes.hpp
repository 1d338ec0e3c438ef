// The values the printer's status bytes take, named for what the printer means by them. The fields
// they belong to are CaptStatus's accessors; a value means what is said here only with the company
// its comment names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orlix {

// `s4`: the engine's state.
namespace engine {
inline constexpr uint16_t idle = 0x56;
inline constexpr uint16_t jobActive = 0x57;
inline constexpr uint16_t service = 0x59;       // with `s3` activity::service: a service error
inline constexpr uint16_t jamOrBusy = 0x5D;     // with the jam flag and `gate` gate::jam: a jam
inline constexpr uint16_t jamOrBusyHeld = 0x5F; // with the jam flag: a jam
} // namespace engine

// `gate` (byte 4): the printer's page gate.
namespace gate {
inline constexpr uint8_t scopeOpen = 0x00;    // with `s4` engine::jobActive: a page scope is open
inline constexpr uint8_t noScope = 0x10;      // firing held back, a scope may be opened; a closed job ends here
inline constexpr uint8_t fault = 0x02;        // with `s1` subState::paperOutFault: paper ran out, to be settled
inline constexpr uint8_t faultNoScope = 0x12; // with `s1` subState::faultToSettle: a fault to be settled
inline constexpr uint8_t jam = 0x13;          // with `s4` engine::jamOrBusy and the jam flag: a jam
inline constexpr uint8_t busyBit = 0x02;      // set: the printer is busy
} // namespace gate

// `s1`: the sub-state of the job in the printer.
namespace subState {
inline constexpr uint16_t idle = 0x0000;
inline constexpr uint16_t sheetsMoving = 0x0004;         // sheets under way: printing, or finishing when idle
inline constexpr uint16_t printing = 0x0080;             // printing
inline constexpr uint16_t printingSheetsMoving = 0x0084; // printing, pages still coming out
inline constexpr uint16_t paperReloaded = 0x0020;        // with `gate` gate::noScope: paper put back
inline constexpr uint16_t faultToSettle = 0x4000;        // with `gate` gate::faultNoScope
inline constexpr uint16_t paperOutFault = 0x4004;        // with `gate` gate::fault
} // namespace subState

// `s2`: how far a jam has gone.
namespace jamStage {
inline constexpr uint16_t redeclarable = 0x0180; // the job may be declared again
} // namespace jamStage

// `s3`: what the engine is busy with; any value but none is busy.
namespace activity {
inline constexpr uint16_t none = 0x0000;
inline constexpr uint16_t warming = 0x1080;
inline constexpr uint16_t warmingInJob = 0x1000; // with `s4` engine::jobActive
inline constexpr uint16_t cleaning = 0x0004;     // with `s4` engine::jobActive and `gate` gate::faultNoScope
inline constexpr uint16_t service = 0x0002;      // with `s4` engine::service
} // namespace activity

// Byte 17, the high byte of `s3`, is also a set of flags.
namespace statusFlag {
inline constexpr size_t at = 17;
inline constexpr uint8_t jam = 0x01;
inline constexpr uint8_t noCartridge = 0x20;
inline constexpr uint8_t cover = 0x40; // with `s5` cover::open: the cover is open
} // namespace statusFlag

// `s5`.
namespace cover {
inline constexpr uint16_t open = 0x0080; // with the cover flag
} // namespace cover

// Single bytes that mark a state.
namespace statusMark {
inline constexpr size_t serviceAt = 6;
inline constexpr uint8_t service = 8;    // byte 6: a service error, whatever else the status says
inline constexpr uint8_t paperOut34 = 2; // `paperMark34`, with paperOut42: out of paper
inline constexpr uint8_t paperOut42 = 1; // `paperMark42` (unless `s1` says the paper was put back)
inline constexpr uint8_t jobHeld = 1;    // `held`: the printer holds (pauses) the job
inline constexpr uint8_t notHeld = 0;
} // namespace statusMark

// The short status (A0A1 reply): bit 0x40 of byte 6 says the printer has paper.
namespace shortStatus {
inline constexpr size_t paperAt = 6;
inline constexpr uint8_t paperBit = 0x40;
} // namespace shortStatus

} // namespace orlix
