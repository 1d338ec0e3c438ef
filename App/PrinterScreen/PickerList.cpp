// Rows are taken out of the column and put back in the order of this refresh, so a row keeps its
// hover while the book and the plugged-in printers change under it.
#include "App/PrinterScreen/PickerList.hpp"

#include "App/L10n/Qt/L10n.hpp"
#include "App/Overlays/PanelTitle.hpp"
#include "App/Model/Model.hpp"
#include "App/PrinterScreen/ListRow.hpp"
#include "App/PrinterScreen/PrinterFacts.hpp"
#include "App/Theme/StateLooks.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// Builds the picker's rows from the model, once on construction and again at each refresh. A
// refresh looks up each printer's row in the maps of the previous pass, makes the ones not found,
// and collects the survivors in new maps along with the wanted order. Rows left out of the new
// maps are dropped, and then the rest are laid out. Clicks read the model afresh instead of
// relying on what the row showed.
PickerList::PickerList(Model& m, std::function<void()> close, QWidget* parent)
    : HeadedList(minWidth, parent), m_(m), close_(std::move(close)) {
    refresh();
}

void PickerList::refresh() {
    const auto entries = m_.entries();
    const auto unknown = m_.unknown();
    const auto current = m_.selected();
    heading()->setText(entries.size() == 1 ? L10n::t("printer.count.one")
                                           : L10n::t("printer.count.n", {QString::number(entries.size())}));

    std::vector<ListRow*> order;
    std::map<std::int64_t, ListRow*> keptEntries;
    for (const auto& e : entries) {
        ListRow* row = entryRow(e.number);
        if (!row) {
            const std::int64_t number = e.number;
            row = new ListRow(
                [this, number] {
                    // Only the number is captured, so the click finds the entry as it is now, or
                    // nothing if it has left the book. Choosing the printer already on show just
                    // closes the list.
                    const auto chosen = m_.entryByNumber(number);
                    const auto shown = m_.selected();
                    if (close_) close_();
                    if (chosen && !(shown && shown->number == chosen->number)) m_.select(*chosen);
                },
                this);
        }
        // With nothing selected, no row is marked as current.
        row->set(entryFields(e, current && current->number == e.number));
        keptEntries[e.number] = row;
        order.push_back(row);
    }
    std::map<std::string, ListRow*> keptSerials;
    for (const auto& serial : unknown) {
        ListRow* row = serialRow(serial);
        if (!row)
            row = new ListRow(
                [this] {
                    if (close_) close_();
                },
                this);
        // Dot and state stay unset, since a printer outside the book has no entry to ask stateOf
        // about.
        ListRow::Fields f;
        f.name = L10n::t("printer.new.title");
        f.sub = QString::fromStdString(serial);
        f.usb = true;
        f.pill = std::make_pair(L10n::t("printer.new.pill"), Zavren::busy);
        row->set(f);
        keptSerials[serial] = row;
        order.push_back(row);
    }
    // Rows whose printer went away go; the others are laid out again in this order.
    dropGone(entries_, keptEntries);
    // The old maps have to be compared before they are replaced below. With rows 1 and 2 before
    // and printers 2 and 3 now, the kept map holds 2 and 3, and row 1 is the one to go.
    dropGone(serials_, keptSerials);
    entries_ = std::move(keptEntries);
    serials_ = std::move(keptSerials);
    lay(order);
}

// Starts from empty fields, so a row that is no longer current loses its pill when the result is
// set. An entry without a serial shows the unbound text and no USB chip, and the model is not
// asked about its connection.
ListRow::Fields PickerList::entryFields(const PrinterEntry& e, bool isCurrent) const {
    const PrinterState state = m_.stateOf(e);
    ListRow::Fields f;
    f.name = QString::fromStdString(e.queueName);
    f.sub = e.serial.empty() ? L10n::t("printer.unbound") : QString::fromStdString(e.serial);
    f.current = isCurrent;
    f.usb = !e.serial.empty() && m_.isConnected(e.serial);
    f.dot = StateLooks::printer(state.kind).dot;
    f.state = L10n::cut(L10n::t(state.titleKey));
    if (isCurrent) f.pill = std::make_pair(L10n::t("printer.shown"), Zavren::good);
    return f;
}

// Null means no row yet, which is how refresh knows to make one.
ListRow* PickerList::entryRow(std::int64_t number) const {
    const auto it = entries_.find(number);
    return it == entries_.end() ? nullptr : it->second;
}

ListRow* PickerList::serialRow(const std::string& serial) const {
    const auto it = serials_.find(serial);
    return it == serials_.end() ? nullptr : it->second;
}

} // namespace orlix
