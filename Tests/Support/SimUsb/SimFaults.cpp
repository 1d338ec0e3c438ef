// Reading the fault script of a simulated build; a text it does not understand is an error, never
// silently a fault-free printer.
#include "Tests/Support/SimUsb/SimFaults.hpp"

#include <cstdlib>
#include <map>
#include <sstream>

namespace orlix::SimUsb {

namespace {

// Turns the script text into fault values, in the order they were written. parseFaults splits the
// text at ';' and each entry at ',', looks the first field up in the two name tables to learn
// whether it is a printer or a link fault, then has number() and whole() check the settings. The
// first entry that fails ends the parse with error set and the earlier faults still in the list,
// so a caller must look at error before using the faults.
const std::map<std::string, PrinterFault>& printerFaults() {
    static const std::map<std::string, PrinterFault> m = {
        {"paperOut", PrinterFault::paperOut},
        {"jam", PrinterFault::jam},
        {"jamVariant", PrinterFault::jamVariant},
        {"coverOpen", PrinterFault::coverOpen},
        {"noCartridge", PrinterFault::noCartridge},
        {"warming", PrinterFault::warming},
        {"cleaning", PrinterFault::cleaning},
        {"paused", PrinterFault::paused},
        {"serviceError", PrinterFault::serviceError},
        {"staleJob", PrinterFault::staleJob},
        {"staleJobStubborn", PrinterFault::staleJobStubborn},
        {"neverReady", PrinterFault::neverReady},
        {"noScope", PrinterFault::noScope},
        {"noMovement", PrinterFault::noMovement},
        {"finishingForever", PrinterFault::finishingForever},
    };
    return m;
}

const std::map<std::string, LinkFaultKind>& linkFaults() {
    static const std::map<std::string, LinkFaultKind> m = {
        {"noReply", LinkFaultKind::noReply},
        {"shortReply", LinkFaultKind::shortReply},
        {"splitReply", LinkFaultKind::splitReply},
        {"stopReply", LinkFaultKind::stopReply},
        {"emptyTransfer", LinkFaultKind::emptyTransfer},
        {"staleReplies", LinkFaultKind::staleReplies},
        {"readError", LinkFaultKind::readError},
        {"writeFailure", LinkFaultKind::writeFailure},
    };
    return m;
}

// An empty text gives no parts, and a separator at the very end adds no empty one: "jam," gives
// just "jam", while "jam,,page=2" gives an empty middle part.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// The whole string must be used up: "3" and "0.5" pass, while "3s" leaves end at the 's' and
// fails. out is written even then.
bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// "2.0" passes as 2; "2.5" is cut to 2 by the cast, differs from it and fails with out untouched.
bool whole(const std::string& s, int& out) {
    double d = 0;
    if (!number(s, d) || d != double(int(d))) return false;
    out = int(d);
    return true;
}

} // namespace

SimFaultList parseFaults(const std::string& text) {
    SimFaultList list;
    for (const std::string& raw : split(text, ';')) {
        const std::string entry = trim(raw);
        if (entry.empty()) continue;
        std::vector<std::string> fields = split(entry, ',');
        // fields[0] exists because entry is not empty here, and split gives at least one part for
        // such a text.
        const std::string name = trim(fields[0]);
        const bool isPrinter = printerFaults().count(name) > 0;
        if (!isPrinter && linkFaults().count(name) == 0) {
            list.error = "unknown fault \"" + name + "\"";
            return list;
        }
        FaultScript f;
        LinkFault l;
        if (isPrinter) f.kind = printerFaults().at(name);
        else l.kind = linkFaults().at(name);
        for (size_t i = 1; i < fields.size(); ++i) {
            const std::string field = trim(fields[i]);
            const auto eq = field.find('=');
            const std::string key = trim(field.substr(0, eq));
            const std::string value = eq == std::string::npos ? "" : trim(field.substr(eq + 1));
            // A field without '=' starts as false, falls through the whole chain to the last else
            // and is reported. So is a key that belongs to the other sort of fault, such as skip
            // on jam.
            bool ok = eq != std::string::npos;
            if (ok && isPrinter && key == "page") ok = whole(value, f.atPage) && f.atPage >= 1;
            else if (ok && isPrinter && key == "time") ok = number(value, f.atTime) && f.atTime >= 0;
            else if (ok && isPrinter && key == "lasting") ok = number(value, f.lasting) && f.lasting >= 0;
            else if (ok && isPrinter && key == "unit") ok = whole(value, f.unit) && f.unit >= -1 && f.unit <= 1;
            else if (ok && !isPrinter && key == "op") {
                // The opcode stays text, since the test printer compares it with the packet's
                // name.
                l.opcode = value;
                ok = value.size() == 4;
            } else if (ok && !isPrinter && key == "after") ok = whole(value, l.afterPagesOut) && l.afterPagesOut >= 0;
            else if (ok && !isPrinter && key == "skip") ok = whole(value, l.skip) && l.skip >= 0;
            else if (ok && !isPrinter && key == "count") ok = whole(value, l.count) && l.count >= 1;
            else ok = false;
            if (!ok) {
                list.error = "bad setting \"" + field + "\" of fault \"" + name + "\"";
                return list;
            }
        }
        if (isPrinter) list.faults.emplace_back(f);
        else list.faults.emplace_back(l);
    }
    return list;
}

} // namespace orlix::SimUsb
