// Labels with the style's font and colour in their palette, showing their text as typed.
#include "App/Theme/TextStyles.hpp"

#include <QLabel>

#include "App/Theme/Fonts.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix::TextStyles {

namespace {

QLabel* styled(const QString& text, QWidget* parent, const QFont& font, const QColor& color) {
    auto* label = new QLabel(parent);
    PlainText::label(*label);
    label->setText(text);
    label->setFont(font);
    setColor(*label, color);
    return label;
}

} // namespace

void setColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // A label inside a button draws in the button's text role.
    palette.setColor(QPalette::ButtonText, color);
    label.setPalette(palette);
}

QLabel* h1(const QString& text, QWidget* parent) {
    return styled(text, parent, Fonts::system(15, QFont::DemiBold), Zavren::deep);
}

QLabel* body(const QString& text, QWidget* parent) { return styled(text, parent, Fonts::system(14), Zavren::ink); }

QLabel* muted(const QString& text, QWidget* parent, double points) {
    return styled(text, parent, Fonts::system(points), Zavren::muted);
}

QLabel* label(double points, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return styled(QString(), parent, Fonts::system(points, weight), color);
}

} // namespace orlix::TextStyles
