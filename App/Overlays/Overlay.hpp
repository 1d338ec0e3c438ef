// The floating pieces the printer tab uses, inside the window and above everything in it (never separate
// windows): a popover under an anchor (the printer picker, the replace list) and a sheet centred on a
// dimmed backdrop (the rename sheet). A popover takes at most the room below its anchor in the
// window and scrolls what does not fit; a click outside it or Escape dismisses it. A sheet is
// dismissed by Escape only. Dismissal is reported to the owner, who closes the overlay.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace orlix {

class Overlay : public QWidget {
    Q_OBJECT

public:
    enum class Kind { popover, sheet };

    // Opens `content` under `anchor` in the anchor's window; `dismissed` runs on a click outside or Escape.
    static Overlay* popover(QWidget* anchor, QWidget* content, std::function<void()> dismissed);
    // Opens `content` centred over `host`'s window on a dimmed backdrop; `dismissed` runs on Escape.
    static Overlay* sheet(QWidget* host, QWidget* content, std::function<void()> dismissed);

    // Hides the overlay now and deletes it later (never inside its own event).
    void close();

    Kind kind() const { return kind_; }
    QWidget* content() const { return content_; }
    // The framed area the content shows in (the popover's frame, the sheet's card).
    QWidget* frame() const { return frame_; }
    QScrollArea* scroller() const { return scroll_; }
    // Places the frame again (its content's size or the anchor moved).
    void place();

    static constexpr int margin = 8; // kept free between a popover and the window's edges

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Overlay(Kind kind, QWidget* window, QWidget* anchor, QWidget* content, std::function<void()> dismissed);

    Kind kind_;
    QPointer<QWidget> anchor_;      // the popover hangs under it
    QWidget* content_;              // owned through the frame
    QWidget* frame_;                // the white box
    QScrollArea* scroll_ = nullptr; // the popover's scrolling area
    std::function<void()> dismissed_;
};

} // namespace orlix
