// Saving the log for support: the log files of the last seven days, the newest first up to a cap (a file
// that does not fit whole gives its last lines, the rest are left out, and info.txt says so), and
// info.txt gathered in a private staging folder, packed into one zip archive written in process under a
// temporary name in the Desktop folder and renamed over the final name, so a second save in the same
// minute replaces the first whole and a failed save leaves an earlier archive as it was. The staging
// folder is removed whatever happens once it exists. Every step that can fail has its own reason text.
// Plain file work with no Qt and no model, so it runs on a thread of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix::SupportArchive {

// How far back log files count: seven days.
inline constexpr double recentSeconds = 604800.0;
// The most bytes of log files an archive takes: two days' logs at their cap.
inline constexpr std::int64_t standardLogCap = std::int64_t{32} << 20;

struct Request {
    std::optional<std::string> desktop;   // the Desktop folder; none: the platform names none
    std::optional<std::string> logFolder; // the log folder; none: the log was never set up
    std::string tempParent;               // the folder the staging folder is made in
    std::string stagingName;              // the staging folder's name, new for each save
    std::string archiveName;              // the archive's file name in the Desktop folder
    std::string info;                     // the text of info.txt
    Date cutoff;                          // log files modified before this are left out
    std::int64_t logCap = standardLogCap; // the most bytes of log files taken
};

// One recent log file and how much of it the archive takes: from `from` to its end, a whole line first
// (nothing when `from` is its size, all of it when 0).
struct LogPick {
    std::string name;
    std::int64_t size = 0;
    std::int64_t from = 0;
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

// The recent log files, newest first (by modification, then by name), each taken whole while the cap
// has room for it, the first that does not fit from where the room left begins, the rest left out.
std::vector<LogPick> pickLogs(const std::string& folder, Date cutoff, std::int64_t cap);

// The lines info.txt gets for the log files not taken whole; none when every one was.
std::string leftOutText(const std::vector<LogPick>& picks);

// Runs the whole save; nothing is written to the Desktop folder unless it exists.
Outcome save(const Request& request);

} // namespace orlix::SupportArchive
