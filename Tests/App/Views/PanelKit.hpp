// Helpers of the panel tests: colour comparison with a unit of rounding, readable colours, and a
// widget shown on a white host so grab() shows it as the window would.
#pragma once

#include "ViewsKit.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QColor>
#include <QVBoxLayout>

namespace orlix::views {

inline bool nearColour(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline std::string hexOf(QRgb c) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c);
    return text;
}

// `colour` laid over white.
inline QRgb overWhite(const QColor& colour) {
    const double a = colour.alphaF();
    auto mix = [a](int c) { return static_cast<int>(std::lround(c * a + 255 * (1 - a))); };
    return qRgb(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

template <class W> struct OnWhite {
    QWidget host;
    W* widget;
    explicit OnWhite(W* made, QSize size = {500, 300}, Qt::LayoutDirection direction = Qt::LeftToRight)
        : widget(made) {
        host.setLayoutDirection(direction);
        host.setAutoFillBackground(true);
        QPalette p = host.palette();
        p.setColor(QPalette::Window, Qt::white);
        host.setPalette(p);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(20, 20, 20, 20);
        column->addWidget(widget, 0, Qt::AlignLeading | Qt::AlignTop);
        column->addStretch(1);
        host.resize(size);
        host.show();
        settle();
    }
    QImage picture() { return grabbed(*widget); }
};

} // namespace orlix::views
