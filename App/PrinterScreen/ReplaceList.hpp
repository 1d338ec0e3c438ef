// The replace list, in a popover under a new printer's Replace button: a heading and one row per
// printer of the book (its name and serial). A row asks for a confirmation; confirming gives the new
// serial to that printer, shows it and closes the list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QMessageBox>
#include <QPointer>

#include "App/PrinterScreen/HeadedList.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"

namespace orlix {

class Model;

class ReplaceList : public HeadedList {
    Q_OBJECT

public:
    // `replace` binds the serial to the chosen number; `close` closes the list.
    ReplaceList(Model& m, std::string serial, std::function<void(std::int64_t)> replace, std::function<void()> close,
                QWidget* parent = nullptr);
    ~ReplaceList() override;

    void refresh();

    const std::string& serial() const { return serial_; }
    const std::optional<PrinterEntry>& asking() const { return asking_; }
    ListRow* row(std::int64_t number) const;
    QMessageBox* confirmation() const { return box_; }

    static constexpr int minWidth = 320;

private:
    void ask(const PrinterEntry& e);

    Model& m_;
    std::string serial_; // the new printer's serial
    std::function<void(std::int64_t)> replace_;
    std::function<void()> close_;
    std::optional<PrinterEntry> asking_;    // the entry whose replacement is being confirmed
    std::map<std::int64_t, ListRow*> rows_; // by printer number
    QPointer<QMessageBox> box_;
};

} // namespace orlix
