// The one object that joins the print service, its stores and the notices to the application and
// the views. It turns every announcement of the service and the stores into one revision step on
// the main thread, answers the views' derived questions, and carries out the printer set-up actions,
// each one administrator shell run whose result decides what changes in the printer book.
//
// Threads: every member is for the main thread. The callbacks it installs run on other threads and
// only post one call to the main thread, holding the model weakly.
// Locks: the notice center's lock is held while `printerName` takes the book's lock and while
// `watching` takes watchBox->lock; watchBox->lock and cfgBox's lock are held for one copy only.
#pragma once

#include "App/Cups/SetupResult.hpp"
#include "OrlixCore/Service/AppConfig.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/JobStore.hpp"
#include "OrlixCore/Service/NoticeCenter.hpp"
#include "OrlixCore/Service/PrintService.hpp"
#include "OrlixCore/Service/PrinterBook.hpp"
#include "OrlixCore/Service/PrinterPorts.hpp"
#include "OrlixCore/Service/PrinterState.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orlix {

namespace Cups {
class Admin;
}

// What the model is built with besides the stores it makes itself. The application uses the
// defaults (the USB ports, PDF documents, the system clock, the system's CUPS tools); tests put in
// their own.
struct ModelParts {
    std::shared_ptr<PrinterPorts> ports;       // none: UsbPorts
    PrintService::DocumentOpener openDocument; // none: PdfDocument
    std::shared_ptr<WallClock> clock;          // none: the system clock
    bool watchUsb = true;                      // start the USB watch in start()
    std::function<double()> steadySeconds;     // none: the steady clock (queue-list reuse)
    std::shared_ptr<Cups::Admin> cups;         // none: lpstat, the set-up helper and pkexec
};

class Model : public QObject, public std::enable_shared_from_this<Model> {
    Q_OBJECT

public:
    // The serials whose jobs the open jobs panel shows; the root view replaces `value` under `lock`.
    struct WatchBox {
        std::mutex lock;
        std::set<std::string> value; // upper-case serials
    };

    using Completion = std::function<void(SetupResult)>;

    using Parts = ModelParts;

    // The application's one model, made on first use (on the main thread, after the application
    // object exists) and kept for the life of the process.
    static Model& shared();
    // A model of its own, for tests and tools; the application uses shared().
    static std::shared_ptr<Model> make(Parts parts);
    static std::shared_ptr<Model> make() { return make(Parts{}); }
    ~Model() override;

    // ---- observable state ----
    std::int64_t rev() const { return rev_; }
    const AppConfig& config() const { return config_; }
    // Changes what the views show; the print service sees it after saveConfig().
    void setConfig(const AppConfig& config);
    const std::vector<std::string>& askWhich() const { return askWhich_; }

    // Writes the settings file, then hands the settings to the print service's threads.
    void saveConfig();

    // ---- the parts ----
    const std::shared_ptr<PrinterBook>& book() const { return book_; }
    const std::shared_ptr<NoticeCenter>& bell() const { return bell_; }
    const std::shared_ptr<PrintService>& service() const { return service_; }
    const std::shared_ptr<WatchBox>& watchBox() const { return watchBox_; }
    // Called on the main thread after each stored job-record change (set by the application).
    std::function<void(const JobRecord&)> onJobChanged;

    // Logs the start, adopts the driver's CUPS queues that exist already, starts the print service.
    void start();

    // ---- questions of the views ----
    // The current time of the clock the model was made with (a test's clock in tests), so every rule
    // of the views that depends on the time follows the same clock as the stores.
    Date now() const { return clock_->now(); }
    std::optional<PrinterEntry> selected() const;
    void select(const PrinterEntry& entry);
    PrinterState stateOf(const std::optional<PrinterEntry>& entry) const;
    std::vector<JobRecord> jobsOf(std::int64_t printer) const;
    bool isPrinting(std::int64_t printer) const;
    std::vector<std::string> unknown() const;
    // The CUPS queues are listed away from the main thread: a question starts a listing when the last
    // one is 5 seconds old (or was dropped by a set-up action) and answers at once from the last good
    // list; each finished listing is one revision step. Unknown is not empty: while no list has been
    // read, nothing counts as missing, and a listing that fails keeps the last good list.
    // The queue names of the book entries whose CUPS queue does not exist, in book order.
    std::vector<std::string> missingInSystem() const;
    // The printer numbers of the book entries whose CUPS queue does not exist (names need not be unique).
    std::set<std::int64_t> numbersWithoutQueue() const;
    // A list of the CUPS queues has been read.
    bool queuesKnown() const;
    // A listing runs now.
    bool queuesListing() const;

    // ---- readings of the stores ----
    // The printer book's entries in book order, and one by number or by serial.
    std::vector<PrinterEntry> entries() const;
    std::optional<PrinterEntry> entryByNumber(std::int64_t number) const;
    std::optional<PrinterEntry> entryBySerial(const std::string& serial) const;
    // Every stored job record, and a printer's jobs and sheets of today.
    std::vector<JobRecord> allJobs() const;
    JobStore::Today today(std::int64_t printer) const;
    // A printer of this serial is plugged in, and the last status look taken of it.
    bool isConnected(const std::string& serial) const;
    std::optional<PrinterLook> look(const std::string& serial) const;
    // The notices, newest first, and how many are not yet seen (the bell's count).
    std::vector<Notice> notices() const;
    std::int64_t unseenNotices() const;

    // ---- actions on jobs and notices ----
    // Each goes to the print service or the notice center, which announce the change as usual.
    void cancel(const std::string& jobId);
    void continueJob(const std::string& jobId);
    void printAgain(const std::string& jobId);
    void dismiss(const std::string& jobId);
    void markNoticesSeen();
    void markNoticesRead();
    void markNoticeRead(std::int64_t id);
    void removeNotice(std::int64_t id);
    // Takes out every notice that is not open.
    void clearNotices();

    // ---- printer set-up ----
    // Each completes on the main thread with the result of its one administrator run (later, once
    // the person has answered the prompt). One at a time: an action asked for while another is
    // still running completes at once with failed.
    void install(Completion done);
    void addPrinter(const std::string& serial, Completion done);
    void rename(std::int64_t number, const std::string& name, Completion done);
    void remove(std::int64_t number, Completion done);
    void removeAll(Completion done);
    bool setupRunning() const { return setupRunning_; }
    // Binds a newly plugged printer to an existing printer number; no CUPS change.
    void replace(std::int64_t number, const std::string& serial);

    // The text (logged) and the text key (shown) with which an action is refused while another runs.
    static constexpr const char* busyText = "another printer set-up is still running";
    static constexpr const char* busyKey = "setup.busy";
    // The text and the key with which addPrinter refuses a hundredth printer.
    static constexpr const char* fullText = "no free printer number: the driver serves at most 99 printers";
    static constexpr const char* fullKey = "setup.full";

signals:
    void revChanged(qint64 rev);
    void configChanged();
    void askWhichChanged();

private:
    // The settings copy that threads other than the main thread read.
    struct ConfigBox {
        std::mutex lock;
        AppConfig v;
    };

    // The list of CUPS queues the views' questions answer from; the main thread reads and writes it.
    struct QueueWatch {
        std::optional<std::set<std::string>> known; // the last good list; none until one was read
        std::optional<double> startedAt;            // steady seconds the last listing started; none: list again
        bool listing = false;                       // a listing runs on `thread`
        bool failing = false;                       // the last listing could not tell (logged once per run of them)
        std::uint64_t generation = 0;               // raised by each drop: an older listing is not fresh
        std::thread thread;                         // the last listing's thread, joined before the next
    };

    explicit Model(Parts parts);
    void installCallbacks();
    // Starts a listing of the CUPS queues unless one runs or the last is fresh.
    void askQueues() const;
    void queuesListed(std::optional<std::set<std::string>> list, std::uint64_t generation);
    // A set-up action changed the queues: the next question lists them again.
    void dropQueues();
    double steadyNow() const;
    void bump();
    void adoptQueues();
    // Runs the commands in one run of the set-up helper as root, then, on the main thread, `onDone` with the
    // result (bookkeeping), the set-up log line and the revision step, then `done`.
    void runSetup(std::vector<std::vector<std::string>> commands, std::string words,
                  std::function<void(const SetupResult&)> onDone, Completion done);
    void afterSetup(const SetupResult& result, const std::string& words);
    // Refuses the action (log line, revision step, failed) when another runs; true when it did.
    bool refusedWhileBusy(const std::string& words, Completion& done);

    // Posts `fn` to the main thread; it runs only if the model still exists then.
    static void hop(const std::weak_ptr<Model>& model, std::function<void(Model&)> fn);

    std::int64_t rev_ = 0;                  // revision counter
    AppConfig config_;                      // the settings as the views see them
    std::vector<std::string> askWhich_;     // serials the service asked to have bound
    std::shared_ptr<PrinterBook> book_;     // shared with the service
    std::shared_ptr<NoticeCenter> bell_;    // the notices behind the bell
    std::shared_ptr<PrintService> service_; // owns the job store
    std::shared_ptr<WatchBox> watchBox_;    // shared with the notice center's watch test
    std::shared_ptr<ConfigBox> cfgBox_;     // shared with the service's config provider
    std::shared_ptr<WallClock> clock_;      // the stores' clock, asked by now()
    bool watchUsb_ = true;                  // start() starts the USB watch
    bool setupRunning_ = false;             // an administrator run is in flight
    std::function<double()> steadySeconds_; // the steady clock of the queue-list reuse
    std::unique_ptr<QueueWatch> queues_;    // the CUPS queues as last listed
    std::shared_ptr<Cups::Admin> cups_;     // lists the queues and runs the set-up helper
};

} // namespace orlix
