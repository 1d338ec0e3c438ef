// The words of the set-up helper, the small root program that changes the driver's CUPS queues. The
// application says what it wants in these words; the helper reads them back, checks every one before
// anything runs, and turns each into one lpadmin argument vector. Both sides use this file, so the
// words the application writes are exactly the words the helper takes.
//
//   add N NAME      create (or re-create) printer N's queue with the description NAME
//   rename N NAME   set the description of printer N's queue to NAME
//   delete N        delete printer N's queue
//
// N is a printer number 1 to 99 in plain decimal; NAME is UTF-8 text without control characters.
// The queue name, the device URI and the PPD are never taken from the caller: the helper derives them.
#pragma once

#include "SpoolWire/SpoolWire.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orlix::SetupVerbs {

enum class Verb { add, rename, remove };

// One checked queue change.
struct Action {
    Verb verb = Verb::add;
    std::int64_t number = 1;
    std::string displayName; // empty for remove

    friend bool operator==(const Action&, const Action&) = default;
};

inline constexpr std::int64_t firstNumber = SpoolWire::firstPrinter;
inline constexpr std::int64_t lastNumber = SpoolWire::lastPrinter;
// Longer descriptions are no display name a person typed; CUPS keeps far less.
inline constexpr std::size_t maxDisplayName = 1024;

// The helper's words for each action.
std::vector<std::string> words(const Action& action);
std::vector<std::string> addWords(std::int64_t number, const std::string& displayName);
std::vector<std::string> renameWords(std::int64_t number, const std::string& displayName);
std::vector<std::string> deleteWords(std::int64_t number);

// The printer number in `text` ("1" to "99", digits only, no leading zero), or none.
std::optional<std::int64_t> printerNumber(std::string_view text);
// Whether `text` is valid UTF-8 of at most maxDisplayName bytes without control characters.
bool isDisplayName(std::string_view text);

// Reads a list of words into actions; the text of the first thing wrong when any is (nothing is
// taken from a list that holds one bad word).
std::variant<std::vector<Action>, std::string> parse(std::span<const std::string> words);

// lpadmin's arguments for one action (without the program itself). A queue that is created takes
// `pageSize` (a PPD page size) as its default paper when there is one, else the PPD's own.
std::vector<std::string> lpadminArguments(const Action& action, const std::string& ppdPath,
                                          const std::optional<std::string>& pageSize = std::nullopt);

} // namespace orlix::SetupVerbs
