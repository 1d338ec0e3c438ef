// The sheet in which a person renames one printer: the name every print dialog shows for its CUPS
// queue. The name is checked while it is typed (counted in user-perceived characters against 40,
// refused characters, names other printers have) and saved through the model's rename, which asks
// for administrator permission; a declined or failed rename keeps the sheet open with its message.
// The printer tab's refresh gives it the tab's direction and shows it again in a new language.
#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "OrlixCore/Service/PrinterEntry.hpp"

class QLabel;
class QLineEdit;

namespace orlix {

class Model;
class LineText;
class ZavrenButton;

class RenameSheet : public QWidget {
    Q_OBJECT

public:
    RenameSheet(Model& m, PrinterEntry entry, std::function<void()> close, QWidget* parent = nullptr);

    // The name to save and its first problem (none when it may be saved), as the rules read the field.
    std::string wanted() const;
    std::optional<QString> problem() const;
    // What the message line shows, none when it shows nothing.
    std::optional<QString> shownMessage() const;
    bool busy() const { return busy_; }
    const PrinterEntry& entry() const { return entry_; }

    QLineEdit* field() const { return field_; }
    QLabel* counter() const { return counter_; }
    QLabel* messageLabel() const { return message_; }
    // The printer's name and serial, on one line cut at its end.
    LineText* printerLine() const { return printerLine_; }
    ZavrenButton* cancelButton() const { return cancel_; }
    ZavrenButton* saveButton() const { return save_; }

    // Puts the keyboard focus in the field.
    void takeFocus();
    // Shows the state again (the field, the language).
    void refresh();

    static constexpr int width = 440;

private:
    void save();

    Model& m_;
    PrinterEntry entry_; // the printer being renamed
    std::function<void()> close_;
    bool busy_ = false;            // a rename runs
    std::optional<QString> error_; // the last declined or failed rename's message

    QLabel* title_;
    LineText* printerLine_;
    QLabel* label_;
    QLineEdit* field_;
    QLabel* counter_;
    QLabel* hint_;
    QLabel* message_;
    ZavrenButton* cancel_;
    ZavrenButton* save_;
};

} // namespace orlix
