// Texts of the outcomes and failures of a printer job.
#include "OrlixCore/Capt/CaptResult.hpp"

#include <array>
#include <utility>

namespace orlix {

namespace {

// Maps job outcomes and failures to their texts and back through two constant tables, each
// searched in both directions by the same pair of templates. Because one row serves both
// directions, the texts cannot drift apart. A new enumerator needs a row here and a larger array
// size, or it has no text and cannot be read back.
constexpr std::array<std::pair<CaptOutcome, std::string_view>, 5> outcomes{{
    {CaptOutcome::printed, "printed"},
    {CaptOutcome::canceled, "canceled"},
    {CaptOutcome::failed, "failed"},
    {CaptOutcome::serviceError, "serviceError"},
    {CaptOutcome::linkLost, "linkLost"},
}};

constexpr std::array<std::pair<CaptFailure, std::string_view>, 7> failures{{
    {CaptFailure::none, "none"},
    {CaptFailure::neverReady, "neverReady"},
    {CaptFailure::notUnlocked, "notUnlocked"},
    {CaptFailure::stoppedMoving, "stoppedMoving"},
    {CaptFailure::heldTooLong, "heldTooLong"},
    {CaptFailure::pageTooLarge, "pageTooLarge"},
    {CaptFailure::pageUnavailable, "pageUnavailable"},
}};

// Returns an empty view for a value without a row. Other views point at string literals, so they
// stay valid for the whole program.
template <class E, size_t N>
std::string_view textOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [v, text] : table) {
        if (v == value) return text;
    }
    return {};
}

// The match is exact and case-sensitive: "printed" is found, "Printed" gives no value.
template <class E, size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view raw) {
    for (const auto& [v, text] : table) {
        if (text == raw) return v;
    }
    return std::nullopt;
}

} // namespace

std::string_view rawValue(CaptOutcome outcome) { return textOf(outcomes, outcome); }
std::string_view rawValue(CaptFailure failure) { return textOf(failures, failure); }
std::optional<CaptOutcome> captOutcomeFromRaw(std::string_view raw) { return valueOf(outcomes, raw); }
std::optional<CaptFailure> captFailureFromRaw(std::string_view raw) { return valueOf(failures, raw); }

} // namespace orlix
