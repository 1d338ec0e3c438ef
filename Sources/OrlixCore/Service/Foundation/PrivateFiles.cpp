// POSIX file handling for the stores: explicit modes, O_APPEND appends, temp-and-rename replacement.
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orlix::PrivateFiles {

namespace {

// Loops because write may take only part of the bytes. On false, the part already written stays in
// the file, so callers clean up: append cuts the file back, replace deletes it. Empty input
// succeeds without a write.
bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    // A file directly under the root keeps "/" as its parent. An empty result would make replace
    // use the current folder instead.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    // Stops at one character so that a root of "/" survives: "/var//" and "/log" give "/var/log",
    // "/" and "log" give "/log".
    size_t end = a.size();
    while (end > 1 && a[end - 1] == '/') --end;
    size_t start = 0;
    while (start < b.size() && b[start] == '/') ++start;
    std::string out = a.substr(0, end);
    if (out != "/") out += '/';
    out.append(b, start, std::string::npos);
    return out;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    const std::string parent = parentOf(path);
    // The parent's result is ignored because the mkdir below fails anyway without it. The
    // recursion ends at an existing folder, a bare name or "/".
    if (!parent.empty() && parent != path) makeFolders(parent);
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    // mkdir also fails when the folder is already there, made meanwhile by another thread or
    // process, or by the parent step: for "a/b/" the parent "a/b" is the same folder.
    return isFolder(path);
}

std::optional<std::string> read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            // What was read so far is dropped, so a caller never takes a partial file for a whole
            // one.
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool append(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // The size is taken before writing, as the point to cut back to. If it is unknown nothing is
    // cut, since truncating to the zeroed st_size would empty the file.
    const bool sized = ::fstat(fd, &st) == 0;
    bool ok = writeAll(fd, bytes);
    if (!ok && sized) {
        // Callers serialise their appends, so nothing else wrote after this point.
        (void)::ftruncate(fd, st.st_size);
    }
    // close can report a write error that came late, so its failure counts as well.
    if (::close(fd) != 0) ok = false;
    return ok;
}

std::optional<std::string> replace(const std::string& path, std::string_view bytes) {
    const std::string parent = parentOf(path);
    const std::string folder = parent.empty() ? std::string(".") : parent;
    // The temporary file sits beside the target because rename cannot cross file systems.
    std::string pattern = join(folder, ".tmp-XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer ending in a
    // null.
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::string("cannot create a temporary file in ") + folder + ": " + std::strerror(errno);
    const std::string temp(name.data());
    std::string error;
    if (!writeAll(fd, bytes)) error = std::string("cannot write ") + temp + ": " + std::strerror(errno);
    else if (::fsync(fd) != 0) error = std::string("cannot flush ") + temp + ": " + std::strerror(errno);
    if (::close(fd) != 0 && error.empty()) error = std::string("cannot close ") + temp + ": " + std::strerror(errno);
    // Renames only after write, flush and close all succeeded; until then the target is untouched.
    if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0)
        error = std::string("cannot replace ") + path + ": " + std::strerror(errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    return std::nullopt;
}

} // namespace orlix::PrivateFiles
