// Start-up and shut-down. Every step runs on the main thread, in the order the driver relies on: the
// model (folders, log, stores, service) before the language, the print service's recovery before the
// spool server listens, and the window last.
#include "App/Main/AppDelegate.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/ContentView/ContentView.hpp"
#include "App/Shell/LoginItem.hpp"
#include "App/Shell/Snapshot.hpp"
#include "App/Shell/StatusWindow.hpp"
#include "App/Spool/SpoolServer.hpp"
#include "App/Update/SelfUpdater.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/PrintService.hpp"

namespace orlix {

using namespace std::chrono_literals;

namespace {

// The print service as the self-updater's installation sees it; held weakly, the model owns it.
class ServiceIntake final : public PrintIntake {
public:
    explicit ServiceIntake(std::weak_ptr<PrintService> service) : service_(std::move(service)) {}
    void pauseIntake() override {
        if (const auto service = service_.lock()) service->pauseIntake();
    }
    void resumeIntake() override {
        if (const auto service = service_.lock()) service->resumeIntake();
    }
    bool isIdle() const override {
        const auto service = service_.lock();
        return !service || service->isIdle();
    }

private:
    std::weak_ptr<PrintService> service_;
};

} // namespace

AppDelegate::AppDelegate(StartOptions options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch() {
    // The model: folders, log, settings, printer book, notices, job store, USB ports, print service.
    model_ = &Model::shared();
    L10n::shared().setLanguage(QString::fromStdString(model_->config().language));

    makeSpoolServer();

    model_->onJobChanged = [self = QPointer<AppDelegate>(this)](const JobRecord& job) {
        if (self) self->jobChanged(job);
    };
    connect(
        model_, &Model::revChanged, this, [this] { updateIcon(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this] { updateIcon(); }, Qt::QueuedConnection);

    model_->start();
    // Only now, after the service's recovery: a document stored while recovery looks through the
    // incoming folder would otherwise count as a stray there and be submitted again when its hand-off
    // runs, printing it twice.
    if (!spool_->start()) Log::warn("spool: printing from other apps will not reach this copy until it can listen");
    makeStatusItem();
    LoginItem::registerItem(LoginItem::standardPlace());

    SelfUpdater& updater = SelfUpdater::shared();
    updater.setIntake(std::make_shared<ServiceIntake>(model_->service()));
    updater.setWindowVisible([self = QPointer<AppDelegate>(this)] { return self && self->windowShownNow(); });
    updater.start();

    lookTimer_ = new QTimer(this);
    lookTimer_->setInterval(2000ms);
    connect(lookTimer_, &QTimer::timeout, this, [this] { lookWhileShown(); });
    tickTimer_ = new QTimer(this);
    tickTimer_->setInterval(250ms);
    connect(tickTimer_, &QTimer::timeout, this, [this] { windowTick(); });
    connect(&shell_, &Shell::visibleChanged, this, [this] { followWindow(); });
    followWindow();

    std::optional<int> first = options_.firstTab();
    // Without a tray there is nothing to open the window from but a second start, so the first start
    // always shows it.
    if (!first && !QSystemTrayIcon::isSystemTrayAvailable()) first = indexOf(Tab::status);
    if (first) openByPerson(first);

    if (!options_.snapshot.isEmpty()) {
        openByPerson(indexOf(Tab::status));
        const QString folder = options_.snapshot;
        QMetaObject::invokeMethod(
            this, [this, folder] { snapshot(folder); }, Qt::QueuedConnection);
    }
}

// The spool server lives to the end of the process: its connection threads may wait for a hand-off
// on the main loop until then, so it is never destroyed (destroying it would wait for them).
// Its documents count against the spool's cap with those the print service keeps, which it lets go
// of, oldest first, to make room.
void AppDelegate::makeSpoolServer() {
    SpoolBounds bounds = SpoolBounds::standard();
    bounds.makeRoom = [this](std::int64_t needed, std::int64_t cap) {
        const SpoolRoom::Outcome room = model_->service()->makeRoom(needed, cap);
        return SpoolBounds::Room{room.fits, room.held};
    };
    spool_ = new SpoolServer(
        AppPaths::incomingDir(),
        [this](const SpoolWire::Header& header, const std::string& path) { return take(header, path); },
        [this](std::function<void()> task) { QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection); },
        SpoolWire::port, WallClock::system(), std::move(bounds));
}

void AppDelegate::terminate() {
    if (terminated_) return;
    terminated_ = true;
    Log::info("exit");
    if (lookTimer_) lookTimer_->stop();
    if (tickTimer_) tickTimer_->stop();
    // Only a copy that made its model has workers; a second copy never gets here.
    if (model_) model_->service()->stopAll();
}

std::optional<std::string> AppDelegate::take(const SpoolWire::Header& header, const std::string& path) {
    const JobRecord job = model_->service()->submit(path, header.title, header.printer, header.copies, header.layout);
    Log::info("job " + job.id + ": from the CUPS printer " + AppPaths::queueName(header.printer) + " (CUPS job " +
              header.cupsJob + ", " + std::to_string(header.size) + " B)");
    return job.id;
}

void AppDelegate::lookNow() {
    const auto selected = model_->selected();
    if (selected && !selected->serial.empty()) model_->service()->requestLook(selected->serial);
}

void AppDelegate::followWindow() {
    if (terminated_ || !lookTimer_ || !tickTimer_) return;
    if (shell_.visible()) {
        if (!tickTimer_->isActive()) tickTimer_->start();
        if (!lookTimer_->isActive()) lookTimer_->start();
        return;
    }
    // A hidden or minimised window needs neither looks nor the countdown: the timers rest until it
    // shows again (the policy only forgets, once, a window it had opened; job changes still reach it).
    windowTick();
    tickTimer_->stop();
    lookTimer_->stop();
}

void AppDelegate::lookWhileShown() {
    if (windowShownNow()) lookNow();
}

void AppDelegate::snapshot(const QString& folder) {
    snapshot_ = new Snapshot(
        shell_, content_, folder, [] { QCoreApplication::quit(); }, Snapshot::standardWait, this);
    snapshot_->start();
}

} // namespace orlix
