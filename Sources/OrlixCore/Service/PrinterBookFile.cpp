// The printer book's file: its JSON form, read entry by entry (an entry whose number is out of range or
// already taken is skipped like a malformed one), and a file that does not read in full kept aside
// under a name of its own before the next save writes over it.
#include "OrlixCore/Service/PrinterBook.hpp"

#include "OrlixCore/Service/Foundation/JsonFields.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {

namespace {

bool sameFile(const struct stat& a, const std::string& path) {
    struct stat b {};
    return ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Keeps the file at `path` under "<path>.damaged" (or ".damaged.2" and on when that name is taken),
// never over another file. A second name for the same file is enough: the next save puts a new file at
// `path` and the old one lives on under the other name. Returns the name, or the error's description.
std::pair<std::optional<std::string>, std::string> keepAside(const std::string& path,
                                                             const std::optional<std::string>& bytes) {
    struct stat original {};
    if (::lstat(path.c_str(), &original) != 0) return {std::nullopt, std::strerror(errno)};
    std::string error = "every name is taken";
    for (int i = 1; i <= 99; ++i) {
        const std::string aside = path + ".damaged" + (i == 1 ? "" : "." + std::to_string(i));
        // A start that read the same damaged file before and saved nothing since already kept it.
        if (sameFile(original, aside)) return {aside, ""};
        if (::link(path.c_str(), aside.c_str()) == 0) return {aside, ""};
        if (errno == EEXIST) continue;
        error = std::strerror(errno);
        // A filesystem without hard links: a copy of what could be read, the file staying where it is.
        if (bytes) {
            struct stat taken {};
            if (::lstat(aside.c_str(), &taken) == 0) continue;
            if (auto failed = PrivateFiles::replace(aside, *bytes)) return {std::nullopt, *failed};
            return {aside, ""};
        }
        // Nothing could be read: move the file itself, still never over another one.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return {aside, ""};
        if (errno == EEXIST) continue;
        return {std::nullopt, std::strerror(errno)};
    }
    return {std::nullopt, error};
}

// Why one element of the array is not an entry; empty when it is one.
std::string whyNotAnEntry(const nlohmann::json& item) {
    if (!item.is_object()) return "not an object";
    if (!JsonFields::integer(item, "number")) return "no integer \"number\"";
    if (!JsonFields::text(item, "queueName")) return "no text \"queueName\"";
    if (!JsonFields::text(item, "serial")) return "no text \"serial\"";
    if (!JsonFields::date(item, "added")) return "no date \"added\"";
    return "";
}

} // namespace

std::optional<PrinterBook::Reading> PrinterBook::decode(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) return std::nullopt;
    Reading out;
    std::set<int64_t> numbers;
    size_t position = 0;
    for (const auto& item : json) {
        ++position;
        std::string why = whyNotAnEntry(item);
        if (why.empty()) {
            // A number names a queue, its worker and the device URI: one entry each, and only the numbers
            // a queue can carry.
            const int64_t number = *JsonFields::integer(item, "number");
            if (number < SpoolWire::firstPrinter || number > SpoolWire::lastPrinter) {
                why = "number " + std::to_string(number) + " is not from " + std::to_string(SpoolWire::firstPrinter) +
                    " to " + std::to_string(SpoolWire::lastPrinter);
            } else if (!numbers.insert(number).second) {
                why = "number " + std::to_string(number) + " again";
            }
        }
        if (!why.empty()) {
            out.skipped.push_back("entry " + std::to_string(position) + " (" + why + ")");
            continue;
        }
        out.entries.push_back(PrinterEntry{*JsonFields::integer(item, "number"), *JsonFields::text(item, "queueName"),
                                           *JsonFields::text(item, "serial"), *JsonFields::date(item, "added")});
    }
    return out;
}

std::optional<std::string> PrinterBook::encode(const std::vector<PrinterEntry>& entries) {
    try {
        auto json = nlohmann::json::array();
        for (const auto& e : entries) {
            // A date that is not a number would be written as null and make the whole entry unreadable.
            if (!std::isfinite(e.added.secondsSince1970)) return std::nullopt;
            json.push_back({{"added", e.added.secondsSince1970},
                            {"number", e.number},
                            {"queueName", e.queueName},
                            {"serial", e.serial}});
        }
        return json.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::vector<PrinterEntry> PrinterBook::readFile() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT) Log::warn("printers: " + path_ + " cannot be read (" + std::strerror(errno) + ")");
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        Log::warn("printers: " + path_ + " cannot be read (not a file)");
        return {};
    }
    errno = 0;
    const std::optional<std::string> bytes = PrivateFiles::read(path_);
    std::optional<Reading> reading;
    if (!bytes) {
        Log::warn("printers: " + path_ + " cannot be read (" + std::strerror(errno != 0 ? errno : EIO) + ")");
    } else if (!(reading = decode(*bytes))) {
        Log::warn("printers: " + path_ + " cannot be read (not a JSON array)");
    } else {
        for (const std::string& why : reading->skipped) Log::warn("printers: " + path_ + ": skipped " + why);
        if (reading->skipped.empty()) return std::move(reading->entries);
    }
    // What the file holds beyond the entries read would be gone at the next save.
    const auto [aside, error] = keepAside(path_, bytes);
    if (aside) Log::warn("printers: " + path_ + " kept aside as " + *aside);
    else Log::warn("printers: " + path_ + " could not be kept aside: " + error);
    return reading ? std::move(reading->entries) : std::vector<PrinterEntry>();
}

} // namespace orlix
