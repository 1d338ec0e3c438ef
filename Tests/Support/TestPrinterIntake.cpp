// The test printer's page intake: page parameters, raster chunks joined and checked against the
// chunk rule, each page decoded on its page end, and the host's memory and look-ahead rules.
#include <algorithm>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "Tests/Support/HiScoaDecoder.hpp"
#include "Tests/Support/TestPrinter.hpp"

namespace orlix {

namespace {

unsigned u16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// The chunk sizes a page of n compressed bytes must travel in.
std::vector<size_t> chunkRule(size_t n) {
    std::vector<size_t> sizes;
    for (size_t at = 0; at < n;) {
        size_t c = std::min<size_t>(n - at, 65531);
        if (c % 64 == 60) c -= 1;
        sizes.push_back(c);
        at += c;
    }
    return sizes;
}

} // namespace

void TestPrinter::onD0A9(const Bytes& p) {
    if (intake_.active) violation("D0A9 inside a page");
    if (p.size() != 68) violation("D0A9 of " + std::to_string(p.size()) + " B");
    if (!job_.open || !job_.scopeOpen) violation("page parameters outside a scope");
    intake_ = Intake{};
    intake_.active = true;
    intake_.params = p;
}

void TestPrinter::onC0A0(const Bytes& p) {
    if (!intake_.active) {
        violation("raster chunk without page parameters");
        return;
    }
    intake_.stream.insert(intake_.stream.end(), p.begin() + 4, p.end());
    intake_.chunks.push_back(p.size() - 4);
}

void TestPrinter::onC0A4() {
    if (!intake_.active) {
        violation("page end without page parameters");
        return;
    }
    Intake in = std::move(intake_);
    intake_ = Intake{};
    const int number = static_cast<int>(scope_.size()) + 1;
    const std::string which = "page " + std::to_string(number) + " of the scope";
    if (in.chunks != chunkRule(in.stream.size())) violation(which + ": chunks do not follow the chunk rule");
    receivedStreams_.push_back(in.stream);

    ScopePage page;
    page.size = static_cast<int64_t>(in.stream.size());
    if (in.params.size() == 68) {
        page.lineSize = u16(in.params, 34);
        page.lines = u16(in.params, 36);
        page.paperWidthPx = u16(in.params, 38);
        page.paperHeightPx = u16(in.params, 40);
        HiScoaDistances d;
        d.l3 = in.params[52];
        d.l5 = in.params[53];
        d.l0 = static_cast<int8_t>(in.params[56]);
        d.l2 = static_cast<int8_t>(in.params[57]);
        d.l4 = static_cast<int16_t>(u16(in.params, 58));
        try {
            page.raster =
                decodeHiScoa(in.stream, static_cast<size_t>(page.lineSize), static_cast<size_t>(page.lines), d);
        } catch (const std::exception& e) {
            violation(which + " cannot be decoded: " + e.what());
        }
    }
    page.decodeLeft = config_.decodeSeconds;
    scope_.push_back(std::move(page));

    // Never more than two pages ahead of firing.
    const int unfired =
        static_cast<int>(std::count_if(scope_.begin(), scope_.end(), [](const ScopePage& s) { return !s.fired; }));
    maxAhead_ = std::max(maxAhead_, unfired);
    if (unfired > 2) violation(which + ": " + std::to_string(unfired) + " pages sent ahead of firing");
    // Within the memory budget while another page waits to be fired.
    if (unfired > 1) {
        int64_t held = 0;
        for (const ScopePage& s : scope_) {
            if (!s.out) held += s.size;
        }
        maxInPrinter_ = std::max(maxInPrinter_, held);
        if (held > config_.ringLimit) violation(which + ": " + std::to_string(held) + " B held with an unfired page");
    }
}

} // namespace orlix
