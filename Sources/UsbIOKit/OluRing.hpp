// The received chunks of one handle, oldest first. Received data is never blocked on: when the caller
// does not read, the ring keeps the newest chunks and drops older ones. A chunk longer than the
// caller's buffer is handed out over several takes, so no byte the printer sent is lost to a short
// buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace orlix {

class OluRing {
public:
    static constexpr uint32_t slots = 64;

    // Stores a copy of n > 0 bytes as the newest chunk; returns true when the oldest chunk was dropped
    // to make room.
    bool push(const uint8_t* bytes, uint32_t n);
    // Copies up to len bytes of the oldest chunk into buf; what does not fit stays at the head.
    // Precondition: not empty.
    uint32_t take(uint8_t* buf, uint32_t len);
    bool empty() const { return count_ == 0; }
    uint32_t count() const { return count_; }
    // Frees every chunk held.
    void clear();

private:
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes; // the received bytes
        uint32_t length = 0;              // bytes received in this transfer
        uint32_t taken = 0;               // bytes already handed out from the front
    };
    void dropOldest();

    std::array<Chunk, slots> ring_{}; // slot (first_ + i) % slots holds the i-th oldest chunk
    uint32_t first_ = 0;              // slot of the oldest chunk
    uint32_t count_ = 0;              // chunks held, 0 to slots
};

} // namespace orlix
