// The tables, in the palette's names and the two title colours of the hero card outside it.
#include "App/Theme/StateLooks.hpp"

#include "App/Theme/Zavren.hpp"

namespace orlix::StateLooks {

namespace {

// Maps states, tones and notices to colours through plain switches that keep no state of their
// own. Each surface has its own table and groups the kinds in its own way, so a change in one
// leaves the others as they are. The switches have no default label, which lets a compiler warn
// about an enumerator left out; the return after each switch serves values outside the
// enumeration.
const QColor blueText = hexColor(0xFF1F558E); // the title of a state that is under way
const QColor grayText = hexColor(0xFF555555); // the title of an offline printer

} // namespace

Hero hero(HeroMode mode) {
    switch (mode) {
    case HeroMode::ready: return {Zavren::good, Zavren::goodText};
    case HeroMode::receiving: return {Zavren::info, blueText};
    case HeroMode::printing: return {Zavren::purple, Zavren::deep};
    case HeroMode::waiting: return {Zavren::info, blueText};
    case HeroMode::attention: return {Zavren::busy, Zavren::amberText};
    case HeroMode::error: return {Zavren::bad, Zavren::bad};
    case HeroMode::offline: return {Zavren::gray, grayText};
    }
    return {Zavren::gray, Zavren::deep};
}

// An empty result tells the caller to keep its usual value colour, so plain is not a colour of its
// own.
std::optional<QColor> fact(FactTone tone) {
    switch (tone) {
    case FactTone::plain: return std::nullopt;
    case FactTone::name: return Zavren::deep;
    case FactTone::connected: return Zavren::goodText;
    case FactTone::inUse: return Zavren::busy;
    case FactTone::unplugged: return Zavren::factLabel;
    }
    return std::nullopt;
}

Printer printer(HeroKind kind) {
    switch (kind) {
    case HeroKind::ready: return {Zavren::goodText, Zavren::good};
    // Receiving shares the printing look here, while the hero card gives it the information blue.
    case HeroKind::receiving:
    case HeroKind::printing: return {Zavren::deep, Zavren::purple};
    case HeroKind::waiting: return {Zavren::info, Zavren::info};
    case HeroKind::attention: return {Zavren::amberText, Zavren::busy};
    case HeroKind::error: return {Zavren::bad, Zavren::bad};
    case HeroKind::offline: return {Zavren::factLabel, Zavren::gray};
    }
    return {Zavren::factLabel, Zavren::gray};
}

// Seven kinds fall into three looks. An error is amber here, not red, and shares its row with
// attention; these two alone set hand.
Group group(HeroKind kind) {
    switch (kind) {
    case HeroKind::ready:
    case HeroKind::receiving:
    case HeroKind::printing:
    case HeroKind::waiting: return {Zavren::good, Zavren::muted, false};
    case HeroKind::attention:
    case HeroKind::error: return {Zavren::busy, Zavren::amberText, true};
    case HeroKind::offline: return {Zavren::gray, Zavren::muted, false};
    }
    return {Zavren::gray, Zavren::muted, false};
}

QColor jobStatus(bool needsHand) { return needsHand ? Zavren::amberText : Zavren::muted; }

QColor jobPill(bool needsHand, bool printing) {
    // Tested first, so a job that needs a person is amber even while printing.
    if (needsHand) return Zavren::busy;
    return printing ? Zavren::purple : Zavren::gray;
}

NoticeRow notice(NoticeKind kind, bool partial) {
    switch (kind) {
    case NoticeKind::newPrinter: return {Zavren::purple, Zavren::muted};
    case NoticeKind::needsHand: return {Zavren::busy, Zavren::amberText};
    case NoticeKind::failed: return {Zavren::bad, Zavren::bad};
    // Only this kind looks at partial: a partial print gets the red accent, a full one the green,
    // and the detail line is amber in both.
    case NoticeKind::printed: return {partial ? Zavren::bad : Zavren::good, Zavren::amberText};
    }
    return {Zavren::good, Zavren::amberText};
}

QColor chip(NoticeState state) {
    switch (state) {
    // No state and a resolved one look alike; only an open notice stands out.
    case NoticeState::none:
    case NoticeState::resolved: return Zavren::good;
    case NoticeState::open: return Zavren::busy;
    }
    return Zavren::good;
}

// These colours are written out apart from the palette, so editing the palette does not move them.
// Ready comes to red 46, green 158, blue 69, one step of blue away from Zavren::good at 68.
// Receiving, printing and waiting share one blue, so the dot cannot tell them apart.
QColor tray(HeroKind kind) {
    switch (kind) {
    case HeroKind::ready: return QColor::fromRgbF(0.18f, 0.62f, 0.27f);
    case HeroKind::receiving:
    case HeroKind::printing:
    case HeroKind::waiting: return QColor::fromRgbF(0.17f, 0.42f, 0.69f);
    case HeroKind::attention: return QColor::fromRgbF(0.91f, 0.54f, 0.10f);
    case HeroKind::error: return QColor::fromRgbF(0.75f, 0.22f, 0.17f);
    case HeroKind::offline: return QColor::fromRgbF(0.55f, 0.55f, 0.55f);
    }
    return QColor::fromRgbF(0.55f, 0.55f, 0.55f);
}

} // namespace orlix::StateLooks
