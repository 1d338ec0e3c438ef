// Noto as the application's default font, with a face per script of the nine languages.
#include "App/L10n/Qt/TextFont.hpp"

#include <QGuiApplication>

namespace orlix::TextFont {

QStringList families() {
    return {"Noto Sans",      "Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans Myanmar",
            "Noto Sans Thai", "Noto Sans Lao",    "Noto Sans Khmer",      "Noto Sans CJK SC"};
}

QFont preferred(const QFont& base) {
    QFont font(base);
    font.setFamilies(families());
    return font;
}

void apply() { QGuiApplication::setFont(preferred(QGuiApplication::font())); }

} // namespace orlix::TextFont
