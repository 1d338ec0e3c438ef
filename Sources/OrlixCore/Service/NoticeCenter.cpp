/*
 * Turns job updates and looks at printers into a list of notices, newest first, and resolves open
 * ones once what they waited for has happened. The methods that change the list do so under lock_,
 * note whether anything really changed, let go of the lock and then call notify(). Helpers whose
 * names end in Locked expect the caller to hold lock_. A job makes a printed or failed notice only
 * if onJob() saw it unfinished earlier, which alive_ remembers between calls.
 */
#include "OrlixCore/Service/NoticeCenter.hpp"

#include <algorithm>

#include "OrlixCore/Service/PrinterBook.hpp"

namespace orlix {

NoticeCenter::NoticeCenter(std::function<std::string(const std::string&)> printerName)
    : printerName_(std::move(printerName)), now_([] { return WallClock::system()->now(); }) {}

void NoticeCenter::setChanged(std::function<void()> changed) {
    std::lock_guard<std::mutex> g(lock_);
    changed_ = std::move(changed);
}

void NoticeCenter::setWatching(std::function<bool(const std::string&)> watching) {
    std::lock_guard<std::mutex> g(lock_);
    watching_ = std::move(watching);
}

// The clock, like the printerName and watching functions, is called while lock_ is held, so none
// of them may call back into this object: the mutex is not recursive.
void NoticeCenter::setNow(std::function<Date()> now) {
    std::lock_guard<std::mutex> g(lock_);
    now_ = std::move(now);
}

// A resolved notice also counts as seen and read, so it drops out of unseen() and unread() at
// once.
void NoticeCenter::resolveLocked(Notice& n) {
    n.state = NoticeState::resolved;
    n.resolvedAt = now_();
    n.read = true;
    n.seen = true;
}

// The predicate is asked about open notices only, so calling this again with the same one changes
// nothing and returns false.
template <class Pred>
bool NoticeCenter::resolveAllLocked(Pred pred) {
    bool any = false;
    for (auto& n : list_) {
        if (n.state == NoticeState::open && pred(n)) {
            resolveLocked(n);
            any = true;
        }
    }
    return any;
}

// Inserting at the front is what keeps the list newest first, and the trimming below relies on it
// to find the oldest at the back.
void NoticeCenter::insertLocked(Notice n) {
    n.id = ++nextId_;
    n.at = now_();
    list_.insert(list_.begin(), std::move(n));
    // Trim: the oldest notice that is not open goes first; only when all are open does the oldest go.
    while (list_.size() > keep) {
        auto victim =
            std::find_if(list_.rbegin(), list_.rend(), [](const Notice& x) { return x.state != NoticeState::open; });
        if (victim != list_.rend()) {
            // A reverse iterator's base() points one element past the one it stands for, so it is
            // stepped once more before base() gives the victim itself.
            list_.erase(std::next(victim).base());
        } else {
            list_.pop_back();
        }
    }
}

// The callback is copied under the lock and called without it, so it can read all() or unread()
// without a deadlock, and setChanged() can replace it meanwhile.
void NoticeCenter::notify(bool didChange) {
    if (!didChange) {
        return;
    }
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> g(lock_);
        callback = changed_;
    }
    if (callback) {
        callback();
    }
}

void NoticeCenter::onJob(const JobRecord& record) {
    // Serials are compared in upper case throughout, so each entry point converts its own first.
    const std::string serial = PrinterBook::upper(record.printerSerial);
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Runs with lock_ held, and sets didChange itself because a new notice is always a change.
        auto make = [&](NoticeKind kind, std::string key, bool partial, NoticeState state) {
            Notice n;
            n.kind = kind;
            n.jobId = record.id;
            n.jobName = record.name;
            n.serial = serial;
            n.printerName = printerName_ ? printerName_(serial) : serial;
            n.key = std::move(key);
            n.partial = partial;
            n.state = state;
            // If the user is already watching this printer, the notice is listed but starts as
            // seen and read.
            if (watching_ && watching_(serial)) {
                n.seen = true;
                n.read = true;
            }
            insertLocked(std::move(n));
            didChange = true;
        };

        if (record.isTerminal()) {
            // A finished print shows that the printer works again, so its needs-hand notices are
            // resolved whichever job raised them.
            if (record.state == JobState::printed && !serial.empty()) {
                didChange |= resolveAllLocked(
                    [&](const Notice& n) { return n.kind == NoticeKind::needsHand && n.serial == serial; });
            }
            // Dismissing a job settles its failed notice. This update makes no second one when the
            // job has already left alive_.
            if (record.messageKey == "job.dismissed") {
                didChange |= resolveAllLocked(
                    [&](const Notice& n) { return n.kind == NoticeKind::failed && n.jobId == record.id; });
            }
            // Only jobs followed through this run make printed and failed notices.
            if (alive_.erase(record.id) > 0) {
                if (record.state == JobState::printed) {
                    make(NoticeKind::printed, "", false, NoticeState::none);
                } else if (record.state == JobState::failed) {
                    // The notice stays open until the job is continued, printed again or
                    // dismissed.
                    make(NoticeKind::failed, record.messageKey.empty() ? "job.failed" : record.messageKey,
                         record.pagesPrinted > 0, NoticeState::open);
                }
            }
        } else {
            alive_.insert(record.id);
            // Continued or printed again: its failure is over.
            didChange |=
                resolveAllLocked([&](const Notice& n) { return n.kind == NoticeKind::failed && n.jobId == record.id; });
            if (needsHand(record.stateKey) && !serial.empty()) {
                // Updates repeat while a job waits, so one open notice per printer and key is
                // enough, even when several jobs wait. A jam after an empty tray has another key
                // and gets its own notice.
                const bool exists = std::any_of(list_.begin(), list_.end(), [&](const Notice& n) {
                    return n.state == NoticeState::open && n.kind == NoticeKind::needsHand && n.serial == serial &&
                        n.key == record.stateKey;
                });
                if (!exists) {
                    make(NoticeKind::needsHand, record.stateKey, false, NoticeState::open);
                }
            } else if (record.state == JobState::printing && record.stateKey.empty() && !serial.empty()) {
                // Printing with no reason to wait means that someone has dealt with the printer.
                didChange |= resolveAllLocked(
                    [&](const Notice& n) { return n.kind == NoticeKind::needsHand && n.serial == serial; });
            }
        }
    }
    notify(didChange);
}

void NoticeCenter::onLook(const std::string& serial, std::optional<CaptCondition> condition) {
    if (!condition) {
        return;
    }
    switch (*condition) {
    case CaptCondition::ready:
    case CaptCondition::printing:
    case CaptCondition::finishing:
    case CaptCondition::warming: break;
    // Other conditions leave the notices as they are; a look at the printer never makes one, since
    // those come from onJob().
    default: return;
    }
    const std::string s = PrinterBook::upper(serial);
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        didChange = resolveAllLocked([&](const Notice& n) { return n.kind == NoticeKind::needsHand && n.serial == s; });
    }
    notify(didChange);
}

void NoticeCenter::onNewPrinter(const std::string& serial) {
    const std::string s = PrinterBook::upper(serial);
    {
        std::lock_guard<std::mutex> g(lock_);
        // Only an open notice blocks a new one: once newPrinterHandled() has resolved it, the same
        // serial can be announced again.
        const bool exists = std::any_of(list_.begin(), list_.end(), [&](const Notice& n) {
            return n.state == NoticeState::open && n.kind == NoticeKind::newPrinter && n.serial == s;
        });
        if (exists) {
            return;
        }
        Notice n;
        n.kind = NoticeKind::newPrinter;
        n.serial = s;
        n.printerName = s;
        n.state = NoticeState::open;
        insertLocked(std::move(n));
    }
    // A duplicate has already returned above, so reaching this point means that a notice was
    // added.
    notify(true);
}

void NoticeCenter::newPrinterHandled(const std::string& serial) {
    const std::string s = PrinterBook::upper(serial);
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        didChange =
            resolveAllLocked([&](const Notice& n) { return n.kind == NoticeKind::newPrinter && n.serial == s; });
    }
    notify(didChange);
}

// Returns a copy, so the caller can go through it without the lock while the list changes.
std::vector<Notice> NoticeCenter::all() const {
    std::lock_guard<std::mutex> g(lock_);
    return list_;
}

int64_t NoticeCenter::unseen() const {
    std::lock_guard<std::mutex> g(lock_);
    return std::count_if(list_.begin(), list_.end(), [](const Notice& n) { return !n.seen; });
}

int64_t NoticeCenter::unread() const {
    std::lock_guard<std::mutex> g(lock_);
    return std::count_if(list_.begin(), list_.end(), [](const Notice& n) { return !n.read; });
}

void NoticeCenter::markAllSeen() {
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& n : list_) {
            // The old flag has to be read before it is overwritten. Read stays untouched, so
            // unread() does not fall here.
            didChange |= !n.seen;
            n.seen = true;
        }
    }
    notify(didChange);
}

void NoticeCenter::markRead(int64_t id) {
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = std::find_if(list_.begin(), list_.end(), [&](const Notice& n) { return n.id == id; });
        // An unknown id or a notice already read changes nothing and calls nobody. Read is set
        // only together with seen, so testing read is enough.
        if (it != list_.end() && !it->read) {
            it->read = true;
            it->seen = true;
            didChange = true;
        }
    }
    notify(didChange);
}

void NoticeCenter::markAllRead() {
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& n : list_) {
            if (!n.read) {
                n.read = true;
                n.seen = true;
                didChange = true;
            }
        }
    }
    notify(didChange);
}

void NoticeCenter::remove(int64_t id) {
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        const auto before = list_.size();
        // Removes the notice even while it is open, unlike clear(), which keeps open ones.
        std::erase_if(list_, [&](const Notice& n) { return n.id == id; });
        didChange = list_.size() != before;
    }
    notify(didChange);
}

void NoticeCenter::clear() {
    bool didChange = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        const auto before = list_.size();
        std::erase_if(list_, [](const Notice& n) { return n.state != NoticeState::open; });
        didChange = list_.size() != before;
    }
    notify(didChange);
}

// These keys must stay in step with keyOf(): a key missing here makes no notice. Warm-up and pause
// are left out because they are not treated as needing a person.
bool NoticeCenter::needsHand(std::string_view key) {
    return key == "state.paper" || key == "state.jam" || key == "state.door" || key == "state.toner" ||
        key == "state.service";
}

// An empty key means there is no reason to wait, which is also the answer when the condition is
// not known.
std::string NoticeCenter::keyOf(std::optional<CaptCondition> condition) {
    if (!condition) {
        return "";
    }
    switch (*condition) {
    case CaptCondition::waitingInit:
    case CaptCondition::warming:
    case CaptCondition::paperReloaded: return "state.warmup";
    case CaptCondition::paused: return "state.paused";
    case CaptCondition::paperOut: return "state.paper";
    case CaptCondition::jam: return "state.jam";
    case CaptCondition::coverOpen: return "state.door";
    case CaptCondition::noCartridge: return "state.toner";
    case CaptCondition::serviceError: return "state.service";
    case CaptCondition::ready:
    case CaptCondition::printing:
    case CaptCondition::finishing:
    case CaptCondition::cleaning: return "";
    }
    return "";
}

} // namespace orlix
