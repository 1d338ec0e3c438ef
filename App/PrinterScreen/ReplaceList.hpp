// The replace list, in a popover under a new printer's Replace button: a heading and one row per
// printer of the book (its name and serial). A row asks for a confirmation; confirming gives the new
// serial to that printer, shows it and closes the list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>
#include <QMessageBox>

#include "OrlixCore/Service/PrinterEntry.hpp"

class QLabel;
class QVBoxLayout;

namespace orlix {

class ListRow;
class Model;

class ReplaceList : public QWidget {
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
    QLabel* heading() const { return heading_; }

    static constexpr int minWidth = 320;

private:
    void ask(const PrinterEntry& e);

    Model& m_;
    std::string serial_;                            // the new printer's serial
    std::function<void(std::int64_t)> replace_;
    std::function<void()> close_;
    std::optional<PrinterEntry> asking_;            // the entry whose replacement is being confirmed
    QLabel* heading_;
    QVBoxLayout* column_;
    std::map<std::int64_t, ListRow*> rows_;         // by printer number
    QPointer<QMessageBox> box_;
};

}  // namespace orlix
