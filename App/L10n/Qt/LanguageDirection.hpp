// Right-to-left layout for Arabic: the window's root follows the language and is laid out again
// whenever it changes (a sheet floating over it is given its screen's direction at each refresh).
#pragma once

#include <QWidget>

#include "App/L10n/Qt/L10n.hpp"

namespace orlix {

class LanguageDirection {
public:
    // The layout direction of a language code.
    static Qt::LayoutDirection of(const QString& code);

    // Sets the content's direction from the language now and at every change, for as long as the
    // content lives.
    static void apply(QWidget& content, L10n& l10n = L10n::shared());
};

} // namespace orlix
