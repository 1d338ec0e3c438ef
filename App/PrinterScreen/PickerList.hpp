// The printer picker, shown in a popover under the current printer's name: a heading with the
// number of printers, one row per printer of the book (its state, its cable, "On show" on the one the
// window shows) and one row per plugged-in printer the book does not know. A printer row closes the
// list and shows that printer; a new printer's row only closes it (new printers are bound on the
// new-printer card). Rows are kept by printer number or serial and updated in place.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "App/PrinterScreen/HeadedList.hpp"
#include "App/PrinterScreen/ListRow.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"

namespace orlix {

class Model;

class PickerList : public HeadedList {
    Q_OBJECT

public:
    PickerList(Model& m, std::function<void()> close, QWidget* parent = nullptr);

    void refresh();

    ListRow* entryRow(std::int64_t number) const;
    ListRow* serialRow(const std::string& serial) const;

    static constexpr int minWidth = 460;

private:
    // What the row of a book entry shows.
    ListRow::Fields entryFields(const PrinterEntry& e, bool isCurrent) const;

    Model& m_;
    std::function<void()> close_;
    std::map<std::int64_t, ListRow*> entries_; // by printer number
    std::map<std::string, ListRow*> serials_;  // new printers, by serial
};

} // namespace orlix
