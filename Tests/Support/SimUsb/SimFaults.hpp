// The faults a simulated build's printer plays, read from ORLIX_SIM_FAULTS so a system test can script
// them without code. Entries are separated by ';', each a fault name with optional key=value settings
// after commas:
//   printer faults  paperOut, jam, jamVariant, coverOpen, noCartridge, warming, cleaning, paused,
//                   serviceError, staleJob, staleJobStubborn, neverReady, noScope, noMovement,
//                   finishingForever; keys page (strikes while that page prints), time (seconds after
//                   the printer started, when no page is given), lasting (seconds until mended),
//                   unit (serviceError: 0, 1, or -1 for no answer)
//   link faults     noReply, shortReply, splitReply, stopReply, emptyTransfer, staleReplies, readError,
//                   writeFailure; keys op (the request's opcode, e.g. A0A8), after (pages out first),
//                   skip (matching requests let through first), count (staleReplies)
// Example: "paperOut,page=2,lasting=3;noReply,op=A0A8,skip=4".
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "Tests/Support/TestPrinter.hpp"

namespace orlix::SimUsb {

using SimFault = std::variant<FaultScript, LinkFault>;

struct SimFaultList {
    std::vector<SimFault> faults;
    std::string error; // empty when the whole text was understood
};

SimFaultList parseFaults(const std::string& text);

} // namespace orlix::SimUsb
