// Notices a person using the status window (a mouse button, a key or the scroll wheel inside it), so
// a window the driver opened is no longer hidden by the driver. Watches the whole application's events
// and passes every event on unchanged.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orlix {

class TouchMonitor : public QObject {
    Q_OBJECT

public:
    // `touched` runs on the main thread for each such event in `window`.
    TouchMonitor(QWidget* window, std::function<void()> touched, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;      // the status window
    std::function<void()> touched_; // what a touch does
};

} // namespace orlix
