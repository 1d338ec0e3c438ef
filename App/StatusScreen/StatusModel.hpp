// What the status tab shows of the selected printer, derived afresh from the model at each drawing:
// the mode and colour of the state, the title and sub line, the facts on both sides of the picture,
// the live job or a job that stopped half-way and can be continued, and the printer's queue. Reads
// only; keeps nothing. Main thread.
#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QString>

#include "App/Theme/StateKinds.hpp"
#include "OrlixCore/Service/JobRecord.hpp"

namespace orlix {

class Model;

// One labelled value beside the picture; a list holds one fact per label.
struct Fact {
    QString label; // already translated
    QString value;
    std::optional<QColor> color; // none: the default value colour

    friend bool operator==(const Fact&, const Fact&) = default;
};

struct StatusModel {
    HeroMode mode = HeroMode::offline;
    QColor accent;
    bool usb = false;     // the selected printer's serial is on USB now
    bool usbFlow = false; // the live job is sending or printing
    QString title;
    QString sub; // may be empty
    std::vector<Fact> factsLeft;
    std::vector<Fact> factsRight;
    std::optional<JobRecord> live;    // the job the printer is working on
    std::optional<JobRecord> stopped; // a failed job offered for continuing (only without a live job)
    bool continueEnabled = false;
    std::vector<JobRecord> queue; // the printer's unfinished jobs, oldest first

    static StatusModel build(const Model& m);
};

} // namespace orlix
