// Margins by side are kept on the layout and applied by one application-wide filter, which looks at a
// widget's layouts whenever the widget is polished, changes direction or is about to be laid out;
// setting equal margins again changes nothing, so the filter settles at once.
#include "App/Theme/Mirror.hpp"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace orlix::Mirror {

namespace {

constexpr const char* sidesProperty = "orlixMarginsBySide";

// The margins by side (left = leading) of `layout`, applied for `direction`.
void applySides(QLayout& layout, Qt::LayoutDirection direction) {
    const QVariant kept = layout.property(sidesProperty);
    // A layout that never went through margins() keeps its own margins, but the layouts nested in
    // it are still visited.
    if (kept.isValid()) {
        const QMargins sides = kept.value<QMargins>();
        // Worked out from the kept sides, not from the current margins, so applying it twice does
        // not flip them back: kept (16, 4, 8, 0) gives (8, 4, 16, 0) right to left each time.
        const QMargins wanted =
            direction == Qt::RightToLeft ? QMargins(sides.right(), sides.top(), sides.left(), sides.bottom()) : sides;
        if (layout.contentsMargins() != wanted) layout.setContentsMargins(wanted);
    }
    // Nested layouts are not what QWidget::layout() returns, so they are reached only through
    // their outer layout.
    for (int i = 0; i < layout.count(); ++i) {
        if (QLayout* inner = layout.itemAt(i)->layout()) applySides(*inner, direction);
    }
}

class SidesFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::LayoutRequest && type != QEvent::LayoutDirectionChange && type != QEvent::Polish)
            return false;
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (QLayout* layout = widget->layout()) applySides(*layout, widget->layoutDirection());
        // The event is never swallowed: the widget still handles it, now with its margins already
        // in place.
        return false;
    }
};

void watchAll() {
    static QObject* filter = nullptr;
    // Without an application nothing is installed and the pointer stays null, so a later call
    // tries again.
    if (filter || !QCoreApplication::instance()) return;
    filter = new SidesFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

bool rightToLeft(const QWidget& widget) { return widget.layoutDirection() == Qt::RightToLeft; }

QRectF rect(double width, Qt::LayoutDirection direction, const QRectF& leftToRight) {
    if (direction != Qt::RightToLeft) return leftToRight;
    // The gap on the left becomes the gap on the right: in a width of 200, x 10 and width 50 give
    // x 140.
    return {width - leftToRight.x() - leftToRight.width(), leftToRight.y(), leftToRight.width(), leftToRight.height()};
}

QRectF rect(const QWidget& widget, const QRectF& leftToRight) {
    return rect(widget.width(), widget.layoutDirection(), leftToRight);
}

QRect rect(const QWidget& widget, const QRect& leftToRight) {
    if (!rightToLeft(widget)) return leftToRight;
    return {widget.width() - leftToRight.x() - leftToRight.width(), leftToRight.y(), leftToRight.width(),
            leftToRight.height()};
}

Qt::Alignment align(const QWidget& widget, Qt::Alignment alignment) {
    // The sides are already swapped here; AlignAbsolute stops Qt from swapping them a second time
    // when the text is drawn.
    return QStyle::visualAlignment(widget.layoutDirection(), alignment) | Qt::AlignAbsolute;
}

void margins(QLayout& layout, int leading, int top, int trailing, int bottom) {
    watchAll();
    layout.setProperty(sidesProperty, QVariant::fromValue(QMargins(leading, top, trailing, bottom)));
    // A layout not yet on a widget is set left to right for now; the filter corrects it at the
    // widget's next polish, direction change or layout request.
    const QWidget* widget = layout.parentWidget();
    applySides(layout, widget ? widget->layoutDirection() : Qt::LeftToRight);
}

Qt::LayoutDirection directionOf(const QString& text, Qt::LayoutDirection otherwise) {
    // Goes by whole code points, so a letter stored as a surrogate pair is classed correctly.
    // Digits and blanks are passed over: "12 שלום" gives right to left.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirL: return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL: return Qt::RightToLeft;
        default: break;
        }
    }
    return otherwise;
}

} // namespace orlix::Mirror
