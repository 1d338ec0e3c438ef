// Counting the spool and letting go of kept documents, oldest first.
#include "OrlixCore/Service/SpoolRoom.hpp"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Service/NamedFiles.hpp"

namespace orlix::SpoolRoom {

namespace {

struct File {
    std::string path;
    int64_t size = 0;
    double modified = 0; // seconds since 1970
};

// The regular files directly in `folder`.
std::vector<File> filesIn(const std::string& folder) {
    std::vector<File> files;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return files;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = PrivateFiles::join(folder, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back({path, static_cast<int64_t>(st.st_size),
                         static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9});
    }
    ::closedir(listing);
    return files;
}

int64_t total(const std::vector<File>& files) {
    int64_t sum = 0;
    for (const File& f : files) sum += f.size;
    return sum;
}

// A document that may be let go, in the order it is let go.
struct Kept {
    int rank = 0;   // 0: printed (done folder), 1: failed or canceled
    double age = 0; // when its job finished, else when the file was last written
    File file;
    std::string job; // the job that names it; empty for none
};

} // namespace

int64_t held(const std::string& incoming, const std::string& done) {
    return total(filesIn(incoming)) + total(filesIn(done));
}

Outcome make(const std::string& incoming, const std::string& done, const std::vector<JobRecord>& records,
             int64_t needed, int64_t cap) {
    const std::vector<File> waiting = filesIn(incoming);
    const std::vector<File> printed = filesIn(done);
    Outcome outcome;
    outcome.held = total(waiting) + total(printed);
    if (outcome.held + needed <= cap) {
        outcome.fits = true;
        return outcome;
    }

    NamedFiles pending, finished;
    std::map<std::string, Date> finishedAt;
    for (const JobRecord& r : records) {
        if (!r.isTerminal()) {
            pending.add(r.file, r.id);
        } else {
            finished.add(r.file, r.id);
            finishedAt[r.id] = r.finished.value_or(r.created);
        }
    }
    std::vector<Kept> kept;
    for (const File& f : printed) {
        if (pending.names(f.path)) continue;
        const std::string job = finished.nameOf(f.path).value_or("");
        kept.push_back({0, job.empty() ? f.modified : finishedAt[job].secondsSince1970, f, job});
    }
    for (const File& f : waiting) {
        if (pending.names(f.path)) continue;
        const auto job = finished.nameOf(f.path);
        if (!job) continue; // being received now, or a stray the next start submits
        kept.push_back({1, finishedAt[*job].secondsSince1970, f, *job});
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return std::tie(a.rank, a.age) < std::tie(b.rank, b.age); });

    for (const Kept& k : kept) {
        if (outcome.held + needed <= cap) break;
        if (::unlink(k.file.path.c_str()) != 0) continue;
        outcome.held -= k.file.size;
        Log::info("spool: let go of " + PrivateFiles::nameOf(k.file.path) + " (" + std::to_string(k.file.size) + " B" +
                  (k.job.empty() ? std::string() : ", job " + k.job) + ") to make room for a new document");
    }
    outcome.fits = outcome.held + needed <= cap;
    return outcome;
}

} // namespace orlix::SpoolRoom
