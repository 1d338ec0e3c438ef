// The screenshot mode: shows each of the four tabs in turn, saves the window's content as
// "tab0.png" ... "tab3.png" in a folder, and then asks the application to end. Runs as timed steps on
// the main thread; a write that fails is skipped.
#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "App/Shell/Shell.hpp"

namespace orlix {

class Snapshot : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds standardWait{1500};

    // `content` is grabbed after each tab has shown for `wait`; `done` runs after the fourth file.
    Snapshot(Shell& shell, QWidget* content, QString folder, std::function<void()> done,
             std::chrono::milliseconds wait = standardWait, QObject* parent = nullptr);

    void start();

private:
    // Shows the tab at `index` of the strip, then saves it as tab<index>.png.
    void show(int index);
    void save(int index);

    Shell& shell_;
    QPointer<QWidget> content_;      // what is saved
    QString folder_;                 // where the files go
    std::function<void()> done_;     // after the last file
    std::chrono::milliseconds wait_; // between showing a tab and saving it
};

} // namespace orlix
