// SIGTERM and SIGINT end the application the way its Exit item does, so "exit" is logged and the
// workers are stopped. A signal handler may do almost nothing, so it only writes one byte into a socket
// pair; the main loop reads it and quits.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QSocketNotifier>

namespace orlix {

class SignalQuit : public QObject {
    Q_OBJECT

public:
    // `quit` runs on the main thread for each signal received. Only one instance may exist at a time.
    explicit SignalQuit(std::function<void()> quit, QObject* parent = nullptr);
    ~SignalQuit() override;

    // False when the socket pair or the handlers could not be set up (the signals then act as usual).
    bool active() const { return notifier_ != nullptr; }

private:
    void drain();

    std::function<void()> quit_;                // what a signal does
    int fds_[2] = {-1, -1};                     // [0] written by the handler, [1] read by the main loop
    std::unique_ptr<QSocketNotifier> notifier_; // wakes the main loop
};

} // namespace orlix
