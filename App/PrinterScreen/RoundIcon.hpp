// The small round icon button of the current-printer card (rename, remove): a 10-point symbol in a
// 24-point circle outlined 1.1 points wide, purple; while the pointer is over it the circle fills
// with the wash (or, for a danger button, the symbol and ring turn red on a faint red disc). Only the
// circle takes clicks; 2 points of empty space lie on its leading side.
#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>

namespace orlix {

class RoundIcon : public QAbstractButton {
    Q_OBJECT

public:
    RoundIcon(std::string systemName, const QString& help, bool danger, std::function<void()> action,
              QWidget* parent = nullptr);

    void setHelp(const QString& help);
    bool hover() const { return hover_; }
    bool danger() const { return danger_; }
    // The circle in the widget's points (after the leading space).
    QRectF circle() const;

    QSize sizeHint() const override { return {side + leading, side}; }

    static constexpr int side = 24;
    static constexpr int leading = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string systemName_; // which symbol
    bool danger_;            // red under the pointer
    bool hover_ = false;     // the pointer is over the button
};

} // namespace orlix
