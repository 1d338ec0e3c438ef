// What the views read of the stores and do to jobs and notices, handed through to the printer
// book, the print service and the notice center: the views call nothing behind the model.
#include "App/Model/Model.hpp"

namespace orlix {

std::vector<PrinterEntry> Model::entries() const { return book_->all(); }

std::optional<PrinterEntry> Model::entryByNumber(std::int64_t number) const { return book_->byNumber(number); }

std::optional<PrinterEntry> Model::entryBySerial(const std::string& serial) const { return book_->bySerial(serial); }

std::vector<JobRecord> Model::allJobs() const { return service_->jobs->all(); }

JobStore::Today Model::today(std::int64_t printer) const { return service_->jobs->today(printer); }

bool Model::isConnected(const std::string& serial) const { return service_->isConnected(serial); }

std::optional<PrinterLook> Model::look(const std::string& serial) const { return service_->look(serial); }

std::vector<Notice> Model::notices() const { return bell_->all(); }

std::int64_t Model::unseenNotices() const { return bell_->unseen(); }

void Model::cancel(const std::string& jobId) { service_->cancel(jobId); }

void Model::continueJob(const std::string& jobId) { service_->continueJob(jobId); }

void Model::printAgain(const std::string& jobId) { service_->printAgain(jobId); }

void Model::dismiss(const std::string& jobId) { service_->dismiss(jobId); }

void Model::markNoticesSeen() { bell_->markAllSeen(); }

void Model::markNoticesRead() { bell_->markAllRead(); }

void Model::markNoticeRead(std::int64_t id) { bell_->markRead(id); }

void Model::removeNotice(std::int64_t id) { bell_->remove(id); }

void Model::clearNotices() { bell_->clear(); }

} // namespace orlix
