// Writing, holding and pruning log lines.
#include "OrlixCore/Service/Foundation/Log.hpp"

#include "OrlixCore/Service/Foundation/LogText.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {

LogWriter::LogWriter(std::shared_ptr<WallClock> clock) : clock_(std::move(clock)) {}

LogWriter::~LogWriter() { closeDayFileLocked(); }

void LogWriter::closeDayFileLocked() {
    if (dayFile_ >= 0) ::close(dayFile_);
    dayFile_ = -1;
    dayPath_.clear();
}

bool LogWriter::openDayFileLocked(const std::string& path) {
    dayFile_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (dayFile_ < 0) return false;
    dayPath_ = path;
    struct stat st {};
    dayBytes_ = ::fstat(dayFile_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return true;
}

// Appends the bytes to the open day's file. A write that fails half-way is cut back, so no torn line
// is left for the next one to run into.
bool LogWriter::writeLocked(const std::string& bytes) {
    struct stat st {};
    const bool sized = ::fstat(dayFile_, &st) == 0;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(dayFile_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (sized) (void)::ftruncate(dayFile_, st.st_size);
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    dayBytes_ = (sized ? static_cast<int64_t>(st.st_size) : dayBytes_) + static_cast<int64_t>(bytes.size());
    return true;
}

// A line of the log's own about its cap: into the day's file and the lines held, never counted.
void LogWriter::noteLocked(const std::string& line) {
    holdLocked(line);
    writeLocked(line + "\n");
}

void LogWriter::holdLocked(const std::string& line) {
    if (recent_.size() >= recentLimit) {
        while (recent_.size() > recentKept - 1) recent_.pop_front();
    }
    recent_.push_back(line);
}

// Appends to the day's file, opening it only when the day changed or the file held open was deleted.
// Past the day's cap the line is counted instead; the count of a day goes into the next day's file.
void LogWriter::appendLocked(const std::string& name, const std::string& stamp, const std::string& bytes) {
    const std::string path = PrivateFiles::join(*dir_, name);
    struct stat st {};
    if (dayFile_ >= 0 && (path != dayPath_ || ::fstat(dayFile_, &st) != 0 || st.st_nlink == 0)) closeDayFileLocked();
    std::string carried; // what the day gone by did not write, for the new day's file
    if (name != dayName_) {
        if (dayCounted_ > 0) {
            const std::string day = dayName_.substr(6, dayName_.size() - 10); // "orlix-" yyyyMMdd ".log"
            carried = stamp + " W log: " + std::to_string(dayCounted_) + " lines of " + day +
                " were not written (that day's log had reached its cap of " + std::to_string(dayCap_.load()) + " B)";
        }
        dayName_ = name;
        dayCounted_ = 0;
        capLogged_ = false;
    }
    if (dayFile_ < 0 && !openDayFileLocked(path)) return;
    if (!carried.empty()) noteLocked(carried);
    const int64_t cap = dayCap_.load();
    if (dayBytes_ + static_cast<int64_t>(bytes.size()) > cap) {
        if (!capLogged_) {
            capLogged_ = true;
            noteLocked(stamp + " W log: today's log has reached its cap of " + std::to_string(cap) +
                       " B; further lines of today are counted, not written");
        }
        ++dayCounted_;
        return;
    }
    writeLocked(bytes);
}

void LogWriter::write(char level, std::string_view message) {
    const Date at = clock_->now();
    const CivilTime local = clock_->local(at);
    const std::string stamp = stampText(local);
    std::string line = stamp;
    line += ' ';
    line += level;
    line += ' ';
    line += LogText::escaped(message);
    {
        std::lock_guard<std::mutex> g(lock_);
        if (dir_) {
            std::string bytes = line;
            bytes += '\n';
            appendLocked("orlix-" + dayText(local) + ".log", stamp, bytes);
        }
        holdLocked(line);
    }
    if (const Observer observer = lineWritten()) observer(line);
}

void LogWriter::initialize(const std::string& dir) {
    std::lock_guard<std::mutex> g(lock_);
    closeDayFileLocked();
    dir_ = dir;
    PrivateFiles::makeFolders(dir);
    // Pinned so that a huge setting cannot overflow: it then simply keeps everything.
    const int64_t days = std::min<int64_t>(std::max<int64_t>(keepDays_.load(), -1'000'000'000), 1'000'000'000);
    const double cutoff = clock_->now().secondsSince1970 - static_cast<double>(days) * 86400.0;
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0) continue;
        const std::string path = PrivateFiles::join(dir, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        const double modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
        if (modified < cutoff) ::unlink(path.c_str());
    }
    ::closedir(folder);
}

std::vector<std::string> LogWriter::tail(int64_t n) const {
    assert(n >= 0 && "tail of a negative count");
    if (n < 0) std::abort();
    std::lock_guard<std::mutex> g(lock_);
    const size_t count = std::min<size_t>(static_cast<size_t>(n), recent_.size());
    return std::vector<std::string>(recent_.end() - static_cast<std::ptrdiff_t>(count), recent_.end());
}

std::optional<std::string> LogWriter::folder() const {
    std::lock_guard<std::mutex> g(lock_);
    return dir_;
}

LogWriter::Observer LogWriter::lineWritten() const {
    std::lock_guard<std::mutex> g(observerLock_);
    return lineWritten_;
}

void LogWriter::setLineWritten(Observer observer) {
    std::lock_guard<std::mutex> g(observerLock_);
    lineWritten_ = std::move(observer);
}

LogWriter& Log::shared() {
    static LogWriter writer;
    return writer;
}

} // namespace orlix
