// A heading per group and a muted line per job.
#include "App/Overlays/JobsPanel.hpp"

#include <QLabel>

#include <QLabel>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/TextStyles.hpp"
#include "OrlixCore/Service/JobState.hpp"

namespace orlix {

JobsPanel::JobsPanel(QWidget* parent) : PanelFrame(parent) { setObjectName("jobsPanel"); }

void JobsPanel::show(const std::vector<JobGroup>& groups, int width, int maxHeight,
                     const std::optional<std::string>& reveal) {
    reveal_ = reveal;
    setTitle(L10n::upper(L10n::t("jobs.title")));
    clearRows();
    if (groups.empty()) addRow(TextStyles::muted(L10n::t("jobs.empty")));
    for (const auto& group : groups) {
        addRow(TextStyles::body(QString::fromStdString(group.printer.queueName)));
        for (const auto& job : group.jobs) {
            const QString state = job.stateKey.empty() ? L10n::t("job." + std::string(rawValue(job.state)))
                                                       : L10n::cut(L10n::t(job.stateKey));
            QLabel* line = TextStyles::muted(QString::fromStdString(job.name) + QStringLiteral("  \u00B7  ") + state);
            line->setObjectName(QString::fromStdString(job.id));
            addRow(line);
        }
    }
    fit(width, maxHeight);
}

} // namespace orlix
