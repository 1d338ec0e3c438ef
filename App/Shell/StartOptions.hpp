// What this launch asks for: the user defaults "startTab" and "snapshot" (settings of organisation
// "Zavren", application "Orlix", overridden by "-startTab N" and "-snapshot DIR" on the command line),
// and the flags "--tray", "--login" and "--installed".
#pragma once

#include <optional>

#include <QSettings>
#include <QString>
#include <QStringList>

namespace orlix {

struct StartOptions {
    std::optional<QString> startTab; // the text of "startTab", when given
    QString snapshot;                // the folder of "snapshot"; empty when not given
    bool tray = false;               // "--tray"
    bool login = false;              // started by the session's autostart, not after a self-update

    // `arguments` as the process got them (the program first).
    static StartOptions read(const QStringList& arguments, QSettings& defaults);
    // The application's defaults: organisation "Zavren", application "Orlix".
    static StartOptions read(const QStringList& arguments);

    // A whole decimal number: an optional "+" or "-", then digits and nothing else. Numbers beyond the
    // range of int are taken as the nearest int (any of them shows the About tab).
    static std::optional<int> wholeNumber(const QString& text);

    // The tab the first window opens on; none keeps the application in the tray.
    std::optional<int> firstTab() const;
};

} // namespace orlix
