// The window state the views share with the application delegate: which tab shows, the countdown
// before the window hides itself, and whether it is on screen. Each change is announced, so the
// views redraw.
#pragma once

#include <optional>

#include <QObject>

namespace orlix {

// The window's four tabs, in the tab strip's order.
enum class Tab { status, printer, settings, about };
inline constexpr int tabCount = 4;

// The screen a tab value shows: 0 to 3 their own tab's, any other value the about screen.
constexpr Tab tabAt(int value) { return value >= 0 && value < tabCount ? static_cast<Tab>(value) : Tab::about; }
// The tab's value: its position in the tab strip.
constexpr int indexOf(Tab tab) { return static_cast<int>(tab); }

class Shell : public QObject {
    Q_OBJECT

public:
    explicit Shell(QObject* parent = nullptr) : QObject(parent) {}

    // The selected tab's value: a tab's position in the strip, or any other number (from the command
    // line), which shows the about screen and highlights no tab.
    int tab() const { return tab_; }
    // The screen the selected tab shows.
    Tab screen() const { return tabAt(tab_); }
    // Whole seconds before the window goes back to the tray; none while no return is pending.
    std::optional<long> autoHide() const { return autoHide_; }
    // On screen and not minimised.
    bool visible() const { return visible_; }

    // Each setter announces only a real change.
    void setTab(int value);
    void setTab(Tab tab) { setTab(indexOf(tab)); }
    void setAutoHide(std::optional<long> seconds);
    void setVisible(bool visible);

signals:
    void tabChanged(int tab);
    void autoHideChanged();
    void visibleChanged(bool visible);

private:
    int tab_ = 0;                  // the selected tab's value
    std::optional<long> autoHide_; // the countdown shown in the footer
    bool visible_ = false;         // the window is on screen
};

} // namespace orlix
