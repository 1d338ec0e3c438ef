// Keeps a widget's layout direction in step with the language.
#include "App/L10n/Qt/LanguageDirection.hpp"

namespace orlix {

Qt::LayoutDirection LanguageDirection::of(const QString& code) {
    return Localisation::rightToLeft(code.toStdString()) ? Qt::RightToLeft : Qt::LeftToRight;
}

void LanguageDirection::apply(QWidget& content, L10n& l10n) {
    content.setLayoutDirection(of(l10n.code()));
    QWidget* target = &content;
    // The widget is the connection's context, so the connection ends with it.
    QObject::connect(&l10n, &L10n::codeChanged, target,
                     [target](const QString& code) { target->setLayoutDirection(of(code)); });
}

} // namespace orlix
