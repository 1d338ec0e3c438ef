// The application log: one line per event, the last few hundred kept in memory for the about screen,
// every line appended to one file per local day ("orlix-yyyyMMdd.log"), old files pruned at start.
// Usable from any thread. The day's file stays open, so a line still reaches the disk when the process
// has no descriptor left to open one; control characters in messages are escaped (LogText), so a text
// from outside can never make a line of its own. A day's file grows to a cap at most: past it lines
// are counted, not written (the cap is logged once, and the count at the start of the next day's
// file), so no flood of events fills the disk. `Log` is the process's one log; `LogWriter` is its
// machinery, which tests make on their own with a clock of their choosing.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix {

class LogWriter {
public:
    using Observer = std::function<void(const std::string&)>;

    static constexpr size_t recentLimit = 600;          // lines held at most
    static constexpr size_t recentKept = 500;           // lines left after a cut
    static constexpr int64_t standardDayCap = 16 << 20; // bytes of one day's file at most

    explicit LogWriter(std::shared_ptr<WallClock> clock = WallClock::system());
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Sets the folder, creates it (0700) and deletes ".log" files last modified more than keepDays ago.
    void initialize(const std::string& dir);
    void info(std::string_view message) { write('I', message); }
    void warn(std::string_view message) { write('W', message); }
    void error(std::string_view message) { write('E', message); }
    void write(char level, std::string_view message);

    // The last n lines held, oldest first. n must not be negative.
    std::vector<std::string> tail(int64_t n) const;
    std::optional<std::string> folder() const;

    int64_t keepDays() const { return keepDays_.load(); }
    void setKeepDays(int64_t days) { keepDays_.store(days); }
    // Bytes a day's file may reach; lines that would take it further are counted instead of written.
    int64_t dayCap() const { return dayCap_.load(); }
    void setDayCap(int64_t bytes) { dayCap_.store(bytes); }
    // Called with every line after it is written, on the writing thread, outside the log's lock.
    Observer lineWritten() const;
    void setLineWritten(Observer observer);

private:
    void appendLocked(const std::string& name, const std::string& stamp, const std::string& bytes);
    bool writeLocked(const std::string& bytes);
    void noteLocked(const std::string& line);
    void holdLocked(const std::string& line);
    bool openDayFileLocked(const std::string& path);
    void closeDayFileLocked();

    std::shared_ptr<WallClock> clock_;
    std::atomic<int64_t> keepDays_{14};           // files older than this are pruned by initialize
    mutable std::mutex observerLock_;             // guards lineWritten_ only, never held while calling it
    Observer lineWritten_;                        // the observer, or empty
    mutable std::mutex lock_;                     // guards recent_, dir_ and the file writes
    std::deque<std::string> recent_;              // the last lines, oldest first, without line ends
    std::optional<std::string> dir_;              // the log folder once initialize ran
    std::atomic<int64_t> dayCap_{standardDayCap}; // the most bytes of one day's file
    int dayFile_ = -1;                            // the open file of dayPath_, or -1
    std::string dayPath_;                         // the path of the file open in dayFile_
    std::string dayName_;                         // the name of the day whose lines dayBytes_ and dayCounted_ follow
    int64_t dayBytes_ = 0;                        // the size of that day's file, as far as this log knows
    int64_t dayCounted_ = 0;                      // that day's lines not written for the cap
    bool capLogged_ = false;                      // the line about the cap was written for that day
};

namespace Log {

// The process's log.
LogWriter& shared();

inline void initialize(const std::string& dir) { shared().initialize(dir); }
inline void info(std::string_view message) { shared().info(message); }
inline void warn(std::string_view message) { shared().warn(message); }
inline void error(std::string_view message) { shared().error(message); }
inline std::vector<std::string> tail(int64_t n) { return shared().tail(n); }
inline std::optional<std::string> folder() { return shared().folder(); }
inline int64_t keepDays() { return shared().keepDays(); }
inline void setKeepDays(int64_t days) { shared().setKeepDays(days); }
inline LogWriter::Observer lineWritten() { return shared().lineWritten(); }
inline void setLineWritten(LogWriter::Observer observer) { shared().setLineWritten(std::move(observer)); }

} // namespace Log

} // namespace orlix
