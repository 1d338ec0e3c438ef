// Bringing the service up once at launch: spool folders, the book's workers, recovery of what the last
// run left unfinished, the cleanup of old printed documents, and the USB watch.
#include <charconv>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Service/Foundation/RepeatingTimer.hpp"
#include "OrlixCore/Service/NamedFiles.hpp"
#include "OrlixCore/Service/PrintService.hpp"
#include "OrlixCore/Service/PrintWorker.hpp"
#include "OrlixCore/Service/SpoolFolder.hpp"

namespace orlix {

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file names of a folder in listing order; none when it cannot be listed.
std::vector<std::string> listNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    return names;
}

// The printer number of a spool name "p<number>-...", when it carries one.
std::optional<int64_t> numberOfName(const std::string& name) {
    if (name.empty() || name[0] != 'p') return std::nullopt;
    const auto dash = name.find('-');
    if (dash == std::string::npos || dash == 1) return std::nullopt;
    std::string digits = name.substr(1, dash - 1);
    if (digits[0] == '+') digits.erase(0, 1);
    if (digits.empty() || digits[0] == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

} // namespace

void PrintService::start(bool watchUsb) {
    PrivateFiles::makeFolders(incoming);
    PrivateFiles::makeFolders(done);
    syncPrinters();
    recover();
    cleanDone();
    if (watchUsb) {
        std::weak_ptr<PrintService> weak = shared_from_this();
        timer_ = std::make_unique<RepeatingTimer>("usb watch", watchPeriod, [weak] {
            if (auto self = weak.lock()) self->tickUsb();
        });
    }
}

void PrintService::recover() {
    for (JobRecord record : jobs->unfinished()) {
        if (record.state != JobState::queued || record.pagesPrinted != record.startAt || record.pagesSent != 0) {
            record.state = JobState::failed;
            record.messageKey = "job.interrupted";
            record.message = "the app stopped while this job was printing";
            record.finished = clock->now();
            jobs->update(record);
        } else {
            enqueue(record);
        }
    }

    NamedFiles named;
    for (const JobRecord& record : jobs->all()) named.add(record.file);
    for (const std::string& name : listNames(incoming)) {
        if (!endsWith(name, ".pdf")) continue;
        const std::string path = PrivateFiles::join(incoming, name);
        if (named.names(path)) continue;
        // A link that leads out of the folder is no document the spool server wrote.
        if (!SpoolFolder::holds(incoming, path)) continue;
        const auto entries = book->all();
        int64_t printer = entries.empty() ? 1 : entries.front().number;
        if (const auto n = numberOfName(name)) printer = *n;
        submit(path, name.substr(0, name.size() - 4), printer, 1);
    }
}

void PrintService::cleanDone() {
    // A negative number of days would put the cut-off in the future and delete every printed document.
    int64_t days = config().keepDoneDays;
    if (days < 0) days = AppConfig().keepDoneDays;
    const double cutoff = clock->now().secondsSince1970 - static_cast<double>(days) * 86400.0;
    // A document that an unfinished job names (continued or printed again from the done folder and then
    // left queued by a restart) is still to be printed, however old the file is.
    NamedFiles pending;
    for (const JobRecord& record : jobs->unfinished()) pending.add(record.file);
    std::error_code ec;
    if (!std::filesystem::is_directory(done, ec)) return;
    for (const std::string& name : listNames(done)) {
        if (!endsWith(name, ".pdf")) continue;
        const std::string path = PrivateFiles::join(done, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        const double modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
        if (!(modified < cutoff) || pending.names(path)) continue;
        std::filesystem::remove(path, ec);
    }
}

} // namespace orlix
