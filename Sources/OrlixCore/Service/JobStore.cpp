// Replaying, appending to and compacting the job file.
#include "OrlixCore/Service/JobStore.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Service/JobLineCodec.hpp"
#include "OrlixCore/Service/SpoolFolder.hpp"
#include "SpoolWire/SpoolWire.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <unordered_set>

namespace orlix {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Moves a document into `folder` under its own name, or a numbered variant when that name is taken,
// never over another file.
void moveInto(const std::string& file, const std::string& folder) {
    const std::string name = PrivateFiles::nameOf(file);
    const auto dot = name.find_last_of('.');
    const std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    const std::string extension = (dot == std::string::npos || dot == 0) ? "" : name.substr(dot);
    PrivateFiles::makeFolders(folder);
    for (int i = 0; i < 100; ++i) {
        const std::string target =
            PrivateFiles::join(folder, i == 0 ? name : stem + "-" + std::to_string(i) + extension);
        if (exists(target)) continue;
        if (std::rename(file.c_str(), target.c_str()) == 0) return;
        return;
    }
}

bool newerFirst(const JobRecord& a, const JobRecord& b) {
    if (a.created != b.created) return a.created > b.created;
    return a.id > b.id;
}

bool olderFirst(const JobRecord& a, const JobRecord& b) {
    if (a.created != b.created) return a.created < b.created;
    return a.id < b.id;
}

// Saturating, so hand-edited page counts cannot overflow the day's total.
int64_t addPages(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

// A record as the job file gives it, made safe to act on: its numbers within what the service itself
// ever stores (copies as submit clamps them), and a document outside the spool folder not its document
// at all, so it is never printed, moved or deleted. True when the document was let go.
bool takeFromFile(JobRecord& r, const std::string& spool) {
    r.copies = std::clamp<int64_t>(r.copies, 1, SpoolWire::maxCopies);
    for (int64_t* count : {&r.pages, &r.pagesPrinted, &r.pagesSent, &r.startAt, &r.attempts})
        *count = std::clamp<int64_t>(*count, 0, JobRecord::countLimit);
    if (r.file.empty() || SpoolFolder::holds(spool, r.file)) return false;
    r.file.clear();
    return true;
}

} // namespace

JobStore::JobStore(std::string path, int64_t maxHistory, std::shared_ptr<WallClock> clock)
    : path_(std::move(path)),
      maxHistory_(maxHistory),
      clock_(std::move(clock)),
      incomingDir_(PrivateFiles::join(PrivateFiles::join(PrivateFiles::parentOf(path_), "spool"), "incoming")),
      doneDir_(PrivateFiles::join(PrivateFiles::join(PrivateFiles::parentOf(path_), "spool"), "done")) {
    if (const size_t outside = load())
        Log::warn("jobs: " + std::to_string(outside) +
                  " record(s) name a document outside the spool folder; it counts as gone");
}

size_t JobStore::load() {
    std::lock_guard<std::mutex> g(lock_);
    jobs_.clear();
    const auto bytes = PrivateFiles::read(path_);
    if (!bytes) return 0;
    const std::string spool = PrivateFiles::parentOf(incomingDir_);
    int64_t pieces = 0;
    std::unordered_set<std::string> outside; // ids whose last line names a document outside the spool
    size_t start = 0;
    while (start < bytes->size()) {
        size_t end = bytes->find('\n', start);
        if (end == std::string::npos) end = bytes->size();
        if (end > start) {
            ++pieces;
            if (auto record = JobLineCodec::decode(std::string_view(*bytes).substr(start, end - start))) {
                if (!record->id.empty()) {
                    if (takeFromFile(*record, spool)) outside.insert(record->id);
                    else outside.erase(record->id);
                    std::string id = record->id;
                    jobs_.insert_or_assign(std::move(id), std::move(*record));
                }
            }
        }
        start = end + 1;
    }
    if (maxHistory_ >= 0 && maxHistory_ <= INT64_MAX / 4 && pieces > 4 * maxHistory_ && compact())
        return outside.size();
    // A crash in the middle of an append leaves a line without its LF; the next append would run
    // into it and both would be lost. End it here so it stays one bad line on its own.
    if (!bytes->empty() && bytes->back() != '\n') PrivateFiles::append(path_, "\n");
    return outside.size();
}

bool JobStore::compact() {
    std::vector<JobRecord> records;
    records.reserve(jobs_.size());
    for (auto& [id, record] : jobs_) records.push_back(std::move(record));
    std::sort(records.begin(), records.end(), newerFirst);
    const size_t keep = std::min(records.size(), static_cast<size_t>(maxHistory_));
    std::vector<JobRecord> dropped(std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(keep)),
                                   std::make_move_iterator(records.end()));
    records.resize(keep);
    jobs_.clear();
    std::unordered_set<std::string> keptFiles;
    for (const auto& r : records) {
        keptFiles.insert(r.file);
        jobs_.emplace(r.id, r);
    }
    std::sort(records.begin(), records.end(), olderFirst);
    std::string text;
    for (const auto& r : records) {
        if (auto line = JobLineCodec::encode(r)) {
            text += *line;
            text += '\n';
        }
    }
    PrivateFiles::makeFolders(PrivateFiles::parentOf(path_));
    if (PrivateFiles::replace(path_, text)) return false; // the old file stays, with the old jobs in it
    // A forgotten job that ended would look like a stray document at the next start and print again:
    // its document leaves the incoming folder with it and ages out of the done folder instead.
    for (const auto& r : dropped) {
        if (!r.isTerminal() || r.file.empty() || keptFiles.count(r.file) != 0) continue;
        if (PrivateFiles::parentOf(r.file) != incomingDir_ || !exists(r.file)) continue;
        moveInto(r.file, doneDir_);
    }
    return true;
}

void JobStore::update(const JobRecord& record) {
    {
        std::lock_guard<std::mutex> g(lock_);
        bool write = true;
        if (auto it = jobs_.find(record.id); it != jobs_.end()) {
            JobRecord old = it->second;
            old.stateKey = record.stateKey;
            write = !(old == record);
            it->second = record;
        } else {
            jobs_.emplace(record.id, record);
        }
        if (write) {
            if (auto line = JobLineCodec::encode(record)) {
                line->push_back('\n');
                PrivateFiles::makeFolders(PrivateFiles::parentOf(path_));
                PrivateFiles::append(path_, *line);
            }
        }
    }
    std::function<void(const JobRecord&)> callback;
    {
        std::lock_guard<std::mutex> g(changedLock_);
        callback = changed_;
    }
    if (callback) callback(record);
}

std::optional<JobRecord> JobStore::get(const std::string& id) const {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return std::nullopt;
    return it->second;
}

std::vector<JobRecord> JobStore::all() const {
    std::vector<JobRecord> out;
    {
        std::lock_guard<std::mutex> g(lock_);
        out.reserve(jobs_.size());
        for (const auto& [id, r] : jobs_) out.push_back(r);
    }
    std::sort(out.begin(), out.end(), newerFirst);
    return out;
}

std::vector<JobRecord> JobStore::unfinished() const {
    std::vector<JobRecord> out;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (const auto& [id, r] : jobs_)
            if (!r.isTerminal()) out.push_back(r);
    }
    std::sort(out.begin(), out.end(), olderFirst);
    return out;
}

JobStore::Today JobStore::today(int64_t printer) const {
    const CivilTime now = clock_->local(clock_->now());
    Today t;
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& [id, r] : jobs_) {
        if (r.printer != printer || !clock_->local(r.created).sameDay(now)) continue;
        ++t.jobs;
        t.sheets = addPages(t.sheets, r.pagesPrinted);
    }
    return t;
}

std::string JobStore::makeId(Date at) {
    const CivilTime t = civilUtc(at);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04lld%02d%02d%02d%02d%02d%03d", static_cast<long long>(t.year), t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    thread_local std::random_device random;
    const uint64_t bits = random() & 0xFFFFFF;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%06llx", static_cast<unsigned long long>(bits));
    return std::string(stamp) + "-" + suffix;
}

JobRecord JobStore::create(const std::string& name, const std::string& file, int64_t printer, int64_t copies) {
    JobRecord r;
    r.id = makeId(clock_->now());
    r.created = clock_->now();
    r.name = name;
    r.file = file;
    r.printer = printer;
    r.state = JobState::queued;
    r.copies = std::clamp<int64_t>(copies, 1, SpoolWire::maxCopies);
    update(r);
    return r;
}

void JobStore::setChanged(std::function<void(const JobRecord&)> callback) {
    std::lock_guard<std::mutex> g(changedLock_);
    changed_ = std::move(callback);
}

} // namespace orlix
