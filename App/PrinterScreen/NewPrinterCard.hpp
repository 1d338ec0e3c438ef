// The pale amber card of the printer tab with one block per plugged-in printer the book does not
// know. A block offers Use (give the serial to a printer that waits for one; no administrator), Add
// (a new CUPS queue under the next free number; administrator) and, when no printer waits, Replace
// (give the serial to a printer chosen in the replace list, after a confirmation). It shares the
// screen's busy flag and message alert; blocks are kept by serial and updated in place.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>
#include "App/Overlays/Overlay.hpp"
#include "OrlixCore/Service/PrinterEntry.hpp"

class QLabel;
class QVBoxLayout;

namespace orlix {

class Model;
class PrinterScreen;
class ReplaceList;
class ZavrenButton;

class NewPrinterCard : public QWidget {
    Q_OBJECT

public:
    NewPrinterCard(Model& m, PrinterScreen& screen, QWidget* parent = nullptr);
    ~NewPrinterCard() override;

    void refresh();

    // The serial whose replace list is open.
    const std::optional<std::string>& replacing() const { return replacing_; }
    void setReplacing(std::optional<std::string> serial);

    // ---- for tests ----
    std::vector<std::string> serials() const;
    // The block's buttons in order (Use…, Add, Replace when shown).
    std::vector<ZavrenButton*> buttons(const std::string& serial) const;
    QLabel* subText(const std::string& serial) const;
    Overlay* replaceOverlay() const { return popover_; }
    ReplaceList* replaceList() const;

    // The actions, as the buttons run them.
    void use(std::int64_t number, const std::string& serial);
    void add(const std::string& serial);
    void replace(std::int64_t number, const std::string& serial);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Block;
    // What a refresh shows, read from the model once.
    struct Shown {
        std::vector<std::string> unknown;         // the new serials, in order
        std::vector<PrinterEntry> waiting;        // the entries without a serial
        std::vector<std::int64_t> waitingNumbers; // their numbers
        bool enabled = true;                      // no set-up runs
    };

    Shown derive() const;
    // Drops the blocks (and the open replace list) of serials that are no longer new.
    void dropGone(const std::vector<std::string>& unknown);
    Block* makeBlock();
    void rebuildButtons(Block& block, const std::string& serial, const Shown& shown);
    void showBlock(Block& block, const std::string& serial, const Shown& shown);

    Model& m_;
    PrinterScreen& screen_;
    std::optional<std::string> replacing_; // the serial whose replace list is open
    QVBoxLayout* column_;
    std::map<std::string, Block*> blocks_; // by serial
    std::vector<std::string> order_;       // serials in the order shown
    QPointer<Overlay> popover_;            // the replace list's popover
};

} // namespace orlix
