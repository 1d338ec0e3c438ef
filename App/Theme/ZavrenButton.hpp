// The window's push button: a 13-point semibold label on a rounded box of radius 9, at least 38 high
// and at least `minWidth` wide. Primary: white on the accent with a dark outline; secondary: dark
// text on white with an accent outline; disabled (either): grey, and clicks are ignored.
#pragma once

#include <functional>

#include <QAbstractButton>

namespace orlix {

class ZavrenButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        bool primary = true;
        bool enabled = true;
        double minWidth = 0; // 0 sets no minimum
    };

    ZavrenButton(const QString& text, const Look& look, std::function<void()> action, QWidget* parent = nullptr);

    void setPrimary(bool primary);
    bool primary() const { return primary_; }
    void setMinWidth(double minWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double minHeight = 38;
    static constexpr double padding = 18;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool primary_;
    double minWidth_; // 0 sets no minimum
};

} // namespace orlix
