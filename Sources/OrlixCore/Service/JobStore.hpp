// Every job of the history, in memory by id and in "jobs.jsonl" as one appended line per change. The
// file is replayed at start (the last good line of an id wins) and compacted to the newest jobs when
// it has grown past four times the history it keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "OrlixCore/Service/Foundation/WallClock.hpp"
#include "OrlixCore/Service/JobRecord.hpp"

namespace orlix {

class JobStore {
public:
    struct Today {
        int64_t jobs = 0;   // records of the printer created today
        int64_t sheets = 0; // the pages they printed
        friend bool operator==(const Today&, const Today&) = default;
    };

    // Loads `path`. The spool folders are those beside the job file ("spool/incoming", "spool/done"),
    // as the application lays them out. What the file says is taken with care: numbers are clamped
    // to what the service itself stores, and a record whose document lies outside the spool folder
    // keeps no document (its `file` is emptied), so that file is never printed, moved or deleted.
    JobStore(std::string path, int64_t maxHistory, std::shared_ptr<WallClock> clock = WallClock::system());

    // Stores the record; appends a line unless only stateKey changed; then calls changed.
    void update(const JobRecord& record);
    std::optional<JobRecord> get(const std::string& id) const;
    // Newest created first.
    std::vector<JobRecord> all() const;
    // Not terminal, oldest created first.
    std::vector<JobRecord> unfinished() const;
    // The printer's records created on the current local day, and the pages they printed.
    Today today(int64_t printer) const;
    // A new queued job with a fresh id, stored through update.
    JobRecord create(const std::string& name, const std::string& file, int64_t printer, int64_t copies);

    int64_t maxHistory() const { return maxHistory_; }
    void setChanged(std::function<void(const JobRecord&)> callback);
    const std::string& path() const { return path_; }

    // "yyyyMMddHHmmssSSS" of the date in UTC, "-", six random lower-case hexadecimal digits.
    static std::string makeId(Date at);

private:
    // Replays the file; returns how many records named a document outside the spool folder.
    size_t load();
    // Keeps the newest maxHistory jobs and rewrites the file with them; false when the file stayed.
    bool compact();

    const std::string path_;                          // the job file
    const int64_t maxHistory_;                        // jobs kept by compaction
    const std::shared_ptr<WallClock> clock_;          // ids, creation dates, today
    const std::string incomingDir_;                   // where spooled documents wait
    const std::string doneDir_;                       // where printed documents age out
    mutable std::mutex lock_;                         // guards jobs_ and every write to the file
    std::unordered_map<std::string, JobRecord> jobs_; // by id
    mutable std::mutex changedLock_;                  // guards changed_ only, never held while calling it
    std::function<void(const JobRecord&)> changed_;   // after every update
};

} // namespace orlix
