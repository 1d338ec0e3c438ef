// Starting with the session: an XDG autostart entry that runs the installed program with "--login",
// so a login launch stays in the tray. Only the installed copy registers itself (a build folder never
// does), and a person who switched the entry off (Hidden=true) keeps it off.
#pragma once

#include <QString>
#include <QStringList>

namespace orlix::LoginItem {

enum class Outcome {
    notInstalledCopy, // running from elsewhere than the installed path: nothing done, nothing logged
    alreadyOn,        // the entry starts the installed program with "--login"
    switchedOff,      // the person hid the entry; left alone
    registered,       // written now ("login item: registered")
    failed,           // could not be written ("login item: " + the error)
};

struct Place {
    QString entryFile;     // the autostart entry
    QString installedPath; // the installed program
    QString runningPath;   // the program this process runs
};

// "$XDG_CONFIG_HOME/autostart/zavren-orlix.desktop", "$HOME/.config/..." when the variable is unset,
// empty or relative.
QString entryFile();
// The real application's place: the entry file, the installed path (a build setting) and this process.
Place standardPlace();

// The entry's text for the installed program.
QString entryText(const QString& installedPath);
// `path` written as one word of a desktop entry's Exec line.
QString execWord(const QString& path);

// Registers the login item when needed and logs the outcome ("login item: registered" or
// "login item: " + the error). Never fails the start-up.
Outcome registerItem(const Place& place);

// A launch by the session's autostart: "--login" among the arguments, and never after a self-update
// ("--installed").
bool launchedAtLogin(const QStringList& arguments);

} // namespace orlix::LoginItem
