// A fixed ring of received chunks; see OluRing.hpp for why a long chunk survives a short buffer.
#include "UsbIOKit/OluRing.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace orlix {

bool OluRing::push(const uint8_t* bytes, uint32_t n) {
    assert(n > 0);
    bool dropped = false;
    // The oldest chunk must go first: with all slots in use, the index below would land on it.
    if (count_ == slots) {
        dropOldest();
        dropped = true;
    }
    // Wraps past the end of the array: first_ 60 with 10 chunks held gives slot 6.
    Chunk& c = ring_[(first_ + count_) % slots];
    c.bytes = std::make_unique<uint8_t[]>(n);
    std::memcpy(c.bytes.get(), bytes, n);
    c.length = n;
    c.taken = 0;
    ++count_;
    return dropped;
}

uint32_t OluRing::take(uint8_t* buf, uint32_t len) {
    assert(count_ > 0);
    Chunk& c = ring_[first_];
    // A 100-byte chunk read with len 64 yields 64, then 36, and only then leaves the ring.
    const uint32_t n = std::min(c.length - c.taken, len);
    if (n > 0) std::memcpy(buf, c.bytes.get() + c.taken, n);
    c.taken += n;
    if (c.taken == c.length) dropOldest();
    return n;
}

void OluRing::clear() {
    while (count_ > 0) dropOldest();
}

void OluRing::dropOldest() {
    Chunk& c = ring_[first_];
    c.bytes.reset();
    c.length = c.taken = 0;
    first_ = (first_ + 1) % slots;
    --count_;
}

} // namespace orlix
