// Rows are small buttons; their actions are queued, so no row is deleted inside its own click.
#include "App/Overlays/NoticePanel.hpp"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/TextStyles.hpp"

namespace orlix {

NoticePanel::NoticePanel(Actions actions, QWidget* parent) : PanelFrame(parent), actions_(std::move(actions)) {
    setObjectName("bellPanel");
}

QString NoticePanel::textOf(const Notice& n) {
    const QString job = QString::fromStdString(n.jobName);
    const QString printer = QString::fromStdString(n.printerName);
    switch (n.kind) {
    case NoticeKind::printed: return L10n::t("bell.printed", {job});
    case NoticeKind::failed: return L10n::t(n.partial ? "bell.partial" : "bell.failed", {job});
    case NoticeKind::needsHand: return L10n::t("bell.hand", {printer});
    case NoticeKind::newPrinter: return L10n::t("bell.newprinter");
    }
    return job;
}

void NoticePanel::show(const std::vector<Notice>& notices, int width, int maxHeight) {
    setTitle(L10n::upper(L10n::t("bell.title")));
    clearRows();
    if (notices.empty()) addRow(TextStyles::muted(L10n::t("bell.empty")));
    for (const auto& n : notices) {
        const bool isNew = n.kind == NoticeKind::newPrinter;
        const std::string serial = n.serial;
        QPointer<NoticePanel> self(this);
        auto* row = new SmallButton(textOf(n), true, [self, isNew, serial] {
            QTimer::singleShot(0, [self, isNew, serial] {
                if (!self) return;
                if (isNew && self->actions_.onNewPrinter) self->actions_.onNewPrinter();
                if (!isNew && self->actions_.onOpenJobs) self->actions_.onOpenJobs(serial);
            });
        });
        row->setObjectName(QStringLiteral("notice-%1").arg(n.id));
        addRow(row);
    }
    fit(width, maxHeight);
}

} // namespace orlix
