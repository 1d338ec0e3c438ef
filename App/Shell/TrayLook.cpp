// The tooltip rules of the tray icon.
#include "App/Shell/TrayLook.hpp"

#include <string>

#include <QTextBoundaryFinder>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/PlainText.hpp"
#include "OrlixCore/Service/Foundation/AppPaths.hpp"
#include "OrlixCore/Service/JobState.hpp"

namespace orlix::TrayLook {

// Builds the tooltip from translated titles and the live job, then limits its length. shownTooltip
// hands the finished text to PlainText::tip, so the limit is applied before that step. The cut
// follows grapheme boundaries, so a letter and its combining marks stay together.
QString firstCharacters(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (count < limit && finder.toNextBoundary() >= 0) ++count;
    // Too few boundaries mean a shorter text, returned whole; with limit 3, "abcd" stops at
    // position 3 and gives "abc".
    if (count < limit || finder.position() < 0) return text;
    return text.left(finder.position());
}

QString tooltip(const std::optional<PrinterEntry>& selected, const PrinterState& state, const Translate& t) {
    QString text = L10n::cut(t(state.titleKey));
    if (state.live) {
        const JobRecord& job = *state.live;
        const QString jobText =
            job.stateKey.empty() ? t("job." + std::string(rawValue(job.state))) : L10n::cut(t(job.stateKey));
        text = jobText + QStringLiteral(": ") + QString::fromStdString(job.name);
    }
    const QString queue = QString::fromStdString(selected ? selected->queueName : AppPaths::baseQueueName);
    // The cut covers the whole line, so a long job name loses its end first.
    return firstCharacters(queue + QStringLiteral(" - ") + text, tooltipLimit);
}

QString shownTooltip(const std::optional<PrinterEntry>& selected, const PrinterState& state, const Translate& t) {
    return PlainText::tip(tooltip(selected, state, t));
}

} // namespace orlix::TrayLook
