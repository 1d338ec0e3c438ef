// Writing and checking the set-up helper's words, and the lpadmin argument vectors they stand for.
#include "App/Cups/SetupVerbs.hpp"

#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orlix::SetupVerbs {
namespace {

// A word as a refusal shows it: printable ASCII only, and short.
std::string shown(std::string_view word) {
    std::string text;
    for (const char c : word.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        text += (u < 0x20 || u >= 0x7F) ? '?' : c;
    }
    if (word.size() > 40) text += "...";
    return "'" + text + "'";
}

} // namespace

// Nothing is checked while writing; parse() judges the number and the name. The name is one word
// of its own, so its spaces need no quoting.
std::vector<std::string> addWords(std::int64_t number, const std::string& displayName) {
    return {"add", std::to_string(number), displayName};
}

std::vector<std::string> renameWords(std::int64_t number, const std::string& displayName) {
    return {"rename", std::to_string(number), displayName};
}

std::vector<std::string> deleteWords(std::int64_t number) { return {"delete", std::to_string(number)}; }

// The reverse of parse() for one action: parsing the words of a valid action gives that action
// back. A removal leaves out the display name.
std::vector<std::string> words(const Action& action) {
    switch (action.verb) {
    case Verb::add: return addWords(action.number, action.displayName);
    case Verb::rename: return renameWords(action.number, action.displayName);
    case Verb::remove: return deleteWords(action.number);
    }
    return {};
}

// Takes a number in one spelling only: "7" and "42" pass, while "", "07", "+7" and "100" do not.
// The limit of two characters also keeps the sum below far from overflow.
std::optional<std::int64_t> printerNumber(std::string_view text) {
    if (text.empty() || text.size() > 2 || text.front() == '0') return std::nullopt;
    std::int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < firstNumber || n > lastNumber) return std::nullopt;
    return n;
}

bool isDisplayName(std::string_view text) {
    // The limit counts bytes and comes before the cast to int32_t, so the length always fits.
    // Empty text passes.
    if (text.size() > maxDisplayName) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for malformed UTF-8, so broken bytes are refused together
        // with control characters such as tab and newline.
        if (c < 0 || u_charType(c) == U_CONTROL_CHAR) return false;
    }
    return true;
}

// All or nothing: the first word that does not fit returns its reason as the string, and the
// actions read before it are dropped. Admin::run and runNow parse the same words first, so a
// refusal comes before the password prompt.
std::variant<std::vector<Action>, std::string> parse(std::span<const std::string> words) {
    std::vector<Action> actions;
    if (words.empty()) return std::string("no queue change was asked for");
    std::size_t i = 0;
    while (i < words.size()) {
        const std::string& verb = words[i];
        Action action;
        std::size_t needed = 0;
        if (verb == "add") {
            action.verb = Verb::add;
            needed = 2;
        } else if (verb == "rename") {
            action.verb = Verb::rename;
            needed = 2;
        } else if (verb == "delete") {
            action.verb = Verb::remove;
            needed = 1;
        } else {
            return "unknown action " + shown(verb) + " (add, rename or delete)";
        }
        // Must come before words[i + 1] and words[i + 2] are read. The loop condition keeps the
        // subtraction from wrapping. For {"add", "3"} it gives 2 - 0 - 1 = 1, less than the 2
        // needed, so the add is refused.
        if (words.size() - i - 1 < needed) return verb + " lacks its " + (needed == 2 ? "number and name" : "number");
        const auto number = printerNumber(words[i + 1]);
        if (!number) return verb + ": the printer number " + shown(words[i + 1]) + " is not 1 to 99";
        action.number = *number;
        if (needed == 2) {
            if (!isDisplayName(words[i + 2])) {
                return verb + ": the printer name " + shown(words[i + 2]) +
                    " is not text of at most 1024 bytes without control characters";
            }
            action.displayName = words[i + 2];
        }
        actions.push_back(std::move(action));
        // Steps over the verb and its operands: {"add", "3", "Lab", "delete", "4"} moves i from 0
        // to 3 to 5. Operands are taken by count, so a printer named "delete" is still read as a
        // name.
        i += 1 + needed;
    }
    return actions;
}

std::vector<std::string> lpadminArguments(const Action& action, const std::string& ppdPath,
                                          const std::optional<std::string>& pageSize) {
    // The queue name comes from the number alone, so a rename changes the description and leaves
    // the queue name as it was.
    const std::string queue = AppPaths::cupsName(action.number);
    switch (action.verb) {
    // The order matters: after "-p" and the queue, lpadmin reads "-E" as enable the queue and
    // accept jobs, while before them it would ask for an encrypted connection.
    case Verb::add: {
        // The abort-job policy keeps the queue running when one job is refused.
        std::vector<std::string> args{"-p",
                                      queue,
                                      "-E",
                                      "-v",
                                      SpoolWire::deviceUri(action.number),
                                      "-P",
                                      ppdPath,
                                      "-D",
                                      action.displayName,
                                      "-L",
                                      "USB",
                                      "-o",
                                      "printer-is-shared=false",
                                      "-o",
                                      "printer-error-policy=abort-job"};
        // Without a page size the arguments say nothing about paper.
        if (pageSize) args.insert(args.end(), {"-o", "PageSize=" + *pageSize});
        return args;
    }
    case Verb::rename: return {"-p", queue, "-D", action.displayName};
    case Verb::remove: return {"-x", queue};
    }
    return {};
}

} // namespace orlix::SetupVerbs
