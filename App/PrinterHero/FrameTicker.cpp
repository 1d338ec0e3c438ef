// Follows the widget's show and hide events.
#include "App/PrinterHero/FrameTicker.hpp"

#include <QEvent>
#include <QWidget>

namespace orlix {

FrameTicker::FrameTicker(QWidget& widget, std::function<void()> onFrame) : QObject(&widget), widget_(widget) {
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    if (!onFrame) onFrame = [this] { widget_.update(); };
    connect(&timer_, &QTimer::timeout, &widget_, std::move(onFrame));
    widget_.installEventFilter(this);
    // The event filter hears later events alone, so a widget already on show needs this call to
    // start its timer.
    follow();
}

void FrameTicker::setWanted(bool wanted) {
    wanted_ = wanted;
    follow();
}

bool FrameTicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) follow();
    // The base filter returns false, so the widget still receives its show and hide events.
    return QObject::eventFilter(watched, event);
}

void FrameTicker::follow() {
    const bool on = wanted_ && widget_.isVisible();
    // Starting a running QTimer would begin its interval again, so a running one is left alone.
    if (on && !timer_.isActive()) timer_.start();
    if (!on && timer_.isActive()) timer_.stop();
}

} // namespace orlix
