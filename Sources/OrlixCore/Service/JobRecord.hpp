// One print job as the service records it: what, where to, how far, how it ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "OrlixCore/Service/Foundation/WallClock.hpp"
#include "OrlixCore/Service/JobState.hpp"
#include "SpoolWire/Layout.hpp"

namespace orlix {

struct JobRecord {
    // The most pages (and attempts) a record read from the job file may carry: beyond any real job,
    // and small enough that page numbers can be added, stepped and multiplied by copies safely.
    static constexpr int64_t countLimit = int64_t{1} << 40;

    std::string id;                            // the job id, the store's key
    std::string name;                          // the document's title
    std::string file;                          // the spooled PDF (incoming, then done)
    Date created = WallClock::system()->now(); // when the job was accepted
    std::optional<Date> finished;              // when it ended; none while not ended
    JobState state = JobState::queued;
    int64_t pages = 0;         // pages to print; 0 until known
    int64_t pagesPrinted = 0;  // pages out, from the document's first page
    int64_t pagesSent = 0;     // pages sent in this run, from startAt
    int64_t printer = 1;       // the printer number
    std::string printerSerial; // the printer it was last opened on
    std::string messageKey;    // "job." key of how it ended
    std::string message;       // English detail of how it ended
    int64_t startAt = 0;       // first page of the current run, from 0
    bool otherSize = false;    // a page matched no supported paper
    int64_t attempts = 0;      // times continued or printed again
    int64_t copies = 1;        // 1..SpoolWire::maxCopies
    SpoolWire::Layout layout;  // the paper, scaling and pages the job's options asked for
    std::string stateKey;      // "state." key of why it waits; memory only, never stored

    bool isTerminal() const { return orlix::isTerminal(state); }
    bool canContinue() const;
    bool canPrintAgain() const;

    friend bool operator==(const JobRecord&, const JobRecord&) = default;
};

} // namespace orlix
