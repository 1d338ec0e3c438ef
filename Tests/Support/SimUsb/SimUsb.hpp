// The simulated USB bus of test builds: one printer, the test printer in real time, behind olu_list
// and olu_open. It is set up from the environment on first use:
//   ORLIX_SIM_SERIAL  the printer's serial number (default "SIM0001"; empty: a printer without one)
//   ORLIX_SIM_OUT     a folder for the pages it prints, as PBM files (none when unset)
//   ORLIX_SIM_FAULTS  scripted faults (see SimFaults.hpp); a script it cannot read stops the program
// Its interface id is 1; a second open while a port is open answers -3, as a held printer does.
#pragma once

#include <memory>

#include "Tests/Support/SimUsb/RealTimePrinter.hpp"

namespace orlix::SimUsb {

// The printer on the bus, made from the environment on first use.
std::shared_ptr<RealTimePrinter> printer();

// Replaces the printer with a new one made from the environment as it is now, with the given speeds
// (tests only; no port may be open).
void restart(const TestPrinterConfig& config = {});

} // namespace orlix::SimUsb
