// Building the column, the refresh from the model, and the screen's actions: the picker, removal
// (asked, confirmed, checked again when confirmed), install or repair, and the rename sheet.
#include "App/PrinterScreen/PrinterScreen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/PrinterScreen/CurrentCard.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/PrinterScreen/InstallCard.hpp"
#include "App/PrinterScreen/NewPrinterCard.hpp"
#include "App/Overlays/Overlay.hpp"
#include "App/PrinterScreen/PickerList.hpp"
#include "App/PrinterScreen/PrinterFacts.hpp"
#include "App/PrinterScreen/RenameSheet.hpp"
#include "App/PrinterScreen/FactCard.hpp"
#include "App/Theme/Alerts.hpp"
#include "App/Theme/PlainText.hpp"

namespace orlix {

namespace {

// Shows the printer tab as one scrolling column and runs the set-up actions started from it. The
// constructor builds the cards once; refresh() then fills and shows or hides them from the model,
// so each action changes state first and calls refresh() afterwards. Removal goes from askRemove()
// through a confirmation box to remove(), while install() starts at once; both hold busy_ until
// the model's callback reports through say() and setMessage(). Picker and rename sheet are
// overlays outside the column, which refresh() updates while they are open.
QString text(const std::string& s) { return QString::fromStdString(s); }

// The caption without the colons a language puts at its ends.
QString withoutColons(QString s) {
    // Handles both the ASCII colon and the fullwidth one, U+FF1A. Only the ends are trimmed, so
    // "12:30:" becomes "12:30", and a string of nothing but colons ends up empty.
    const auto colon = [](QChar c) { return c == u':' || c == QChar(0xFF1A); };
    while (!s.isEmpty() && colon(s.front())) s.remove(0, 1);
    while (!s.isEmpty() && colon(s.back())) s.chop(1);
    return s;
}

} // namespace

PrinterScreen::PrinterScreen(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which is why the horizontal bar can stay off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
    // Made without a parent because setWidget() below takes ownership of it.
    auto* body = new QWidget();
    body->setAutoFillBackground(true);
    body->setPalette(QPalette(Qt::white));
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(15, 12, 15, 12);
    column_->setSpacing(10);

    current_ = new CurrentCard({[this] { nameClicked(); },
                                [this] {
                                    // The selection is read at the click, so the sheet opens for
                                    // the printer selected then.
                                    if (auto e = m_.selected()) openRename(*e);
                                },
                                [this] { askRemove(); }},
                               body);
    column_->addWidget(current_);
    newCard_ = new NewPrinterCard(m_, *this, body);
    column_->addWidget(newCard_);
    install_ = new InstallCard([this] { install(); }, body);
    column_->addWidget(install_);
    specs_ = new QWidget(body);
    auto* pair = new QHBoxLayout(specs_);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(12);
    printerCard_ = new FactCard(Symbols::printer, QString(), {}, specs_);
    cableCard_ = new FactCard(Symbols::usb, QString(), {}, specs_);
    // Equal stretch factors halve the width, and top alignment keeps the shorter card at its own
    // height.
    pair->addWidget(printerCard_, 1, Qt::AlignTop);
    pair->addWidget(cableCard_, 1, Qt::AlignTop);
    column_->addWidget(specs_);
    // Takes up spare height so the cards stay packed at the top.
    column_->addStretch(1);
    scroll_->setWidget(body);
    // Must come last: refresh() uses every card pointer set above, and it supplies the fact cards'
    // titles, left empty until now.
    refresh();
}

PrinterScreen::~PrinterScreen() {
    // The floating pieces live in the window, not in the screen.
    if (picker_) picker_->close();
    if (sheet_) sheet_->close();
}

// Only a failure has two lines. A result with a key shows that key's translation on the second
// line; with an empty key, the result's raw text goes there.
std::optional<QString> PrinterScreen::say(const SetupResult& result) {
    switch (result.kind) {
    case SetupResult::Kind::done: return std::nullopt;
    case SetupResult::Kind::declined: return L10n::t("setup.declined");
    case SetupResult::Kind::failed:
        // A refusal of the program's own is shown in the person's language; the helper's text as it came.
        return L10n::t("setup.failed") + "\n" +
            (result.key.empty() ? QString::fromStdString(result.text) : L10n::t(result.key));
    }
    return std::nullopt;
}

// Also true for a set-up action that another part of the program started, since the model's own
// flag is asked too.
bool PrinterScreen::busy() const { return busy_ || m_.setupRunning(); }

void PrinterScreen::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

void PrinterScreen::refresh() {
    const auto entries = m_.entries();
    const auto selected = m_.selected();
    // The selected printer is in the book but its number is among those without a queue. This
    // turns the install card into a repair card and withholds renaming, while removal stays
    // possible.
    const bool missing = selected && m_.numbersWithoutQueue().count(selected->number) > 0;
    const auto unknown = m_.unknown();
    // There is something to pick: a second known printer, or an unknown one.
    const bool offered = entries.size() > 1 || !unknown.empty();

    CurrentCard::Shown shown;
    shown.caption = withoutColons(L10n::t("printer.current"));
    shown.name = selected ? text(selected->queueName) : L10n::t("printer.none.title");
    shown.triangle = offered;
    // With three known printers and one unknown, the line is the count for 3, the new count for 1
    // and the picker hint, joined by separators. With a single known printer and no unknown one,
    // it is just the count.
    if (!entries.empty()) {
        QString line = entries.size() == 1 ? L10n::t("printer.count.one")
                                           : L10n::t("printer.count.n", {QString::number(entries.size())});
        if (!unknown.empty())
            line += L10n::separator() + L10n::t("printer.new.count", {QString::number(unknown.size())});
        if (offered) line += L10n::separator() + L10n::t("printer.picker.hint");
        shown.countLine = line;
    }
    shown.rename = selected && !missing;
    shown.remove = selected.has_value();
    shown.renameHelp = L10n::t("printer.rename");
    shown.removeHelp = L10n::t("printer.remove");
    current_->show(shown);

    // With no known printer at all, the new-printer card stays hidden and the install card below
    // stands alone.
    newCard_->setVisible(!unknown.empty() && !entries.empty());
    // isVisible() is false while a parent is still hidden, as during the constructor's refresh, so
    // the test on unknown is what fills the card before the screen is first shown.
    if (newCard_->isVisible() || !unknown.empty()) newCard_->refresh();

    if (!selected || missing) {
        specs_->hide();
        if (!selected) {
            install_->show(L10n::t("printer.none.title"), L10n::t("printer.none.sub"), L10n::t("settings.install"),
                           !busy());
        } else {
            install_->show(L10n::t("printer.missing.title", {text(selected->queueName)}),
                           L10n::t("printer.missing.sub"), L10n::t("settings.repair"), !busy());
        }
        install_->setVisible(true);
    } else {
        install_->hide();
        printerCard_->show(L10n::t("spec.printer"), PrinterFacts::printerRows(m_, *selected));
        cableCard_->show(L10n::t("spec.usb"), PrinterFacts::cableRows(m_, *selected));
        specs_->show();
    }

    // An open question keeps up with the model, for instance when the number of waiting jobs
    // changes. It follows removing_, not the current selection.
    if (removeBox_ && removing_) removeBox_->setInformativeText(removeText(*removing_));
    if (picker_) {
        if (auto* list = pickerList()) list->refresh();
        picker_->place();
    }
    if (RenameSheet* sheet = renameSheet()) showSheet(*sheet);
}

void PrinterScreen::showSheet(RenameSheet& sheet) {
    // The sheet floats over the window, outside this screen, so it is given the screen's direction.
    sheet.setLayoutDirection(layoutDirection());
    sheet.refresh();
}

// ---- the picker ----

void PrinterScreen::nameClicked() {
    if (m_.entries().empty()) return;
    setPicker(!pickerOpen());
}

void PrinterScreen::setPicker(bool open) {
    // Returning when nothing changes also guarantees that picker_ is set when the closing branch
    // uses it.
    if (open == pickerOpen()) return;
    if (!open) {
        picker_->close();
        picker_ = nullptr;
        return;
    }
    auto* list = new PickerList(m_, [this] { setPicker(false); });
    picker_ = Overlay::popover(current_->nameButton(), list, [this] { setPicker(false); });
    picker_->setLayoutDirection(layoutDirection());
    picker_->place();
}

PickerList* PrinterScreen::pickerList() const {
    // The unchecked cast holds because setPicker() is the one place that fills picker_, and it
    // puts a PickerList in it.
    return picker_ ? static_cast<PickerList*>(picker_->content()) : nullptr;
}

// ---- removal ----

void PrinterScreen::askRemove() {
    const auto e = m_.selected();
    if (!e) return;
    if (m_.isPrinting(e->number)) {
        setMessage(L10n::t("printer.remove.printing", {text(e->queueName)}));
        return;
    }
    // Set before the box opens, because openRemoveBox() dereferences removing_ to write its text.
    removing_ = e;
    openRemoveBox();
}

// The last printer gets its own wording and no word on jobs. Otherwise a second paragraph gives
// the number of waiting jobs, and is left out when there are none.
QString PrinterScreen::removeText(const PrinterEntry& e) const {
    const auto n = m_.entries().size();
    if (n < 2) return L10n::t("printer.remove.last.ask", {text(e.queueName)});
    QString ask = L10n::t("printer.remove.ask", {text(e.queueName)});
    const auto waiting = m_.jobsOf(e.number).size();
    if (waiting >= 1) ask += "\n\n" + L10n::t("printer.remove.jobs", {QString::number(waiting)});
    return ask;
}

void PrinterScreen::openRemoveBox() {
    if (removeBox_) {
        // A replaced box must not answer: its finished handler would clear removing_, which by now
        // belongs to the new question.
        removeBox_->disconnect(this);
        removeBox_->deleteLater();
    }
    const bool several = m_.entries().size() >= 2;
    const Alerts::Question question = Alerts::ask(
        this, L10n::t("printer.remove"), removeText(*removing_),
        several ? L10n::t("printer.remove.yes") : L10n::t("printer.remove.unbind"), L10n::t("dialog.cancel"), several);
    QMessageBox* box = question.box;
    QPushButton* confirm = question.confirm;
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        // Only the confirm button counts as yes; any other way of closing the box leaves the
        // printer alone.
        const bool yes = box->clickedButton() == confirm;
        // Copied before the reset, as remove() needs the entry. The question's state is cleared
        // first because remove() calls refresh(), which would otherwise still find a question
        // open.
        const auto e = removing_;
        removing_.reset();
        removeBox_.clear();
        box->deleteLater();
        if (yes && e) remove(*e);
    });
    removeBox_ = box;
    box->open();
}

void PrinterScreen::remove(const PrinterEntry& e) {
    // A job may have started while the question was open: a printer that prints is not removed.
    if (m_.isPrinting(e.number)) {
        setMessage(L10n::t("printer.remove.printing", {text(e.queueName)}));
        return;
    }
    busy_ = true;
    refresh();
    // The callback may arrive after this screen is destroyed; the pointer is then null and the
    // result is dropped.
    const QPointer<PrinterScreen> self(this);
    m_.remove(e.number, [self](SetupResult result) {
        if (!self) return;
        self->busy_ = false;
        self->setMessage(say(result));
        self->refresh();
    });
}

// ---- install or repair ----

void PrinterScreen::install() {
    // Stops a second run while an action is going on, here or elsewhere. busy_ is set before the
    // model is called, so the refresh in between disables the button.
    if (busy()) return;
    busy_ = true;
    refresh();
    const QPointer<PrinterScreen> self(this);
    m_.install([self](SetupResult result) {
        if (!self) return;
        self->busy_ = false;
        self->setMessage(say(result));
        self->refresh();
    });
}

// ---- alerts ----

void PrinterScreen::setMessage(std::optional<QString> message) {
    if (messageBox_) {
        // Disconnected before hiding, so that the old box's finished signal cannot clear the
        // message stored next.
        messageBox_->disconnect(this);
        messageBox_->hide();
        messageBox_->deleteLater();
        messageBox_.clear();
    }
    message_ = std::move(message);
    if (!message_) return;
    QMessageBox* box = Alerts::message(this, *message_, L10n::t("dialog.ok"));
    connect(box, &QMessageBox::finished, this, [this, box] {
        message_.reset();
        messageBox_.clear();
        box->deleteLater();
    });
    messageBox_ = box;
    box->open();
}

// ---- the rename sheet ----

void PrinterScreen::openRename(const PrinterEntry& e) {
    // One sheet at a time: a second request leaves the open one and its typed text untouched.
    if (sheet_) return;
    renaming_ = e;
    auto* sheet = new RenameSheet(m_, e, [this] { closeRename(); });
    showSheet(*sheet);
    sheet_ = Overlay::sheet(this, sheet, [this, sheet] {
        // A dismissal from the overlay is ignored while a rename runs, so the sheet stays to show
        // the outcome.
        if (!sheet->busy()) closeRename();
    });
    sheet->takeFocus();
}

void PrinterScreen::closeRename() {
    renaming_.reset();
    if (sheet_) sheet_->close();
    // Cleared before refresh(), which would otherwise update the sheet being closed.
    sheet_ = nullptr;
    refresh();
}

RenameSheet* PrinterScreen::renameSheet() const {
    return sheet_ ? static_cast<RenameSheet*>(sheet_->content()) : nullptr;
}

} // namespace orlix
