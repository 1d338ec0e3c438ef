// The current-printer card at the top of the printer tab: the printer tile, the name button (caption,
// the printer's name with the small triangle when the picker is offered, the count line), and the
// round rename and remove buttons. It shows what it is given and reports clicks; the screen decides.
#pragma once

#include <functional>
#include <optional>

#include "App/Theme/CardSurface.hpp"

#include <QAbstractButton>

class QLabel;

namespace orlix {

class LineText;
class PrinterTile;
class RoundIcon;
class FilledIcon;

class CurrentCard : public CardSurface {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> name; // the name button
        std::function<void()> rename;
        std::function<void()> remove;
    };

    struct Shown {
        QString caption;                  // "Current printer"
        QString name;                     // the printer's name, or the no-printer title
        bool triangle = false;            // the picker is offered
        std::optional<QString> countLine; // none without entries
        bool rename = false;              // the rename button is shown
        bool remove = false;              // the remove button is shown
        QString renameHelp;
        QString removeHelp;
    };

    CurrentCard(Actions actions, QWidget* parent = nullptr);

    void show(const Shown& shown);

    QAbstractButton* nameButton() const { return nameButton_; }
    RoundIcon* renameButton() const { return rename_; }
    RoundIcon* removeButton() const { return remove_; }
    LineText* nameLabel() const { return name_; }
    QLabel* countLabel() const { return count_; }
    FilledIcon* triangle() const { return triangle_; }

private:
    QAbstractButton* nameButton_;
    LineText* caption_;
    LineText* name_;
    FilledIcon* triangle_;
    QLabel* count_;
    RoundIcon* rename_;
    RoundIcon* remove_;
};

} // namespace orlix
