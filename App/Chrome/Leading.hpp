// The leading side of a widget's text as a painter alignment: left, or right in a right-to-left layout.
// (Qt's AlignLeading is the same as AlignLeft for painted text.)
#pragma once

#include <QWidget>

namespace orlix {

inline Qt::Alignment leadingOf(const QWidget& widget) {
    return widget.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

} // namespace orlix
