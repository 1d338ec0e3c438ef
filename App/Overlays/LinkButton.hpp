// A text-only button, as in the notice panel's head: 12-point semibold accent text on one line,
// padded 4 points left and right and 2 above and below, the padding part of what answers clicks.
// No hover look; dimmed while pressed.
#pragma once

#include <functional>

#include <QAbstractButton>

namespace orlix {

class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    LinkButton(const QString& text, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double points = 12;
    static constexpr int padX = 4;
    static constexpr int padY = 2;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orlix
