// What the tray shows of the selected printer: the tooltip text (the dot's colour for its state is the
// tray's table in StateLooks). Kept apart from the tray itself so the rules can be checked without a
// desktop.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <QColor>
#include <QString>

#include "OrlixCore/Service/PrinterEntry.hpp"
#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix::TrayLook {

// Looks a text key up in the current language.
using Translate = std::function<QString(std::string_view key)>;

// Tooltips are cut to this many user-perceived characters.
inline constexpr int tooltipLimit = 127;

// The first `limit` user-perceived characters of a text.
QString firstCharacters(const QString& text, int limit);

// "<queue name> - <state>" or, with a live job, "<queue name> - <job state>: <job name>"; the queue
// name of no printer is the base queue name.
QString tooltip(const std::optional<PrinterEntry>& selected, const PrinterState& state, const Translate& t);
// The tooltip as the tray icon is given it: names and titles shown as typed, markup and all.
QString shownTooltip(const std::optional<PrinterEntry>& selected, const PrinterState& state, const Translate& t);

} // namespace orlix::TrayLook
