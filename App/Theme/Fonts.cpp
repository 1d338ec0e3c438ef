// Point sizes are scaled by 72 / logical dpi, so n points of the design are n logical pixels.
#include "App/Theme/Fonts.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "App/L10n/Qt/TextFont.hpp"

namespace orlix::Fonts {

QFont system(double points, QFont::Weight weight) {
    QFont font = TextFont::preferred(QGuiApplication::font());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 96.0));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace orlix::Fonts
