// Plain widgets in a column; every text comes from the tables, so a language change shows at once.
#include "App/Shell/ContentView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/L10n/Qt/LanguageDirection.hpp"
#include "App/Shell/StatusWindow.hpp"

namespace orlix {

namespace {

// Shows the state held in Shell and keeps no copy of it. A click on a tab only calls setTab; the
// tabChanged signal then leads to refresh, which writes the texts again. A countdown change and a
// new language take the same route, so refresh is the one place where shown text is set.
const char* const tabKeys[4] = {"nav.jobs", "nav.printer", "nav.settings", "nav.about"};

// Tabs other than 0, 1 and 2 show the About screen.
int shownTab(int tab) { return tab >= 0 && tab <= 2 ? tab : 3; }

} // namespace

ContentView::ContentView(Shell& shell, std::function<QString()> stateText, QWidget* parent)
    : QWidget(parent), shell_(shell), stateText_(std::move(stateText)) {
    setFixedSize(StatusWindow::width, StatusWindow::height);
    // A plain child widget paints no background unless this is set, so the white Window colour
    // below would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout();
    for (int i = 0; i < 4; ++i) {
        tabs_[i] = new QPushButton(this);
        tabs_[i]->setCheckable(true);
        tabs_[i]->setFlat(true);
        connect(tabs_[i], &QPushButton::clicked, this, [this, i] { shell_.setTab(i); });
        strip->addWidget(tabs_[i]);
    }
    column->addLayout(strip);
    title_ = new QLabel(this);
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title_->setFont(big);
    column->addWidget(title_);
    state_ = new QLabel(this);
    state_->setWordWrap(true);
    column->addWidget(state_);
    // The stretch takes the spare height and so keeps the footer at the bottom edge.
    column->addStretch(1);
    footer_ = new QLabel(this);
    column->addWidget(footer_);

    connect(&shell_, &Shell::tabChanged, this, &ContentView::refresh);
    connect(&shell_, &Shell::autoHideChanged, this, &ContentView::refresh);
    connect(&L10n::shared(), &L10n::codeChanged, this, &ContentView::refresh);
    LanguageDirection::apply(*this);
    // The widgets have no text before this call, and it uses all of them, so it comes last.
    refresh();
}

void ContentView::refresh() {
    const int selected = shownTab(shell_.tab());
    for (int i = 0; i < 4; ++i) {
        tabs_[i]->setText(L10n::t(tabKeys[i]));
        // setChecked emits toggled, not clicked, so this does not call setTab again.
        tabs_[i]->setChecked(i == selected);
    }
    title_->setText(L10n::t(tabKeys[selected]));
    state_->setText(stateText_ ? stateText_() : QString());
    // Tests for presence, not for the value: a countdown of 0 is still shown, and only an empty
    // optional clears the footer.
    if (const auto left = shell_.autoHide())
        footer_->setText(L10n::t("window.autohide").replace(QStringLiteral("{0}"), QString::number(*left)));
    else
        footer_->clear();
}

} // namespace orlix
