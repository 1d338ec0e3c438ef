// The list of printers: number, queue name and bound serial, kept in "printers.json". Every change is
// written at once and announced through `changed`. Serials are upper-cased on every way in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "OrlixCore/Service/BindingAdvice.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"

namespace orlix {

class PrinterBook {
public:
    explicit PrinterBook(std::string path, std::shared_ptr<WallClock> clock = WallClock::system());

    // Reads the file again (only the constructor does).
    void reload();

    std::vector<PrinterEntry> all() const;
    std::optional<PrinterEntry> byNumber(int64_t n) const;
    std::optional<PrinterEntry> bySerial(const std::string& serial) const;
    int64_t nextNumber() const;

    void put(int64_t n, const std::string& queueName, const std::string& serial);
    void bind(int64_t n, const std::string& serial);
    void unbind(int64_t n);
    void rename(int64_t n, const std::string& name);
    void remove(int64_t n);
    BindingAdvice advise(const std::vector<std::string>& serials) const;

    void setChanged(std::function<void()> callback);
    const std::string& path() const { return path_; }

    // What a file's text holds: the entries that read well, in file order, and one reason for each
    // entry that did not ("entry 2 (no text \"serial\")", counted from 1).
    struct Reading {
        std::vector<PrinterEntry> entries;
        std::vector<std::string> skipped;
    };

    // The file's text for a list of entries, and the entries of a file's text, entry by entry (none
    // when the text is not a JSON array at all). An entry whose number is not a printer number (1 to 99)
    // or repeats an earlier entry's is skipped; serials are taken as they stand.
    static std::optional<std::string> encode(const std::vector<PrinterEntry>& entries);
    static std::optional<Reading> decode(const std::string& text);
    static std::string upper(std::string serial);

private:
    // The entries of the file; a file that does not read in full is kept aside first (logged).
    std::vector<PrinterEntry> readFile() const;
    void save();
    void notify();

    const std::string path_;                 // the book's file
    const std::shared_ptr<WallClock> clock_; // dates new entries
    mutable std::mutex lock_;                // guards entries_
    std::vector<PrinterEntry> entries_;      // ascending number, each number once
    std::mutex saveLock_;                    // one copy-and-write at a time, so the newest state is last on disk
    mutable std::mutex changedLock_;         // guards changed_ only, never held while calling it
    std::function<void()> changed_;          // after every reload and save
};

} // namespace orlix
