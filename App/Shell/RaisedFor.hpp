// Which jobs the window was already raised for, so each start, need and failure of a job raises it
// once: "<id>:start" for a start, "<id>:<state><stateKey>" for a need or a failure. Keys of printed and
// canceled jobs are forgotten (printing again offers the window again); a failed job's keys stay, so a
// continued job does not raise the window again for the same reason.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "OrlixCore/Service/JobRecord.hpp"

namespace orlix {

class RaisedFor {
public:
    struct Reaction {
        bool start = false;              // a new start: offer the window
        std::optional<bool> needsPerson; // a new need: raise the window; true when the job failed
    };

    // Records the job's change and answers what is new about it.
    Reaction react(const JobRecord& job, bool showWindowOnPrint);

    const std::set<std::string>& keys() const { return keys_; }

private:
    std::set<std::string> keys_; // the keys already raised for
};

} // namespace orlix
