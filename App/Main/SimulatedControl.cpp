// The socket is the user's own (a private folder, owner-only socket), so only this user's processes
// reach it; the only action is one the user could take in the window.
#include "App/Main/SimulatedControl.hpp"

#ifdef ORLIX_SIMULATED_USB

#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix::SimulatedControl {

namespace {

void logWindow(const AppDelegate& delegate, const std::string& why) {
    Log::info(std::string("test control: ") + why +
              ", window visible=" + (delegate.shell().visible() ? "true" : "false"));
}

} // namespace

void install(SingleInstance& instance, Model& model, AppDelegate& delegate) {
    QObject::connect(&instance, &SingleInstance::lineReceived, &delegate, [&model, &delegate](const QByteArray& line) {
        static const QByteArray prefix = "continue ";
        if (line == "hide") {
            delegate.hideToTray();
            logWindow(delegate, "hidden");
        } else if (line.startsWith(prefix)) {
            const std::string id = line.mid(prefix.size()).toStdString();
            Log::info("test control: continue " + id);
            model.continueJob(id);
        }
    });
    // Queued after the delegate's own reaction, so the log shows its outcome.
    QObject::connect(
        &instance, &SingleInstance::showRequested, &delegate,
        [&delegate] { logWindow(delegate, "a second copy asked for the window"); }, Qt::QueuedConnection);
}

} // namespace orlix::SimulatedControl

#endif
