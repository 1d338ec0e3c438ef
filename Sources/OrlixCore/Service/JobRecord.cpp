// The derived values of a job record that look at its file.
#include "OrlixCore/Service/JobRecord.hpp"

#include <sys/stat.h>

namespace orlix {

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

} // namespace

bool JobRecord::canContinue() const {
    return (state == JobState::failed || state == JobState::canceled) && pagesPrinted < pages && fileExists(file);
}

bool JobRecord::canPrintAgain() const { return isTerminal() && fileExists(file); }

} // namespace orlix
