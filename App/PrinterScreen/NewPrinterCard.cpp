// One block per new serial, in the order of Model::unknown. A refresh derives what to show, drops the
// blocks of serials no longer new, makes a block's buttons again when the waiting entries change
// (their Use buttons follow them), then updates texts and states.
#include "App/PrinterScreen/NewPrinterCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Model/Model.hpp"
#include "App/Overlays/Overlay.hpp"
#include "App/PrinterScreen/PrinterScreen.hpp"
#include "App/PrinterScreen/PrinterTile.hpp"
#include "App/PrinterScreen/ReplaceList.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/TextStyles.hpp"
#include "App/Theme/Zavren.hpp"
#include "App/Theme/ZavrenButton.hpp"

namespace orlix {

// Ties each new serial to a plain record of widget pointers. The card's map owns the record and
// Qt's parent chain owns the widgets, so a serial that goes away needs both released. A refresh
// reads the model and the busy flag once, through derive, and hands that snapshot to the later
// steps, so the buttons, texts and enabled states of one pass agree. The buttons lead to use, add
// or setReplacing; the last opens a popover under the Replace button, and the printer chosen there
// comes back through replace. The card holds at most one such popover.
struct NewPrinterCard::Block {
    QWidget* widget = nullptr;
    QLabel* title = nullptr;
    QLabel* sub = nullptr;
    QHBoxLayout* buttonRow = nullptr;
    std::vector<std::int64_t> waitingShown; // the waiting entries the Use buttons stand for
    bool made = false;                      // buttons made at least once
    std::vector<ZavrenButton*> uses;
    ZavrenButton* add = nullptr;
    ZavrenButton* replace = nullptr;
};

NewPrinterCard::NewPrinterCard(Model& m, PrinterScreen& screen, QWidget* parent)
    : QWidget(parent), m_(m), screen_(screen) {
    // With Maximum as the vertical policy the size hint is the upper limit, so spare height in the
    // parent's layout does not stretch the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(12);
}

// The popover's callbacks hold this card, so it is closed while the members still exist. Deleting
// a Block frees only the record; its widgets are children of the card and go with it.
NewPrinterCard::~NewPrinterCard() {
    if (popover_) popover_->close();
    for (auto& [serial, block] : blocks_) delete block;
}

void NewPrinterCard::refresh() {
    const Shown shown = derive();
    dropGone(shown.unknown);
    int at = 0;
    for (const auto& serial : shown.unknown) {
        // The lookup inserts a null pointer for a serial seen for the first time, and the
        // reference writes the new block straight into the map.
        Block*& block = blocks_[serial];
        if (!block) block = makeBlock();
        // The made flag matters when no printer waits: a fresh block's empty waitingShown already
        // equals the empty waitingNumbers, so without the flag it would never get buttons.
        if (!block->made || block->waitingShown != shown.waitingNumbers) rebuildButtons(*block, serial, shown);
        showBlock(*block, serial, shown);
        // Taking the widget out and putting it back at the running index makes the column follow
        // the model's order. With A, B on screen and B, A wanted, B goes to 0 and then A to 1.
        // Leaving the layout does not destroy the widget.
        column_->removeWidget(block->widget);
        column_->insertWidget(at++, block->widget);
        block->widget->show();
    }
    // The map sorts by serial, so the displayed order has to be kept apart: B, A in the model
    // would read back from blocks_ as A, B.
    order_ = shown.unknown;
    if (popover_) {
        if (auto* list = replaceList()) list->refresh();
        popover_->place();
    }
}

// waiting and waitingNumbers are filled in step, so an index means the same entry in both. If
// entries 2 and 3 of three have no serial, waitingNumbers is {2, 3} and the Use button at index 0
// stands for entry 2.
NewPrinterCard::Shown NewPrinterCard::derive() const {
    Shown shown;
    shown.unknown = m_.unknown();
    for (const auto& e : m_.entries()) {
        if (!e.serial.empty()) continue;
        shown.waiting.push_back(e);
        shown.waitingNumbers.push_back(e.number);
    }
    shown.enabled = !screen_.busy();
    return shown;
}

void NewPrinterCard::dropGone(const std::vector<std::string>& unknown) {
    const auto isNew = [&](const std::string& serial) {
        return std::find(unknown.begin(), unknown.end(), serial) != unknown.end();
    };
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (!isNew(it->first)) {
            // The widget lives on until the event loop deletes it, so it is hidden at once to take
            // no room in the column meanwhile.
            it->second->widget->hide();
            it->second->widget->deleteLater();
            delete it->second;
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
    // This closes the list of a serial that has just been dropped. The button it hangs under still
    // exists here, because deleteLater has not yet taken effect.
    if (replacing_ && !blocks_.count(*replacing_) && !isNew(*replacing_)) setReplacing(std::nullopt);
}

// The block comes back without texts or buttons. rebuildButtons has to run before showBlock, which
// uses the add pointer without a null check.
NewPrinterCard::Block* NewPrinterCard::makeBlock() {
    auto* block = new Block;
    block->widget = new QWidget(this);
    auto* row = new QHBoxLayout(block->widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new PrinterTile(36, 10, 20, block->widget);
    // The floating-point literal gives an opacity of about 0.15; an integer division would give 0.
    tile->setLook(withOpacity(Zavren::busy, 38.0 / 255), Zavren::amberText);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    block->title = TextStyles::label(14, QFont::DemiBold, Zavren::amberText, block->widget);
    column->addWidget(block->title);
    block->sub = TextStyles::muted(QString(), block->widget, 12);
    block->sub->setWordWrap(true);
    column->addWidget(block->sub);
    column->addSpacing(8);
    block->buttonRow = new QHBoxLayout();
    block->buttonRow->setSpacing(10);
    column->addLayout(block->buttonRow);
    row->addLayout(column, 1);
    return block;
}

// Emptying the row deletes layout items only, the trailing stretch included, so the buttons are
// released separately. deleteLater keeps a button alive if this runs inside its own click. The new
// callbacks hold copies of the number and serial, as the snapshot ends with the refresh.
void NewPrinterCard::rebuildButtons(Block& block, const std::string& serial, const Shown& shown) {
    for (auto* b : block.uses) {
        b->hide();
        b->deleteLater();
    }
    block.uses.clear();
    for (ZavrenButton* gone : {block.add, block.replace}) {
        if (!gone) continue;
        gone->hide();
        gone->deleteLater();
    }
    // Replace is made again only when no printer waits, so the old pointer has to be cleared; add
    // is overwritten below in either case.
    block.replace = nullptr;
    while (block.buttonRow->count() > 0) delete block.buttonRow->takeAt(0);
    for (const auto& e : shown.waiting) {
        const std::int64_t number = e.number;
        auto* use = new ZavrenButton(
            QString(), {.enabled = shown.enabled}, [this, number, serial] { this->use(number, serial); }, block.widget);
        block.uses.push_back(use);
        block.buttonRow->addWidget(use);
    }
    // Add is the primary button only when there is no waiting printer to give the serial to.
    const bool none = shown.waiting.empty();
    block.add = new ZavrenButton(
        QString(), {.primary = none, .enabled = shown.enabled}, [this, serial] { add(serial); }, block.widget);
    block.buttonRow->addWidget(block.add);
    if (none) {
        block.replace = new ZavrenButton(
            QString(), {.primary = false, .enabled = shown.enabled}, [this, serial] { setReplacing(serial); },
            block.widget);
        block.buttonRow->addWidget(block.replace);
    }
    block.buttonRow->addStretch(1);
    // The replace list hung under a button that is gone.
    if (replacing_ == serial && popover_) {
        // The list is not moved to a Replace button made just now; it closes and has to be opened
        // again.
        popover_->close();
        popover_ = nullptr;
        replacing_.reset();
    }
    // Only the numbers are remembered. A renamed queue therefore keeps its button, and showBlock
    // gives it the new name.
    block.waitingShown = shown.waitingNumbers;
    block.made = true;
}

void NewPrinterCard::showBlock(Block& block, const std::string& serial, const Shown& shown) {
    block.title->setText(L10n::t("printer.new.title"));
    block.sub->setText(L10n::t("printer.serial.fmt", {QString::fromStdString(serial)}) + L10n::separator() +
                       (shown.waiting.empty() ? L10n::t("printer.new.sub") : L10n::t("printer.new.sub.bind")));
    // Buttons and waiting entries are matched by position, which holds because rebuildButtons made
    // the buttons from the same list of numbers.
    for (std::size_t i = 0; i < block.uses.size() && i < shown.waiting.size(); ++i) {
        block.uses[i]->setText(L10n::t("printer.new.use", {QString::fromStdString(shown.waiting[i].queueName)}));
        block.uses[i]->setEnabled(shown.enabled);
        // Tells the layout to ask for the size again, since the text varies with the queue name
        // and the language.
        block.uses[i]->updateGeometry();
    }
    block.add->setText(L10n::t("printer.new.add"));
    block.add->setEnabled(shown.enabled);
    block.add->updateGeometry();
    if (block.replace) {
        block.replace->setText(L10n::t("printer.new.replace"));
        block.replace->setEnabled(shown.enabled);
        block.replace->updateGeometry();
    }
}

// Asking for the serial already open does nothing while its popover exists, but opens the list
// again if the popover has gone. Another serial closes the current list first, and nullopt only
// closes.
void NewPrinterCard::setReplacing(std::optional<std::string> serial) {
    if (serial == replacing_ && (popover_ || !serial)) return;
    if (popover_) popover_->close();
    popover_ = nullptr;
    replacing_ = serial;
    if (!serial) return;
    const auto it = blocks_.find(*serial);
    // Without a Replace button, as when some printer waits for a serial, there is nothing to hang
    // the list under. The reset keeps replacing() from naming a list that is not open.
    if (it == blocks_.end() || !it->second->replace) {
        replacing_.reset();
        return;
    }
    const std::string s = *serial;
    auto* list = new ReplaceList(
        m_, s, [this, s](std::int64_t number) { replace(number, s); }, [this] { setReplacing(std::nullopt); });
    popover_ = Overlay::popover(it->second->replace, list, [this] { setReplacing(std::nullopt); });
    popover_->setLayoutDirection(layoutDirection());
    popover_->place();
}

// The cast relies on setReplacing being the one place that opens the popover, with a ReplaceList
// as its content.
ReplaceList* NewPrinterCard::replaceList() const {
    return popover_ ? static_cast<ReplaceList*>(popover_->content()) : nullptr;
}

void NewPrinterCard::use(std::int64_t number, const std::string& serial) {
    m_.replace(number, serial);
    // The entry is looked up after the change, so the selection is made from what the model holds
    // then; a number no longer found selects nothing.
    if (const auto entry = m_.entryByNumber(number)) m_.select(*entry);
}

void NewPrinterCard::add(const std::string& serial) {
    if (screen_.busy()) return;
    screen_.setBusy(true);
    // The callback can outlive this card, so it captures no this: the screen is held by a QPointer
    // that turns null when the screen is destroyed, and the serial is a copy. The model is a plain
    // pointer and has to outlive the set-up.
    const QPointer<PrinterScreen> screen(&screen_);
    Model* m = &m_;
    m_.addPrinter(serial, [screen, m, serial](SetupResult result) {
        // The printer is chosen whether or not this screen still shows.
        if (const auto entry = m->entryBySerial(serial)) m->select(*entry);
        if (!screen) return;
        screen->setBusy(false);
        screen->setMessage(PrinterScreen::say(result));
    });
}

void NewPrinterCard::replace(std::int64_t number, const std::string& serial) {
    m_.replace(number, serial);
    if (const auto entry = m_.entryByNumber(number)) m_.select(*entry);
    // Closing comes last because serial refers to the copy held by the list's own callback, and
    // should not be used once the list may be gone.
    setReplacing(std::nullopt);
}

std::vector<std::string> NewPrinterCard::serials() const { return order_; }

std::vector<ZavrenButton*> NewPrinterCard::buttons(const std::string& serial) const {
    std::vector<ZavrenButton*> shown;
    // find is used because indexing the map would add a null block for an unknown serial; such a
    // serial gives an empty result.
    const auto it = blocks_.find(serial);
    if (it == blocks_.end()) return shown;
    shown = it->second->uses;
    shown.push_back(it->second->add);
    if (it->second->replace) shown.push_back(it->second->replace);
    return shown;
}

QLabel* NewPrinterCard::subText(const std::string& serial) const {
    const auto it = blocks_.find(serial);
    return it == blocks_.end() ? nullptr : it->second->sub;
}

void NewPrinterCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Painting::roundedBox(painter, QRectF(rect()), 12, hexColor(0xFFFDF7EE), hexColor(0x66E88A1A), 1.2);
}

} // namespace orlix
