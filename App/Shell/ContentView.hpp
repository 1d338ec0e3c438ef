// The window's root view while the real views are not in yet: the four tab names (a click picks a
// tab), the selected printer's state in words, and the footer countdown before the window hides
// itself. It fills the window's 760 x 620 and writes only `Shell.tab`.
#pragma once

#include <functional>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "App/Shell/Shell.hpp"

namespace orlix {

class ContentView : public QWidget {
    Q_OBJECT

public:
    // `stateText` gives the selected printer's state in the current language; it is asked again on
    // every refresh.
    ContentView(Shell& shell, std::function<QString()> stateText, QWidget* parent = nullptr);

public slots:
    // Reads everything shown again (the model changed, or the language).
    void refresh();

private:
    Shell& shell_;
    std::function<QString()> stateText_;  // the selected printer's state
    QPushButton* tabs_[4];                // the tab strip
    QLabel* title_;                       // the selected tab's name
    QLabel* state_;                       // the printer's state
    QLabel* footer_;                      // "window.autohide" while a countdown runs
};

} // namespace orlix
