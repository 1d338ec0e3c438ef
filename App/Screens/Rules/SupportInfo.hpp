// What the support archive says about this installation: its name, which carries the local minute it
// was saved, and "info.txt", which describes the driver, the computer and the printers. Plain text
// made from plain facts, so every line can be checked without a model or a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix::SupportInfo {

// One printer-book entry as info.txt shows it.
struct Printer {
    std::int64_t number = 0;
    std::string queueName;
    std::string serial;     // empty: not bound
    bool connected = false; // the print service saw the serial plugged in
};

struct Facts {
    std::string version;                 // the running driver's version
    std::string system;                  // the operating system, as the process sees it
    Date saved;                          // the moment of the save
    std::vector<Printer> printers;       // the printer book, in its order
    std::vector<std::string> newSerials; // plugged in, held by no entry
    // The queue names of the entries whose CUPS queue is missing; none while no listing of the queues
    // has answered (then nothing is called missing, and info.txt says the queues are unknown).
    std::optional<std::vector<std::string>> missing;
};

// "Zavren-Orlix-log-yyyyMMdd-HHmm.zip" of a local time, in ASCII digits of the Gregorian calendar.
std::string archiveName(const CivilTime& local);

// "yyyy-MM-dd HH:mm:ss +0000" of a moment, in UTC.
std::string savedText(Date moment);

// The whole of info.txt: one line per item, each ended by a line feed.
std::string text(const Facts& facts);

} // namespace orlix::SupportInfo
