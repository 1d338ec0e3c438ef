// Installed on the application object, so it sees events before any widget of the window takes them.
#include "App/Shell/TouchMonitor.hpp"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

namespace orlix {

TouchMonitor::TouchMonitor(QWidget* window, std::function<void()> touched, QObject* parent)
    : QObject(parent), window_(window), touched_(std::move(touched)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool TouchMonitor::eventFilter(QObject* watched, QEvent* event) {
    bool counts = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        counts = button == Qt::LeftButton || button == Qt::RightButton;
        break;
    }
    case QEvent::KeyPress:
    case QEvent::Wheel: counts = true; break;
    default: break;
    }
    if (counts && window_) {
        // Widgets get the event first through their window; the widget itself may follow. Either is
        // the window's.
        bool inWindow = false;
        if (auto* widget = qobject_cast<QWidget*>(watched)) inWindow = widget->window() == window_;
        else if (auto* w = qobject_cast<QWindow*>(watched)) inWindow = w == window_->windowHandle();
        if (inWindow && touched_) touched_();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orlix
