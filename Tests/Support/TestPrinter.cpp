// The test printer's wire side: framing checks, the transcript, dispatch of every request, the
// replies and the link faults laid over them.
#include "Tests/Support/TestPrinter.hpp"

#include <algorithm>

#include "OrlixCore/Capt/CaptPackets.hpp"

namespace orlix {

namespace {

// Takes request bytes in and queues reply transfers, as the printer's end of the cable. write()
// cuts the stream into packets, writePacket() checks each header and passes the packet to
// handle(), which records it, acts on the opcode and mostly answers through reply(); read() then
// takes from the out_ queue. Link faults come in at two points: writePacket() for a failed write,
// reply() for the rest. After a failed write or a delivered read error dead_ is set, and later
// reads and writes fail. Protocol mistakes are gathered as violations and do not fail the write.
uint16_t opcodeOf(const Bytes& p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

TestPrinter::TestPrinter(TestPrinterConfig config) : config_(config) {
    decoding_ = config_.decodingStart;
    nextJobNumber_ = config_.jobNumber == 0 ? 1 : config_.jobNumber;
    // Starts as the current status, so E0A0 reports no change until something really differs.
    lastReported_ = statusBytes();
}

void TestPrinter::script(const FaultScript& fault) {
    ActiveFault f;
    f.script = fault;
    if (fault.kind == PrinterFault::staleJob || fault.kind == PrinterFault::staleJobStubborn) {
        job_ = Job{};
        job_.open = true;
        job_.stale = true;
        job_.number = 5;
        job_.seq = 9;
        job_.declared = 2;
    }
    faults_.push_back(f);
    // Comes last, so that a fault already due when it is scripted can strike at once.
    strikeDue();
}

void TestPrinter::script(const LinkFault& fault) { linkFaults_.push_back(PendingLinkFault{fault, false}); }

void TestPrinter::violation(const std::string& text) { violations_.push_back(text); }

void TestPrinter::record(const Bytes& packet) {
    TranscriptEntry e;
    e.time = clock_;
    e.name = CaptPackets::name(packet);
    e.size = packet.size();
    if (e.name != "C0A0") e.bytes = packet;
    transcript_.push_back(std::move(e));
}

bool TestPrinter::writePacket(const Bytes& packet) {
    if (dead_) return false;
    if (packet.size() < 4) {
        violation("a packet of " + std::to_string(packet.size()) + " B has no header");
        return true;
    }
    const size_t announced = packet[2] | (packet[3] << 8);
    if (announced != packet.size()) {
        // A wrong length is only noted: the packet still goes on to the handlers.
        violation(CaptPackets::name(packet) + ": length field " + std::to_string(announced) + " on a packet of " +
                  std::to_string(packet.size()) + " B");
    }
    for (PendingLinkFault& lf : linkFaults_) {
        if (lf.used || lf.fault.kind != LinkFaultKind::writeFailure) continue;
        if (!lf.fault.opcode.empty() && lf.fault.opcode != CaptPackets::name(packet)) continue;
        if (job_.out < lf.fault.afterPagesOut) continue;
        // Counted only for packets that pass the tests above, so with skip=4 the first four
        // matching ones go through and the fifth fails the write, unrecorded and unhandled.
        if (lf.fault.skip > 0) {
            lf.fault.skip -= 1;
            continue;
        }
        lf.used = true;
        dead_ = true;
        return false;
    }
    handle(packet);
    return true;
}

bool TestPrinter::write(const Bytes& bytes) {
    inBuffer_.insert(inBuffer_.end(), bytes.begin(), bytes.end());
    while (inBuffer_.size() >= 4) {
        const size_t announced = inBuffer_[2] | (inBuffer_[3] << 8);
        // A length of 0 would take nothing off the buffer and loop for ever, and without a usable
        // length the next packet's start is unknown, so everything buffered is dropped.
        if (announced < 4) {
            violation("length field " + std::to_string(announced) + " is shorter than a header");
            inBuffer_.clear();
            return true;
        }
        // The rest may come with the next call: a 6-byte packet sent as 4 and then 2 bytes is
        // handled on the second.
        if (inBuffer_.size() < announced) break;
        const Bytes packet(inBuffer_.begin(), inBuffer_.begin() + static_cast<ptrdiff_t>(announced));
        inBuffer_.erase(inBuffer_.begin(), inBuffer_.begin() + static_cast<ptrdiff_t>(announced));
        if (!writePacket(packet)) return false;
    }
    return !dead_;
}

PrinterRead TestPrinter::read(int max) {
    if (dead_) return PrinterRead{PrinterRead::Kind::error, {}};
    if (out_.empty()) return PrinterRead{PrinterRead::Kind::nothing, {}};
    PrinterRead& front = out_.front();
    // The link dies when the error is read, not when it is queued, so replies ahead of it are
    // still delivered.
    if (front.kind == PrinterRead::Kind::error) dead_ = true;
    if (front.kind != PrinterRead::Kind::data) {
        PrinterRead r = front;
        out_.pop_front();
        return r;
    }
    // One read never joins two transfers, but a small max splits one: 8 bytes read with max 6 give
    // 6, then 2.
    const size_t n = std::min(front.bytes.size(), static_cast<size_t>(std::max(max, 0)));
    PrinterRead r{PrinterRead::Kind::data, Bytes(front.bytes.begin(), front.bytes.begin() + static_cast<ptrdiff_t>(n))};
    front.bytes.erase(front.bytes.begin(), front.bytes.begin() + static_cast<ptrdiff_t>(n));
    if (front.bytes.empty()) out_.pop_front();
    return r;
}

Bytes TestPrinter::ack(const Bytes& request) const { return Bytes{request[0], request[1], 0x06, 0x00, 0x00, 0x00}; }

Bytes TestPrinter::shortStatus() const {
    const ActiveFault* paper = activeOf(PrinterFault::paperOut);
    // Paper counts as missing until the fault is both settled and fixed.
    const bool noPaper = paper && !(paper->settled && paper->fixed);
    return Bytes{0xA1, 0xA0, 0x08, 0x00, 0x00, 0x00, static_cast<uint8_t>(noPaper ? 0x00 : 0x40), 0x00};
}

void TestPrinter::reply(const Bytes& request, Bytes answer) {
    using K = LinkFaultKind;
    // At most one fault alters a reply: the first that matches with no skips left is used up and
    // ends the loop.
    for (PendingLinkFault& lf : linkFaults_) {
        if (lf.used || lf.fault.kind == K::writeFailure) continue;
        if (!lf.fault.opcode.empty() && lf.fault.opcode != CaptPackets::name(request)) continue;
        if (job_.out < lf.fault.afterPagesOut) continue;
        if (lf.fault.skip > 0) {
            lf.fault.skip -= 1;
            continue;
        }
        lf.used = true;
        const size_t half = answer.size() / 2;
        const Bytes first(answer.begin(), answer.begin() + static_cast<ptrdiff_t>(half));
        const Bytes rest(answer.begin() + static_cast<ptrdiff_t>(half), answer.end());
        switch (lf.fault.kind) {
        case K::noReply: return;
        case K::shortReply:
            // Three bytes, one short of the four-byte header.
            out_.push_back({PrinterRead::Kind::data, Bytes(answer.begin(), answer.begin() + 3)});
            return;
        case K::splitReply:
            out_.push_back({PrinterRead::Kind::data, first});
            out_.push_back({PrinterRead::Kind::data, rest});
            return;
        case K::stopReply: out_.push_back({PrinterRead::Kind::data, first}); return;
        case K::emptyTransfer:
            out_.push_back({PrinterRead::Kind::data, first});
            out_.push_back({PrinterRead::Kind::empty, {}});
            return;
        case K::staleReplies: {
            // The stale reply has to carry another opcode than the awaited one. shortStatus() is
            // itself the A0A1 answer, so that request gets an E0A0 answer instead.
            const Bytes stale =
                opcodeOf(request) == 0xA0A1 ? Bytes{0xA0, 0xE0, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00} : shortStatus();
            for (int i = 0; i < lf.fault.count; ++i) out_.push_back({PrinterRead::Kind::data, stale});
            break;
        }
        case K::shrunkReply: {
            Bytes cut(answer.begin(),
                      answer.begin() + std::min<ptrdiff_t>(lf.fault.count, static_cast<ptrdiff_t>(answer.size())));
            // The length field is made to agree with the cut, so 8 bytes cut to 6 announce 6;
            // under 4 bytes there is no whole field to write.
            if (cut.size() >= 4) {
                cut[2] = static_cast<uint8_t>(cut.size() & 0xFF);
                cut[3] = static_cast<uint8_t>(cut.size() >> 8);
            }
            out_.push_back({PrinterRead::Kind::data, std::move(cut)});
            return;
        }
        case K::readError: out_.push_back({PrinterRead::Kind::error, {}}); return;
        case K::writeFailure: break;
        }
        // Reached by staleReplies, whose real answer is queued behind the old ones.
        break;
    }
    out_.push_back({PrinterRead::Kind::data, std::move(answer)});
}

void TestPrinter::handle(const Bytes& p) {
    record(p);
    switch (opcodeOf(p)) {
    case 0xA1A1:
    case 0xE0A2:
    case 0xE0A3:
    case 0xE0A4:
    case 0xE0A6: reply(p, ack(p)); break;
    case 0xA0A8: {
        Bytes s = statusBytes();
        // Set before reply(), so this status counts as reported even if a link fault swallows the
        // answer.
        lastReported_ = s;
        reply(p, std::move(s));
        break;
    }
    case 0xA0A1: reply(p, shortStatus()); break;
    case 0xE0A0: {
        const bool changed = statusBytes() != lastReported_;
        reply(p, Bytes{0xA0, 0xE0, 0x08, 0x00, 0x00, static_cast<uint8_t>(changed ? 0x01 : 0x00), 0x00, 0x00});
        break;
    }
    case 0xA2A1:
        for (ActiveFault& f : faults_) {
            // Only the first A2A1 after the jam strikes sets jamMidLeft; asking again does not put
            // it back to 0.5.
            if (f.struck && !f.done && f.script.kind == PrinterFault::jam && !f.jamAsked) {
                f.jamAsked = true;
                f.jamMidLeft = 0.5;
            }
        }
        reply(p, ack(p));
        break;
    case 0xA2A2: {
        const ActiveFault* service = activeOf(PrinterFault::serviceError);
        // No reply is queued at all, so the host does not get even an empty answer.
        if (service && service->script.unit < 0) break; // the printer names no unit
        Bytes r{0xA2, 0xA2, 0x0C, 0x00, 0, 0, 0, 0, 0, 0xFF, 0, 0};
        if (service) r[9] = static_cast<uint8_t>(service->script.unit);
        reply(p, std::move(r));
        break;
    }
    case 0xE0A5:
        reply(p, ack(p));
        onE0A5();
        break;
    case 0xE1A2:
        if (p == CaptPackets::E1A2PaperSettle) onSettlePacket();
        reply(p, ack(p));
        break;
    // Unlike the cases above, nothing is queued here; any answer is left to onA2A0.
    case 0xA2A0: onA2A0(p); break;
    case 0xE0A7:
        onFire(p);
        reply(p, ack(p));
        break;
    case 0xE0A9:
        onE0A9(p);
        reply(p, ack(p));
        break;
    case 0xE1A1:
        onE1A1(p);
        reply(p, ack(p));
        break;
    case 0xD0A9: onD0A9(p); break;
    case 0xC0A0: onC0A0(p); break;
    case 0xC0A4: onC0A4(); break;
    default: violation("unknown opcode " + CaptPackets::name(p)); break;
    }
}

std::vector<std::string> TestPrinter::names() const {
    std::vector<std::string> out;
    for (const TranscriptEntry& e : transcript_) {
        if (e.name != "C0A0") out.push_back(e.name);
    }
    return out;
}

// Unlike names(), this sees C0A0 packets too.
int TestPrinter::count(const std::string& name) const {
    return static_cast<int>(std::count_if(transcript_.begin(), transcript_.end(),
                                          [&](const TranscriptEntry& e) { return e.name == name; }));
}

} // namespace orlix
