// The confirmation is a window-modal message box answered through `finished`; however it goes, the
// question is over.
#include "App/PrinterScreen/ReplaceList.hpp"

#include <QMessageBox>
#include <QPushButton>

#include "App/L10n/Qt/L10n.hpp"
#include "App/Overlays/PanelTitle.hpp"
#include "App/Model/Model.hpp"
#include "App/PrinterScreen/ListRow.hpp"
#include "App/Theme/Alerts.hpp"

namespace orlix {

// Lists the known printers so that one can be chosen to take over a new printer's serial.
// refresh() matches rows to the model's entries by number, reusing those that exist. A click goes
// to ask(), which remembers the entry and opens a question, and only its confirm button leads to
// replace_ with that entry's number.
ReplaceList::ReplaceList(Model& m, std::string serial, std::function<void(std::int64_t)> replace,
                         std::function<void()> close, QWidget* parent)
    : HeadedList(minWidth, parent),
      m_(m),
      serial_(std::move(serial)),
      replace_(std::move(replace)),
      close_(std::move(close)) {
    refresh();
}

ReplaceList::~ReplaceList() {
    // The box belongs to the window, not to this list, so it would otherwise stay open after the
    // list is gone.
    if (box_) box_->deleteLater();
}

void ReplaceList::refresh() {
    heading()->setText(L10n::t("printer.replace.head"));
    std::map<std::int64_t, ListRow*> kept;
    std::vector<ListRow*> order;
    for (const auto& e : m_.entries()) {
        ListRow* row = this->row(e.number);
        if (!row) {
            const std::int64_t number = e.number;
            row = new ListRow(
                [this, number] {
                    // The row holds only the number and looks the entry up at the click, so it
                    // asks with current data and does nothing if the printer has gone.
                    if (auto entry = m_.entryByNumber(number)) ask(*entry);
                },
                this);
        }
        ListRow::Fields f;
        f.name = QString::fromStdString(e.queueName);
        f.sub = e.serial.empty() ? L10n::t("printer.unbound")
                                 : L10n::t("printer.serial.fmt", {QString::fromStdString(e.serial)});
        row->set(f);
        kept[e.number] = row;
        order.push_back(row);
    }
    // Has to run while rows_ still holds the old rows, as it compares them with those kept.
    dropGone(rows_, kept);
    rows_ = std::move(kept);
    lay(order);
}

ListRow* ReplaceList::row(std::int64_t number) const {
    const auto it = rows_.find(number);
    return it == rows_.end() ? nullptr : it->second;
}

void ReplaceList::ask(const PrinterEntry& e) {
    // One question at a time; a further click must not change asking_ under an open box.
    if (box_) return;
    asking_ = e;
    // The old printer's serial leaves its queue: a question that Return does not confirm.
    const Alerts::Question question =
        Alerts::ask(window(), L10n::t("printer.new.replace"),
                    L10n::t("printer.replace.ask",
                            {QString::fromStdString(e.queueName), QString::fromStdString(serial_),
                             e.serial.empty() ? L10n::none() : QString::fromStdString(e.serial)}),
                    L10n::t("printer.replace.yes"), L10n::t("dialog.cancel"), false);
    QMessageBox* box = question.box;
    box->setLayoutDirection(layoutDirection());
    QPushButton* yes = question.confirm;
    const QPointer<ReplaceList> self(this);
    // The box is its own context, so it gets deleted even when the list has gone first.
    connect(box, &QMessageBox::finished, box, [self, box, yes] {
        box->deleteLater();
        if (!self) return;
        self->box_.clear();
        const bool confirmed = box->clickedButton() == yes;
        const auto entry = self->asking_;
        // Cleared before replace_ is called, which may end this list.
        self->asking_.reset();
        if (confirmed && entry && self->replace_) self->replace_(entry->number);
    });
    box_ = box;
    box->open();
}

} // namespace orlix
