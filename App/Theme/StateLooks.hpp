// How each surface of the window colours a printer's state, a job's need or a notice: one table per
// surface, each state's whole look on that surface in one row, every case named (a case added to a
// kind must be given its look here). The surfaces: the status tab's hero card, the printer tab, the
// job rows and their printers' headings, the notice rows and the tray.
#pragma once

#include <optional>

#include <QColor>

#include "App/Theme/StateKinds.hpp"
#include "OrlixCore/Service/Notice.hpp"
#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix::StateLooks {

// The status tab's hero card: the state's accent (the illustration's glow, the card's tint, the
// progress bar) and its title's colour.
struct Hero {
    QColor accent;
    QColor title;
};
Hero hero(HeroMode mode);
// A fact's value beside the illustration: none for the fact-value colour.
std::optional<QColor> fact(FactTone tone);

// The printer tab: a state's title on the printer card and its dot in the printer picker.
struct Printer {
    QColor title;
    QColor dot;
};
Printer printer(HeroKind kind);

// The job rows: the heading of a printer's jobs (its dot and its state's title, semibold when the
// state needs a person), a job's status line, and its state pill in the status tab's queue.
struct Group {
    QColor dot;
    QColor title;
    bool hand = false;
};
Group group(HeroKind kind);
QColor jobStatus(bool needsHand);
QColor jobPill(bool needsHand, bool printing);

// The notice rows: the accent of a notice's icon and the colour of its detail line; the chip of its state.
struct NoticeRow {
    QColor accent;
    QColor detail;
};
NoticeRow notice(NoticeKind kind, bool partial);
QColor chip(NoticeState state);

// The tray icon's dot.
QColor tray(HeroKind kind);

} // namespace orlix::StateLooks
