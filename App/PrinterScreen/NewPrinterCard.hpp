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
#include "App/PrinterScreen/Overlay.hpp"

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

    Model& m_;
    PrinterScreen& screen_;
    std::optional<std::string> replacing_; // the serial whose replace list is open
    QVBoxLayout* column_;
    std::map<std::string, Block*> blocks_; // by serial
    std::vector<std::string> order_;       // serials in the order shown
    QPointer<Overlay> popover_;            // the replace list's popover
};

} // namespace orlix
