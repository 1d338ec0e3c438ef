// What the printer book suggests doing with the serials seen on USB.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orlix {

struct BindingAdvice {
    std::vector<std::pair<std::string, int64_t>> autoBind; // serial → printer number; at most one pair
    std::vector<std::string> newPrinters;                  // serials to announce as new printers
    bool askWhich = false;                                 // the user must match printers to queues

    friend bool operator==(const BindingAdvice&, const BindingAdvice&) = default;
};

} // namespace orlix
