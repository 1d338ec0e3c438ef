// The bounds on drawing one page, and the errors of a page stopped midway: no document may hold a
// printer for ever or take the computer's memory, and a cancel stops a page that is being drawn.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orlix {

struct PageLimits {
    std::chrono::milliseconds time = std::chrono::minutes(5); // longest a page may take to draw
    int64_t memoryBytes = int64_t(1) << 30;                   // most memory its drawing may hold
};

// A page beyond the limits. `index` counts from 0, the text from 1.
class PageTooComplex : public std::runtime_error {
public:
    explicit PageTooComplex(int64_t index)
        : std::runtime_error("page " + std::to_string(index + 1) + " is too complex to print"), index(index) {}

    int64_t index;
};

// A page whose drawing the job's cancel stopped.
class PageCanceled : public std::runtime_error {
public:
    explicit PageCanceled(int64_t index)
        : std::runtime_error("page " + std::to_string(index + 1) + " was canceled while it was drawn"), index(index) {}

    int64_t index;
};

} // namespace orlix
