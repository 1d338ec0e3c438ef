// The room one user's spool may take: the documents waiting to print (the incoming folder), those kept
// for Continue and Print again (failed and canceled jobs in the incoming folder, printed ones in the
// done folder) and those still arriving come to no more than a cap. Room for a new document is made by
// letting go of the documents of finished jobs, oldest first, printed ones before the others; a
// document that an unfinished job names is never let go, and a file no job names in the incoming folder
// (one still being received) is left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OrlixCore/Service/JobRecord.hpp"

namespace orlix::SpoolRoom {

struct Outcome {
    bool fits = false; // the bytes asked for fit under the cap
    int64_t held = 0;  // bytes of the documents in the spool afterwards
};

// The bytes of the regular files in the two folders (links and folders are not followed or counted).
int64_t held(const std::string& incoming, const std::string& done);

// Room for `needed` more bytes under `cap`: lets go of kept documents until the spool's files and
// `needed` fit, or none is left to let go. `records` are the job store's. Each document let go is logged.
Outcome make(const std::string& incoming, const std::string& done, const std::vector<JobRecord>& records,
             int64_t needed, int64_t cap);

} // namespace orlix::SpoolRoom
