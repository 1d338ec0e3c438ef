// The command exchange with the printer: one packet out, its reply in, stale replies skipped, and
// the status reads every other step is built on.
#include <string>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptReplies.hpp"
#include "OrlixCore/Capt/CaptSession.hpp"
#include "OrlixCore/Capt/CaptSessionWaits.hpp"

namespace orlix {

// Sends a packet over the link and, when asked, collects the reply that carries the packet's first
// two bytes. The status reads go through that exchange and leave their results in st and a0a1,
// which the condition tests and the job counter then use. Code that dereferences st therefore
// needs a successful status read first. Page counters kept per scope are turned into job-wide
// numbers when a result or a progress report is built.
CaptSession::CaptSession(CaptLink& link, LogFn log)
    : link(link), log(log ? std::move(log) : [](const std::string&) {}) {}

std::optional<Bytes> CaptSession::cmd(const Bytes& packet, bool readReply) {
    link.send(packet);
    bytes += static_cast<int64_t>(packet.size());
    if (!readReply) return std::nullopt;
    const std::string name = CaptPackets::name(packet);
    for (int stale = 0;; ++stale) {
        // The time-out applies to each read, so a reply in several transfers, or one behind stale
        // replies, may take longer in all.
        std::optional<Bytes> first = link.receive(CaptReplies::maxReply, replyTimeout);
        if (!first) {
            throw CaptLinkError("no reply to " + name + " within " +
                                std::to_string(static_cast<long long>(replyTimeout)) + " s");
        }
        Bytes reply = std::move(*first);
        if (reply.size() < CaptPackets::headerLength) {
            throw CaptLinkError("short reply (" + std::to_string(reply.size()) + " B) to " + name);
        }
        // Bytes 2 and 3 give the whole reply's length, header included, low byte first: 0x38 0x01
        // announces 312 bytes.
        const size_t announced = reply[2] | (reply[3] << 8);
        while (reply.size() < announced) {
            std::optional<Bytes> more = link.receive(CaptReplies::maxReply, replyTimeout);
            if (!more) {
                throw CaptLinkError("the reply to " + name + " stopped after " + std::to_string(reply.size()) + " of " +
                                    std::to_string(announced) + " B");
            }
            // An empty transfer adds nothing, so accepting it could keep this loop turning without
            // end.
            if (more->empty()) throw CaptLinkError("empty transfer inside the reply to " + name);
            reply.insert(reply.end(), more->begin(), more->end());
        }
        if (reply[0] == packet[0] && reply[1] == packet[1]) return reply;
        log("capt: stale reply " + CaptPackets::name(reply) + " while waiting for " + name + " - skipped");
        // The count starts at 0, so three stale replies are passed over and the fourth throws.
        if (stale == CaptSessionWaits::staleRepliesSkipped)
            throw CaptLinkError("the reply to " + name + " never came (out of step)");
    }
}

void CaptSession::drain() {
    for (int i = 0; i < CaptSessionWaits::drainReads; ++i) {
        std::optional<Bytes> got = link.receive(CaptReplies::maxReply, CaptSessionWaits::drainRead);
        // Silence or an empty transfer means the input is drained; the read count bounds a printer
        // that keeps talking.
        if (!got || got->empty()) return;
    }
}

const CaptStatus& CaptSession::statusRead(const char* why) {
    std::optional<Bytes> reply = cmd(CaptPackets::A0A8, true);
    std::optional<CaptStatus> parsed = reply ? CaptStatus::make(std::move(*reply)) : std::nullopt;
    // The throw comes before st is replaced, so a failed read leaves the previous status and its
    // time in place.
    if (!parsed) throw CaptLinkError(why);
    st = std::move(parsed);
    lastStatus = link.now();
    return *st;
}

void CaptSession::status() { statusRead("A0A8 reply too short"); }

void CaptSession::statusAndShort() {
    status();
    a0a1 = cmd(CaptPackets::A0A1, true);
}

CaptSnapshot CaptSession::readStatus() {
    statusAndShort();
    return CaptSnapshot{*st, a0a1};
}

uint8_t CaptSession::counterOrOne() const {
    // Without a status, or with a counter of 0, the answer is 1; otherwise it is the low byte, so
    // 0x0123 gives 0x23.
    const uint16_t counter = st ? st->jobCounter() : 0;
    return static_cast<uint8_t>(counter == 0 ? 1 : counter & 0xFF);
}

CaptResult CaptSession::result(CaptOutcome outcome, CaptFailure failure, std::string detail) const {
    CaptResult r;
    r.outcome = outcome;
    r.failure = failure;
    r.pagesDone = done;
    // fired restarts at 0 with each scope, so the pages before the scope are added: scopeFirst 3
    // and fired 2 give 5.
    r.pagesFired = scopeFirst + fired;
    r.serviceUnit = serviceUnit;
    r.bytes = bytes;
    r.detail = std::move(detail);
    return r;
}

void CaptSession::report(const ProgressFn& progress, CaptPhase phase, std::optional<CaptCondition> condition) {
    if (!progress) return;
    CaptProgress p;
    p.phase = phase;
    p.pagesSent = std::min(scopeFirst + sentInScope, pages);
    p.pagesDone = done;
    p.pages = pages;
    p.condition = condition;
    p.bytes = bytes;
    progress(p);
}

// A resumed scope resets fired but not done, so a job with pages already out still reports
// printing.
CaptPhase CaptSession::sendingPhase() const { return fired > 0 || done > 0 ? CaptPhase::printing : CaptPhase::sending; }

} // namespace orlix
