// What the adapter's tests read of a failing call: the message of the link error it throws.
#pragma once

#include <functional>
#include <string>

#include "OrlixCore/Capt/CaptLink.hpp"

namespace orlix::test {

// The message of the CaptLinkError that `f` throws, or "(no CaptLinkError)" when it throws none.
inline std::string linkErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CaptLinkError& e) {
        return e.message();
    }
    return "(no CaptLinkError)";
}

} // namespace orlix::test
