// The worker of one printer number: its own thread takes the number's jobs one at a time, first in
// first out, waits until the printer can be used, prints through the engine, writes progress and the
// outcome into the job store, moves printed documents to the done folder, and takes a status look
// between jobs when asked. Other threads only queue ids, raise cancel flags, ask for looks and stop it.
// It knows the service only through its host (WorkerHost.hpp), and waits only through the clock.
//
// Locks: `lock_` guards queue_, cancels_, stopped_, lookWanted_ and current_; a cancel flag's own lock
// may be taken under it, never the host's, the book's or the job store's.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Capt/CancelFlag.hpp"
#include "OrlixCore/Job/JobProgress.hpp"
#include "OrlixCore/Service/Foundation/Semaphore.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/WorkerHost.hpp"

namespace orlix {

class PrintWorker {
public:
    // Longest sleep in one piece while a job waits for its printer, so a cancel or a stop is seen
    // within it however long the step between two checks is.
    static constexpr std::chrono::milliseconds waitSlice{50};

    // Makes the worker and starts its thread "printer N". The thread holds the worker and the host
    // until it ends, so a worker abandoned by a stop that timed out keeps what it uses.
    static std::shared_ptr<PrintWorker> start(const std::shared_ptr<WorkerHost>& host, WorkerParts parts,
                                              int64_t number);

    PrintWorker(WorkerHost& host, WorkerParts parts, int64_t number);

    // Queues a job id and gives it a lowered cancel flag unless it has one; wakes the thread.
    void add(const std::string& id);
    // Raises the id's flag when the worker holds one; wakes the thread in any case.
    void cancel(const std::string& id);
    // Sets `stopped` and raises every cancel flag; wakes the thread.
    void stop();
    // Waits for the thread's loop to end, until `deadline` on the clock's steady time at most.
    bool waitFinished(WallClock::SteadyTime deadline);
    // Asks for a status look between jobs.
    void askLook();
    // Lets the thread look at its queue at once.
    void wakeUp() { wake_.signal(); }
    // The id of the job the thread has taken and not yet let go, or empty.
    std::string current() const;

    const int64_t number; // the printer number served

private:
    // The queue's turn: the next id and its flag, none when the queue is empty.
    struct Turn {
        std::string id;
        std::shared_ptr<CancelFlag> flag;
    };

    void loop();
    void takeQueuedJobs();
    std::optional<Turn> takeNext();
    void letGo(const std::string& id);
    bool takeLookWanted();
    bool stopped() const;

    void run(JobRecord& record, const CancelFlag& flag);
    std::shared_ptr<PrinterPort> waitForPort(JobRecord& record, const CancelFlag& flag);
    std::string tryOpen(const JobRecord& record, const std::string& serial, std::shared_ptr<PrinterPort>& port);
    void pauseBetweenPasses(const CancelFlag& flag);
    std::shared_ptr<PageDocument> openDocument(JobRecord& record, const DocumentOpener& open);
    void print(JobRecord& record, PrinterPort& port, PageDocument& document, const PrintSetup& setup,
               const CancelFlag& flag);
    void set(JobRecord& record, JobState state, const std::string& key);
    void progress(JobRecord& record, const JobProgress& report, int64_t startAt);
    // Moves a printed document to the done folder and names it there in the record (not yet stored).
    void moveToDone(JobRecord& record);
    // Deletes the spooled document of a job whose document can never be opened.
    void removeUnusable(const JobRecord& record);
    void doLook();
    PrinterLook takeLook(const std::string& serial, const std::string& portSerial);
    void end(JobRecord& record, JobState state, const std::string& messageKey, const std::string& message);

    WorkerHost& host_;                                           // kept alive by the thread
    const WorkerParts parts_;                                    // the service's stores, ports and clock
    mutable std::mutex lock_;                                    // guards the five fields below
    std::deque<std::string> queue_;                              // ids waiting to be taken
    std::map<std::string, std::shared_ptr<CancelFlag>> cancels_; // flag of every queued or running id
    bool stopped_ = false;                                       // set once when the worker is to end
    bool lookWanted_ = false;                                    // a status look was asked for
    std::string current_;                                        // the id taken by the loop, or empty
    Semaphore wake_;                                             // something to do
    Semaphore finished_;                                         // signalled once the loop has ended
};

} // namespace orlix
