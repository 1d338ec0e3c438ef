// The field's every change redraws the counter, the message and the Save button; Save runs the
// model's rename with the name as it was when clicked.
#include "App/PrinterScreen/RenameSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/PrinterScreen/Rules/RenameRules.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/LineText.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"

namespace orlix {

// Lets a person edit one printer's name and saves it through the model. Typing, saving and the
// model's answer all end in refresh(), which derives the labels, colours and enabled states from
// the field, busy_ and error_. The name is read through wanted() for checking, counting and saving
// alike, so what is judged is what is sent. Success calls close_, while a refusal stores error_
// and leaves the sheet open for another try.
RenameSheet::RenameSheet(Model& m, PrinterEntry entry, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_(m), entry_(std::move(entry)), close_(std::move(close)) {
    setFixedWidth(width);
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);
    title_ = TextStyles::label(18, QFont::DemiBold, Zavren::deep, this);
    column->addWidget(title_);
    column->addSpacing(2);
    // Never wider than the sheet: a long name and serial are cut, whole in the tooltip.
    printerLine_ = new LineText(Fonts::system(12.5), Zavren::muted, this);
    printerLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(printerLine_);
    column->addSpacing(16);
    label_ = TextStyles::label(11, QFont::DemiBold, Zavren::factLabel, this);
    column->addWidget(label_);
    column->addSpacing(6);
    field_ = new QLineEdit(this);
    field_->setFont(Fonts::system(15));
    field_->setClearButtonEnabled(false);
    column->addWidget(field_);
    column->addSpacing(4);
    counter_ = TextStyles::muted(QString(), this, 12);
    counter_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(counter_);
    column->addSpacing(6);
    hint_ = TextStyles::muted(QString(), this, 12.5);
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    message_ = TextStyles::label(12.5, QFont::Normal, Zavren::bad, this);
    message_->setWordWrap(true);
    message_->setContentsMargins(0, 8, 0, 0);
    column->addWidget(message_);
    column->addSpacing(20);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel_ = new ZavrenButton(
        QString(), {.primary = false, .minWidth = 110},
        [this] {
            if (!busy_ && close_) close_();
        },
        this);
    buttons->addWidget(cancel_);
    save_ = new ZavrenButton(
        QString(), {.enabled = false, .minWidth = 110}, [this] { save(); }, this);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    // Connected once every widget exists, because refresh() touches them all.
    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Showing the sheet puts the current name in the field.
    field_->setText(QString::fromStdString(entry_.queueName));
    // Needed for an empty name too: setText() then changes nothing and sends no signal, so the
    // labels would stay blank.
    refresh();
}

std::string RenameSheet::wanted() const { return RenameRules::wanted(field_->text().toStdString()); }

// Compares with the other printers only. This printer's own number is skipped, or its unchanged
// name would count as taken.
std::optional<QString> RenameSheet::problem() const {
    const std::string name = wanted();
    std::vector<std::string> others;
    for (const auto& e : m_.entries()) {
        if (e.number != entry_.number) others.push_back(e.queueName);
    }
    switch (RenameRules::problem(name, others)) {
    case RenameRules::Problem::none: return std::nullopt;
    case RenameRules::Problem::empty: return L10n::t("printer.rename.empty");
    case RenameRules::Problem::tooLong:
        return L10n::t("printer.rename.long", {QString::number(RenameRules::maxLength)});
    case RenameRules::Problem::chars: return L10n::t("printer.rename.chars");
    case RenameRules::Problem::taken: return L10n::t("printer.rename.same", {QString::fromStdString(name)});
    }
    // Reached only by a value outside the enumerators handled above.
    return std::nullopt;
}

std::optional<QString> RenameSheet::shownMessage() const {
    // A failed attempt outranks the typing checks and stays shown until the next save() clears it.
    if (error_) return error_;
    const std::string name = wanted();
    // An empty or unchanged name is no mistake to report while someone is still editing; the Save
    // button is simply disabled for it in refresh().
    if (name.empty() || name == entry_.queueName) return std::nullopt;
    return problem();
}

void RenameSheet::takeFocus() {
    field_->setFocus(Qt::OtherFocusReason);
    // With everything selected, the first key typed replaces the old name.
    field_->selectAll();
}

void RenameSheet::refresh() {
    // Each line keeps to the leading edge whatever the direction of its own text.
    for (QLabel* l : {title_, label_, hint_, message_}) l->setAlignment(Mirror::leading(*this) | Qt::AlignVCenter);
    counter_->setAlignment(Mirror::trailing(*this) | Qt::AlignVCenter);
    title_->setText(L10n::t("printer.rename"));
    QString line = QString::fromStdString(entry_.queueName);
    if (!entry_.serial.empty()) line += L10n::separator() + QString::fromStdString(entry_.serial);
    printerLine_->setText(line);
    label_->setText(L10n::upper(L10n::t("printer.rename.label")));
    const std::string name = wanted();
    const std::size_t count = RenameRules::length(name);
    counter_->setText(QString::number(count) + "/" + QString::number(RenameRules::maxLength));
    // The limit itself is allowed: with a maximum of 40, "40/40" stays muted and "41/40" turns
    // red.
    TextStyles::setColor(*counter_, count > RenameRules::maxLength ? Zavren::bad : Zavren::muted);
    hint_->setText(L10n::t("printer.rename.hint"));
    const auto shown = shownMessage();
    message_->setVisible(shown.has_value());
    message_->setText(shown.value_or(QString()));
    field_->setEnabled(!busy_);
    cancel_->setText(L10n::t("dialog.cancel"));
    cancel_->setEnabled(!busy_);
    cancel_->updateGeometry();
    save_->setText(busy_ ? L10n::t("printer.rename.saving") : L10n::t("printer.rename.save"));
    // Save needs three things: no rename running, a name the rules accept, and a real change from
    // the current one.
    save_->setEnabled(!busy_ && !problem() && name != entry_.queueName);
    save_->updateGeometry();
}

void RenameSheet::save() {
    if (busy_) return;
    busy_ = true;
    error_.reset();
    // Taken once, before the model is called, so the name sent is the one in the field at the
    // click. The refresh that follows locks the field and both buttons.
    const std::string name = wanted();
    refresh();
    // Becomes null if the sheet is destroyed while the rename runs, and the callback then does
    // nothing.
    const QPointer<RenameSheet> self(this);
    m_.rename(entry_.number, name, [self](SetupResult result) {
        if (!self) return;
        self->busy_ = false;
        if (result.isDone()) {
            self->refresh();
            // Runs last on success, since closing may take the sheet away; nothing uses self after
            // it.
            if (self->close_) self->close_();
            return;
        }
        // Either message is the sheet's own wording; the result's text is not shown here.
        self->error_ = result.isDeclined() ? L10n::t("setup.declined") : L10n::t("printer.rename.failed");
        self->refresh();
    });
}

} // namespace orlix
