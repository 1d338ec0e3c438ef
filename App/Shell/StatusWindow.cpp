// Qt keeps a minimised window "visible", so minimising and restoring are reported from the window
// state change rather than from show and hide.
#include "App/Shell/StatusWindow.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace orlix {

namespace {

// Hosts the content in a fixed-size window and turns close and minimise events into signals,
// leaving the reaction to whoever is connected. placeKey ties placeOnScreen, which reads the saved
// position, to moveEvent, which writes it. The constructor places the window last, and placed_
// separates that first placement from later moves.
const QString placeKey = QStringLiteral("MainWindow");

} // namespace

StatusWindow::StatusWindow(QWidget* content) : QWidget(nullptr), content_(content) {
    setWindowTitle(QStringLiteral("Zavren Orlix"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content_);
    setFixedSize(width, height);
    placeOnScreen();
}

void StatusWindow::placeOnScreen() {
    QSettings defaults(QStringLiteral("Zavren"), QStringLiteral("Orlix"));
    const QPoint saved = defaults.value(placeKey).toPoint();
    QScreen* screen = QGuiApplication::primaryScreen();
    // A missing key reads as the point (0, 0), hence the separate check for the key. A place
    // outside the primary screen's available area is passed over for the centre.
    if (defaults.contains(placeKey) && screen && screen->availableGeometry().contains(saved)) {
        move(saved);
    } else if (screen) {
        // With 1920 x 1080 available from (0, 0), the centre (959, 539) gives (579, 229).
        move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
    }
    placed_ = true;
}

void StatusWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides: the delegate decides what that means.
    event->ignore();
    emit closeRequested();
}

void StatusWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Both states are compared, so a change that leaves the minimised flag alone, such as
    // maximising, emits nothing.
    const bool was = change->oldState() & Qt::WindowMinimized;
    const bool is = windowState() & Qt::WindowMinimized;
    if (is && !was) emit minimized();
    if (was && !is) emit restored();
}

void StatusWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!placed_ || !isVisible()) return;
    QSettings defaults(QStringLiteral("Zavren"), QStringLiteral("Orlix"));
    defaults.setValue(placeKey, pos());
}

} // namespace orlix
