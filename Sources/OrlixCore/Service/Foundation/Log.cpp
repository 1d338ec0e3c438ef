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

// Appends to the day's file, opening it only when the day changed or the file held open was deleted.
// A write that fails half-way is cut back, so no torn line is left for the next one to run into.
void LogWriter::appendLocked(const std::string& name, const std::string& bytes) {
    const std::string path = PrivateFiles::join(*dir_, name);
    struct stat st {};
    if (dayFile_ >= 0 && (path != dayPath_ || ::fstat(dayFile_, &st) != 0 || st.st_nlink == 0)) closeDayFileLocked();
    if (dayFile_ < 0) {
        dayFile_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (dayFile_ < 0) return;
        dayPath_ = path;
    }
    const bool sized = ::fstat(dayFile_, &st) == 0;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(dayFile_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (sized) (void)::ftruncate(dayFile_, st.st_size);
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

void LogWriter::write(char level, std::string_view message) {
    const Date at = clock_->now();
    const CivilTime local = clock_->local(at);
    std::string line = stampText(local);
    line += ' ';
    line += level;
    line += ' ';
    line += LogText::escaped(message);
    {
        std::lock_guard<std::mutex> g(lock_);
        if (recent_.size() >= recentLimit) {
            while (recent_.size() > recentKept - 1) recent_.pop_front();
        }
        recent_.push_back(line);
        if (dir_) {
            std::string bytes = line;
            bytes += '\n';
            appendLocked("orlix-" + dayText(local) + ".log", bytes);
        }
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
