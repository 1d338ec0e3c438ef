/*
 * Reduces what is known of a printer to one kind, one title key and an optional hint key. A live
 * job that is not terminal is asked first; when it settles nothing, the book entry, the USB
 * presence and the last look decide. Nothing is kept between calls, so the order of the checks is
 * what ranks one condition above another.
 */
#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix {
namespace {

// Every key listed here must begin with "state.", because hintOf cuts off the first six characters
// without checking them: "state.jam" becomes "hint.jam".
bool personKey(const std::string& key) {
    return key == "state.paper" || key == "state.jam" || key == "state.door" || key == "state.toner";
}

// "state.paper" -> "hint.paper"
std::string hintOf(const std::string& stateKey) { return "hint." + stateKey.substr(6); }

PrinterState make(HeroKind kind, std::string title, std::optional<std::string> hint) {
    PrinterState s;
    s.kind = kind;
    s.titleKey = std::move(title);
    s.hintKey = std::move(hint);
    return s;
}

// What the live job settles, if anything.
std::optional<PrinterState> fromJob(const JobRecord& job) {
    const std::string& key = job.stateKey;
    switch (job.state) {
    case JobState::queued:
        if (key == "state.unplugged") return make(HeroKind::offline, key, "hint.unplugged");
        if (key == "state.unbound") return make(HeroKind::offline, key, "hint.unbound");
        if (key == "state.busy") return make(HeroKind::waiting, key, "hint.busy");
        if (key == "state.service") return make(HeroKind::error, key, "hint.service");
        if (key == "state.warmup") return make(HeroKind::waiting, key, "hint.warmup");
        if (personKey(key)) return make(HeroKind::attention, key, hintOf(key));
        // Any other key of a queued job leaves the answer open, and `of` falls back to
        // fromPrinter.
        return std::nullopt;
    case JobState::rendering:
    case JobState::sending: return make(HeroKind::receiving, "state.receiving", std::nullopt);
    case JobState::printing: return make(HeroKind::printing, "state.printing", std::nullopt);
    case JobState::held:
        if (key == "state.service") return make(HeroKind::error, key, "hint.service");
        if (personKey(key)) return make(HeroKind::attention, key, hintOf(key));
        if (key == "state.paused") return make(HeroKind::waiting, key, std::nullopt);
        // Unlike a queued job, a held one with an unlisted key still settles the state, as a
        // warm-up wait, so fromPrinter is not asked.
        return make(HeroKind::waiting, "state.warmup", "hint.warmup");
    case JobState::printed:
    case JobState::failed:
    case JobState::canceled: return std::nullopt;
    }
    return std::nullopt;
}

PrinterState fromPrinter(const std::optional<PrinterEntry>& entry, bool connected,
                         const std::optional<PrinterLook>& look) {
    const bool unbound = !entry || entry->serial.empty();
    // A missing binding is named only while `connected` is true; without a connection the next
    // line answers "state.unplugged", whether or not the entry has a serial. Past both lines the
    // printer is bound and connected, so an old look cannot hide a lost connection.
    if (unbound && connected) return make(HeroKind::offline, "state.unbound", "hint.unbound");
    if (unbound || !connected) return make(HeroKind::offline, "state.unplugged", "hint.unplugged");
    if (!look) return make(HeroKind::ready, "hero.ready", std::nullopt);
    // Tested before the condition, so a look that is busy and also carries a condition shows as
    // busy.
    if (look->busy) return make(HeroKind::waiting, "state.busy", "hint.busy");
    if (!look->condition) return make(HeroKind::ready, "hero.ready", std::nullopt);
    switch (*look->condition) {
    case CaptCondition::ready: return make(HeroKind::ready, "hero.ready", std::nullopt);
    case CaptCondition::printing:
    case CaptCondition::finishing: return make(HeroKind::printing, "state.printing", std::nullopt);
    case CaptCondition::paused: return make(HeroKind::waiting, "state.paused", std::nullopt);
    case CaptCondition::paperOut: return make(HeroKind::attention, "state.paper", "hint.paper");
    case CaptCondition::jam: return make(HeroKind::attention, "state.jam", "hint.jam");
    case CaptCondition::coverOpen: return make(HeroKind::attention, "state.door", "hint.door");
    case CaptCondition::noCartridge: return make(HeroKind::attention, "state.toner", "hint.toner");
    case CaptCondition::serviceError: return make(HeroKind::error, "state.service", "hint.service");
    case CaptCondition::waitingInit:
    case CaptCondition::warming:
    case CaptCondition::paperReloaded:
    case CaptCondition::cleaning: return make(HeroKind::waiting, "state.warmup", "hint.warmup");
    }
    return make(HeroKind::ready, "hero.ready", std::nullopt);
}

} // namespace

PrinterState PrinterState::of(const std::optional<PrinterEntry>& entry, bool connected,
                              const std::optional<PrinterLook>& look, const std::optional<JobRecord>& live) {
    std::optional<PrinterState> decided;
    if (live && !live->isTerminal()) {
        decided = fromJob(*live);
    }
    PrinterState result = decided ? *decided : fromPrinter(entry, connected, look);
    // Set on both paths: a terminal job has no say in kind or title but still reaches the views
    // here.
    result.live = live;
    return result;
}

} // namespace orlix
