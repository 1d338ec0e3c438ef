// The selectable row of the printer picker and the replace list: a printer tile, the name with its
// secondary text after it on one line, a second line with the USB chip and a state dot with its
// text, and a pill at the trailing end. The whole padded row is a bezel-less button; the pointer
// over it tints it, and the current printer's row is tinted and has the accent tile.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QAbstractButton>
#include <QColor>

class QHBoxLayout;

namespace orlix {

class LineText;
class Pill;
class PrinterTile;

class ListRow : public QAbstractButton {
    Q_OBJECT

public:
    struct Fields {
        QString name;
        QString sub;
        bool current = false;
        bool usb = false;
        std::optional<QColor> dot;
        std::optional<QString> state;
        std::optional<std::pair<QString, QColor>> pill;
    };

    ListRow(std::function<void()> action, QWidget* parent = nullptr);

    void set(const Fields& fields);
    const Fields& fields() const { return fields_; }
    bool hover() const { return hover_; }
    // The background the row shows now (none: not filled).
    std::optional<QColor> background() const;
    // The state dot and the USB chip are shown.
    bool showsDot() const;
    bool showsUsb() const;
    Pill* pill() const { return pill_; }
    PrinterTile* tile() const { return tile_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Fields fields_;
    bool hover_ = false; // the pointer is over the row
    PrinterTile* tile_;
    QWidget* firstLine_;
    QWidget* secondLine_;
    QWidget* usb_;
    QWidget* dot_;
    LineText* state_;
    Pill* pill_;
};

} // namespace orlix
