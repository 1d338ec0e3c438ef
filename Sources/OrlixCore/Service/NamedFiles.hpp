// The documents some job records name: by their path written plainly, and by the file they are, so a
// path spelled differently (doubled or trailing slashes, "." parts, a linked folder) still counts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace orlix {

class NamedFiles {
public:
    // The document at `path` is named by the job `id` (the last one added wins).
    void add(const std::string& path, const std::string& id = {});
    bool names(const std::string& path) const { return nameOf(path).has_value(); }
    // The id of the job that names the document at `path`; none when no job names it.
    std::optional<std::string> nameOf(const std::string& path) const;

private:
    std::map<std::string, std::string> paths_;             // plain path to job id
    std::map<std::pair<dev_t, ino_t>, std::string> files_; // the file's identity to job id
};

} // namespace orlix
