// The floating panels' common frame while each panel's own look is still to come: a white box of
// radius 14 with the card-line outline, a title in the fact-label grey, and a scrolling column of
// rows. Sized by its owner (width, maximum height) or, with no width given, by its rows.
#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orlix {

class PanelFrame : public QWidget {
    Q_OBJECT

public:
    explicit PanelFrame(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Removes every row (deleted later, never inside its own signal).
    void clearRows();
    void addRow(QWidget* row);
    // Fits the frame: `width` 0 takes the rows' own width; the height is the rows' up to `maxHeight`.
    void fit(int width, int maxHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click on the panel stays in the panel (it would otherwise reach the backdrop behind it).
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* title_;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* rows_;
};

} // namespace orlix
