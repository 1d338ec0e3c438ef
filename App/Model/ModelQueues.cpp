// Which book entries have a CUPS queue. Listing the queues waits for lpstat, which waits for the
// scheduler; a stopped or stuck CUPS must neither hold up the window nor make every printer look
// lost. So the list is read on a thread of its own, the views answer from the last good list, and
// a listing that cannot tell (no lpstat, past its time limit, no scheduler) changes nothing.
#include "App/Model/Model.hpp"

#include "App/Cups/Cups.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/Foundation/ThreadName.hpp"

#include <chrono>
#include <system_error>
#include <thread>

namespace orlix {

Model::~Model() {
    // The listing's answer goes to a model that no longer exists: it is dropped there.
    if (queues_ && queues_->thread.joinable()) queues_->thread.join();
}

double Model::steadyNow() const {
    if (steadySeconds_) return steadySeconds_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Model::askQueues() const {
    QueueWatch& q = *queues_;
    if (q.listing) return;
    const double now = steadyNow();
    if (q.startedAt && now - *q.startedAt < Cups::listReuseSeconds) return;
    if (q.thread.joinable()) q.thread.join(); // finished: its answer has arrived
    q.startedAt = now;
    q.listing = true;
    const std::weak_ptr<Model> weak = std::const_pointer_cast<Model>(shared_from_this());
    const auto setup = cups_->listerSetup();
    const auto generation = q.generation;
    try {
        q.thread = std::thread([weak, setup, generation] {
            nameThisThread("cups list");
            auto list = Cups::listQueues(setup);
            hop(weak, [list = std::move(list), generation](Model& m) { m.queuesListed(list, generation); });
        });
    } catch (const std::system_error&) {
        // No thread: this question goes unanswered; the next one after the reuse time tries again.
        q.listing = false;
    }
}

void Model::queuesListed(std::optional<std::set<std::string>> list, std::uint64_t generation) {
    QueueWatch& q = *queues_;
    q.listing = false;
    if (list) {
        if (q.failing) Log::info("printers: the CUPS queues can be listed again");
        q.failing = false;
        q.known = std::move(list);
    } else if (!q.failing) {
        q.failing = true;
        Log::warn("printers: the CUPS queues cannot be listed; the last list read stays in use");
    }
    // A set-up action ended while this listing ran: it may show the queues as they were before.
    if (generation != q.generation) q.startedAt.reset();
    bump();
}

void Model::dropQueues() {
    ++queues_->generation;
    queues_->startedAt.reset();
}

std::set<std::int64_t> Model::numbersWithoutQueue() const {
    askQueues();
    std::set<std::int64_t> missing;
    if (!queues_->known) return missing;
    for (const auto& e : book_->all()) {
        if (!queues_->known->count(AppPaths::cupsName(e.number))) missing.insert(e.number);
    }
    return missing;
}

std::vector<std::string> Model::missingInSystem() const {
    const auto numbers = numbersWithoutQueue();
    std::vector<std::string> missing;
    for (const auto& e : book_->all()) {
        if (numbers.count(e.number)) missing.push_back(e.queueName);
    }
    return missing;
}

bool Model::queuesKnown() const { return queues_->known.has_value(); }

bool Model::queuesListing() const { return queues_->listing; }

} // namespace orlix
