// The model's text and naming rules, apart from Qt so they can be checked without an event loop:
// which CUPS queue names belong to which printer number, and how a set-up result reads in the log.
#pragma once

#include "App/Cups/SetupResult.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orlix::ModelRules {

// Printer numbers a queue, the book and the device URI can carry.
inline constexpr std::int64_t firstNumber = SpoolWire::firstPrinter;
inline constexpr std::int64_t lastNumber = SpoolWire::lastPrinter;

// The printer number of one of the driver's queue names: "Zavren_Orlix" is 1, "Zavren_Orlix_" and a
// decimal number from 2 to 99 (optional sign, digits only) is that number; none for every other name.
std::optional<std::int64_t> adoptedNumber(std::string_view queueName);

// The result as the set-up log line writes it: done, declined, or failed("text") with the text as a
// quoted literal.
std::string logText(const SetupResult& result);

// The text between double quotes, with \ " ' and control characters escaped.
std::string quotedLiteral(std::string_view text);

} // namespace orlix::ModelRules
