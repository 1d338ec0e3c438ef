// The printer tab: which printer the window shows and what is known about it. In a vertical scroll
// area: the current-printer card (tile, name button that opens the printer picker, rename and remove),
// the new-printer card while an unknown printer is plugged in, and either the selected printer's two
// fact cards or the install card (no printer yet, or CUPS lost the selected printer's queue). Every
// change goes through the model; set-up results come back as an alert. Made new each time the tab
// comes to be shown, so its own state starts cleared; refresh() reads the model afresh.
#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QMessageBox>
#include "App/Overlays/Overlay.hpp"

#include "App/Cups/SetupResult.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace orlix {

class CurrentCard;
class InstallCard;
class Model;
class NewPrinterCard;
class PickerList;
class RenameSheet;
class FactCard;

class PrinterScreen : public QWidget {
    Q_OBJECT

public:
    explicit PrinterScreen(Model& m, QWidget* parent = nullptr);
    ~PrinterScreen() override;

    // How a printer set-up action's result reads as the title of the alert that the printer tab, the
    // new-printer card and the settings tab show: none for done (no alert), the declined text, or the
    // failed text with the failure's own words on the next line.
    static std::optional<QString> say(const SetupResult& result);

    // Reads the model and shows it (rows and cards kept and updated in place).
    void refresh();

    // ---- the screen's state, for the cards it hosts and for tests ----
    // An administrator action started here runs (or one started anywhere, when the screen was made).
    bool busy() const;
    void setBusy(bool busy);
    // Shows the message alert with this text (none shows nothing).
    void setMessage(std::optional<QString> text);
    const std::optional<QString>& message() const { return message_; }
    bool pickerOpen() const { return picker_ != nullptr; }
    void setPicker(bool open);
    const std::optional<PrinterEntry>& renaming() const { return renaming_; }
    const std::optional<PrinterEntry>& removing() const { return removing_; }

    // ---- the pieces, for tests ----
    CurrentCard* currentCard() const { return current_; }
    NewPrinterCard* newPrinterCard() const { return newCard_; }
    InstallCard* installCard() const { return install_; }
    FactCard* printerCard() const { return printerCard_; }
    FactCard* cableCard() const { return cableCard_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QMessageBox* messageBox() const { return messageBox_; }
    QMessageBox* removeBox() const { return removeBox_; }
    Overlay* pickerOverlay() const { return picker_; }
    PickerList* pickerList() const;
    Overlay* renameOverlay() const { return sheet_; }
    RenameSheet* renameSheet() const;

private:
    void nameClicked();
    void askRemove();
    void openRemoveBox();
    QString removeText(const PrinterEntry& e) const;
    void remove(const PrinterEntry& e);
    void install();
    void openRename(const PrinterEntry& e);
    // Gives the rename sheet this screen's direction and shows it again.
    void showSheet(RenameSheet& sheet);
    void closeRename();

    Model& m_;
    // The screen's own state; cleared whenever a new screen is made.
    bool busy_ = false;                    // an administrator action started here runs
    std::optional<QString> message_;       // the message alert's text while it shows
    std::optional<PrinterEntry> renaming_; // the printer the rename sheet is open for
    std::optional<PrinterEntry> removing_; // the printer whose removal is being confirmed

    QScrollArea* scroll_;
    QVBoxLayout* column_;
    CurrentCard* current_;
    NewPrinterCard* newCard_;
    InstallCard* install_;
    QWidget* specs_;
    FactCard* printerCard_;
    FactCard* cableCard_;
    QPointer<QMessageBox> messageBox_;
    QPointer<QMessageBox> removeBox_;
    QPointer<Overlay> picker_; // the picker's popover while it is open
    QPointer<Overlay> sheet_;  // the rename sheet while it is open
};

} // namespace orlix
