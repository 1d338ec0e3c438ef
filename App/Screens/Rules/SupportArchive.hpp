// Saving the log for support: the log files of the last seven days and info.txt gathered in a private
// staging folder, packed into one zip archive written in process under a temporary name in the
// Desktop folder and renamed over the final name, so a second save in the same minute replaces the
// first whole and a failed save leaves an earlier archive as it was. The staging folder is removed
// whatever happens once it exists. Every step that can fail has its own reason text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix::SupportArchive {

// How far back log files count: seven days.
inline constexpr double recentSeconds = 604800.0;

struct Request {
    std::optional<std::string> desktop;   // the Desktop folder; none: the platform names none
    std::optional<std::string> logFolder; // the log folder; none: the log was never set up
    std::string tempParent;               // the folder the staging folder is made in
    std::string stagingName;              // the staging folder's name, new for each save
    std::string archiveName;              // the archive's file name in the Desktop folder
    std::string info;                     // the text of info.txt
    Date cutoff;                          // log files modified before this are left out
};

struct Outcome {
    bool saved = false;
    std::string path;   // the archive's full path, once saved
    std::string reason; // why it was not saved
};

// The reason given when the Desktop folder is unknown or is not a folder.
inline constexpr const char* noDesktop = "the Desktop folder was not found";

// The names of the log folder's regular files (symbolic links are not followed) modified at or after
// `cutoff`, in name order; an unreadable folder gives none.
std::vector<std::string> recentLogs(const std::string& folder, Date cutoff);

// Runs the whole save; nothing is written to the Desktop folder unless it exists.
Outcome save(const Request& request);

} // namespace orlix::SupportArchive
