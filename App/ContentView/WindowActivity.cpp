// The application's state and whether the widget's window is the active one.
#include "App/ContentView/WindowActivity.hpp"

#include <QGuiApplication>
#include <QWidget>

namespace orlix::WindowActivity {

namespace {

std::optional<ControlActive>& overridden() {
    static std::optional<ControlActive> state;
    return state;
}

} // namespace

ControlActive of(const QWidget& widget) {
    if (overridden()) return *overridden();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return ControlActive::inactive;
    return widget.isActiveWindow() ? ControlActive::key : ControlActive::active;
}

void setOverride(std::optional<ControlActive> state) { overridden() = state; }

} // namespace orlix::WindowActivity
