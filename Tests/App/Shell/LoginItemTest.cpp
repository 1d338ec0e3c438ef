// The autostart entry: written only by the installed copy, left alone when it is already right or
// when the person switched it off, and a failure to write it is logged, not fatal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "App/Shell/LoginItem.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

using namespace orlix;

namespace {

// A file that cannot be opened gives a null QString, so a missing entry reads as empty text and
// the checks on its content fail instead of crashing.
QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Makes the parent folders first, because opening a QFile creates the file but not its folders.
// WriteOnly truncates, so an entry already there is replaced whole. The return type has to stay
// void: ASSERT_TRUE returns without a value.
void write(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Compares only the end of each recent line, so whatever the log puts in front of the level letter
// does not matter.
bool logged(const std::string& line) {
    for (const auto& l : Log::tail(20))
        if (l.ends_with(line)) return true;
    return false;
}

// Each test gets its own folder, removed together with the fixture. By default the running path
// equals the installed path, which makes the process count as the installed copy; tests that need
// another situation build their own Place from these parts.
struct Fixture {
    QTemporaryDir dir;
    LoginItem::Place place;
    Fixture() {
        const QString program = dir.filePath("bin/zavren-orlix");
        // The program has to exist on disk: equal paths alone are not enough to register, as the
        // "missing" case in OtherCopiesNeverRegister shows.
        write(program, "#!/bin/sh\n");
        place = {dir.filePath("config/autostart/zavren-orlix.desktop"), program, program};
    }
};

} // namespace

TEST(LoginItem, InstalledCopyWritesTheEntryOnce) {
    Fixture f;
    EXPECT_EQ(LoginItem::registerItem(f.place), LoginItem::Outcome::registered);
    EXPECT_TRUE(logged(" I login item: registered"));
    const QString text = read(f.place.entryFile);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=" + f.place.installedPath + " --login\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The second call meets the entry the first one wrote and must recognise it as its own; the
    // text compared afterwards shows that it was not changed.
    EXPECT_EQ(LoginItem::registerItem(f.place), LoginItem::Outcome::alreadyOn);
    EXPECT_EQ(read(f.place.entryFile), text);
}

TEST(LoginItem, OtherCopiesNeverRegister) {
    Fixture f;
    const QString elsewhere = f.dir.filePath("build/App/zavren-orlix");
    write(elsewhere, "x");
    // Here the installed program exists, but the running path is a different file, as with a copy
    // started from a build folder.
    EXPECT_EQ(LoginItem::registerItem({f.place.entryFile, f.place.installedPath, elsewhere}),
              LoginItem::Outcome::notInstalledCopy);
    // Here both paths are equal but name no file, so the comparison alone would wrongly pass.
    // Neither refusal may leave an entry behind.
    EXPECT_EQ(LoginItem::registerItem({f.place.entryFile, f.dir.filePath("missing"), f.dir.filePath("missing")}),
              LoginItem::Outcome::notInstalledCopy);
    EXPECT_FALSE(QFile::exists(f.place.entryFile));
}

TEST(LoginItem, APersonsHiddenEntryStaysAsItIs) {
    Fixture f;
    // The Exec line names another program, which alone would cause a rewrite, so this text also
    // proves that Hidden=true is honoured before Exec is compared.
    const QString hidden = "[Desktop Entry]\nType=Application\nExec=/old/path --login\nHidden=true\n";
    write(f.place.entryFile, hidden);
    EXPECT_EQ(LoginItem::registerItem(f.place), LoginItem::Outcome::switchedOff);
    EXPECT_EQ(read(f.place.entryFile), hidden);
}

TEST(LoginItem, AnEntryForAnotherProgramIsReplaced) {
    Fixture f;
    // Only the keys of the [Desktop Entry] group count. The Hidden=true here sits under [Other],
    // so a search through the whole file would take the entry for switched off and answer
    // switchedOff.
    write(f.place.entryFile, "[Desktop Entry]\nExec=/old/path --login\nHidden=false\n[Other]\nHidden=true\n");
    EXPECT_EQ(LoginItem::registerItem(f.place), LoginItem::Outcome::registered);
    EXPECT_TRUE(read(f.place.entryFile).contains("Exec=" + f.place.installedPath + " --login"));
}

TEST(LoginItem, AFolderThatCannotBeMadeIsAWarning) {
    Fixture f;
    // A plain file where a parent folder is needed makes creating the folder fail for every user,
    // even root, which removing write permission would not do.
    write(f.dir.filePath("blocker"), "a file where the folder should be");
    const LoginItem::Place place{f.dir.filePath("blocker/autostart/zavren-orlix.desktop"), f.place.installedPath,
                                 f.place.runningPath};
    EXPECT_EQ(LoginItem::registerItem(place), LoginItem::Outcome::failed);
    bool warned = false;
    // Searches inside the line rather than at its end, because the reason for the failure follows
    // this prefix.
    for (const auto& l : Log::tail(5)) warned = warned || l.find(" W login item: ") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(LoginItem, ExecWordsQuoteWhatTheShellWouldSplit) {
    EXPECT_EQ(LoginItem::execWord("/usr/bin/zavren-orlix"), "/usr/bin/zavren-orlix");
    EXPECT_EQ(LoginItem::execWord("/opt/My Apps/zavren-orlix"), "\"/opt/My Apps/zavren-orlix\"");
    // Inside quotes a '$' gets a backslash, and the entry's own escaping doubles it.
    EXPECT_EQ(LoginItem::execWord("/opt/a$b"), "\"/opt/a\\\\$b\"");
}

TEST(LoginItem, EntryFileFollowsXdgConfigHome) {
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The end of the test relies on that difference to put back exactly what was there
    // for later tests in the same process.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(LoginItem::entryFile(), "/somewhere/config/autostart/zavren-orlix.desktop");
    // A relative path is ignored and the default under the home folder is used, as the XDG base
    // directory rules ask; an empty value counts as unset.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(LoginItem::entryFile(), QDir::homePath() + "/.config/autostart/zavren-orlix.desktop");
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(LoginItem::entryFile(), QDir::homePath() + "/.config/autostart/zavren-orlix.desktop");
    if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", saved);
}

TEST(LoginItem, LoginLaunch) {
    EXPECT_TRUE(LoginItem::launchedAtLogin({"--login"}));
    // "--installed" cancels "--login", so a start with both is treated as an ordinary one.
    EXPECT_FALSE(LoginItem::launchedAtLogin({"--login", "--installed"}));
    EXPECT_FALSE(LoginItem::launchedAtLogin({}));
    // The argument has to match exactly; a value attached to it makes it a different word.
    EXPECT_FALSE(LoginItem::launchedAtLogin({"--login=1"}));
}
