// Reads the model at every refresh; keeps nothing of it.
#include "App/Model/Model.hpp"

#include "App/ContentView/SimpleScreen.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/Card.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Update/SelfUpdater.hpp"

namespace orlix {

namespace {

// Indexed directly by the tab number, so refresh() needs that number to be 0 to 3; a further tab
// needs its key here.
const char* const titleKeys[4] = {"nav.jobs", "nav.printer", "nav.settings", "nav.about"};

}  // namespace

SimpleScreen::SimpleScreen(int tab, Model& m, SelfUpdater& updater, QWidget* parent)
    : QWidget(parent), tab_(tab), m_(m), updater_(updater) {
    setObjectName(QStringLiteral("screen%1").arg(tab));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 8);
    column->setSpacing(0);
    auto* card = new Card(this);
    // Both labels start empty and get their text from refresh(), so they must exist before the
    // constructor ends with that call.
    title_ = TextStyles::h1(QString(), card);
    line_ = TextStyles::body(QString(), card);
    line_->setWordWrap(true);
    card->add(title_);
    card->add(line_);
    column->addWidget(card);
    // The stretch takes the spare height, which keeps the card at its own height at the top.
    column->addStretch(1);
    refresh();
}

void SimpleScreen::refresh() {
    title_->setText(L10n::t(titleKeys[tab_]));
    QString line;
    switch (tab_) {
    case 0: {
        // With nothing selected the name stays empty and the line is the state's title alone; a
        // queue "A" with the title "Ready" gives "A  ·  Ready".
        const auto selected = m_.selected();
        const PrinterState state = m_.stateOf(selected);
        const QString name = selected ? QString::fromStdString(selected->queueName) : QString();
        const QString title = L10n::cut(L10n::t(state.titleKey));
        line = name.isEmpty() ? title : name + QStringLiteral("  \u00B7  ") + title;
        break;
    }
    case 1: {
        QStringList names;
        for (const auto& e : m_.book()->all()) names << QString::fromStdString(e.queueName);
        line = names.join(QStringLiteral("  \u00B7  "));
        break;
    }
    case 2: {
        const QString code = L10n::shared().code();
        for (const auto& language : L10n::languages()) {
            // Data and length are passed together, so the code needs no terminating zero. If no
            // listed language matches, the line stays empty.
            if (code == QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size())))
                line = QString::fromUtf8(language.name.data(), static_cast<qsizetype>(language.name.size()));
        }
        break;
    }
    default: line = QString::fromStdString(updater_.line()); break;
    }
    line_->setText(line);
}

} // namespace orlix
