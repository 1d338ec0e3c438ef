// The save in its steps: the Desktop checked, the staging folder made (0700), the recent logs picked up
// to the cap and copied without following links, info.txt written whole with a line for each log not
// taken whole, the archive written by libzip under a temporary name and renamed into place, the staging
// folder removed.
#include "App/Screens/Rules/SupportArchive.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

namespace orlix::SupportArchive {

namespace {

// Thrown by the steps below and caught in save(), where its text becomes the outcome's reason.
struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string errorText(int code) { return std::strerror(code); }

// stat() follows links, so a link to a folder counts as a folder; a path that cannot be read does
// not.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Seconds since 1970 with the fraction kept, in the unit of the cutoff date: 10 s and 500000000 ns
// give 10.5.
double modified(const struct stat& st) {
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

// write() may take only part of the bytes or be interrupted by a signal, so the loop goes on until
// nothing is left. On false, errno tells the callers why.
bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the part of one regular file of the open folder that `pick` takes into `to`, no more than it
// measured (the day's log may grow meanwhile); a failure leaves no partial copy.
void copyEntry(int folder, const LogPick& pick, const std::string& to) {
    // O_NOFOLLOW refuses a link put in the log's place since it was picked, and O_NONBLOCK keeps
    // the open from waiting on a FIFO; the S_ISREG test below then turns away whatever is not a
    // regular file.
    const int in = ::openat(folder, pick.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(in, pick.from, SEEK_SET) != pick.from) {
        ::close(in);
        return;
    }
    // O_EXCL fails if the name is already there, so an existing file is not written over.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return;
    }
    bool ok = true;
    // A cut file begins with its first whole line.
    char before = '\n';
    // pread() leaves the read position at pick.from. If the byte before it is a line feed, the cut
    // falls on a line start and nothing needs dropping.
    bool lineStart = pick.from == 0 || (::pread(in, &before, 1, pick.from - 1) == 1 && before == '\n');
    std::int64_t left = pick.size - pick.from;
    char buffer[65536];
    while (left > 0) {
        const ssize_t n = ::read(in, buffer, static_cast<size_t>(std::min<std::int64_t>(left, sizeof buffer)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        // Zero means the file ended early, having shrunk since it was measured; what was read is
        // kept as a good copy.
        if (n <= 0) break;
        left -= n;
        const char* start = buffer;
        size_t count = static_cast<size_t>(n);
        // Drops the rest of the line the cut went through. With "lf\nNext" in the buffer the feed
        // is at index 2, so writing starts at index 3 with 4 bytes. A buffer without a feed is
        // dropped whole and the search goes on in the next one.
        if (!lineStart) {
            const void* feed = std::memchr(buffer, '\n', count);
            if (!feed) continue;
            lineStart = true;
            start = static_cast<const char*>(feed) + 1;
            count -= static_cast<size_t>(start - buffer);
        }
        if (!writeAll(out, start, count)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // A delayed write error may show only at close, so it counts as a failed copy.
    if (::close(out) != 0) ok = false;
    if (ok) {
        // The archive keeps each log's own date.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    } else {
        ::unlink(to.c_str());
    }
}

// Picks with from == size are passed over: logs left out by the cap, and empty ones. A log that
// cannot be copied does not stop the others.
void copyLogs(const std::string& folder, const std::vector<LogPick>& picks, const std::string& staging) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    for (const LogPick& pick : picks)
        if (pick.from < pick.size) copyEntry(dir, pick, staging + "/" + pick.name);
    ::close(dir);
}

// Writes under a temporary name and renames, so info.txt appears only when complete. Any failure
// removes the temporary file and throws Failed.
void writeInfo(const std::string& staging, const std::string& text) {
    const std::string temporary = staging + "/.info.txt.part";
    const std::string final = staging + "/info.txt";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw Failed("cannot write info.txt: " + errorText(errno));
    const bool wrote = writeAll(fd, text.data(), text.size());
    // Kept now because close() may overwrite errno; the message then names the write error if
    // there was one, else the one from close().
    const int writeError = errno;
    if (::close(fd) != 0 || !wrote) {
        const int code = wrote ? errno : writeError;
        ::unlink(temporary.c_str());
        throw Failed("cannot write info.txt: " + errorText(code));
    }
    if (::rename(temporary.c_str(), final.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        throw Failed("cannot write info.txt: " + errorText(code));
    }
}

// Sorted because a directory lists its entries in no set order. A folder that cannot be read
// throws a standard exception, which save() catches too.
std::vector<std::string> stagedNames(const std::string& staging) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(staging)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A new empty file next to `final` (0600), named after it with a random ending.
std::string reserveTemporary(const std::string& folder, const std::string& finalName) {
    // mkstemp() writes the random ending into the string itself. The file lies in the target
    // folder so that the later rename stays within one file system. The caller has to remove it if
    // the save fails.
    std::string pattern = folder + "/." + finalName + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw Failed("cannot write the archive: " + errorText(errno));
    ::close(fd);
    return pattern;
}

void writeZip(const std::string& staging, const std::string& path) {
    int code = 0;
    // ZIP_TRUNCATE makes libzip disregard what the file holds, here the empty file from
    // reserveTemporary().
    zip_t* archive = zip_open(path.c_str(), ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Failed("cannot write the archive: " + text);
    }
    for (const std::string& name : stagedNames(staging)) {
        const std::string file = staging + "/" + name;
        // libzip reads the file only in zip_close(), so the staging folder must stay until this
        // function returns. The -1 means up to the end of the file.
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
            // A successful zip_file_add() takes over the source; after a failed one it is still
            // ours to free.
            if (source) zip_source_free(source);
            // Copied first, since the message belongs to the archive that zip_discard() frees.
            const std::string text = zip_strerror(archive);
            zip_discard(archive);
            throw Failed("cannot write the archive: " + text);
        }
    }
    // The archive is written here. When this fails the handle stays open and must be discarded.
    if (zip_close(archive) != 0) {
        const std::string text = zip_strerror(archive);
        zip_discard(archive);
        throw Failed("cannot write the archive: " + text);
    }
}

} // namespace

// Shares out `cap` bytes from the newest log to the oldest, keeping the end of a log that does not
// fit. With a cap of 100 and sizes 70, 50 and 20, the first is taken whole, the second from byte
// 20 (its last 30), and the third has from == size, so nothing of it is taken. A negative cap
// counts as 0.
std::vector<LogPick> pickLogs(const std::string& folder, Date cutoff, std::int64_t cap) {
    struct Found {
        LogPick pick;
        double modified = 0;
    };
    std::vector<Found> found;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {};
    for (const std::string& name : recentLogs(folder, cutoff)) {
        struct stat st {};
        // Measured again, since a log may have changed or gone since recentLogs() listed it.
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back({{name, static_cast<std::int64_t>(st.st_size), 0}, modified(st)});
    }
    ::close(dir);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Equal times fall back to the name, so the order, and with it which log is cut, does not
        // depend on the listing.
        return a.modified != b.modified ? a.modified > b.modified : a.pick.name > b.pick.name;
    });
    std::vector<LogPick> picks;
    std::int64_t room = std::max<std::int64_t>(cap, 0);
    for (Found& f : found) {
        const std::int64_t taken = std::min(f.pick.size, room);
        f.pick.from = f.pick.size - taken;
        room -= taken;
        picks.push_back(f.pick);
    }
    return picks;
}

// Logs taken whole get no line, nor do empty ones, whose `from` is 0. A log of 50 bytes taken from
// byte 20 gives "cut to its last 30 of 50 B".
std::string leftOutText(const std::vector<LogPick>& picks) {
    std::string text;
    for (const LogPick& p : picks) {
        if (p.from == 0) continue;
        if (p.from >= p.size) {
            text += "log left out: " + p.name + " (" + std::to_string(p.size) + " B)\n";
        } else {
            text += "log cut to its last " + std::to_string(p.size - p.from) + " of " + std::to_string(p.size) +
                " B: " + p.name + "\n";
        }
    }
    return text;
}

std::vector<std::string> recentLogs(const std::string& folder, Date cutoff) {
    std::vector<std::string> names;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return names;
    // On success the stream owns `dir` and closedir() closes it; on failure it must be closed
    // here. The loop may still use `dir` for fstatat() while the stream is open.
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Links are not regular files here, as they are not followed. A log modified exactly at
        // the cutoff is kept.
        if (!S_ISREG(st.st_mode) || modified(st) < cutoff.secondsSince1970) continue;
        names.push_back(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// Reports failures through `reason` instead of throwing; `saved` and `path` are set only once the
// archive has its final name.
Outcome save(const Request& request) {
    Outcome outcome;
    if (!request.desktop || request.desktop->empty() || !isFolder(*request.desktop)) {
        outcome.reason = noDesktop;
        return outcome;
    }
    const std::string staging = request.tempParent + "/" + request.stagingName;
    // mkdir() fails if the name exists, so the folder starts empty and the remove_all() below
    // deletes only what this call made.
    if (::mkdir(staging.c_str(), 0700) != 0) {
        outcome.reason = "cannot create the staging folder: " + errorText(errno);
        return outcome;
    }
    const std::string final = *request.desktop + "/" + request.archiveName;
    std::string temporary;
    try {
        std::vector<LogPick> picks;
        if (request.logFolder) {
            picks = pickLogs(*request.logFolder, request.cutoff, request.logCap);
            copyLogs(*request.logFolder, picks, staging);
        }
        // Runs after the picking, whose cuts it reports. The lines are appended directly, so
        // request.info needs a line break at its end. Without a log folder `picks` is empty and
        // the archive holds info.txt alone.
        writeInfo(staging, request.info + leftOutText(picks));
        temporary = reserveTemporary(*request.desktop, request.archiveName);
        writeZip(staging, temporary);
        ::chmod(temporary.c_str(), 0600);
        // Replaces an archive of the same name in one step, so no half-written file is seen under
        // the final name.
        if (::rename(temporary.c_str(), final.c_str()) != 0)
            throw Failed("cannot put the archive in place: " + errorText(errno));
        // An empty name tells the clean-up below that there is no temporary file left to remove.
        temporary.clear();
        outcome.saved = true;
        outcome.path = final;
    } catch (const std::exception& failure) {
        outcome.reason = failure.what();
    }
    if (!temporary.empty()) ::unlink(temporary.c_str());
    // With an error code remove_all() does not throw on a file system error, so a failed clean-up
    // leaves the outcome as it is.
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    return outcome;
}

} // namespace orlix::SupportArchive
