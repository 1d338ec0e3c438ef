// Holding the document: in place when it is a regular file, else streamed in
// chunks into an unnamed private file (O_TMPFILE, or a file unlinked at once
// where the file system has no unnamed files).
#include "zavrenorlix/HeldDocument.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orlix {

namespace {

Hold failed(Hold::Failure failure, int error = 0) {
    Hold hold;
    hold.failure = failure;
    hold.error = error;
    return hold;
}

Hold held(int fd, std::int64_t size) {
    Hold hold;
    hold.document = HeldDocument{fd, size};
    return hold;
}

int unnamedFile(const std::string& dir) {
    // With O_TMPFILE, O_EXCL keeps the file from being given a name later.
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    // Only these errors, which can mean that unnamed files are not supported here, lead to the
    // named fallback; any other is returned as -1 with errno intact for the caller.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = dir + "/zavrenorlix-XXXXXX";
    // mkostemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // The data stays reachable through the open descriptor and is freed when the last one closes.
    if (named >= 0) ::unlink(name.data());
    return named;
}

bool writeAll(int out, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(out, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A regular file read where it lies, from its current offset; none for
// anything that is not a regular file with a known offset.
std::optional<Hold> inPlace(int fd, std::int64_t limit) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    // Counts from the current offset: a 1000-byte file at offset 200 holds 800. An offset at or
    // past the end gives 0.
    const std::int64_t size = st.st_size > at ? static_cast<std::int64_t>(st.st_size - at) : 0;
    // This is a filled optional, unlike the nullopt above, so the callers report the failure
    // instead of falling back to copying.
    if (size > limit) return failed(Hold::Failure::tooLarge);
    return held(fd, size);
}

Hold copied(int in, std::int64_t limit, const std::string& tempDir) {
    std::vector<char> buffer(65536);
    int out = -1;
    std::int64_t size = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close, which may overwrite errno.
            const int error = errno;
            if (out >= 0) ::close(out);
            return failed(Hold::Failure::unreadable, error);
        }
        if (n == 0) break;
        size += n;
        // Checked before the chunk is written, so the temporary file never grows beyond the limit.
        if (size > limit) {
            if (out >= 0) ::close(out);
            return failed(Hold::Failure::tooLarge);
        }
        // Created only once the first bytes arrive, so empty input needs no file and ends with
        // descriptor -1 and size 0.
        if (out < 0) out = unnamedFile(tempDir);
        if (out < 0 || !writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            const int error = errno;
            if (out >= 0) ::close(out);
            return failed(Hold::Failure::cannotKeep, error);
        }
    }
    if (out < 0) return held(-1, 0); // empty: nothing to keep
    // Writing left the offset at the end; the reader expects the first byte.
    if (::lseek(out, 0, SEEK_SET) != 0) {
        const int error = errno;
        ::close(out);
        return failed(Hold::Failure::cannotKeep, error);
    }
    return held(out, size);
}

} // namespace

Hold holdFile(const std::string& path, std::int64_t limit, const std::string& tempDir) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(Hold::Failure::unreadable, errno);
    struct stat st {};
    // Opening a directory read-only succeeds, so it is turned away here with a clear error.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failed(Hold::Failure::unreadable, EISDIR);
    }
    if (auto hold = inPlace(fd, limit)) {
        // On success the returned document keeps using fd, so it is closed only on failure. After
        // a copy, the source is closed either way.
        if (!hold->document) ::close(fd);
        return *hold;
    }
    Hold hold = copied(fd, limit, tempDir);
    ::close(fd);
    return hold;
}

Hold holdStream(int in, std::int64_t limit, const std::string& tempDir) {
    // The document may be `in` itself or a new temporary descriptor; `in` is not closed here.
    if (auto hold = inPlace(in, limit)) return *hold;
    return copied(in, limit, tempDir);
}

} // namespace orlix
