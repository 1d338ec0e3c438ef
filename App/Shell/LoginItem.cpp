// The autostart entry is a small text file; it is read line by line (only its [Desktop Entry] group
// matters) and replaced atomically when it has to change.
#include "App/Shell/LoginItem.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "OrlixCore/Service/Foundation/Log.hpp"

#ifndef ORLIX_INSTALLED_PATH
// Keeps the session's autostart entry in step with the installed program. registerItem first
// compares the running program with the installed one, then reads the present entry, and writes a
// new one only when the entry is missing or its Exec differs. execWord builds the path for both
// the comparison and the written text, so an entry written here is recognised at the next start.
// launchedAtLogin later reads the argument that the entry passes.
#define ORLIX_INSTALLED_PATH "/usr/bin/zavren-orlix"
#endif

namespace orlix::LoginItem {

namespace {

struct Entry {
    bool exists = false;
    bool hidden = false;
    QString exec;
};

// A file that cannot be opened counts as absent. Values stay raw, with their escapes, and the last
// of two equal keys wins.
Entry readEntry(const QString& path) {
    Entry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return entry;
    entry.exists = true;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[')) {
            // Any other group header switches reading off, so an Exec line in an action group is
            // not taken for the main one.
            inMain = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMain) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QStringLiteral("Hidden")) entry.hidden = value == QStringLiteral("true");
        if (key == QStringLiteral("Exec")) entry.exec = value;
    }
    return entry;
}

QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString entryFile() { return configHome() + QStringLiteral("/autostart/zavren-orlix.desktop"); }

Place standardPlace() {
    return {entryFile(), QStringLiteral(ORLIX_INSTALLED_PATH), QCoreApplication::applicationFilePath()};
}

// A path without reserved characters comes back unchanged. Otherwise it is quoted and escaped
// twice: /opt/a$b first becomes "/opt/a\$b" and then "/opt/a\\$b". A backslash in the path itself
// ends up as four.
QString execWord(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    bool plain = true;
    for (QChar c : path) plain = plain && !reserved.contains(c);
    if (plain) return path;
    QString out = QStringLiteral("\"");
    for (QChar c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    // A desktop entry's own escape level doubles every backslash.
    out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return out;
}

QString entryText(const QString& installedPath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zavren Orlix\n"
                          "Exec=%1 --login\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n")
        .arg(execWord(installedPath));
}

Outcome registerItem(const Place& place) {
    const QString running = QFileInfo(place.runningPath).canonicalFilePath();
    // Canonical paths resolve symbolic links, so a start through a link still counts as the
    // installed copy. They are empty for a missing file; without the first test, two missing files
    // would compare equal.
    if (running.isEmpty() || running != QFileInfo(place.installedPath).canonicalFilePath())
        return Outcome::notInstalledCopy;
    const Entry entry = readEntry(place.entryFile);
    // Comes before the Exec comparison, so a hidden entry is left alone even when its command is
    // out of date.
    if (entry.exists && entry.hidden) return Outcome::switchedOff;
    const QString wanted = execWord(place.installedPath) + QStringLiteral(" --login");
    if (entry.exists && entry.exec == wanted) return Outcome::alreadyOn;

    QString error;
    if (!QDir().mkpath(QFileInfo(place.entryFile).absolutePath())) {
        error = QStringLiteral("cannot create ") + QFileInfo(place.entryFile).absolutePath();
    } else {
        // QSaveFile writes to a temporary file and replaces the entry only in commit, so a failed
        // write leaves the old entry whole.
        QSaveFile file(place.entryFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(entryText(place.installedPath).toUtf8()) < 0 ||
            !file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        Log::warn("login item: " + error.toStdString());
        return Outcome::failed;
    }
    Log::info("login item: registered");
    return Outcome::registered;
}

bool launchedAtLogin(const QStringList& arguments) {
    // This argument wins even when "--login" is present too.
    if (arguments.contains(QStringLiteral("--installed"))) return false;
    return arguments.contains(QStringLiteral("--login"));
}

} // namespace orlix::LoginItem
