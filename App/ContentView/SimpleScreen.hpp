// The screen of one tab in its first form, until each screen's own view arrives: the tab's title as a
// heading in a card and one line read from the model (the selected printer's state, the printers of
// the book, the language in force, the update status). Made new each time its tab comes to be shown.
#pragma once

#include <QWidget>

class QLabel;

namespace orlix {

class Model;
class SelfUpdater;

class SimpleScreen : public QWidget {
    Q_OBJECT

public:
    // `tab` is 0 status, 1 printer, 2 settings, 3 about.
    SimpleScreen(int tab, Model& m, SelfUpdater& updater, QWidget* parent = nullptr);

    int tab() const { return tab_; }
    void refresh();

private:
    int tab_;
    Model& m_;
    SelfUpdater& updater_;
    QLabel* title_;
    QLabel* line_;
};

} // namespace orlix
