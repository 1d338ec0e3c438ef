// What the session reads in the printer's replies besides the status: whether the status changed (the
// poll), the job's sequence byte (the job's opening) and the failing unit (the service query).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "OrlixCore/Capt/CaptLink.hpp"

namespace orlix::CaptReplies {

inline constexpr int maxReply = 512; // the most bytes one read of a reply takes

// E0A0: bit 0 of byte 5 says the status changed since the last poll.
inline constexpr size_t changedAt = 5;
inline constexpr uint8_t changedBit = 0x01;
// A2A0 with 0: byte 6 is the job's sequence byte, carried by every later job header.
inline constexpr size_t sequenceAt = 6;
inline constexpr uint8_t sequenceUnsaid = 1; // the sequence byte when the reply does not carry one
// A2A2: byte 9 names the failing unit.
inline constexpr size_t unitAt = 9;

// Whether the poll's reply says the status changed; a missing or short reply says not.
bool statusChanged(const std::optional<Bytes>& poll);
// The job's sequence byte from the reply that opened it.
uint8_t jobSequence(const std::optional<Bytes>& opened);
// The unit the service query's reply names; none when the reply is missing or short.
std::optional<uint8_t> failingUnit(const std::optional<Bytes>& reply);

} // namespace orlix::CaptReplies
