// The small push button: a 12-point semibold label, 14 points of padding each side, exactly 30 high,
// as wide as its padded text (a long text in a narrow place is cut with an ellipsis); dark text on
// white with an accent outline, grey when disabled, which also ignores clicks.
#pragma once

#include <functional>

#include <QAbstractButton>

namespace orlix {

class SmallButton : public QAbstractButton {
    Q_OBJECT

public:
    SmallButton(const QString& text, bool enabled, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int fixedHeight = 30;
    static constexpr double padding = 14;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orlix
