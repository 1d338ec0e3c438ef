// The trailing side follows the layout direction; the old panel is hidden at once and deleted later.
#include "App/ContentView/PanelLayer.hpp"

#include <QMouseEvent>

#include "App/Theme/Mirror.hpp"

namespace orlix {

// Holds at most one panel and keeps it at the trailing edge: hold swaps it in, place positions it
// from its current size, and a press that reaches the layer goes to onBackdrop_.
PanelLayer::PanelLayer(std::function<void()> onBackdrop, QWidget* parent)
    : QWidget(parent), onBackdrop_(std::move(onBackdrop)) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void PanelLayer::hold(QWidget* panel) {
    if (panel == panel_) return;
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
    panel_ = panel;
    if (panel_) {
        panel_->setParent(this);
        place();
        // Needed because setParent hides a widget.
        panel_->show();
    }
}

void PanelLayer::place() {
    if (!panel_) return;
    const QSize size = panel_->size();
    panel_->setGeometry(
        Mirror::rect(*this, QRect(width() - inset - size.width(), panelTop - top, size.width(), size.height())));
}

void PanelLayer::mousePressEvent(QMouseEvent* event) {
    // Accepted so that the press doesn't travel on to the parent widget.
    event->accept();
    if (onBackdrop_) onBackdrop_();
}

void PanelLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

} // namespace orlix
