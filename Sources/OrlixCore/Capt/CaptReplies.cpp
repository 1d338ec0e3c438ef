// Reading the replies the session keeps: a reply too short for its byte says nothing.
#include "OrlixCore/Capt/CaptReplies.hpp"

namespace orlix::CaptReplies {

namespace {

std::optional<uint8_t> byteAt(const std::optional<Bytes>& reply, size_t at) {
    if (!reply || reply->size() <= at) return std::nullopt;
    return (*reply)[at];
}

} // namespace

bool statusChanged(const std::optional<Bytes>& poll) {
    const std::optional<uint8_t> flags = byteAt(poll, changedAt);
    return flags && (*flags & changedBit) != 0;
}

uint8_t jobSequence(const std::optional<Bytes>& opened) { return byteAt(opened, sequenceAt).value_or(sequenceUnsaid); }

std::optional<uint8_t> failingUnit(const std::optional<Bytes>& reply) { return byteAt(reply, unitAt); }

} // namespace orlix::CaptReplies
