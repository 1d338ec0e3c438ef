// "Save log for support" of the about screen: gathers what info.txt says from the model and the
// updater, finds the Desktop in the XDG user folders, runs the support archive and shows the saved
// archive in the file manager. Runs on the main thread; nothing in it waits for another program.
#pragma once

#include <memory>
#include <string>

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

// Saves the archive now, with `clock` for the cut-off, the name and the saved line, and the log files
// of `log`'s folder; on success writes the saved line to `log` and reveals the archive.
Note run(Model& m, const std::string& version, const WallClock& clock, LogWriter& log);

// Shows the file selected in the file manager (its D-Bus interface on the session bus), or, where
// that cannot be asked, opens its folder. Waits for no answer.
void reveal(const QString& path);

} // namespace SaveLog

} // namespace orlix
