// "Save log for support" of the about screen: gathers what info.txt says from the model and the
// updater and finds the Desktop in the XDG user folders on the main thread, writes the support archive
// on a thread of its own (the window stays responsive however large the logs), and back on the main
// thread logs the save and shows the archive in the file manager. One save at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix {

class LogWriter;
class Model;

namespace SaveLog {

// What the about screen's note line shows after a save.
struct Note {
    QString text;
    bool saved = false;
};

// Whether a save is running: one for the process, read and changed on the main thread, so every about
// screen, also one made while a save runs, shows its button busy.
class Saving : public QObject {
    Q_OBJECT

public:
    static Saving& shared();
    bool running() const { return running_; }
    void setRunning(bool running);

signals:
    void runningChanged(bool running);

private:
    bool running_ = false;
};

// Runs the writing of the archive off the main thread.
using Background = std::function<void(std::function<void()> work)>;

// A thread of the save's own, ending with it (the process waits for it when it ends, so no archive is
// cut off).
Background ownThread();

// Starts a save, with `clock` for the cut-off, the name and the saved line, and the log files of `log`'s
// folder, written through `background`; false (and nothing done) while another runs. When it ends, on
// the main thread: on success the saved line goes to `log` (which must outlive the save) and the
// archive is revealed; then `done` gets the note.
bool start(Model& m, const std::string& version, const WallClock& clock, LogWriter& log, const Background& background,
           std::function<void(Note)> done);

// Shows the file selected in the file manager (its D-Bus interface on the session bus), or, where
// that cannot be asked, opens its folder. Waits for no answer.
void reveal(const QString& path);

} // namespace SaveLog

} // namespace orlix
