// What the views show about a printer, derived from its book entry, its presence on USB, its last status
// look and its live job. Pure: no shared state, any thread.
#pragma once

#include <optional>
#include <string>

#include "OrlixCore/Capt/CaptCondition.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"

namespace orlix {

// The views name each case where they turn it into a look of their own.
enum class HeroKind { ready, receiving, printing, waiting, attention, error, offline };

// The last status look the service took of a printer.
struct PrinterLook {
    std::string serial;                     // upper-case USB serial
    bool present = false;                   // connected when the look was taken
    std::optional<CaptCondition> condition; // none when no status was read
    bool busy = false;                      // another program held the printer's interface
    Date at;                                // when the look was taken

    PrinterLook() = default;
    PrinterLook(std::string serial_, bool present_, std::optional<CaptCondition> condition_, bool busy_, Date at_)
        : serial(std::move(serial_)), present(present_), condition(condition_), busy(busy_), at(at_) {}

    friend bool operator==(const PrinterLook&, const PrinterLook&) = default;
};

struct PrinterState {
    HeroKind kind = HeroKind::ready;
    std::string titleKey;               // text key of the one-line title
    std::optional<std::string> hintKey; // text key of the longer hint, when there is one
    std::optional<JobRecord> live;      // the live job given to `of`, unchanged

    static PrinterState of(const std::optional<PrinterEntry>& entry, bool connected,
                           const std::optional<PrinterLook>& look, const std::optional<JobRecord>& live);

    friend bool operator==(const PrinterState&, const PrinterState&) = default;
};

} // namespace orlix
