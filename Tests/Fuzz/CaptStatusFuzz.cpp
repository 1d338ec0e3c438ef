// libFuzzer target for the status decoder: the bytes come from the printer, and a printer on a bad
// cable or in an odd state can send anything. No reply may crash the reader, and what it reads must
// be a status of at least 50 bytes with a condition and a log line; the other replies the session
// reads may be anything too.
#include "OrlixCore/Capt/CaptReplies.hpp"
#include "OrlixCore/Capt/CaptStatus.hpp"

#include "Tests/Fuzz/FuzzTarget.hpp"

namespace orlix::fuzz {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
    // The first byte picks whether a short reply comes along and how long it is.
    std::optional<Bytes> shortReply;
    if (size > 0 && (data[0] & 0x80) != 0) {
        const std::size_t n = std::min<std::size_t>(data[0] & 0x0F, size - 1);
        shortReply = Bytes(data + 1, data + 1 + n);
    }
    const auto status = CaptStatus::make(Bytes(data, data + size));
    require(status.has_value() == (size >= 50));
    if (!status) return;
    require(status->raw().size() == size);
    (void)status->condition(shortReply);
    (void)status->condition(std::nullopt);
    require(!status->description().empty());
    (void)status->resumeFrame();
    (void)status->paperOutWait();
    (void)status->jamMid();
    (void)status->busy();
    (void)status->scopeOpen();
    (void)status->gateShowsFault();
    (void)status->idleAndStill();
    (void)shortReplyReportsNoPaper(shortReply);
    // The same bytes as the session's other replies: too short for their byte, they say nothing.
    const std::optional<Bytes> reply = shortReply;
    require(CaptReplies::statusChanged(reply) == (reply && reply->size() > 5 && ((*reply)[5] & 1) != 0));
    require(CaptReplies::failingUnit(reply).has_value() == (reply && reply->size() > 9));
}

} // namespace orlix::fuzz
