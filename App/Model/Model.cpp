// Building the model in its fixed order, the callbacks that hop announcements to the main thread,
// the settings copy for the service, and the start with the adoption of existing queues.
#include "App/Model/Model.hpp"

#include "App/Cups/Cups.hpp"
#include "App/Model/Rules/ModelRules.hpp"
#include "App/Pdf/PdfDocument.hpp"
#include "App/Usb/UsbPorts.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#ifndef ORLIX_APP_VERSION
#define ORLIX_APP_VERSION ""
#endif

namespace orlix {

Model& Model::shared() {
    // Never destroyed: the service's threads and the hops may outlast static destruction at exit.
    static const auto* instance = new std::shared_ptr<Model>(make());
    return **instance;
}

std::shared_ptr<Model> Model::make(Parts parts) {
    // The callbacks go in only once the shared pointer owns the object. Inside the constructor
    // weak_from_this() would still be empty, and each hop made from it would silently do nothing.
    std::shared_ptr<Model> model(new Model(std::move(parts)));
    model->installCallbacks();
    return model;
}

Model::Model(Parts parts) {
    // Steps in this order: the log exists before anything can write to it, the settings before the
    // service that reads them, the book before the notice center that names printers from it.
    rev_ = 0;
    askWhich_.clear();
    // Both boxes must exist before the closures that capture them: a closure copies the pointer,
    // so one made earlier would keep a null.
    watchBox_ = std::make_shared<WatchBox>();
    cfgBox_ = std::make_shared<ConfigBox>();
    AppPaths::ensureDirectories();
    Log::initialize(AppPaths::logDir());
    config_ = AppConfig::load(AppPaths::configFile());
    auto clock = parts.clock ? parts.clock : WallClock::system();
    clock_ = clock;
    book_ = std::make_shared<PrinterBook>(AppPaths::printersFile(), clock);
    bell_ = std::make_shared<NoticeCenter>([book = book_](const std::string& serial) {
        const auto entry = book->bySerial(serial);
        return entry ? entry->queueName : serial;
    });
    auto jobs = std::make_shared<JobStore>(AppPaths::jobsFile(), 200, clock);
    auto ports = parts.ports ? parts.ports : std::static_pointer_cast<PrinterPorts>(std::make_shared<UsbPorts>());
    auto opener = parts.openDocument
        ? parts.openDocument
        : [](const std::string& path) -> std::shared_ptr<PageDocument> { return std::make_shared<PdfDocument>(path); };
    // The provider captures the box and not the model, so the service can ask for settings from
    // its own threads without touching config_, which belongs to the main thread.
    service_ = PrintService::create(
        [box = cfgBox_] {
            std::lock_guard guard(box->lock);
            return box->v;
        },
        book_, jobs, bell_, ports, opener, AppPaths::incomingDir(), AppPaths::doneDir(), clock);
    {
        // Until this copy the box holds a default AppConfig, so the provider must not be relied on
        // before it.
        std::lock_guard guard(cfgBox_->lock);
        cfgBox_->v = config_;
    }
    watchUsb_ = parts.watchUsb;
    steadySeconds_ = std::move(parts.steadySeconds);
    queues_ = std::make_unique<QueueWatch>();
    cups_ = parts.cups ? std::move(parts.cups) : std::make_shared<Cups::Admin>();
}

void Model::installCallbacks() {
    const std::weak_ptr<Model> weak = weak_from_this();
    bell_->setWatching([box = watchBox_](const std::string& serial) {
        // The set is copied so the lock is released before the serial is converted and looked up.
        // The box holds upper-case serials, so "ab12" matches only as "AB12".
        std::set<std::string> watched;
        {
            std::lock_guard guard(box->lock);
            watched = box->value;
        }
        return watched.count(PrinterBook::upper(serial)) > 0;
    });
    bell_->setChanged([weak] { hop(weak, [](Model& m) { m.bump(); }); });
    service_->jobChanged = [weak](const JobRecord& record) {
        // The record is captured by value because the reference may be gone when the main thread
        // runs this. The revision rises first, so onJobChanged already sees the new one.
        hop(weak, [record](Model& m) {
            m.bump();
            if (m.onJobChanged) m.onJobChanged(record);
        });
    };
    service_->printersChanged = [weak] { hop(weak, [](Model& m) { m.bump(); }); };
    service_->bindingNeeded = [weak](const std::vector<std::string>& serials) {
        hop(weak, [serials](Model& m) {
            // Each request replaces the previous list; serials are not merged.
            m.askWhich_ = serials;
            emit m.askWhichChanged();
            m.bump();
        });
    };
}

void Model::hop(const std::weak_ptr<Model>& model, std::function<void(Model&)> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Queued even when the caller is on the main thread, so fn never runs inside the announcing
    // call, which may hold a store's lock.
    QMetaObject::invokeMethod(
        app,
        [model, fn = std::move(fn)] {
            // The locked pointer also keeps the model alive until fn returns.
            if (auto m = model.lock()) fn(*m);
        },
        Qt::QueuedConnection);
}

void Model::bump() {
    ++rev_;
    emit revChanged(rev_);
}

void Model::setConfig(const AppConfig& config) {
    if (config == config_) return;
    config_ = config;
    emit configChanged();
}

void Model::saveConfig() {
    config_.save(AppPaths::configFile());
    // Taken after the file is written, so service threads reading their settings never wait for
    // the disk.
    std::lock_guard guard(cfgBox_->lock);
    cfgBox_->v = config_;
}

void Model::start() {
    const std::string version = std::string(ORLIX_APP_VERSION).empty() ? "0.0.0" : ORLIX_APP_VERSION;
    const std::string language = config_.language.empty() ? "system" : config_.language;
    Log::info("start " + version + " (lang=" + language + ")");
    // Adoption comes first so that the service starts with the existing queues already in the
    // book.
    adoptQueues();
    service_->start(watchUsb_);
}

void Model::adoptQueues() {
    for (const auto& queue : cups_->queues()) {
        const auto number = ModelRules::adoptedNumber(queue);
        // A number already in the book keeps its entry and name. If two queues both give 7, the
        // first is added and the second skipped.
        if (!number || book_->byNumber(*number)) continue;
        const std::string name = cups_->description(queue).value_or(AppPaths::queueName(*number));
        book_->put(*number, name, "");
        Log::info("printers: \"" + name + "\" (" + queue + ") found in CUPS, added to this computer's printers");
    }
}

} // namespace orlix
