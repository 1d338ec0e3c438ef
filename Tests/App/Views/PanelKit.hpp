// Helpers of the panel tests: colour comparison with a unit of rounding, readable colours, a widget
// shown on a white host so grab() shows it as the window would, and a gate that holds a printer's
// link (and so a held job) in real time until the test opens it.
#pragma once

#include "ViewsKit.hpp"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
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

template <class W>
struct OnWhite {
    QWidget host;
    W* widget;
    explicit OnWhite(W* made, QSize size = {500, 300}, Qt::LayoutDirection direction = Qt::LeftToRight, int margin = 20)
        : widget(made) {
        host.setLayoutDirection(direction);
        host.setAutoFillBackground(true);
        QPalette p = host.palette();
        p.setColor(QPalette::Window, Qt::white);
        host.setPalette(p);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(margin, margin, margin, margin);
        column->addWidget(widget, 0, Qt::AlignLeading | Qt::AlignTop);
        column->addStretch(1);
        host.resize(size);
        host.show();
        settle();
    }
    QImage picture() { return grabbed(*widget); }
};

// Stops the thread that passes it until opened; says whether a thread got there. A link action that
// passes it holds the test ports' lock: the test touches no port until it opens the gate.
struct Gate {
    std::mutex lock;
    std::condition_variable cv;
    bool opened = false;
    bool waiting = false;
    void pass() {
        std::unique_lock g(lock);
        waiting = true;
        cv.notify_all();
        cv.wait(g, [this] { return opened; });
    }
    bool reached() {
        std::unique_lock g(lock);
        return cv.wait_for(g, std::chrono::seconds(20), [this] { return waiting; });
    }
    void open() {
        std::lock_guard g(lock);
        opened = true;
        cv.notify_all();
    }
};

// Opens the gate however the test ends.
struct GateOpener {
    std::shared_ptr<Gate> gate;
    ~GateOpener() { gate->open(); }
};

} // namespace orlix::views
