// The byte link to the printer and the errors thrown across it.
#pragma once

#include "OrlixCore/Capt/CancelFlag.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orlix {

using Bytes = std::vector<uint8_t>;

// A link or protocol failure.
struct CaptLinkError : std::runtime_error {
    explicit CaptLinkError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// A compressed page larger than the printer's budget.
struct CaptPageTooLarge : std::runtime_error {
    explicit CaptPageTooLarge(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// A page that cannot be produced.
struct CaptPageUnavailable : std::runtime_error {
    explicit CaptPageUnavailable(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

class CaptLink {
public:
    virtual ~CaptLink() = default;
    // Writes one packet; throws on failure.
    virtual void send(const Bytes& packet) = 0;
    // One read of at most max bytes; nullopt when nothing arrived within timeout seconds. Throws on failure.
    virtual std::optional<Bytes> receive(int max, double timeout) = 0;
    // Pauses the calling thread (on the link's clock).
    virtual void wait(double seconds) = 0;
    // Seconds on the link's steady timeline: every interval, time-out and deadline is measured on it.
    virtual double now() = 0;
    // The calendar date, only for what is written into the job header.
    virtual std::chrono::system_clock::time_point date() { return std::chrono::system_clock::now(); }
};

} // namespace orlix
