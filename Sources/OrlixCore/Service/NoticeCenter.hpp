// The notices behind the bell. Fed with job records, status looks and USB presence events, it opens
// notices and resolves them itself, and counts what the user has not yet seen or read. Memory only:
// every run starts with an empty list.
//
// Locks: the center's lock is taken first; the printerName and watching callbacks run under it (they take
// the printer book's or the watched-serials set's lock and must never call back in). `changed` runs after
// the lock is released.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "OrlixCore/Capt/CaptCondition.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/Notice.hpp"

namespace orlix {

class NoticeCenter {
public:
    static constexpr size_t keep = 50; // most notices kept

    explicit NoticeCenter(std::function<std::string(const std::string& serial)> printerName);

    // Set once by the application before feeding starts.
    void setChanged(std::function<void()> changed);
    void setWatching(std::function<bool(const std::string& serial)> watching);
    void setNow(std::function<Date()> now);

    // Fed by the print service.
    void onJob(const JobRecord& record);
    void onLook(const std::string& serial, std::optional<CaptCondition> condition);
    void onNewPrinter(const std::string& serial);
    void newPrinterHandled(const std::string& serial);

    // Read and marked by the window and the tray icon.
    std::vector<Notice> all() const;
    int64_t unseen() const;
    int64_t unread() const;
    void markAllSeen();
    void markRead(int64_t id);
    void markAllRead();
    void remove(int64_t id);
    void clear();

    // The state keys that ask a person to act.
    static bool needsHand(std::string_view key);
    // The state key of a printer condition; empty when it asks nothing.
    static std::string keyOf(std::optional<CaptCondition> condition);

private:
    void resolveLocked(Notice& n);
    void insertLocked(Notice n);
    template <class Pred>
    bool resolveAllLocked(Pred pred);
    void notify(bool didChange);

    std::function<std::string(const std::string&)> printerName_; // serial -> display name
    mutable std::mutex lock_;                                    // guards list_, alive_, nextId_
    std::vector<Notice> list_;                                   // newest first
    std::set<std::string> alive_;                                // job ids seen unfinished during this run
    int64_t nextId_ = 0;                                         // the last id given
    std::function<void()> changed_;                              // after every operation that changed the list
    std::function<bool(const std::string&)> watching_;           // a person is looking at that printer's jobs
    std::function<Date()> now_;                                  // the clock
};

} // namespace orlix
