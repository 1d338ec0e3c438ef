// What the status tab shows of the selected printer, derived afresh at each drawing from what the
// model reads of it: the mode of the state, the title and sub line, the facts on both sides of the
// picture, the live job or a job that stopped half-way and can be continued, and the printer's queue.
// Plain C++ over the language's texts: the hero card turns the mode and the tones into colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Theme/StateKinds.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/JobStore.hpp"
#include "OrlixCore/Service/PrinterBook.hpp"
#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix {

class Localisation;

// One labelled value beside the picture; a list holds one fact per label.
struct Fact {
    std::string label; // already translated
    std::string value;
    FactTone tone = FactTone::plain;

    friend bool operator==(const Fact&, const Fact&) = default;
};

// What the model tells of the selected printer.
struct StatusInputs {
    std::optional<PrinterEntry> selected;
    PrinterState state;              // of the selected printer (none selected: not plugged in)
    bool usb = false;                // its serial is on USB now
    std::optional<PrinterLook> look; // its last status look
    std::vector<JobRecord> jobs;     // every stored job, newest first
    JobStore::Today today;           // its jobs and sheets of today
    std::vector<JobRecord> queue;    // its unfinished jobs, oldest first
};

struct StatusModel {
    HeroMode mode = HeroMode::offline;
    bool usb = false;     // the selected printer's serial is on USB now
    bool usbFlow = false; // the live job is sending or printing
    std::string title;
    std::string sub; // may be empty
    std::vector<Fact> factsLeft;
    std::vector<Fact> factsRight;
    std::optional<JobRecord> live;    // the job the printer is working on
    std::optional<JobRecord> stopped; // a failed job offered for continuing (only without a live job)
    bool continueEnabled = false;
    std::vector<JobRecord> queue; // the printer's unfinished jobs, oldest first

    static StatusModel build(const StatusInputs& in, const Localisation& texts);
};

} // namespace orlix
