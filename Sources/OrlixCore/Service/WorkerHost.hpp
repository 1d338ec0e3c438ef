// What a printer worker needs of the service that runs it, and nothing more: the parts fixed at
// creation (stores, ports, clock, spool folders), and a narrow host for what changes while it runs
// (intake pausing, presence on USB, the looks it takes, the waits and the make-up of a print run).
// The worker never sees the service's lock or fields.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "OrlixCore/Service/AppConfig.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"
#include "OrlixCore/Service/JobStore.hpp"
#include "OrlixCore/Service/NoticeCenter.hpp"
#include "OrlixCore/Service/PrinterBook.hpp"
#include "OrlixCore/Service/PrinterPorts.hpp"
#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix {

// Opens a job's document; throws the document's error when it cannot.
using DocumentOpener = std::function<std::shared_ptr<PageDocument>(const std::string& path)>;

// The service's parts a worker uses; fixed for the worker's life.
struct WorkerParts {
    std::shared_ptr<PrinterBook> book;     // which printer a number is bound to
    std::shared_ptr<JobStore> jobs;        // where the records are written
    std::shared_ptr<NoticeCenter> notices; // told of every status look
    std::shared_ptr<PrinterPorts> ports;   // the printers on USB
    std::shared_ptr<WallClock> clock;      // dates of records and looks, and every wait
    std::string done;                      // where printed documents are kept
    std::string incoming;                  // where received documents wait
};

// How long a worker waits, read afresh before every wait.
struct WorkerWaits {
    std::chrono::milliseconds waitStep; // between two checks while a job waits for its printer
    std::chrono::milliseconds wakeWait; // longest sleep of an idle worker between two looks at its queue
};

// What one print run is made with, read afresh for every job.
struct PrintSetup {
    AppConfig config;                        // the settings at the start of the run
    DocumentOpener openDocument;             // opens the job's document
    PrintJob::SessionFactory sessionFactory; // empty: the print job's own
    PrintJob::RenderFn render;               // empty: the page renderer
};

class WorkerHost {
public:
    virtual ~WorkerHost() = default;
    // While intake is paused a worker takes no further job from its queue.
    virtual bool intakePaused() const = 0;
    // The printer of `serial` was on USB at the last watch pass.
    virtual bool isConnected(const std::string& serial) const = 0;
    // Keeps a look the worker has taken, telling of it when it differs from the one before.
    virtual void lookTaken(const PrinterLook& look) = 0;
    virtual WorkerWaits waits() const = 0;
    virtual PrintSetup printSetup() const = 0;
};

} // namespace orlix
