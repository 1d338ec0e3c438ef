// The first window of a launch: "startTab" when it is a whole number, else the status tab unless the
// launch is a login launch or asks for the tray; a command-line pair overrides the stored default.
#include <gtest/gtest.h>

#include <climits>

#include <QSettings>
#include <QTemporaryDir>

#include "App/Shell/StartOptions.hpp"

using namespace orlix;

namespace {

struct Defaults {
    QTemporaryDir dir;
    QSettings settings{dir.filePath("orlix.ini"), QSettings::IniFormat};
};

} // namespace

TEST(StartOptions, FirstTab) {
    struct Case {
        QStringList args;
        std::optional<QString> stored;
        std::optional<int> want;
    };
    const Case cases[] = {
        {{"app"}, std::nullopt, 0},
        {{"app", "--tray"}, std::nullopt, std::nullopt},
        {{"app", "--login"}, std::nullopt, std::nullopt},
        {{"app", "--login", "--installed"}, std::nullopt, 0}, // after a self-update, never a login launch
        {{"app", "--installed", "--tray"}, std::nullopt, std::nullopt},
        {{"app", "--login"}, QString("1"), 1}, // startTab wins over a login launch
        {{"app"}, QString("2"), 2},
        {{"app"}, QString("7"), 7},
        {{"app"}, QString("-1"), -1},
        {{"app"}, QString("+3"), 3},
        {{"app"}, QString(""), 0},
        {{"app", "--tray"}, QString(""), std::nullopt},
        {{"app"}, QString("word"), 0},
        {{"app"}, QString("1.0"), 0},
        {{"app"}, QString(" 1"), 0},
        {{"app"}, QString("-"), 0},
        {{"app", "-startTab", "1"}, QString("2"), 1}, // the command line overrides the default
        {{"app", "-startTab", "x"}, QString("2"), 0},
        {{"app", "--tray", "-startTab", "2"}, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        Defaults d;
        if (c.stored) d.settings.setValue("startTab", *c.stored);
        const auto options = StartOptions::read(c.args, d.settings);
        EXPECT_EQ(options.firstTab(), c.want)
            << c.args.join(' ').toStdString() << " / " << c.stored.value_or("(none)").toStdString();
    }
}

TEST(StartOptions, WholeNumbersBeyondIntAreKeptAtItsEnds) {
    EXPECT_EQ(StartOptions::wholeNumber("99999999999999999999"), INT_MAX);
    EXPECT_EQ(StartOptions::wholeNumber("-99999999999999999999"), INT_MIN);
    EXPECT_EQ(StartOptions::wholeNumber("007"), 7);
    EXPECT_EQ(StartOptions::wholeNumber("+"), std::nullopt);
    EXPECT_EQ(StartOptions::wholeNumber("1e3"), std::nullopt);
    EXPECT_EQ(StartOptions::wholeNumber("\u0661"), std::nullopt) << "only ASCII digits";
}

TEST(StartOptions, SnapshotFolder) {
    Defaults d;
    EXPECT_TRUE(StartOptions::read({"app"}, d.settings).snapshot.isEmpty());
    d.settings.setValue("snapshot", "/tmp/shots");
    EXPECT_EQ(StartOptions::read({"app"}, d.settings).snapshot, "/tmp/shots");
    EXPECT_EQ(StartOptions::read({"app", "-snapshot", "/other"}, d.settings).snapshot, "/other");
    EXPECT_EQ(StartOptions::read({"app", "-snapshot", ""}, d.settings).snapshot, "");
}
