// The centre of printing: one worker thread per printer number, the taking, cancelling, continuing,
// reprinting and dismissing of jobs, intake pausing, the printers known on USB and their last status
// looks, and the start (recovery, done-folder cleanup, USB watch) and stop of the whole machinery.
//
// Threads: every public operation is meant for the application's main thread, except `tickUsb`, which
// runs on the watch timer's thread. Workers run on threads "printer N" of their own.
// Locks: `lock_` guards workers_, looks_, connectedSet_, letGo_ and paused_. It may be held while a worker is
// created and while the log is written; it is never held while a worker's lock, a cancel flag, the
// printer book or the job store is taken, nor while a callback runs. Workers never take it themselves:
// they reach the service only through its WorkerHost side.
//
// Lifetime: made only through `create` (workers keep the service alive while their threads run, so a
// worker abandoned by a stop that timed out never outlives what it uses). `stopAll` ends everything;
// the service is freed once its owner lets go and the last worker thread has ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "OrlixCore/Service/AppConfig.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/JobStore.hpp"
#include "OrlixCore/Service/NoticeCenter.hpp"
#include "OrlixCore/Service/PrinterBook.hpp"
#include "OrlixCore/Service/PrinterPorts.hpp"
#include "OrlixCore/Service/PrinterState.hpp"
#include "OrlixCore/Service/SpoolRoom.hpp"
#include "OrlixCore/Service/WorkerHost.hpp"

namespace orlix {

class PrintWorker;
class RepeatingTimer;

class PrintService : public std::enable_shared_from_this<PrintService>, private WorkerHost {
    struct Key {}; // only `create` makes services

public:
    using ConfigProvider = std::function<AppConfig()>;
    // Opens a job's document; throws the document's error when it cannot.
    using DocumentOpener = orlix::DocumentOpener;

    // Installs the job store's and the printer book's `changed` callbacks (both hold the service
    // weakly). No worker, thread or timer exists yet.
    static std::shared_ptr<PrintService> create(ConfigProvider config, std::shared_ptr<PrinterBook> book,
                                                std::shared_ptr<JobStore> jobs, std::shared_ptr<NoticeCenter> notices,
                                                std::shared_ptr<PrinterPorts> ports, DocumentOpener openDocument,
                                                std::string incomingDir, std::string doneDir,
                                                std::shared_ptr<WallClock> clock = WallClock::system());
    PrintService(Key, ConfigProvider config, std::shared_ptr<PrinterBook> book, std::shared_ptr<JobStore> jobs,
                 std::shared_ptr<NoticeCenter> notices, std::shared_ptr<PrinterPorts> ports,
                 DocumentOpener openDocument, std::string incomingDir, std::string doneDir,
                 std::shared_ptr<WallClock> clock);
    ~PrintService() override;
    PrintService(const PrintService&) = delete;
    PrintService& operator=(const PrintService&) = delete;

    // Fixed at creation.
    const ConfigProvider config;                 // the current settings; called on any thread
    const std::shared_ptr<PrinterBook> book;     // shared with the model
    const std::shared_ptr<JobStore> jobs;        // the job history, read by the views
    const std::shared_ptr<NoticeCenter> notices; // fed with every stored record
    const std::shared_ptr<PrinterPorts> ports;   // the printers on USB
    const std::string incoming;                  // where received documents wait
    const std::string done;                      // where printed documents are kept
    const std::shared_ptr<WallClock> clock;      // dates of records and looks; the workers' waits

    // Hooks: set before `start` and before the first submission; read by the worker and watch threads.
    std::chrono::milliseconds waitStep{1500};         // between two checks while a job waits for its printer
    std::chrono::milliseconds wakeWait{5000};         // longest sleep of an idle worker between two looks at its queue
    std::chrono::milliseconds stopWait{5000};         // how long a stop waits for the workers' threads, all together
    std::chrono::milliseconds watchPeriod{2000};      // between two passes of the USB watch
    PrintJob::SessionFactory sessionFactory;          // copied into every print job
    DocumentOpener openDocument;                      // opens a job's document
    PrintJob::RenderFn renderOverride;                // when set, renders pages in place of the page renderer
    std::function<void(const JobRecord&)> jobChanged; // every stored record
    std::function<void()> printersChanged;            // what is known of printers changed
    std::function<void(const std::vector<std::string>&)> bindingNeeded; // connected serials no entry holds

    // Creates the spool folders and the book's workers, recovers unfinished jobs, deletes old done
    // documents and, with `watchUsb`, starts the USB watch. Called once, before the spool server
    // listens: recovery takes every ".pdf" of the incoming folder that no job names for a stray, which
    // a document still being received would look like.
    void start(bool watchUsb);
    // A worker for every number of the printer book; the workers of numbers no longer there are stopped
    // and their unfinished jobs canceled with "job.printerremoved".
    void syncPrinters();

    // Records a new queued job for the document at `path` and queues it on its printer's worker.
    // `layout`: the paper, scaling and pages the job's options asked for.
    JobRecord submit(const std::string& path, const std::string& name, int64_t printer, int64_t copies,
                     const SpoolWire::Layout& layout = {});
    // Asks the worker of the job's printer to stop the job; the worker writes the outcome.
    void cancel(const std::string& id);
    // "continue": queues a stopped job again from its first page that did not come out (named
    // continueJob because `continue` is a keyword).
    void continueJob(const std::string& id);
    // Queues a finished job again from its first page.
    void printAgain(const std::string& id);
    // Marks a finished job as seen off ("job.dismissed").
    void dismiss(const std::string& id);

    // Room for `needed` more bytes in the spool under `cap`, letting go of the documents of finished
    // jobs, oldest first, when it takes that (SpoolRoom).
    SpoolRoom::Outcome makeRoom(int64_t needed, int64_t cap);

    // While paused, workers take no further job from their queues; looks are still taken.
    void pauseIntake();
    void resumeIntake();
    // No job of the store is unfinished.
    bool isIdle() const;

    // The serials on USB at the last watch pass, sorted.
    std::vector<std::string> connected() const;
    bool isConnected(const std::string& serial) const override;
    std::optional<PrinterLook> look(const std::string& serial) const;
    // Asks the worker of the printer bound to `serial` for a status look, taken between jobs.
    void requestLook(const std::string& serial);
    // The person takes this printer away from its queue (unassigns or removes it; called before the
    // book changes): the USB watch no longer binds it, announces it or asks about it by itself while it
    // stays plugged in. Unplugging it ends that, and so does `takeBack`.
    void letGo(const std::string& serial);
    // The person bound this printer again (a new-printer card's Use, Add or Replace).
    void takeBack(const std::string& serial);
    // The serials let go and still plugged in at the last watch pass (and any let go since), sorted.
    std::vector<std::string> lettingGo() const;

    // Stops the USB watch and every worker: all stop and cancel flags are raised first, then the
    // threads are waited for together, `stopWait` at most. Job records are not changed here.
    void stopAll();

    // One pass of the USB watch (on the watch thread; tests call it directly).
    void tickUsb();

private:
    // The worker's side of the service.
    bool intakePaused() const override;
    void lookTaken(const PrinterLook& look) override;
    WorkerWaits waits() const override;
    PrintSetup printSetup() const override;

    std::shared_ptr<PrintWorker> makeWorkerLocked(int64_t number);
    void enqueue(const JobRecord& record);
    void again(const std::string& id, bool fromStart);
    // Stops the workers together against one deadline; true for each whose thread has ended.
    std::vector<bool> stopWorkers(const std::vector<std::shared_ptr<PrintWorker>>& workers);
    void recover();
    void cleanDone();
    void notifyPrintersChanged();
    bool wasLetGo(const std::string& serial) const;

    mutable std::mutex lock_;                                 // guards the five fields below
    std::map<int64_t, std::shared_ptr<PrintWorker>> workers_; // one per printer number
    std::map<std::string, PrinterLook> looks_;                // last look by upper-case serial
    std::set<std::string> connectedSet_;                      // upper-case serials at the last watch pass
    std::set<std::string> letGo_;                             // upper-case serials the person let go
    bool paused_ = false;                                     // intake paused
    std::unique_ptr<RepeatingTimer> timer_;                   // the USB watch; main thread only
};

} // namespace orlix
