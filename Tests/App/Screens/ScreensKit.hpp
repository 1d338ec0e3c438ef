// What the screens' tests share beyond the views' kit: a private home whose XDG user folders name the
// Desktop, the file manager caught, the settings file read back, and the screen's alert answered.
#pragma once

#include "Tests/App/Views/ViewsKit.hpp"

#include <map>

#include <QAbstractButton>
#include <QMessageBox>

#include <nlohmann/json.hpp>

#include "UrlCatcher.hpp"

namespace orlix::views {

namespace fs = std::filesystem;

class ScreensTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS", "TMPDIR"})
            saved_[name] = qgetenv(name);
        home_ = dir_ / "home";
        fs::create_directories(home_ / ".config");
        qputenv("HOME", QByteArray::fromStdString(home_.string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_ / ".config").string()));
        // No session bus: the archive is shown by opening its folder, which the catcher sees.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        fs::create_directories(dir_ / "tmp");
        qputenv("TMPDIR", QByteArray::fromStdString((dir_ / "tmp").string()));
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) qunsetenv(name.c_str());
            else qputenv(name.c_str(), value);
        }
        ViewsTest::TearDown();
    }

    // Names the Desktop in the XDG user folders, as a folder of the home that may or may not exist.
    fs::path nameDesktop(const std::string& relative, bool make) {
        std::ofstream(home_ / ".config" / "user-dirs.dirs")
            << "# written by the test\nXDG_DESKTOP_DIR=\"$HOME/" << relative << "\"\n";
        const fs::path desktop = home_ / relative;
        if (make) fs::create_directories(desktop);
        return desktop;
    }

    // The settings file as stored.
    static nlohmann::json storedConfig() {
        std::ifstream in(AppPaths::configFile());
        return nlohmann::json::parse(in, nullptr, false);
    }

    // The alert a screen shows now (a message box among its children), or none.
    static QMessageBox* alertOf(QWidget& screen) {
        for (auto* box : screen.findChildren<QMessageBox*>()) {
            if (box->isVisible()) return box;
        }
        return nullptr;
    }
    // Clicks the alert's button of that object name and lets the answer run.
    static void answer(QMessageBox& box, const char* button) {
        auto* chosen = box.findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_NE(chosen, nullptr) << button;
        chosen->click();
        settle();
    }

    fs::path home_;
    std::map<std::string, QByteArray> saved_;
};

} // namespace orlix::views
