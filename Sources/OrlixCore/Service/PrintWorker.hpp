// The worker of one printer number: its own thread takes the number's jobs one at a time, first in
// first out, waits until the printer can be used, prints through the engine, writes progress and the
// outcome into the job store, moves printed documents to the done folder, and takes a status look
// between jobs when asked. Other threads only queue ids, raise cancel flags, ask for looks and stop it.
//
// Locks: `lock_` guards queue_, cancels_, stopped_, lookWanted_ and current_; a cancel flag's own lock
// may be taken under it, never the service's, the book's or the job store's.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Job/JobProgress.hpp"
#include "OrlixCore/Service/Foundation/Semaphore.hpp"
#include "OrlixCore/Service/JobRecord.hpp"
#include "OrlixCore/Service/PrintService.hpp"

namespace orlix {

class PrintService::Worker {
public:
    // Makes the worker and starts its thread "printer N". The thread holds the worker and the service
    // until it ends, so a worker abandoned by a stop that timed out keeps what it uses.
    static std::shared_ptr<Worker> start(const std::shared_ptr<PrintService>& service, int64_t number);

    Worker(PrintService& service, int64_t number);

    // Queues a job id and gives it a lowered cancel flag unless it has one; wakes the thread.
    void add(const std::string& id);
    // Raises the id's flag when the worker holds one; wakes the thread in any case.
    void cancel(const std::string& id);
    // Sets `stopped` and raises every cancel flag; wakes the thread.
    void stop();
    // Waits for the thread's loop to end, until `deadline` at most.
    bool waitFinished(Semaphore::Clock::time_point deadline);
    // Asks for a status look between jobs.
    void askLook();
    // Lets the thread look at its queue at once.
    void wakeUp() { wake_.signal(); }
    // The id of the job the thread has taken and not yet let go, or empty.
    std::string current() const;

    const int64_t number;  // the printer number served

private:
    void loop();
    bool stopped() const;
    void run(JobRecord& record, const CancelFlag& flag);
    void set(JobRecord& record, JobState state, const std::string& key);
    void progress(JobRecord& record, const JobProgress& report, int64_t startAt);
    void moveToDone(JobRecord& record);
    void doLook();
    void end(JobRecord& record, JobState state, const std::string& messageKey, const std::string& message);

    PrintService& s;                                           // kept alive by the thread
    mutable std::mutex lock_;                                  // guards the five fields below
    std::deque<std::string> queue_;                            // ids waiting to be taken
    std::map<std::string, std::shared_ptr<CancelFlag>> cancels_;  // flag of every queued or running id
    bool stopped_ = false;                                     // set once when the worker is to end
    bool lookWanted_ = false;                                  // a status look was asked for
    std::string current_;                                      // the id taken by the loop, or empty
    Semaphore wake_;                                           // something to do
    Semaphore finished_;                                       // signalled once the loop has ended
};

} // namespace orlix
