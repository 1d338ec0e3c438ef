// Building the column and the layer, the coalesced refresh, the panel rules and the language pick.
#include "App/Model/Model.hpp"

#include "App/ContentView/ContentView.hpp"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "App/Chrome/HeaderBand.hpp"
#include "App/Chrome/TabStrip.hpp"
#include "App/ContentView/Footer.hpp"
#include "App/ContentView/PanelLayer.hpp"
#include "App/ContentView/WindowActivity.hpp"
#include "App/PrinterScreen/PrinterScreen.hpp"
#include "App/StatusScreen/StatusScreen.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/L10n/Qt/LanguageDirection.hpp"
#include "App/Overlays/JobGroupsOfModel.hpp"
#include "App/Overlays/JobsPanel.hpp"
#include "App/Overlays/LanguagePanel.hpp"
#include "App/Overlays/NoticePanel.hpp"
#include "App/Screens/AboutScreen.hpp"
#include "App/Screens/SettingsScreen.hpp"
#include "App/Shell/Shell.hpp"
#include "App/Update/SelfUpdater.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix {

namespace {

// Keeps the window in step with its sources by recomputing everything from current state instead
// of patching single parts. Signals pass through scheduleRefresh, while open changes the panel and
// refreshes at once. A refresh builds the job groups once and uses them for the header's figures,
// the watched printers and the jobs panel, so these agree with each other. The printer tab lives
// in printer_ and the other three in screen_; showing one kind releases the other. Panels and
// screens are replaced only when their kind changes, and otherwise get fresh data.
QStringList tabTitles() {
    return {L10n::t("nav.jobs"), L10n::t("nav.printer"), L10n::t("nav.settings"), L10n::t("nav.about")};
}

// Looks up the language's own name by exact code; a code that isn't in the list falls back to
// "English".
QString languageName(const QString& code) {
    for (const auto& language : L10n::languages()) {
        if (code == QString::fromUtf8(language.code.data(), static_cast<qsizetype>(language.code.size())))
            return QString::fromUtf8(language.name.data(), static_cast<qsizetype>(language.name.size()));
    }
    return QStringLiteral("English");
}

} // namespace

ContentView::ContentView(Model& m, L10n& l10n, Shell& shell, SelfUpdater& updater, QWidget* parent)
    : QWidget(parent), m_(m), l10n_(l10n), shell_(shell), updater_(updater) {
    setFixedSize(width, height);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Each panel button toggles: pressing jobs while the jobs panel is open asks for none, and
    // pressing it with another panel open switches straight to jobs.
    header_ = new HeaderBand({[this] { open(panel_ == Panel::jobs ? Panel::none : Panel::jobs); },
                              [this] { open(panel_ == Panel::bell ? Panel::none : Panel::bell); },
                              [this] { open(panel_ == Panel::lang ? Panel::none : Panel::lang); },
                              [this] { open(Panel::none); }},
                             this);
    column->addWidget(header_);
    tabs_ = new TabStrip(tabTitles(), {[this] { return shell_.tab(); }, [this](int i) { shell_.setTab(i); }},
                         TabStrip::standardIcons(), this);
    column->addWidget(tabs_);
    screenArea_ = new QWidget(this);
    screenArea_->setAutoFillBackground(true);
    screenArea_->setPalette(white);
    auto* holder = new QVBoxLayout(screenArea_);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(screenArea_, 1);
    footer_ = new Footer(this);
    column->addWidget(footer_);

    layer_ = new PanelLayer([this] { open(Panel::none); }, this);
    // The layer isn't part of the column, so it takes no room from the screen and needs its
    // geometry set here; the fixed window size lets one call do.
    layer_->setGeometry(0, PanelLayer::top, width, height - PanelLayer::top);
    layer_->hide();

    LanguageDirection::apply(*this, l10n_);
    connect(&m_, &Model::revChanged, this, [this] { revised(); });
    connect(&m_, &Model::configChanged, this, [this] { scheduleRefresh(); });
    connect(&l10n_, &L10n::codeChanged, this, [this] { scheduleRefresh(); });
    connect(&shell_, &Shell::tabChanged, this, [this] { scheduleRefresh(); });
    connect(&shell_, &Shell::autoHideChanged, this, [this] { scheduleRefresh(); });
    connect(&shell_, &Shell::visibleChanged, this, [this] { scheduleRefresh(); });
    connect(&updater_, &SelfUpdater::changed, this, [this] { scheduleRefresh(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { scheduleRefresh(); });
    // Runs directly, not queued, so the header, screen and footer are filled before the
    // constructor returns.
    refresh();
}

// A root view that goes shows no jobs panel any more: the model watches nothing on its behalf.
ContentView::~ContentView() { watch({}); }

void ContentView::revised() {
    // Notices that arrive while the notice panel is open count as seen at once.
    if (panel_ == Panel::bell) m_.markNoticesSeen();
    scheduleRefresh();
}

void ContentView::scheduleRefresh() {
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh runs, so a change signalled during it queues another pass
        // instead of being swallowed by the early return above.
        refreshQueued_ = false;
        refresh();
    });
}

void ContentView::refresh() {
    const std::vector<JobGroup> groups = JobGroups::build(m_);

    HeaderFigures figures;
    figures.langCode = l10n_.code();
    figures.langName = languageName(figures.langCode);
    figures.jobsCount = JobGroups::jobCount(groups);
    figures.jobsHand = JobGroups::needsHand(groups);
    figures.bellCount = m_.unseenNotices();
    header_->show(figures);

    // The printers the open jobs panel shows while the window is on screen and its application in front.
    std::set<std::string> serials;
    // All three conditions must hold; otherwise the set stays empty and the watch call below
    // withdraws the earlier serials. That is why changes of activation, application state and
    // visibility also schedule a refresh.
    if (panel_ == Panel::jobs && WindowActivity::of(*this) != ControlActive::inactive && shell_.visible()) {
        for (const auto& group : groups) {
            if (!group.printer.serial.empty()) serials.insert(group.printer.serial);
        }
    }
    watch(std::move(serials));

    tabs_->setTitles(tabTitles());
    showScreen();
    footer_->show(shell_.autoHide());
    showPanel(groups);
    emit refreshed();
}

// The printer tab is handled first because it releases screen_. Coming back from it, screen_ is
// null and a new screen is made; staying on the same tab keeps the widget and only refreshes it.
void ContentView::showScreen() {
    const Tab shown = shell_.screen();
    if (showPrinterScreen(shown)) {
        screenTab_ = shown;
        return;
    }
    if (!screen_ || screenTab_ != shown) {
        if (screen_) {
            screen_->hide();
            // Hidden now but deleted from the event loop, so a call still running inside the old
            // screen can return to a living object.
            screen_->deleteLater();
        }
        screen_ = makeScreen(shown);
        screenTab_ = shown;
        screenArea_->layout()->addWidget(screen_);
        screen_->show();
    } else {
        refreshScreen();
    }
}

QWidget* ContentView::makeScreen(Tab tab) {
    switch (tab) {
    case Tab::status: return new StatusScreen(m_, screenArea_);
    case Tab::settings: return new SettingsScreen(m_, screenArea_);
    case Tab::printer: break; // the printer screen is kept apart (showPrinterScreen)
    case Tab::about: break;
    }
    // Reached by Tab::about; showScreen doesn't get here for the printer tab, since
    // showPrinterScreen has already returned true.
    return new AboutScreen(m_, updater_, {}, screenArea_);
}

// Null on any other tab, including the printer tab, where screen_ is null.
StatusScreen* ContentView::statusScreen() const {
    return screenTab_ == Tab::status ? dynamic_cast<StatusScreen*>(screen_) : nullptr;
}

// The casts pick the one type that screen_ has; a null screen_ fails all three and nothing
// happens.
void ContentView::refreshScreen() {
    if (auto* status = dynamic_cast<StatusScreen*>(screen_)) status->refresh();
    if (auto* settings = qobject_cast<SettingsScreen*>(screen_)) settings->refresh();
    if (auto* about = qobject_cast<AboutScreen*>(screen_)) about->refresh();
}

bool ContentView::showPrinterScreen(Tab shown) {
    if (shown != Tab::printer) {
        if (printer_) {
            printer_->hide();
            printer_->deleteLater();
            printer_ = nullptr;
        }
        return false;
    }
    if (screen_) {
        screen_->hide();
        screen_->deleteLater();
        screen_ = nullptr;
    }
    if (printer_) {
        printer_->refresh();
    } else {
        printer_ = new PrinterScreen(m_, screenArea_);
        screenArea_->layout()->addWidget(printer_);
        printer_->show();
    }
    return true;
}

void ContentView::showPanel(const std::vector<JobGroup>& groups) {
    // With the fixed 760 × 620 window this gives 460 for jobs and 400 for the others, and the
    // height limit below is max(160, 620 - 146) = 474.
    const int panelWidth = panel_ == Panel::jobs ? std::min(width - 16, 460) : std::min(width - 16, 400);
    const int maxHeight = std::max(160, height - 86 - 60);
    // A widget is built only when the kind of panel changes, so later refreshes update the same
    // widget instead of replacing it under the user.
    if (panel_ != shownPanel_) {
        QWidget* made = nullptr;
        switch (panel_) {
        case Panel::none: break;
        case Panel::jobs: made = new JobsPanel(m_); break;
        case Panel::bell:
            made = new NoticePanel(m_,
                                   {[this](const std::string& serial) {
                                        // open leaves reveal_ alone for the jobs panel, so the
                                        // serial is set after it and a second refresh passes it
                                        // on. The notice panel making this call is by then only
                                        // queued for deletion.
                                        open(Panel::jobs);
                                        reveal_ = serial;
                                        refresh();
                                    },
                                    [this] {
                                        open(Panel::none);
                                        shell_.setTab(Tab::printer);
                                    }});
            break;
        case Panel::lang: made = new LanguagePanel([this](const std::string& code) { pickLanguage(code); }); break;
        }
        shownPanel_ = panel_;
        layer_->hold(made);
    }
    // Guards the static casts below, which rely on the layer holding the kind recorded in
    // shownPanel_.
    if (panel_ != Panel::none && !layer_->panel()) return;
    switch (panel_) {
    case Panel::none: break;
    case Panel::jobs: static_cast<JobsPanel*>(layer_->panel())->show(groups, panelWidth, maxHeight, reveal_); break;
    case Panel::bell: static_cast<NoticePanel*>(layer_->panel())->show(panelWidth, maxHeight); break;
    case Panel::lang:
        static_cast<LanguagePanel*>(layer_->panel())->show(l10n_.code(), m_.config().language.empty());
        break;
    }
    layer_->setVisible(panel_ != Panel::none);
    if (panel_ != Panel::none) {
        // Placed after the panel's show, since its position from the trailing edge depends on its
        // present size.
        layer_->place();
        layer_->raise();
    }
}

// Compares with the private copy first, so an unchanged set costs no lock. The copy is taken
// before serials is moved into the shared box, and the box's value is written only under its lock.
void ContentView::watch(std::set<std::string> serials) {
    if (serials == watched_) return;
    watched_ = serials;
    const auto& box = m_.watchBox();
    std::lock_guard guard(box->lock);
    box->value = std::move(serials);
}

// Leaving the notice panel marks its notices read; entering it marks them seen, before the refresh
// counts the unseen ones. Going to any panel but jobs forgets reveal_, so a later jobs panel
// doesn't jump to an old printer.
void ContentView::open(Panel p) {
    if (panel_ == Panel::bell && p != Panel::bell) m_.markNoticesRead();
    if (p == Panel::jobs) {
        panel_ = Panel::jobs;
    } else {
        reveal_.reset();
        panel_ = p;
        if (p == Panel::bell) m_.markNoticesSeen();
    }
    refresh();
}

// The language is applied before open, so the refresh in there already uses the new texts. An
// empty code is stored as it is, and the log shows what it resolved to: "system -> de" if l10n_
// settles on "de".
void ContentView::pickLanguage(const std::string& code) {
    AppConfig config = m_.config();
    config.language = code;
    m_.setConfig(config);
    m_.saveConfig();
    l10n_.setLanguage(QString::fromStdString(code));
    open(Panel::none);
    Log::info("language: " + (code.empty() ? std::string("system") : code) + " -> " + l10n_.code().toStdString());
}

void ContentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) scheduleRefresh();
}

void ContentView::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed only while a panel is open; otherwise it goes to the base class like any
    // other key.
    if (event->key() == Qt::Key_Escape && panel_ != Panel::none) {
        open(Panel::none);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orlix
