// The header's language button. Regular: a white capsule 132 × 30 with a dark-accent outline holding,
// padded 10 points, the flag at 22 × 14, the language's own name (12.5 points, shrinking to 75 % before
// it is cut with "…") and a small triangle pointing down, 6 points apart. Compact: a 34 × 34 area with
// a white disc of 30 and the flag at 18 × 12, the name only as its accessibility label and tooltip.
#pragma once

#include <functional>

#include <QAbstractButton>

#include "App/Theme/DrawnOnce.hpp"

class QPainter;

namespace orlix {

class LanguageButton : public QAbstractButton {
    Q_OBJECT

public:
    LanguageButton(std::function<void()> action, QWidget* parent = nullptr);

    void setLanguage(const QString& name, const QString& code, bool compact);

    const QString& name() const { return name_; }
    const QString& code() const { return code_; }
    bool compact() const { return compact_; }

    // The size of the name's font the regular layout uses for `name` (12.5 down to 75 % of it).
    double namePoints() const;
    // Where the flag is drawn, in the button's coordinates.
    QRectF flagRect() const;
    // Where the name is drawn.
    QRectF nameRect() const;

    QSize sizeHint() const override;

    static constexpr double points = 12.5;
    static constexpr double smallest = 0.75;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Room for the name between the flag and the triangle.
    double nameRoom() const;
    void paintButton(QPainter& painter) const;

    QString name_;
    QString code_;
    bool compact_ = false;
    DrawnOnce picture_; // the capsule, flag, name and triangle (the header's sheen passes under them)
};

} // namespace orlix
