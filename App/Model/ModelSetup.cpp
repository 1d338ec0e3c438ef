// The printer set-up actions. Each runs the set-up helper once as root; the printer book, the
// notices and the workers change only when it is done. Actions run one at a time, so two adds
// cannot take the same printer number while the person is still answering the first prompt.
#include "App/Model/Model.hpp"

#include "App/Cups/Cups.hpp"
#include "App/Model/Rules/ModelRules.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

#include <algorithm>

namespace orlix {

bool Model::refusedWhileBusy(const std::string& words, Completion& done) {
    if (!setupRunning_) return false;
    const auto result = SetupResult::refused(busyKey, busyText);
    afterSetup(result, words);
    if (done) done(result);
    return true;
}

void Model::runSetup(std::vector<Cups::Command> commands, std::string words,
                     std::function<void(const SetupResult&)> onDone, Completion done) {
    setupRunning_ = true;
    auto finish = [words = std::move(words), onDone = std::move(onDone), done = std::move(done)](Model& m,
                                                                                                 SetupResult result) {
        m.setupRunning_ = false;
        if (result.isDone() && onDone) onDone(result);
        m.afterSetup(result, words);
        if (done) done(result);
    };
    const std::weak_ptr<Model> weak = weak_from_this();
    if (commands.empty()) {
        // Nothing to run: done at once, on this (the main) thread.
        finish(*this, SetupResult::done());
        return;
    }
    cups_->run(std::move(commands), [weak, finish = std::move(finish)](SetupResult result) mutable {
        hop(weak, [finish = std::move(finish), result = std::move(result)](Model& m) { finish(m, result); });
    });
}

void Model::afterSetup(const SetupResult& result, const std::string& words) {
    Log::info("printers: " + words + ": " + ModelRules::logText(result));
    cups_->dropCache();
    dropQueues();
    bump();
}

void Model::install(Completion done) {
    if (refusedWhileBusy("install", done)) return;
    if (book_->all().empty()) book_->put(1, AppPaths::queueName(1), "");
    std::vector<Cups::Command> commands;
    for (const auto& e : book_->all()) commands.push_back(Cups::addCommand(e.number, e.queueName));
    runSetup(std::move(commands), "install", {}, std::move(done));
}

void Model::addPrinter(const std::string& serial, Completion done) {
    const std::string words = "add " + serial;
    if (refusedWhileBusy(words, done)) return;
    const std::int64_t number = book_->nextNumber();
    if (number > ModelRules::lastNumber) {
        // A hundredth printer would get a device URI that the backend reads as printer 1.
        const auto result = SetupResult::refused(fullKey, fullText);
        afterSetup(result, words);
        if (done) done(result);
        return;
    }
    const std::string name = AppPaths::queueName(number);
    runSetup(
        {Cups::addCommand(number, name)}, words,
        [this, number, name, serial](const SetupResult&) {
            service_->takeBack(serial);
            book_->put(number, name, serial);
            bell_->newPrinterHandled(serial);
            service_->syncPrinters();
        },
        std::move(done));
}

void Model::rename(std::int64_t number, const std::string& name, Completion done) {
    const std::string words = "rename " + std::to_string(number);
    if (refusedWhileBusy(words, done)) return;
    runSetup(
        {Cups::renameCommand(number, name)}, words,
        [this, number, name](const SetupResult&) { book_->rename(number, name); }, std::move(done));
}

void Model::remove(std::int64_t number, Completion done) {
    // The printer the person takes away is not bound again behind their back while it stays plugged in
    // (let go before the book forgets it, so the USB watch never finds it free but not let go).
    const auto entry = book_->byNumber(number);
    const std::string serial = entry ? entry->serial : std::string();
    if (book_->all().size() < 2) {
        // The last printer keeps its queue: only its serial goes, so a new printer can take its place.
        service_->letGo(serial);
        book_->unbind(number);
        service_->syncPrinters();
        bump();
        if (done) done(SetupResult::done());
        return;
    }
    const std::string words = "remove " + std::to_string(number);
    if (refusedWhileBusy(words, done)) return;
    runSetup(
        {Cups::deleteCommand(number)}, words,
        [this, number](const SetupResult&) {
            if (const auto gone = book_->byNumber(number)) service_->letGo(gone->serial);
            book_->remove(number);
            service_->syncPrinters();
        },
        std::move(done));
}

void Model::removeAll(Completion done) {
    if (refusedWhileBusy("remove all", done)) return;
    std::vector<Cups::Command> commands;
    for (const auto& e : book_->all()) commands.push_back(Cups::deleteCommand(e.number));
    runSetup(std::move(commands), "remove all", {}, std::move(done));
}

void Model::replace(std::int64_t number, const std::string& serial) {
    service_->takeBack(serial);
    book_->bind(number, serial);
    bell_->newPrinterHandled(serial);
    service_->syncPrinters();
    const std::string upper = PrinterBook::upper(serial);
    const auto before = askWhich_.size();
    askWhich_.erase(std::remove(askWhich_.begin(), askWhich_.end(), upper), askWhich_.end());
    if (askWhich_.size() != before) emit askWhichChanged();
    bump();
}

} // namespace orlix
