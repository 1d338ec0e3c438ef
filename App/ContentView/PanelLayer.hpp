// The layer over everything below the header while a panel is open: a transparent backdrop that takes
// every click that reaches it, and the open panel 4 points below its top edge (90 below the window's)
// and 19 points in from its trailing edge.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

namespace orlix {

class PanelLayer : public QWidget {
    Q_OBJECT

public:
    PanelLayer(std::function<void()> onBackdrop, QWidget* parent = nullptr);

    // Takes `panel` as the one panel shown (the one before goes); null shows none.
    void hold(QWidget* panel);
    QWidget* panel() const { return panel_; }
    // Places the panel at its top-trailing spot.
    void place();

    static constexpr int top = 86;      // the header stays usable above the layer
    static constexpr int panelTop = 90; // the panel's top edge in the window
    static constexpr int inset = 19;    // the panel's distance from the trailing edge

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> onBackdrop_;
    QPointer<QWidget> panel_;
};

} // namespace orlix
