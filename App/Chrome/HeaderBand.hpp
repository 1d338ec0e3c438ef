// The 86-point header across the top of the window: a purple gradient band with four faint rings and a
// sheen that crosses it every 9 seconds, our logo, "Orlix" over "MONO LASER PRINTER", and at its
// trailing end the jobs button, the notice button and the language button. Below 600 points wide it
// takes its compact layout. It shows the figures the root view works out and hands every press back
// through four actions: a button's own, or the band itself (the logo and the title let clicks through
// to it). It keeps no state of its own beyond the figures last shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

namespace orlix {

class HeaderButton;
class HeaderTitle;
class FrameTicker;
class LanguageButton;
class Logo;

struct HeaderFigures {
    QString langName;           // the current language's own name
    QString langCode;           // its code
    std::size_t jobsCount = 0;  // jobs in the jobs panel
    bool jobsHand = false;      // one of them, or its printer, needs a person
    std::int64_t bellCount = 0; // notices not yet seen
};

struct HeaderActions {
    std::function<void()> onJobs;
    std::function<void()> onBell;
    std::function<void()> onLang;
    std::function<void()> onBackground;
};

class HeaderBand : public QWidget {
    Q_OBJECT

public:
    explicit HeaderBand(HeaderActions actions, QWidget* parent = nullptr);

    void show(const HeaderFigures& figures);
    const HeaderFigures& figures() const { return figures_; }

    HeaderButton* jobsButton() const { return jobs_; }
    HeaderButton* bellButton() const { return bell_; }
    LanguageButton* langButton() const { return lang_; }
    Logo* logo() const { return logo_; }
    QWidget* title() const;

    static constexpr int height = 86;
    // Narrower than this (a real number of points), the compact layout.
    static constexpr double compactBelow = 600;
    static bool compactAt(double width) { return width < compactBelow; }
    bool compact() const { return compactAt(width()); }

    // The band at time t (seconds since 2001) on a canvas of `size`, in its own left-to-right
    // coordinates: the gradient, the rings and the sheen.
    static void paintBand(QPainter& painter, QSizeF size, double t);
    // The parts of the band that do not move (gradient and rings), and the sheen at time t.
    static void paintBackground(QPainter& painter, QSizeF size);
    static void paintSheen(QPainter& painter, QSizeF size, double t);
    // The sheen's corners at time t on a band `w` × `h`: top-left, top-right, bottom-right, bottom-left.
    static QPolygonF sheen(double w, double h, double t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Where the sheen's drawing reaches at time t, within the band; empty while it is off the band.
    QRect sheenBounds(double t) const;
    // A frame: the sheen moves to time t, and only the band under its old and new place is drawn again.
    void moveSheen(double t);

private:
    void place();

    HeaderActions actions_;
    HeaderFigures figures_;
    Logo* logo_;
    HeaderTitle* title_;
    HeaderButton* jobs_;
    HeaderButton* bell_;
    LanguageButton* lang_;
    FrameTicker* frames_;  // moves the sheen on every display frame while shown
    double sheenTime_ = 0; // the time of the last frame
    QPixmap background_;   // the gradient and rings at the present size and pixel ratio, drawn once
    QPixmap sheenSprite_;  // the sheen's shape, drawn once for the band's height
};

} // namespace orlix
