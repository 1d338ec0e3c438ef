// File operations shared by the stores and the log. Everything they create is private to the user
// (folders 0700, files 0600), appends never truncate, and replacements are atomic.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlix::PrivateFiles {

// Creates the folder and every missing parent with mode 0700. True when the folder exists afterwards.
bool makeFolders(const std::string& path);

// The parent folder of a path ("" for a bare name).
std::string parentOf(const std::string& path);

// The last component of a path: what follows its last "/" (the whole of a bare name).
std::string nameOf(const std::string& path);

// `a` + "/" + `b` with exactly one "/" between them.
std::string join(const std::string& a, const std::string& b);

// The whole file, or none when it is missing or unreadable.
std::optional<std::string> read(const std::string& path);

// Adds `bytes` at the end of the file, creating it (0600) only when it is missing. An existing file is
// never truncated or replaced: a failure loses these bytes, not what the file already held. A write
// that fails half-way is cut back, so no torn piece is left for the next append to run into.
bool append(const std::string& path, std::string_view bytes);

// Replaces the file with `bytes`: a unique temporary file (0600) in the same folder, written, flushed
// to disk and renamed over the target, so readers see the old file or the new one in full. Returns the
// error's description on failure, none on success; the old file stays on failure.
std::optional<std::string> replace(const std::string& path, std::string_view bytes);

} // namespace orlix::PrivateFiles
