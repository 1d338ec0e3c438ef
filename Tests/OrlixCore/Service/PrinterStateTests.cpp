// Which state the views show for a printer: the live job first, then the printer.
#include "OrlixCore/Service/PrinterState.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orlix {
namespace {

// Feeds PrinterState::of one table row at a time (book entry, connection, last look, live job) and
// compares the kind, title key and hint key it returns. The rows fix an order of precedence: a job
// that is under way decides first, and one that is finished or has no reason of its own leaves the
// decision to the printer. For the printer, unplugged comes before unbound, then busy, then the
// condition of the last look. The helpers build the smallest values that these rules depend on.
PrinterEntry bound() { return PrinterEntry{1, "Zavren Orlix", "SER1", Date{}}; }
// Differs from the bound entry only in its empty serial. When connected it gives the same state as
// having no entry at all.
PrinterEntry unboundEntry() { return PrinterEntry{1, "Zavren Orlix", "", Date{}}; }
// The look carries the serial of the bound entry. A condition of nullopt stands for a look that
// found none, which the table treats as ready; that is different from having no look.
PrinterLook lookOf(std::optional<CaptCondition> c, bool busy = false) {
    return PrinterLook("SER1", true, c, busy, Date{});
}
// Only the state and its key vary, everything else keeps its default. The key counts for queued
// and held jobs; a rendering job with "state.jam" still shows as receiving.
JobRecord job(JobState s, std::string key = "") {
    JobRecord r;
    r.id = "j1";
    r.state = s;
    r.stateKey = std::move(key);
    return r;
}

struct Case {
    const char* name;
    // nullopt means that the book has no entry for the printer; an entry with an empty serial
    // exists but is unbound.
    std::optional<PrinterEntry> entry;
    // Separate from the look because a look can outlive the connection: the row "bound, unplugged"
    // has a ready look and must still be offline.
    bool connected;
    // nullopt means never looked at, which shows as ready and not as an error. In a look, busy
    // outweighs the condition, so a jam with busy set gives "state.busy".
    std::optional<PrinterLook> look;
    // May also hold a job that is already over. A failed job with "state.paper" on a printer
    // without a cartridge gives "state.toner": its old key no longer counts.
    std::optional<JobRecord> live;
    HeroKind kind;
    const char* title;
    const char* hint; // nullptr: none
};

TEST(PrinterState, Table) {
    using C = CaptCondition;
    using K = HeroKind;
    // Queued and held jobs read their key differently. A queued job with "state.busy" shows busy,
    // a held one with the same key shows warm-up, the fallback for held keys that are empty or not
    // meant for holding. A queued job with an empty or paused key falls through to the printer, so
    // its result depends on the look. The job wins even over a missing connection: queued with
    // "state.jam" while unplugged still asks for attention. Several conditions share one result,
    // such as warming, cleaning and paper reloaded.
    const std::vector<Case> cases = {
        // printer part
        {"nothing at all", std::nullopt, false, std::nullopt, std::nullopt, K::offline, "state.unplugged",
         "hint.unplugged"},
        {"no entry, connected", std::nullopt, true, std::nullopt, std::nullopt, K::offline, "state.unbound",
         "hint.unbound"},
        {"empty serial, connected", unboundEntry(), true, std::nullopt, std::nullopt, K::offline, "state.unbound",
         "hint.unbound"},
        {"empty serial, unplugged", unboundEntry(), false, std::nullopt, std::nullopt, K::offline, "state.unplugged",
         "hint.unplugged"},
        {"bound, unplugged", bound(), false, lookOf(C::ready), std::nullopt, K::offline, "state.unplugged",
         "hint.unplugged"},
        {"bound, never looked at", bound(), true, std::nullopt, std::nullopt, K::ready, "hero.ready", nullptr},
        {"busy wins over condition", bound(), true, lookOf(C::jam, true), std::nullopt, K::waiting, "state.busy",
         "hint.busy"},
        {"look without condition", bound(), true, lookOf(std::nullopt), std::nullopt, K::ready, "hero.ready", nullptr},
        {"ready", bound(), true, lookOf(C::ready), std::nullopt, K::ready, "hero.ready", nullptr},
        {"printing", bound(), true, lookOf(C::printing), std::nullopt, K::printing, "state.printing", nullptr},
        {"finishing", bound(), true, lookOf(C::finishing), std::nullopt, K::printing, "state.printing", nullptr},
        {"paused", bound(), true, lookOf(C::paused), std::nullopt, K::waiting, "state.paused", nullptr},
        {"paper out", bound(), true, lookOf(C::paperOut), std::nullopt, K::attention, "state.paper", "hint.paper"},
        {"jam", bound(), true, lookOf(C::jam), std::nullopt, K::attention, "state.jam", "hint.jam"},
        {"cover open", bound(), true, lookOf(C::coverOpen), std::nullopt, K::attention, "state.door", "hint.door"},
        {"no cartridge", bound(), true, lookOf(C::noCartridge), std::nullopt, K::attention, "state.toner",
         "hint.toner"},
        {"service error", bound(), true, lookOf(C::serviceError), std::nullopt, K::error, "state.service",
         "hint.service"},
        {"waiting init", bound(), true, lookOf(C::waitingInit), std::nullopt, K::waiting, "state.warmup",
         "hint.warmup"},
        {"warming", bound(), true, lookOf(C::warming), std::nullopt, K::waiting, "state.warmup", "hint.warmup"},
        {"paper reloaded", bound(), true, lookOf(C::paperReloaded), std::nullopt, K::waiting, "state.warmup",
         "hint.warmup"},
        {"cleaning", bound(), true, lookOf(C::cleaning), std::nullopt, K::waiting, "state.warmup", "hint.warmup"},
        // job part
        {"queued unplugged", bound(), true, lookOf(C::ready), job(JobState::queued, "state.unplugged"), K::offline,
         "state.unplugged", "hint.unplugged"},
        {"queued unbound", bound(), true, lookOf(C::ready), job(JobState::queued, "state.unbound"), K::offline,
         "state.unbound", "hint.unbound"},
        {"queued busy", bound(), true, lookOf(C::ready), job(JobState::queued, "state.busy"), K::waiting, "state.busy",
         "hint.busy"},
        {"queued service", bound(), true, lookOf(C::ready), job(JobState::queued, "state.service"), K::error,
         "state.service", "hint.service"},
        {"queued warmup", bound(), true, lookOf(C::ready), job(JobState::queued, "state.warmup"), K::waiting,
         "state.warmup", "hint.warmup"},
        {"queued paper", bound(), true, lookOf(C::ready), job(JobState::queued, "state.paper"), K::attention,
         "state.paper", "hint.paper"},
        {"queued jam while unplugged", bound(), false, std::nullopt, job(JobState::queued, "state.jam"), K::attention,
         "state.jam", "hint.jam"},
        {"queued door", bound(), true, lookOf(C::ready), job(JobState::queued, "state.door"), K::attention,
         "state.door", "hint.door"},
        {"queued toner", bound(), true, lookOf(C::ready), job(JobState::queued, "state.toner"), K::attention,
         "state.toner", "hint.toner"},
        {"queued paused falls to printer", bound(), true, lookOf(C::paused), job(JobState::queued, "state.paused"),
         K::waiting, "state.paused", nullptr},
        {"queued empty key falls to printer", bound(), true, lookOf(C::jam), job(JobState::queued), K::attention,
         "state.jam", "hint.jam"},
        {"rendering", bound(), true, lookOf(C::jam), job(JobState::rendering, "state.jam"), K::receiving,
         "state.receiving", nullptr},
        {"sending", bound(), false, std::nullopt, job(JobState::sending), K::receiving, "state.receiving", nullptr},
        {"printing whatever the look", bound(), true, lookOf(C::coverOpen), job(JobState::printing), K::printing,
         "state.printing", nullptr},
        {"held service", bound(), true, lookOf(C::ready), job(JobState::held, "state.service"), K::error,
         "state.service", "hint.service"},
        {"held jam", bound(), true, lookOf(C::ready), job(JobState::held, "state.jam"), K::attention, "state.jam",
         "hint.jam"},
        {"held paused", bound(), true, lookOf(C::ready), job(JobState::held, "state.paused"), K::waiting,
         "state.paused", nullptr},
        {"held empty key", bound(), true, lookOf(C::ready), job(JobState::held), K::waiting, "state.warmup",
         "hint.warmup"},
        {"held other key", bound(), true, lookOf(C::ready), job(JobState::held, "state.busy"), K::waiting,
         "state.warmup", "hint.warmup"},
        {"terminal job falls to printer", bound(), true, lookOf(C::noCartridge), job(JobState::failed, "state.paper"),
         K::attention, "state.toner", "hint.toner"},
        {"printed job, unplugged", bound(), false, std::nullopt, job(JobState::printed), K::offline, "state.unplugged",
         "hint.unplugged"},
    };
    // The checks are EXPECTs, so a wrong row does not stop the others, and the row name in each
    // message tells which rule broke.
    for (const auto& c : cases) {
        const auto s = PrinterState::of(c.entry, c.connected, c.look, c.live);
        EXPECT_EQ(s.kind, c.kind) << c.name;
        EXPECT_EQ(s.titleKey, c.title) << c.name;
        // A null pointer must become nullopt before the comparison, as building a std::string from
        // it is undefined. This also demands that a missing hint is truly absent and not an empty
        // text.
        EXPECT_EQ(s.hintKey, c.hint ? std::optional<std::string>(c.hint) : std::nullopt) << c.name;
        EXPECT_EQ(s.live, c.live) << c.name; // passed through whoever decided
    }
}

} // namespace
} // namespace orlix
