// The status window: made once, shown by a person or by itself, hidden to the tray, and the policy
// that decides when it shows and hides by itself, fed every 0.25 s and after every job change.
#include "App/Main/AppDelegate.hpp"

#include <QCursor>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/ContentView/ContentView.hpp"
#include "App/Shell/StatusWindow.hpp"
#include "App/Shell/TouchMonitor.hpp"
#include "App/Update/SelfUpdater.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/NoticeCenter.hpp"

namespace orlix {

StatusWindow* AppDelegate::makeWindow() {
    if (window_) return window_.get();
    content_ = new ContentView(*model_, L10n::shared(), shell_, SelfUpdater::shared());
    window_ = std::make_unique<StatusWindow>(content_);
    connect(window_.get(), &StatusWindow::closeRequested, this, [this] {
        policy_.userHid();
        hideToTray();
    });
    connect(window_.get(), &StatusWindow::minimized, this, [this] {
        policy_.userHid();
        shell_.setVisible(false);
    });
    connect(window_.get(), &StatusWindow::restored, this, [this] { shell_.setVisible(true); });
    new TouchMonitor(
        window_.get(), [this] { policy_.userTouched(); }, this);
    return window_.get();
}

bool AppDelegate::windowShownNow() const { return window_ && window_->isVisible() && !window_->isMinimized(); }

WindowPlace AppDelegate::place() const {
    // Qt keeps a minimised window "visible"; a hidden one is hidden whatever its state.
    if (!window_ || !window_->isVisible()) return WindowPlace::hidden;
    return window_->isMinimized() ? WindowPlace::minimized : WindowPlace::shown;
}

void AppDelegate::openByPerson(std::optional<int> tab) {
    StatusWindow* window = makeWindow();
    if (tab) shell_.setTab(*tab);
    policy_.userTouched();
    window->showNormal();
    window->raise();
    window->activateWindow();
    shell_.setVisible(true);
    lookNow();
    SelfUpdater::shared().windowShown();
}

void AppDelegate::showPassive() {
    StatusWindow* window = makeWindow();
    shell_.setTab(Tab::status);
    popCursor_ = QCursor::pos();
    // Shown in front without taking the focus from what the person is doing.
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (window->isMinimized()) window->showNormal();
    else window->show();
    window->raise();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    shell_.setVisible(true);
    lookNow();
}

void AppDelegate::showActive() {
    StatusWindow* window = makeWindow();
    shell_.setTab(Tab::status);
    popCursor_ = QCursor::pos();
    window->showNormal();
    window->raise();
    window->activateWindow();
    shell_.setVisible(true);
    lookNow();
}

void AppDelegate::hideToTray() {
    if (window_) window_->hide();
    shell_.setVisible(false);
    shell_.setAutoHide(std::nullopt);
}

bool AppDelegate::pointerOver() {
    if (!window_ || !window_->isVisible()) return false;
    const QPoint pointer = QCursor::pos();
    if (!window_->frameGeometry().contains(pointer)) return false;
    if (!popCursor_) return true;
    // A window that popped up under a pointer that has not moved is not being looked at.
    if (*popCursor_ == pointer) return false;
    popCursor_.reset();
    return true;
}

void AppDelegate::carryOut(WindowAction action) {
    switch (action) {
    case WindowAction::none: break;
    case WindowAction::showPassive: showPassive(); break;
    case WindowAction::showActive: showActive(); break;
    case WindowAction::returnToTray:
        hideToTray();
        Log::info("status window: closed to the menu bar (nothing touched it, printing done)");
        break;
    }
}

void AppDelegate::windowTick() {
    if (!model_) return;
    const auto now = StatusWindowPolicy::Clock::now();
    const WindowPlace where = place();
    const bool jobsActive = !model_->service()->isIdle();
    const bool onStatusTab = shell_.screen() == Tab::status;
    const bool mouseOver = pointerOver();
    carryOut(policy_.tick(now, where, jobsActive, onStatusTab, mouseOver));
    shell_.setAutoHide(place() == WindowPlace::shown ? policy_.secondsLeft(now) : std::nullopt);
}

void AppDelegate::jobChanged(const JobRecord& job) {
    const auto reaction = raisedFor_.react(job, model_->config().showWindowOnPrint);
    if (reaction.start) {
        if (place() != WindowPlace::shown) {
            // The window shows the printer that is starting to print.
            const auto entry = model_->entryByNumber(job.printer);
            if (entry && !entry->serial.empty()) {
                AppConfig config = model_->config();
                config.selectedSerial = entry->serial;
                model_->setConfig(config);
                model_->saveConfig();
            }
        }
        carryOut(policy_.jobStarted(place()));
    }
    if (reaction.needsPerson) carryOut(policy_.needsPerson(place(), *reaction.needsPerson));
    updateIcon();
    windowTick();
}

} // namespace orlix
