// The application's text font: Noto Sans first, then the Noto face of each script the tables use,
// so every language renders the same whatever the desktop's own font settings are.
#pragma once

#include <QFont>
#include <QStringList>

namespace orlix::TextFont {

// The font families in the order they are tried.
QStringList families();

// The given font with the Noto families put first; its size and weight stay.
QFont preferred(const QFont& base);

// Makes the preferred font the application's default. Called once at start-up, after the
// application object exists and before any window.
void apply();

} // namespace orlix::TextFont
