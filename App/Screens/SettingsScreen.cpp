// Three cards built once per showing; refresh() sets the texts (the language may have changed), the
// queue card and the radio rows from the model. The print card's controls hold what the person is
// editing and change only through load(), their own actions and Restore.
#include "App/Model/Model.hpp"

#include "App/Screens/SettingsScreen.hpp"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "App/L10n/Qt/L10n.hpp"
#include "App/PrinterScreen/PrinterScreen.hpp"
#include "App/Screens/Rules/MarginText.hpp"
#include "App/Screens/ScreenScroll.hpp"
#include "App/Theme/Alerts.hpp"
#include "App/Theme/Card.hpp"
#include "App/Theme/CheckBox.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/RadioRow.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"
#include "OrlixCore/Service/Foundation/Log.hpp"

namespace orlix {

namespace {

// The borderless row: the check box and its text, 8 points apart; the whole row answers clicks.
class CheckRow : public QAbstractButton {
public:
    // The box and the label let mouse events through, so a click on either reaches the row, which
    // is the button. The box never toggles itself; showPrintCard() sets it.
    explicit CheckRow(QWidget* parent) : QAbstractButton(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        box = new CheckBox(true, this);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        label = TextStyles::body(QString(), this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(box, 0, Qt::AlignVCenter);
        row->addWidget(label, 0, Qt::AlignVCenter);
        setCursor(Qt::PointingHandCursor);
    }
    // The size comes from the layout, so it follows the label's text; refresh() calls
    // updateGeometry() after changing that text.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    CheckBox* box;
    QLabel* label;

protected:
    // QAbstractButton leaves painting to its subclasses. Nothing is drawn here because the box and
    // the label are widgets that paint themselves.
    void paintEvent(QPaintEvent*) override {}
};

// A row of widgets `spacing` apart, without margins, and its layout.
std::pair<QWidget*, QHBoxLayout*> row(QWidget* parent, int spacing) {
    auto* widget = new QWidget(parent);
    auto* box = new QHBoxLayout(widget);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return {widget, box};
}

// A hint under a setting: muted 11.5-point text, wrapped.
QLabel* hint(QWidget* parent) {
    QLabel* made = TextStyles::label(11.5, QFont::Normal, Zavren::muted, parent);
    made->setWordWrap(true);
    return made;
}

// A radio row with 18 points free on its leading side.
QWidget* indented(RadioRow* radio, QWidget* parent) {
    auto [holder, box] = row(parent, 0);
    box->addSpacing(18);
    // Adding the radio row to this layout also makes it a child of the holder, although it was
    // created with the card as its parent.
    box->addWidget(radio, 1);
    return holder;
}

} // namespace

// The cards come first because load() and refresh() write into the widgets they create. The texts
// start empty and are filled by refresh(), which also runs again later, so no text is set in two
// places.
SettingsScreen::SettingsScreen(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
    setObjectName(QStringLiteral("settingsScreen"));
    const ScreenScroll::Filled filled = ScreenScroll::fill(*this, 12, 15, 0, 15);
    filled.stack->addWidget(queueCard(filled.column));
    filled.stack->addWidget(appCard(filled.column));
    filled.stack->addWidget(printCard(filled.column));
    filled.stack->addStretch(1);
    load();
    refresh();
}

// The printer queues: heading, what is installed or missing, Install (or Repair) and Remove.
Card* SettingsScreen::queueCard(QWidget* column) {
    auto* card = new Card(column);
    queueHeading_ = TextStyles::h1(QString(), card);
    queueLine_ = TextStyles::label(12.5, QFont::Normal, Zavren::muted, card);
    queueLine_->setWordWrap(true);
    auto [queueRow, queueButtons] = row(card, 14);
    install_ = new ZavrenButton(
        QString(), {.minWidth = 240}, [this] { install(); }, queueRow);
    install_->setObjectName(QStringLiteral("installQueues"));
    remove_ = new ZavrenButton(
        QString(), {.primary = false, .minWidth = 200}, [this] { removeCheck(); }, queueRow);
    remove_->setObjectName(QStringLiteral("removeQueues"));
    queueButtons->addWidget(install_, 0, Qt::AlignVCenter);
    queueButtons->addWidget(remove_, 0, Qt::AlignVCenter);
    queueButtons->addStretch(1);
    card->column()->addWidget(queueHeading_);
    card->column()->addSpacing(2);
    card->column()->addWidget(queueLine_);
    card->column()->addSpacing(6);
    card->column()->addWidget(queueRow);
    queueRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return card;
}

// When the window opens by itself: on every print or only when a job needs a person.
Card* SettingsScreen::appCard(QWidget* column) {
    auto* card = new Card(column);
    appHeading_ = TextStyles::h1(QString(), card);
    question_ = TextStyles::body(QString(), card);
    question_->setWordWrap(true);
    // The on and off states given here are placeholders: refresh() sets both rows from the config
    // before the constructor ends. A click is stored at once through setOpenWhen(), without the
    // Save button of the print card.
    onPrint_ = new RadioRow(
        QString(), true, [this] { setOpenWhen(true); }, card);
    onPrint_->setObjectName(QStringLiteral("opensOnPrint"));
    onError_ = new RadioRow(
        QString(), false, [this] { setOpenWhen(false); }, card);
    onError_->setObjectName(QStringLiteral("opensOnError"));
    card->column()->addWidget(appHeading_);
    card->column()->addSpacing(4);
    card->column()->addWidget(question_);
    card->column()->addSpacing(2);
    card->column()->addWidget(indented(onPrint_, card));
    card->column()->addWidget(indented(onError_, card));
    return card;
}

// The print settings: darkness, borderless pages or a margin, and Save and Restore with their note.
Card* SettingsScreen::printCard(QWidget* column) {
    auto* card = new Card(column);
    printHeading_ = TextStyles::h1(QString(), card);
    QWidget* darknessRow = makeDarknessRow(card);
    darknessHint_ = hint(card);
    QWidget* bleedRow = makeBleedRow(card);
    fullBleedHint_ = hint(card);
    QWidget* saveRow = makeSaveRow(card);
    card->column()->addWidget(printHeading_);
    card->column()->addSpacing(6);
    card->column()->addWidget(darknessRow);
    card->column()->addSpacing(1);
    card->column()->addWidget(darknessHint_);
    card->column()->addSpacing(10);
    card->column()->addWidget(bleedRow);
    card->column()->addSpacing(2);
    card->column()->addWidget(fullBleedHint_);
    card->column()->addSpacing(10);
    card->column()->addWidget(saveRow);
    for (QWidget* stretched : {darknessRow, bleedRow, saveRow}) {
        stretched->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A layout item with an alignment stays at its size hint. Clearing it lets each row take
        // the card's full width, which the slider, the margin field at the far side and the
        // wrapping note depend on.
        card->column()->setAlignment(stretched, Qt::Alignment());
    }
    return card;
}

// The darkness slider between its label and its value.
QWidget* SettingsScreen::makeDarknessRow(Card* card) {
    auto [darknessRow, darknessBox] = row(card, 12);
    darknessLabel_ = TextStyles::body(QString(), darknessRow);
    slider_ = new QSlider(Qt::Horizontal, darknessRow);
    slider_->setObjectName(QStringLiteral("darkness"));
    // The same limits stand in load(), which clamps the stored value to them; change both
    // together.
    slider_->setRange(-5, 5);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::NoTicks);
    QPalette tinted = slider_->palette();
    tinted.setColor(QPalette::Highlight, Zavren::purple);
    slider_->setPalette(tinted);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // load() writes darkness_ before it moves the slider, so its own setValue() stops here. A
        // drag from 0 to 2 differs from darkness_ and goes on to update the value text and clear
        // the note.
        if (value == darkness_) return;
        darkness_ = value;
        value_->setText(QString::fromStdString(MarginText::darkness(darkness_)));
        // An edit makes an earlier "saved" note out of date, so it is cleared.
        if (!loading_) setNote(QString(), false);
    });
    value_ = TextStyles::label(14, QFont::DemiBold, Zavren::ink, darknessRow);
    // A fixed width keeps the slider from changing length as the value text changes.
    value_->setFixedWidth(34);
    value_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    darknessBox->addWidget(darknessLabel_, 0, Qt::AlignVCenter);
    darknessBox->addWidget(slider_, 1, Qt::AlignVCenter);
    darknessBox->addWidget(value_, 0, Qt::AlignVCenter);
    return darknessRow;
}

// The borderless-pages box, and the margin field at the trailing side.
QWidget* SettingsScreen::makeBleedRow(Card* card) {
    auto [bleedRow, bleedBox] = row(card, 12);
    auto* check = new CheckRow(bleedRow);
    check->setObjectName(QStringLiteral("fullBleed"));
    fullBleedRow_ = check;
    // Flips the edited state alone; the config keeps its old value until save(). The note is
    // cleared as for a slider move, and showPrintCard() then updates the box and the margin field.
    connect(check, &QAbstractButton::clicked, this, [this] {
        fullBleed_ = !fullBleed_;
        setNote(QString(), false);
        showPrintCard();
    });
    marginLabel_ = TextStyles::body(QString(), bleedRow);
    // The typed text lives in the field itself, with no copy in a member; save() reads and checks
    // it.
    margin_ = new QLineEdit(bleedRow);
    margin_->setObjectName(QStringLiteral("margin"));
    margin_->setFixedWidth(70);
    margin_->setFont(Fonts::system(13));
    bleedBox->addWidget(check, 0, Qt::AlignVCenter);
    bleedBox->addStretch(1);
    bleedBox->addWidget(marginLabel_, 0, Qt::AlignVCenter);
    bleedBox->addWidget(margin_, 0, Qt::AlignVCenter);
    return bleedRow;
}

// Save and Restore, and the note of what came of them.
QWidget* SettingsScreen::makeSaveRow(Card* card) {
    auto [saveRow, saveBox] = row(card, 12);
    // Save acts at once, while Restore first goes through ask(), since it overwrites the stored
    // print settings.
    save_ = new ZavrenButton(
        QString(), {}, [this] { save(); }, saveRow);
    save_->setObjectName(QStringLiteral("saveSettings"));
    reset_ = new ZavrenButton(
        QString(), {.primary = false}, [this] { ask(Ask::reset); }, saveRow);
    reset_->setObjectName(QStringLiteral("restoreSettings"));
    note_ = TextStyles::label(12.5, QFont::Normal, Zavren::muted, saveRow);
    note_->setObjectName(QStringLiteral("settingsNote"));
    note_->setWordWrap(true);
    saveBox->addWidget(save_, 0, Qt::AlignVCenter);
    saveBox->addWidget(reset_, 0, Qt::AlignVCenter);
    // The note takes the width the buttons leave, so a long text wraps there instead of pushing
    // them aside.
    saveBox->addWidget(note_, 1, Qt::AlignVCenter);
    return saveRow;
}

// Null while no question or message is open.
QMessageBox* SettingsScreen::alert() const { return alert_.data(); }

// Reads the entries and the missing queues once at the top, so the status line, its colour and
// both buttons agree with each other. Safe to call during an edit: the slider and the margin text
// are not touched, and the print card is redrawn from the edited members.
void SettingsScreen::refresh() {
    const std::vector<PrinterEntry> entries = m_.entries();
    const std::vector<std::string> missing = m_.missingInSystem();

    QString status;
    // The order of the cases matters: missing queues win over the installed ones. With three
    // entries and one queue missing, the line names that one alone; the installed names are listed
    // when none is missing.
    if (entries.empty()) {
        status = L10n::t("settings.queue.none");
    } else if (!missing.empty()) {
        QStringList names;
        for (const auto& name : missing) names << QString::fromStdString(name);
        status = L10n::t("settings.queue.missing", {names.join(QStringLiteral(", "))});
    } else if (entries.size() == 1) {
        status = L10n::t("settings.queue.ok.one", {QString::fromStdString(entries.front().queueName)});
    } else {
        QStringList names;
        for (const auto& e : entries) names << QString::fromStdString(e.queueName);
        status = L10n::t("settings.queue.ok.n", {names.join(QStringLiteral(", "))});
    }
    queueHeading_->setText(L10n::t("settings.queue"));
    queueLine_->setText(status);
    // Amber goes with the first two cases above, where the person has something to do; the other
    // two are muted.
    TextStyles::setColor(*queueLine_, entries.empty() || !missing.empty() ? Zavren::amberText : Zavren::muted);
    // A set-up started elsewhere, or before this screen was made, would be refused by the model.
    const bool idle = !busy_ && !m_.setupRunning();
    // Repair needs both an entry and a missing queue; with no entries the button says Install.
    install_->setText(L10n::t(!entries.empty() && !missing.empty() ? "settings.repair" : "settings.install"));
    install_->setEnabled(idle);
    install_->updateGeometry();
    remove_->setText(L10n::t("settings.uninstall"));
    // Removing needs at least one queue that is there. Two entries with one missing leave it on (1
    // < 2); two with both missing (2 < 2), or no entries (0 < 0), turn it off.
    remove_->setEnabled(idle && missing.size() < entries.size());
    remove_->updateGeometry();

    appHeading_->setText(L10n::t("settings.app"));
    question_->setText(L10n::t("settings.openwhen"));
    onPrint_->setRowText(L10n::t("settings.showonprint"));
    onError_->setRowText(L10n::t("settings.showonerror"));
    // Both rows follow the one flag showWindowOnPrint, so exactly one of them is on.
    onPrint_->setOn(m_.config().showWindowOnPrint);
    onError_->setOn(!m_.config().showWindowOnPrint);

    printHeading_->setText(L10n::t("settings.print"));
    darknessLabel_->setText(L10n::t("settings.darkness"));
    darknessHint_->setText(L10n::t("settings.darkness.hint"));
    // The cast is unchecked and holds because makeBleedRow() stores a CheckRow in this member.
    // Anything else put there would break this line and the one in showPrintCard().
    static_cast<CheckRow*>(fullBleedRow_)->label->setText(L10n::t("settings.fullbleed"));
    fullBleedRow_->updateGeometry();
    marginLabel_->setText(L10n::t("settings.fullbleed.margin"));
    fullBleedHint_->setText(L10n::t("settings.fullbleed.hint"));
    save_->setText(L10n::t("settings.save"));
    save_->updateGeometry();
    reset_->setText(L10n::t("settings.reset"));
    reset_->updateGeometry();
    showPrintCard();
}

// Carries the edited members to the widgets, never the other way. The slider and the margin text
// are left out: moving the slider would run its handler, and rewriting the field would lose what
// is being typed.
void SettingsScreen::showPrintCard() {
    value_->setText(QString::fromStdString(MarginText::darkness(darkness_)));
    static_cast<CheckRow*>(fullBleedRow_)->box->setOn(fullBleed_);
    // Turning borderless off disables the field but keeps its text, so turning it on again brings
    // the same margin back.
    margin_->setEnabled(fullBleed_);
    note_->setText(saved_);
    TextStyles::setColor(*note_, savedBad_ ? Zavren::bad : Zavren::muted);
}

// The note is kept in members, not just in the label, so each later showPrintCard(), also one from
// refresh(), shows it again.
void SettingsScreen::setNote(const QString& text, bool bad) {
    saved_ = text;
    savedBad_ = bad;
    showPrintCard();
}

// Replaces whatever is being edited with the model's config, so unsaved changes are lost. It
// leaves the note as it was.
void SettingsScreen::load() {
    const AppConfig& config = m_.config();
    // Clamps in 64 bits before narrowing to int, so a huge stored number cannot wrap into the
    // range: 9 becomes 5 and -20 becomes -5. The config keeps its own value until the next save.
    darkness_ = static_cast<int>(std::clamp<std::int64_t>(config.darkness, -5, 5));
    fullBleed_ = config.fullBleedFit;
    // setValue() runs the slider's handler before it returns, so the flag has to cover just this
    // one call. It tells the handler that the move is not the person's edit and the note should
    // stay.
    loading_ = true;
    slider_->setValue(darkness_);
    loading_ = false;
    margin_->setText(QString::fromStdString(MarginText::field(config.fullBleedMarginMm)));
    showPrintCard();
}

// The margin is checked before anything is changed, so text that cannot be read leaves the config
// as it was, the darkness and the borderless choice included. The edits stay on screen to be
// corrected.
void SettingsScreen::save() {
    const auto margin = MarginText::read(margin_->text().toStdString());
    if (!margin) {
        setNote(L10n::t("settings.margin.bad"), true);
        return;
    }
    // Starts from the model's current config and replaces three fields, so settings made
    // elsewhere, such as when the window opens, are kept.
    AppConfig config = m_.config();
    config.darkness = darkness_;
    config.fullBleedFit = fullBleed_;
    config.fullBleedMarginMm = *margin;
    m_.setConfig(config);
    // saveConfig() takes no config of its own, so setConfig() has to come first.
    m_.saveConfig();
    Log::info("settings: darkness=" + std::to_string(darkness_) + " fullbleed=" + (fullBleed_ ? "true" : "false") +
              "/" + MarginText::logged(*margin) + "mm");
    setNote(L10n::t("settings.saved"), false);
}

// The two flags are written as opposites, so one choice always replaces the other. The copy comes
// from the model and not from the edited members, so darkness or borderless changes that are still
// unsaved are not stored along with it.
void SettingsScreen::setOpenWhen(bool onPrint) {
    AppConfig config = m_.config();
    config.showWindowOnPrint = onPrint;
    config.showWindowOnError = !onPrint;
    m_.setConfig(config);
    m_.saveConfig();
    Log::info(std::string("settings: window opens ") +
              (onPrint ? "when this computer prints" : "only when a job needs the person"));
    refresh();
}

// Resets darkness to 0, borderless to on and the margin to 5 mm, and stores that at once. The
// choice of when the window opens is kept.
void SettingsScreen::restoreFactory() {
    AppConfig config = m_.config();
    config.darkness = 0;
    config.fullBleedFit = true;
    config.fullBleedMarginMm = 5.0;
    m_.setConfig(config);
    m_.saveConfig();
    // load() reads the model, so it has to follow setConfig(); before it, the controls would get
    // the old values back.
    load();
    Log::info("settings: print settings reset to factory values");
    setNote(L10n::t("settings.reset.done"), false);
}

void SettingsScreen::install() {
    // Set before refresh(), so both queue buttons go off, and before the model is called, so that
    // setupEnded() has the last word on busy_ even if the answer came during the call.
    busy_ = true;
    refresh();
    // The set-up can outlast this screen. The guarded pointer turns null when the screen is
    // destroyed, and the result is then dropped instead of reaching a dead object.
    QPointer<SettingsScreen> self(this);
    m_.install([self](SetupResult result) {
        if (self) self->setupEnded(result);
    });
}

// One printing printer is enough to stop the removal of all of them; the person then gets a
// message in place of the question.
void SettingsScreen::removeCheck() {
    for (const PrinterEntry& e : m_.entries()) {
        if (m_.isPrinting(e.number)) {
            showMessage(L10n::t("settings.uninstall.printing"));
            return;
        }
    }
    ask(Ask::remove);
}

void SettingsScreen::removeAll() {
    // A job may have started while the confirmation was open.
    for (const PrinterEntry& e : m_.entries()) {
        if (m_.isPrinting(e.number)) {
            showMessage(L10n::t("settings.uninstall.printing"));
            return;
        }
    }
    // Set after the check, so a refusal above leaves the buttons usable.
    busy_ = true;
    refresh();
    QPointer<SettingsScreen> self(this);
    m_.removeAll([self](SetupResult result) {
        if (self) self->setupEnded(result);
    });
}

// Ends both install() and removeAll(). The buttons and the status line are brought up to date
// before the message opens, so the screen behind it already shows the new state. When say() gives
// no text, nothing opens.
void SettingsScreen::setupEnded(const SetupResult& result) {
    busy_ = false;
    refresh();
    if (const auto text = PrinterScreen::say(result)) showMessage(*text);
}

void SettingsScreen::ask(Ask which) {
    // A question does not replace an open alert: a second click is ignored. showMessage() does the
    // opposite and closes the open one.
    if (alert_) return;
    const bool remove = which == Ask::remove;
    const Alerts::Question question = remove
        ? Alerts::ask(this, L10n::t("settings.uninstall"), L10n::t("settings.uninstall.ask"),
                      L10n::t("settings.uninstall.yes"), L10n::t("dialog.cancel"), true)
        : Alerts::ask(this, L10n::t("settings.reset"), L10n::t("settings.reset.confirm"), L10n::t("settings.reset"),
                      L10n::t("dialog.cancel"), false);
    QMessageBox* box = question.box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    QPointer<QPushButton> chosen(question.confirm);
    connect(box, &QMessageBox::finished, this, [this, box, chosen, which] {
        // Cleared only if it still points at this box, so a late end of one alert cannot forget a
        // newer one.
        if (alert_ == box) alert_ = nullptr;
        // Acts on the confirm button alone. Cancelling, closing the box another way, or a button
        // that no longer exists all leave everything as it is.
        if (!chosen || box->clickedButton() != chosen) return;
        // Runs after the alert is gone, so a message it leads to can show.
        QMetaObject::invokeMethod(
            this, [this, which] { which == Ask::remove ? removeAll() : restoreFactory(); }, Qt::QueuedConnection);
    });
    alert_ = box;
    // open() returns at once; the answer arrives in the finished handler, so nothing after this
    // line may count on it.
    box->open();
}

void SettingsScreen::showMessage(const QString& text) {
    // Closing runs the old box's own finished handler, which clears alert_ before the new box is
    // stored below.
    if (alert_) alert_->close();
    QMessageBox* box = Alerts::message(this, text, L10n::t("dialog.ok"));
    // The box deletes itself once closed, so no other code has to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Information);
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (alert_ == box) alert_ = nullptr;
    });
    alert_ = box;
    box->open();
}

} // namespace orlix
