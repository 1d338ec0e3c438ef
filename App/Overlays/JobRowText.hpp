// What a job row says: the status line of a job on its way, and for an ended job its reason, how far
// it got, the hint and which of Continue, Print again and Dismiss it offers. In the current language;
// the disk is asked whether the document is still there each time.
#pragma once

#include <QString>

#include "OrlixCore/Service/JobRecord.hpp"

namespace orlix::JobRowText {

// "{0}/{1} pages" (when the page count is known), the cut state text, the state's own word, and the
// other-size note, joined as a live row shows them.
QString status(const JobRecord& job);
// The status line is amber: the job waits for a person (paper, jam, door, toner, service).
bool needsHand(const JobRecord& job);

struct Stopped {
    QString reason;          // the cut text of the job's message key ("job.failed" when it has none)
    QString sheets;          // the separator and "{0}/{1} sheets out", or empty
    QString hint;            // the hint text of the key, or empty
    QString continueTitle;   // "Continue from page n+1" when offered, else empty
    bool printAgain = false; // "Print again" is offered
};

Stopped stopped(const JobRecord& job);

} // namespace orlix::JobRowText
