// Looking at the window as a person sees it: the text a label or a tooltip shows (markup read the way
// Qt reads it), the tooltip a widget shows when the pointer rests on it, every widget's rectangle in
// the window, and where the ink of a painted line of text lies.
#pragma once

#include "ViewsKit.hpp"

#include <map>
#include <vector>

#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

namespace orlix::views {

// What a text shows in a place that reads markup when the text looks like it.
inline QString seenRich(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// What a label shows.
inline QString seen(const QLabel& label) {
    switch (label.textFormat()) {
    case Qt::PlainText: return label.text();
    case Qt::RichText: {
        QTextDocument document;
        document.setHtml(label.text());
        return document.toPlainText();
    }
    default: return seenRich(label.text());
    }
}

// The tooltip the widget shows with the pointer at `at` (its centre by default), as it reads; empty
// when none shows.
inline QString tooltipOf(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
    // Qt hides a tooltip a moment after it is told to: its label is hidden here at once.
    const auto label = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) return w;
        return static_cast<QWidget*>(nullptr);
    };
    if (QWidget* shownBefore = label()) shownBefore->hide();
    const QPoint p = at.value_or(widget->rect().center());
    QHelpEvent event(QEvent::ToolTip, p, widget->mapToGlobal(p));
    QApplication::sendEvent(widget, &event);
    QWidget* tip = label();
    const QString shown = tip ? QToolTip::text() : QString();
    if (tip) tip->hide();
    return seenRich(shown);
}

// What a message box says: its text, a line, its informative text.
inline QString seen(const QMessageBox& box) {
    QStringList parts;
    for (QLabel* label : box.findChildren<QLabel*>())
        if (!label->text().isEmpty()) parts << seen(*label);
    return parts.join('\n');
}

// The rectangle of every shown widget under `root` (root excluded), in the root's coordinates.
inline std::map<QWidget*, QRect> rectangles(QWidget& root) {
    std::map<QWidget*, QRect> out;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root) || w->isWindow() || w->inherits("QTipLabel")) continue;
        out[w] = QRect(w->mapTo(&root, QPoint(0, 0)), w->size());
    }
    return out;
}

// The ink of a picture drawn on white: for each column, the rows between which it is darker than
// `threshold` in grey; empty columns have top > bottom.
struct Ink {
    std::vector<int> top, bottom;
    int first = -1, last = -1; // the first and last inked columns
    // The height of the ink in the `n` columns from the first (or the last) inked one.
    int heightAtStart(int n) const { return span(first, first + n - 1); }
    int heightAtEnd(int n) const { return span(last - n + 1, last); }
    // Whether the ink over the `n` columns at the right is more than twice as tall as at the left (or,
    // with `tallRight` false, the other way round): where the letters stand against low dots or lines.
    ::testing::AssertionResult tallerAt(bool tallRight, int n) const {
        const int left = heightAtStart(n), right = heightAtEnd(n);
        if (tallRight ? left * 2 < right : right * 2 < left) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "left " << left << ", right " << right;
    }
    int span(int from, int to) const {
        int t = 1 << 20, b = -1;
        for (int x = std::max(from, 0); x <= to && x < static_cast<int>(top.size()); ++x) {
            if (top[x] > bottom[x]) continue;
            t = std::min(t, top[x]);
            b = std::max(b, bottom[x]);
        }
        return b < t ? 0 : b - t + 1;
    }
};

inline Ink inkOf(const QImage& picture, QRect area, int threshold = 200, std::function<bool(QRgb)> counts = {}) {
    Ink ink;
    area &= picture.rect();
    ink.top.assign(area.width(), 1 << 20);
    ink.bottom.assign(area.width(), -1);
    for (int x = 0; x < area.width(); ++x) {
        for (int y = 0; y < area.height(); ++y) {
            const QRgb c = picture.pixel(area.left() + x, area.top() + y);
            const bool inked = counts ? counts(c) : qGray(c) < threshold;
            if (!inked) continue;
            ink.top[x] = std::min(ink.top[x], y);
            ink.bottom[x] = std::max(ink.bottom[x], y);
        }
        if (ink.top[x] <= ink.bottom[x]) {
            if (ink.first < 0) ink.first = x;
            ink.last = x;
        }
    }
    return ink;
}

} // namespace orlix::views
