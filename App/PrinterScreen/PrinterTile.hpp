// The square tile with the printer glyph that stands for a printer: on the current-printer card, in
// the picker's rows and on the new-printer card. Either the accent gradient (purple at the top to
// deep at the bottom) or a flat fill, with the glyph centred in its colour.
#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

namespace orlix {

class PrinterTile : public QWidget {
    Q_OBJECT

public:
    // `fill` none: the accent gradient.
    PrinterTile(int side, double radius, int glyphSide, QWidget* parent = nullptr);

    void setLook(std::optional<QColor> fill, const QColor& glyph);
    bool gradient() const { return !fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    int glyphSide_;
    std::optional<QColor> fill_; // none: the gradient
    QColor glyph_ = Qt::white;
};

} // namespace orlix
