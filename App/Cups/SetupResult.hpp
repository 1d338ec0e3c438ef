// What one administrator shell run of a set-up action came to. The views turn it into text; the
// model logs it and decides from it whether the printer book changes.
#pragma once

#include <string>

namespace orlix {

struct SetupResult {
    enum class Kind { failed, done, declined };

    Kind kind = Kind::done;
    std::string text; // the failure text; empty unless kind is failed
    // For a failure the program itself refuses with: the text key the views show in the person's
    // language (`text` is then its English wording, for the log). Empty for the helper's own texts.
    std::string key;

    static SetupResult failed(std::string message) { return {Kind::failed, std::move(message), {}}; }
    static SetupResult refused(std::string key, std::string message) {
        return {Kind::failed, std::move(message), std::move(key)};
    }
    static SetupResult done() { return {Kind::done, {}, {}}; }
    static SetupResult declined() { return {Kind::declined, {}, {}}; }

    bool isFailed() const { return kind == Kind::failed; }
    bool isDone() const { return kind == Kind::done; }
    bool isDeclined() const { return kind == Kind::declined; }

    // Equal cases; for failed, equal texts too.
    friend bool operator==(const SetupResult& a, const SetupResult& b) {
        return a.kind == b.kind && (a.kind != Kind::failed || a.text == b.text);
    }
};

} // namespace orlix
