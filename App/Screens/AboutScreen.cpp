// Built once per showing; refresh() sets texts and the updater's row again (the language may have
// changed), and the support card's state changes only through its own buttons.
#include "App/Model/Model.hpp"

#include "App/Screens/AboutScreen.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Screens/LogViewer.hpp"
#include "App/Screens/ScreenScroll.hpp"
#include "App/Theme/Card.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/SmallButton.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"
#include "App/Update/SelfUpdater.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix {

namespace {

// A 9-point circle in the updater's colour, centred on the row.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(9, 9); }
    void setColor(const QColor& color) {
        if (color_ == color) return;
        color_ = color;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

QWidget* gap(int points, QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setFixedHeight(points);
    return space;
}

} // namespace

AboutScreen::AboutScreen(Model& m, SelfUpdater& up, Sources sources, QWidget* parent)
    : QWidget(parent),
      m_(m),
      up_(up),
      clock_(sources.clock ? std::move(sources.clock) : WallClock::system()),
      log_(sources.log ? *sources.log : Log::shared()),
      background_(sources.background ? std::move(sources.background) : SaveLog::ownThread()) {
    setObjectName(QStringLiteral("aboutScreen"));
    const ScreenScroll::Filled filled = ScreenScroll::fill(*this, 16, 21, 12, 25);
    scroll_ = filled.area;
    QWidget* column = filled.column;
    QVBoxLayout* stack = filled.stack;
    addIntro(column, stack);
    stack->addWidget(updateCard(column));
    stack->addSpacing(6);
    stack->addWidget(supportCard(column));
    stack->addStretch(1);

    // The save button stays busy while a save runs, also one started from an earlier about screen.
    connect(&SaveLog::Saving::shared(), &SaveLog::Saving::runningChanged, this, [this] { showSaving(); });

    // The support archive says which queues CUPS lacks: ask for the list now, so that it has been read
    // (off the main thread) by the time the person saves.
    m_.missingInSystem();
    showNote();
    viewerGap_->hide();
    logViewer_->hide();
    refresh();
}

// The version, the product line and the warranty over the cards.
void AboutScreen::addIntro(QWidget* column, QVBoxLayout* stack) {
    version_ = TextStyles::label(14.5, QFont::Bold, Zavren::ink2, column);
    version_->setWordWrap(true);
    product_ = TextStyles::body(QString(), column);
    product_->setWordWrap(true);
    warranty_ = TextStyles::body(QString(), column);
    warranty_->setWordWrap(true);
    stack->addWidget(version_);
    stack->addSpacing(10);
    stack->addWidget(product_);
    stack->addSpacing(22);
    stack->addWidget(warranty_);
    stack->addSpacing(24);
}

// The update card: dot, the updater's line (wrapping), a flexible gap, install now.
Card* AboutScreen::updateCard(QWidget* column) {
    auto* card = new Card(column);
    auto* row = new QWidget(card);
    auto* rowBox = new QHBoxLayout(row);
    rowBox->setContentsMargins(0, 0, 0, 0);
    rowBox->setSpacing(10);
    dot_ = new Dot(row);
    statusLine_ = TextStyles::label(14, QFont::Normal, Zavren::ink, row);
    statusLine_->setWordWrap(true);
    statusLine_->setObjectName(QStringLiteral("updateLine"));
    installNow_ = new SmallButton(
        QString(), true, [this] { up_.installNow(); }, row);
    installNow_->setObjectName(QStringLiteral("installNow"));
    rowBox->addWidget(dot_, 0, Qt::AlignVCenter);
    rowBox->addWidget(statusLine_, 1, Qt::AlignVCenter);
    rowBox->addWidget(installNow_, 0, Qt::AlignVCenter);
    card->column()->addWidget(row);
    return card;
}

// The support card: its title and text, the log buttons, the note of the last save and the log viewer.
Card* AboutScreen::supportCard(QWidget* column) {
    auto* card = new Card(column);
    supportTitle_ = TextStyles::label(14, QFont::Bold, Zavren::ink2, card);
    supportText_ = TextStyles::muted(QString(), card, 12);
    supportText_->setWordWrap(true);
    card->column()->addWidget(supportTitle_);
    card->column()->addSpacing(4);
    card->column()->addWidget(supportText_);
    card->column()->addSpacing(10);
    card->column()->addWidget(logButtons(card));
    noteGap_ = gap(6, card);
    noteLine_ = TextStyles::label(12, QFont::Normal, Zavren::bad, card);
    noteLine_->setWordWrap(true);
    noteLine_->setObjectName(QStringLiteral("logNote"));
    noteLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->column()->addWidget(noteGap_);
    card->column()->addWidget(noteLine_);
    viewerGap_ = gap(8, card);
    logViewer_ = new LogViewer(card);
    card->column()->addWidget(viewerGap_);
    card->column()->addWidget(logViewer_);
    return card;
}

// Save the log, show or hide it, open its folder.
QWidget* AboutScreen::logButtons(Card* card) {
    auto* buttons = new QWidget(card);
    auto* buttonBox = new QHBoxLayout(buttons);
    buttonBox->setContentsMargins(0, 0, 0, 0);
    buttonBox->setSpacing(10);
    save_ = new ZavrenButton(
        QString(), {.minWidth = 200}, [this] { saveLog(); }, buttons);
    save_->setObjectName(QStringLiteral("saveLog"));
    viewer_ = new SmallButton(
        QString(), true, [this] { flipLog(); }, buttons);
    viewer_->setObjectName(QStringLiteral("showLog"));
    folder_ = new SmallButton(
        QString(), true, [this] { openFolder(); }, buttons);
    folder_->setObjectName(QStringLiteral("openLogFolder"));
    buttonBox->addWidget(save_, 0, Qt::AlignVCenter);
    buttonBox->addWidget(viewer_, 0, Qt::AlignVCenter);
    buttonBox->addWidget(folder_, 0, Qt::AlignVCenter);
    buttonBox->addStretch(1);
    return buttons;
}

void AboutScreen::refresh() {
    version_->setText(L10n::t("about.app", {QString::fromStdString(up_.currentVersion())}));
    product_->setText(L10n::t("about.product"));
    warranty_->setText(L10n::t("about.warranty"));
    static_cast<Dot*>(dot_)->setColor(up_.dot());
    statusLine_->setText(QString::fromStdString(up_.line()));
    installNow_->setText(L10n::t("update.installnow"));
    installNow_->setVisible(up_.phase() == SelfUpdater::Phase::needsAdmin && !up_.busy());
    installNow_->updateGeometry();
    supportTitle_->setText(L10n::t("about.support.title"));
    supportText_->setText(L10n::t("about.support.text"));
    showSaving();
    viewer_->setText(L10n::t(showLog_ ? "about.log.hide" : "about.log.show"));
    viewer_->updateGeometry();
    folder_->setText(L10n::t("log.openfolder"));
    folder_->updateGeometry();
}

void AboutScreen::saveLog() {
    // The archive is written off the main thread; its note comes back here unless the screen is gone.
    SaveLog::start(m_, up_.currentVersion(), *clock_, log_, background_,
                   [self = QPointer<AboutScreen>(this)](SaveLog::Note note) {
                       if (!self) return;
                       self->note_ = std::move(note);
                       self->showNote();
                   });
}

void AboutScreen::showSaving() {
    const bool running = SaveLog::Saving::shared().running();
    save_->setEnabled(!running);
    save_->setText(L10n::t(running ? "about.log.saving" : "about.log.save"));
    save_->updateGeometry();
}

void AboutScreen::showNote() {
    noteGap_->setVisible(note_.has_value());
    noteLine_->setVisible(note_.has_value());
    if (!note_) return;
    noteLine_->setText(note_->text);
    TextStyles::setColor(*noteLine_, note_->saved ? Zavren::goodText : Zavren::bad);
}

void AboutScreen::flipLog() {
    showLog_ = !showLog_;
    QStringList lines;
    if (showLog_) {
        for (const std::string& line : log_.tail(500)) lines << QString::fromStdString(line);
    }
    logViewer_->setText(lines.join(QLatin1Char('\n')));
    viewerGap_->setVisible(showLog_);
    logViewer_->setVisible(showLog_);
    viewer_->setText(L10n::t(showLog_ ? "about.log.hide" : "about.log.show"));
    viewer_->updateGeometry();
}

void AboutScreen::openFolder() {
    const auto folder = log_.folder();
    if (!folder) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(*folder)));
}

} // namespace orlix
