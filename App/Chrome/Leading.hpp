// The leading side of a widget's text as a painter alignment: left, or right in a right-to-left layout
// (Qt's AlignLeading is the same as AlignLeft for painted text); and a place measured from the leading
// edge, as painted.
#pragma once

#include <QRectF>
#include <QWidget>

namespace orlix {

inline Qt::Alignment leadingOf(const QWidget& widget) {
    return widget.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

// `r`, given in left-to-right coordinates, mirrored across the widget in a right-to-left layout.
inline QRectF fromLeading(const QWidget& widget, const QRectF& r) {
    if (widget.layoutDirection() == Qt::LeftToRight) return r;
    return {widget.width() - r.right(), r.top(), r.width(), r.height()};
}

} // namespace orlix
