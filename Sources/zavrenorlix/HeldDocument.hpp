// The document the backend sends, held on disk rather than in memory: a
// regular file is read where it lies; anything else (the pipe CUPS's filters
// write into) is copied into a private temporary file that has no name and
// goes with the process. A document beyond what the wire can carry is known
// as such without reading it when it is a file, and after at most one byte
// more than the limit otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orlix {

// A readable descriptor at the document's first byte, and its size.
struct HeldDocument {
    int fd = -1;
    std::int64_t size = 0;
};

struct Hold {
    enum class Failure { none, unreadable, tooLarge, cannotKeep };
    std::optional<HeldDocument> document; // set when failure is none
    Failure failure = Failure::none;
    int error = 0; // errno of an unreadable or unkept document
};

// The file at `path` (the document argument of a raw job).
Hold holdFile(const std::string& path, std::int64_t limit, const std::string& tempDir);

// The document on descriptor `in` (standard input), read to its end.
Hold holdStream(int in, std::int64_t limit, const std::string& tempDir);

} // namespace orlix
