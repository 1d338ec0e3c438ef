// Radio rows whose picks are queued, so the panel may close (and go) after the click.
#include "App/Overlays/LanguagePanel.hpp"

#include <QPointer>
#include <QTimer>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/RadioRow.hpp"

namespace orlix {

LanguagePanel::LanguagePanel(std::function<void(const std::string&)> onPick, QWidget* parent)
    : PanelFrame(parent), onPick_(std::move(onPick)) {
    setObjectName("langPanel");
}

void LanguagePanel::show(const QString& current, bool automatic) {
    setTitle(QString());
    clearRows();
    auto add = [this](const QString& text, bool on, const std::string& code) {
        QPointer<LanguagePanel> self(this);
        auto* row = new RadioRow(text, on, [self, code] {
            QTimer::singleShot(0, [self, code] {
                if (self && self->onPick_) self->onPick_(code);
            });
        });
        row->setObjectName(QString::fromStdString("lang-" + (code.empty() ? std::string("auto") : code)));
        addRow(row);
    };
    add(L10n::t("settings.lang.auto"), automatic, "");
    for (const auto& language : L10n::languages()) {
        const QString code = QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size()));
        add(QString::fromUtf8(language.name.data(), static_cast<qsizetype>(language.name.size())),
            !automatic && code == current, std::string(language.code));
    }
    fit(0, 560);
}

} // namespace orlix
