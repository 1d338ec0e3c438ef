// The window state the views share with the application delegate: which tab shows, the countdown
// before the window hides itself, and whether it is on screen. Each change is announced, so the
// views redraw.
#pragma once

#include <optional>

#include <QObject>

namespace orlix {

class Shell : public QObject {
    Q_OBJECT

public:
    explicit Shell(QObject* parent = nullptr) : QObject(parent) {}

    // 0 status, 1 printer, 2 settings, anything else about.
    int tab() const { return tab_; }
    // Whole seconds before the window goes back to the tray; none while no return is pending.
    std::optional<long> autoHide() const { return autoHide_; }
    // On screen and not minimised.
    bool visible() const { return visible_; }

    // Each setter announces only a real change.
    void setTab(int tab);
    void setAutoHide(std::optional<long> seconds);
    void setVisible(bool visible);

signals:
    void tabChanged(int tab);
    void autoHideChanged();
    void visibleChanged(bool visible);

private:
    int tab_ = 0;                  // the selected tab
    std::optional<long> autoHide_; // the countdown shown in the footer
    bool visible_ = false;         // the window is on screen
};

} // namespace orlix
