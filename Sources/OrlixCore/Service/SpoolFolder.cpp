// Checking that a document lies in the spool.
#include "OrlixCore/Service/SpoolFolder.hpp"

#include <filesystem>

namespace orlix::SpoolFolder {

namespace {

namespace fs = std::filesystem;

// The path's parts with "." and ".." worked out, without a trailing "/".
std::string plain(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool below(const std::string& folder, const std::string& path) {
    if (folder.empty()) return false;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool holds(const std::string& folder, const std::string& file) {
    if (folder.empty() || file.empty() || file.front() != '/') return false;
    std::error_code ec;
    const fs::path absoluteFolder = fs::absolute(folder, ec);
    if (ec) return false;
    if (!below(plain(absoluteFolder), plain(file))) return false;
    const fs::path realFile = fs::canonical(file, ec);
    if (ec) return !fs::exists(fs::symlink_status(file, ec)); // a link that leads nowhere is no document
    const fs::path realFolder = fs::canonical(absoluteFolder, ec);
    return below(plain(ec ? absoluteFolder : realFolder), plain(realFile));
}

} // namespace orlix::SpoolFolder
