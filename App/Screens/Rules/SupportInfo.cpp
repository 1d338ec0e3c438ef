// The lines of info.txt in their fixed order; names that mention the operating system say "this
// computer" or CUPS, the print system that holds the queues.
#include "App/Screens/Rules/SupportInfo.hpp"

#include <cstdio>

namespace orlix::SupportInfo {

namespace {

// Pads with a zero to at least two digits: 7 becomes "07", while 100 would stay "100".
std::string twoDigits(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string fourDigits(std::int64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(value));
    return buffer;
}

} // namespace

// Takes a time already turned into local fields and zero-pads each one, so the names sort in time
// order: 5 March 2031, 9:04 gives "20310305-0904".
std::string archiveName(const CivilTime& local) {
    return "Zavren-Orlix-log-" + fourDigits(local.year) + twoDigits(local.month) + twoDigits(local.day) + "-" +
        twoDigits(local.hour) + twoDigits(local.minute) + ".zip";
}

// Converts to UTC here, so this line and the archive's name can show different hours for the same
// save.
std::string savedText(Date moment) {
    const CivilTime t = civilUtc(moment);
    return fourDigits(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day) + " " + twoDigits(t.hour) + ":" +
        twoDigits(t.minute) + ":" + twoDigits(t.second) + " +0000";
}

std::string text(const Facts& facts) {
    std::string out;
    out += "driver " + facts.version + "\n";
    out += "this computer " + facts.system + "\n";
    out += "saved " + savedText(facts.saved) + "\n";
    for (const Printer& p : facts.printers) {
        out += "printer " + std::to_string(p.number) + " \"" + p.queueName + "\": ";
        out += p.serial.empty() ? std::string("not bound") : p.serial;
        // An entry without a serial counts as not plugged in whatever `connected` says, so its
        // line ends "not bound, not plugged in".
        out += !p.serial.empty() && p.connected ? ", plugged in\n" : ", not plugged in\n";
    }
    for (const std::string& serial : facts.newSerials) out += "new printer plugged in: " + serial + "\n";
    // An empty list and no list differ: the first writes no line at all, the second writes the
    // line that says the queues are unknown.
    if (facts.missing) {
        for (const std::string& name : *facts.missing) out += "missing in CUPS: \"" + name + "\"\n";
    } else {
        out += "CUPS queues: unknown (no listing has answered)\n";
    }
    return out;
}

} // namespace orlix::SupportInfo
