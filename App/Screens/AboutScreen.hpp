// The window's fourth tab: which version runs and what it is for, the self-update's state with its
// install-now button, and the support card (save the log for support, show the last lines of the log,
// open the log folder). Made new each time its tab comes to be shown, so the viewer starts closed and
// no note is shown; refresh() reads the updater again. The archive is written off the window's thread;
// meanwhile the save button is busy (in every about screen) and a second press does nothing.
#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "App/Screens/SaveLog.hpp"
#include "OrlixCore/Service/Foundation/WallClock.hpp"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orlix {

class Card;
class LogViewer;
class LogWriter;
class Model;
class SelfUpdater;
class SmallButton;
class ZavrenButton;

// Where the about screen takes the time and the log lines from, and where it writes the support archive:
// the system clock, the process's log and a thread of the saves' own, unless a test gives its own.
struct AboutSources {
    std::shared_ptr<WallClock> clock; // none: the system clock
    LogWriter* log = nullptr;         // none: the process's log
    SaveLog::Background background;   // none: SaveLog::ownThread()
};

class AboutScreen : public QWidget {
    Q_OBJECT

public:
    using Sources = AboutSources;

    AboutScreen(Model& m, SelfUpdater& up, Sources sources = {}, QWidget* parent = nullptr);

    void refresh();

    // The parts, for the tests.
    const std::optional<SaveLog::Note>& note() const { return note_; }
    bool showLog() const { return showLog_; }
    SmallButton* installNowButton() const { return installNow_; }
    ZavrenButton* saveButton() const { return save_; }
    SmallButton* viewerButton() const { return viewer_; }
    SmallButton* folderButton() const { return folder_; }
    QLabel* noteLine() const { return noteLine_; }
    QLabel* statusLine() const { return statusLine_; }
    QWidget* statusDot() const { return dot_; }
    LogViewer* logViewer() const { return logViewer_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    // The parts of the screen, each made once by the constructor.
    void addIntro(QWidget* column, QVBoxLayout* stack);
    Card* updateCard(QWidget* column);
    Card* supportCard(QWidget* column);
    QWidget* logButtons(Card* card);
    void saveLog();
    void showSaving();
    void flipLog();
    void openFolder();
    void showNote();

    Model& m_;
    SelfUpdater& up_;
    std::shared_ptr<WallClock> clock_;  // dates the support archive
    LogWriter& log_;                    // the log shown, saved and written to
    SaveLog::Background background_;    // writes the support archive off the main thread
    bool showLog_ = false;              // the log viewer is open
    std::optional<SaveLog::Note> note_; // the outcome of the last save here

    QScrollArea* scroll_;
    QLabel* version_;
    QLabel* product_;
    QLabel* warranty_;
    QWidget* dot_;
    QLabel* statusLine_;
    SmallButton* installNow_;
    QLabel* supportTitle_;
    QLabel* supportText_;
    ZavrenButton* save_;
    SmallButton* viewer_;
    SmallButton* folder_;
    QWidget* noteGap_;
    QLabel* noteLine_;
    QWidget* viewerGap_;
    LogViewer* logViewer_;
};

} // namespace orlix
