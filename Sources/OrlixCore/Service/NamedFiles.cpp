// Matching a path to the documents job records name.
#include "OrlixCore/Service/NamedFiles.hpp"

#include <filesystem>
#include <sys/stat.h>

namespace orlix {

namespace {

// Works on the text alone without touching the disk, so it also serves files that are gone:
// "a//b/./c" becomes "a/b/c".
std::string plain(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

} // namespace

void NamedFiles::add(const std::string& path, const std::string& id) {
    if (path.empty()) return;
    paths_[plain(path)] = id;
    struct stat st {};
    // A file that does not exist now is remembered by path only.
    if (::stat(path.c_str(), &st) == 0) files_[{st.st_dev, st.st_ino}] = id;
}

std::optional<std::string> NamedFiles::nameOf(const std::string& path) const {
    if (const auto it = paths_.find(plain(path)); it != paths_.end()) return it->second;
    struct stat st {};
    // stat follows links, so a linked path reaches the same device and inode pair as the file
    // itself.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (const auto it = files_.find({st.st_dev, st.st_ino}); it != files_.end()) return it->second;
    return std::nullopt;
}

} // namespace orlix
