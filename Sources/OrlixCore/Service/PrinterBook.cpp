// Changing the printer book and writing it; its file's format and reading are in PrinterBookFile.cpp.
#include "OrlixCore/Service/PrinterBook.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"

#include <algorithm>

namespace orlix {

// Keeps the printer entries in memory, sorted by number, and mirrors them to the file at path_.
// Lookups hand out copies, so callers never hold a reference into the guarded list. A change edits
// the list under lock_, lets go of it and then calls save(), which takes lock_ again to copy the
// entries; calling it with the lock held would deadlock. Both save() and reload() finish by
// calling the change callback.
PrinterBook::PrinterBook(std::string path, std::shared_ptr<WallClock> clock)
    : path_(std::move(path)), clock_(std::move(clock)) {
    reload();
}

std::string PrinterBook::upper(std::string serial) {
    // Only ASCII letters change, whatever the locale. Serials are stored in this form, so lookups
    // can compare them with a plain ==.
    for (char& c : serial)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return serial;
}

void PrinterBook::reload() {
    std::vector<PrinterEntry> read = readFile();
    std::vector<PrinterEntry> kept;
    for (auto& e : read) {
        // Numbers start at 1, so an entry with zero or less is dropped here; the file itself is
        // not rewritten.
        if (e.number <= 0) continue;
        e.serial = upper(std::move(e.serial));
        kept.push_back(std::move(e));
    }
    // Stable, so entries that share a number keep their file order and byNumber() returns the
    // first of them.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const PrinterEntry& a, const PrinterEntry& b) { return a.number < b.number; });
    {
        std::lock_guard<std::mutex> g(lock_);
        entries_ = std::move(kept);
    }
    notify();
}

std::vector<PrinterEntry> PrinterBook::all() const {
    std::lock_guard<std::mutex> g(lock_);
    return entries_;
}

std::optional<PrinterEntry> PrinterBook::byNumber(int64_t n) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& e : entries_)
        if (e.number == n) return e;
    return std::nullopt;
}

std::optional<PrinterEntry> PrinterBook::bySerial(const std::string& serial) const {
    const std::string s = upper(serial);
    // Unbound entries have an empty serial, so an empty search would otherwise return the first
    // unbound printer.
    if (s.empty()) return std::nullopt;
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& e : entries_)
        if (e.serial == s) return e;
    return std::nullopt;
}

int64_t PrinterBook::nextNumber() const {
    std::lock_guard<std::mutex> g(lock_);
    // Takes the lowest free number, so gaps are filled: with 1, 2 and 4 in the book the result is
    // 3. Nothing is reserved; the number stays free until put() stores it.
    int64_t n = 1;
    while (std::any_of(entries_.begin(), entries_.end(), [n](const PrinterEntry& e) { return e.number == n; })) ++n;
    return n;
}

void PrinterBook::put(int64_t n, const std::string& queueName, const std::string& serial) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [n](const PrinterEntry& e) { return e.number == n; });
        if (it != entries_.end()) {
            it->queueName = queueName;
            // An empty serial leaves an existing binding as it is; unbind() is the way to clear
            // one.
            if (!serial.empty()) it->serial = upper(serial);
        } else {
            entries_.push_back(PrinterEntry{n, queueName, upper(serial), clock_->now()});
            std::stable_sort(entries_.begin(), entries_.end(),
                             [](const PrinterEntry& a, const PrinterEntry& b) { return a.number < b.number; });
        }
    }
    save();
}

void PrinterBook::bind(int64_t n, const std::string& serial) {
    const std::string s = upper(serial);
    std::string queueName;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [n](const PrinterEntry& e) { return e.number == n; });
        if (it == entries_.end()) return;
        // The serial is taken away from other entries first, so two numbers do not claim the same
        // device. If 1 holds ABC, bind(2, "abc") leaves 1 unbound and gives ABC to 2.
        for (auto& e : entries_)
            if (e.number != n && e.serial == s) e.serial.clear();
        it->serial = s;
        queueName = it->queueName;
    }
    Log::info("printers: \"" + queueName + "\" now prints to " + s);
    save();
}

void PrinterBook::unbind(int64_t n) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [n](const PrinterEntry& e) { return e.number == n; });
        if (it == entries_.end()) return;
        // The entry stays in the book, so its waiting jobs remain queued as unbound until a serial
        // is set again.
        it->serial.clear();
    }
    save();
}

void PrinterBook::rename(int64_t n, const std::string& name) {
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [n](const PrinterEntry& e) { return e.number == n; });
        if (it == entries_.end()) return;
        it->queueName = name;
    }
    save();
}

void PrinterBook::remove(int64_t n) {
    {
        std::lock_guard<std::mutex> g(lock_);
        // A job still waiting for this number is ended as canceled when its worker next looks the
        // number up.
        std::erase_if(entries_, [n](const PrinterEntry& e) { return e.number == n; });
    }
    save();
}

// Only suggests and changes nothing. Serials already in the book, empty ones and repeats are left
// out; what remains is weighed against the unbound entries.
BindingAdvice PrinterBook::advise(const std::vector<std::string>& serials) const {
    const std::vector<PrinterEntry> book = all();
    std::vector<std::string> fresh;
    for (const auto& raw : serials) {
        const std::string s = upper(raw);
        if (s.empty() || std::find(fresh.begin(), fresh.end(), s) != fresh.end()) continue;
        if (std::any_of(book.begin(), book.end(), [&s](const PrinterEntry& e) { return e.serial == s; })) continue;
        fresh.push_back(s);
    }
    std::vector<int64_t> unbound;
    for (const auto& e : book)
        if (e.serial.empty()) unbound.push_back(e.number);
    BindingAdvice advice;
    if (fresh.empty()) return advice;
    if (unbound.empty()) {
        // No entry is waiting for a device, so each new serial is offered as a printer of its own.
        advice.newPrinters = fresh;
    } else if (fresh.size() == 1) {
        // One new device goes to the unbound entry with the lowest number: with 2 and 5 unbound,
        // it is paired with 2.
        advice.autoBind.emplace_back(fresh.front(), unbound.front());
    } else {
        // Two or more new devices with an unbound entry leave no clear pairing, even when the
        // counts match.
        advice.askWhich = true;
    }
    return advice;
}

void PrinterBook::save() {
    std::optional<std::string> failure;
    {
        // Copy and write under one lock: a save that copied the older state can never land last.
        std::lock_guard<std::mutex> s(saveLock_);
        const std::vector<PrinterEntry> copy = all();
        if (const auto bytes = encode(copy)) {
            PrivateFiles::makeFolders(PrivateFiles::parentOf(path_));
            failure = PrivateFiles::replace(path_, *bytes);
        }
    }
    if (failure) Log::warn("printers: book not saved: " + *failure);
    // Called after saveLock_ is released, so a callback may itself change the book, and called
    // even when the write failed, because the entries in memory have changed all the same.
    notify();
}

void PrinterBook::setChanged(std::function<void()> callback) {
    std::lock_guard<std::mutex> g(changedLock_);
    changed_ = std::move(callback);
}

void PrinterBook::notify() {
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> g(changedLock_);
        // The callback runs from a copy with changedLock_ released, so it can call setChanged()
        // without deadlock. A callback replaced meanwhile may therefore still run once more.
        callback = changed_;
    }
    if (callback) callback();
}

} // namespace orlix
