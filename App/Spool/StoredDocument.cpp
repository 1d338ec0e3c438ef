// Naming and creating stored documents; see the header for why creation is
// exclusive.
#include "App/Spool/StoredDocument.hpp"

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/random.h>

namespace orlix::StoredDocument {

// Dashes separate the parts, so name(3, 1700000000000, "0000002A") gives
// "p3-1700000000000-0000002A.pdf"; the tag keeps two documents of one printer in the same
// millisecond apart.
std::string name(std::int64_t printer, std::int64_t milliseconds, const std::string& tag) {
    return "p" + std::to_string(printer) + "-" + std::to_string(milliseconds) + "-" + tag + ".pdf";
}

std::string randomTag() {
    std::uint32_t value = 0;
    // A failed or short read falls back to random_device, so the tag never rests on a partly
    // filled value.
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        value = static_cast<std::uint32_t>(std::random_device{}());
    }
    // Eight digits, zero-padded so 42 becomes "0000002A", plus the terminating null.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

int create(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace orlix::StoredDocument
