// The views' derived questions: the selected printer, a printer's state and jobs, the serials the
// book lacks. All read copies; none changes anything but select.
#include "App/Model/Model.hpp"

#include <algorithm>

namespace orlix {
namespace {

// Held, sending and rendering count as active along with printing; stateOf ranks jobs by this, and
// isPrinting is true for all four.
bool isActive(JobState state) {
    return state == JobState::printing || state == JobState::held || state == JobState::sending ||
        state == JobState::rendering;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return PrinterBook::upper(a) == PrinterBook::upper(b);
}

} // namespace

// Falls back in steps: the entry whose serial matches the setting, else the first with any serial,
// else the first entry. So none means an empty book. The setting itself is left as it was.
std::optional<PrinterEntry> Model::selected() const {
    const auto entries = book_->all();
    for (const auto& e : entries) {
        // Without the empty check, an unbound entry would match an empty selectedSerial and win
        // over a bound one.
        if (!e.serial.empty() && sameIgnoringCase(e.serial, config_.selectedSerial)) return e;
    }
    for (const auto& e : entries) {
        if (!e.serial.empty()) return e;
    }
    if (!entries.empty()) return entries.front();
    return std::nullopt;
}

// Only configChanged depends on a changed serial. Choosing the same printer again still saves,
// requests a look and bumps.
void Model::select(const PrinterEntry& entry) {
    if (config_.selectedSerial != entry.serial) {
        config_.selectedSerial = entry.serial;
        emit configChanged();
    }
    saveConfig();
    if (!entry.serial.empty()) service_->requestLook(entry.serial);
    bump();
}

PrinterState Model::stateOf(const std::optional<PrinterEntry>& entry) const {
    const std::string serial = entry ? entry->serial : std::string();
    std::optional<JobRecord> live;
    if (entry) {
        std::vector<JobRecord> mine;
        for (auto& job : service_->jobs->unfinished()) {
            if (job.printer == entry->number) mine.push_back(std::move(job));
        }
        // Active jobs first, then the oldest; ties keep the store's order. A printing job created
        // at 9 beats a queued one created at 5.
        std::stable_sort(mine.begin(), mine.end(), [](const JobRecord& a, const JobRecord& b) {
            const bool activeA = isActive(a.state);
            const bool activeB = isActive(b.state);
            if (activeA != activeB) return activeA;
            return a.created < b.created;
        });
        if (!mine.empty()) live = std::move(mine.front());
    }
    bool connected = false;
    std::optional<PrinterLook> look;
    // An entry without a serial, or no entry, counts as not connected and has no look.
    if (!serial.empty()) {
        connected = service_->isConnected(serial);
        look = service_->look(serial);
    }
    return PrinterState::of(entry, connected, look, live);
}

std::vector<JobRecord> Model::jobsOf(std::int64_t printer) const {
    std::vector<JobRecord> mine;
    for (auto& job : service_->jobs->unfinished()) {
        if (job.printer == printer) mine.push_back(std::move(job));
    }
    return mine;
}

bool Model::isPrinting(std::int64_t printer) const {
    for (const auto& job : service_->jobs->unfinished()) {
        if (job.printer == printer && isActive(job.state)) return true;
    }
    return false;
}

std::vector<std::string> Model::unknown() const {
    std::vector<std::string> serials;
    for (auto& serial : service_->connected()) {
        // The lookup comes before the move, which empties the string for further use.
        if (!book_->bySerial(serial)) serials.push_back(std::move(serial));
    }
    return serials;
}

} // namespace orlix
