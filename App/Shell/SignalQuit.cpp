// The self-pipe pattern over a socket pair; the handler keeps errno and never blocks.
#include "App/Shell/SignalQuit.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orlix {

namespace {

// Turns a quit signal into an ordinary call on the event loop. The handler writes a byte to one
// socket, the notifier wakes on the other, and drain empties it before calling quit_. Both ends
// are non-blocking, so neither side can hang.
volatile sig_atomic_t writeEnd = -1; // the handler's end of the pair
const int quitSignals[] = {SIGTERM, SIGINT};

extern "C" void onQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (writeEnd >= 0) [[maybe_unused]]
        auto n = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

SignalQuit::SignalQuit(std::function<void()> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    // Set before the handlers are installed, so the first signal already finds a descriptor.
    writeEnd = fds_[0];
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : quitSignals) ::sigaction(sig, &action, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
}

SignalQuit::~SignalQuit() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Handlers go first and the descriptors last, so a late signal cannot write to a closed one.
    if (notifier_)
        for (int sig : quitSignals) ::sigaction(sig, &action, nullptr);
    writeEnd = -1;
    notifier_.reset();
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void SignalQuit::drain() {
    char buf[64];
    bool any = false;
    while (::read(fds_[1], buf, sizeof buf) > 0) any = true;
    // Signals that pile up before the loop wakes lead to one call.
    if (any && quit_) quit_();
}

} // namespace orlix
