// Calls on one animated widget at every display frame (about 60 a second) while it is shown and its
// owner wants it moving; stopped otherwise, so a hidden or still view costs nothing. Each paint reads
// the time from FrameClock; the ticker only asks for the paints (or lets the widget decide whether the
// frame needs one). Every ticker runs off one shared timer, so the window is drawn once per frame.
#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

class QWidget;

namespace orlix {

class FrameTicker : public QObject {
    Q_OBJECT

public:
    // `onFrame` runs at each frame; by default it asks the widget to paint.
    explicit FrameTicker(QWidget& widget, std::function<void()> onFrame = {});
    ~FrameTicker() override;

    // Whether the owner wants frames (the widget must also be visible for them to come).
    void setWanted(bool wanted);
    bool running() const;

    static constexpr int intervalMs = 16;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Frames;
    void follow();

    QWidget& widget_;
    std::function<void()> onFrame_;
    bool wanted_ = true;
};

} // namespace orlix
