// Children placed by hand in left-to-right coordinates and mirrored for a right-to-left layout; the
// band's canvas itself never mirrors.
#include "App/Chrome/HeaderBand.hpp"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>

#include "App/Chrome/HeaderButton.hpp"
#include "App/Chrome/LanguageButton.hpp"
#include "App/Chrome/Logo.hpp"
#include "App/Theme/DrawnOnce.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/FrameClock.hpp"
#include "App/Theme/FrameTicker.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// "Orlix" over "MONO LASER PRINTER", the same in every language; takes no clicks.
class HeaderTitle : public QWidget {
public:
    // Clicks pass through to the band, which treats them as a press on its background.
    explicit HeaderTitle(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName("headerTitle");
    }
    // Fonts and size change together, and HeaderBand::place calls this before it reads size() to
    // position the title.
    void setCompact(bool compact) {
        name_ = Fonts::system(compact ? 20 : 24, QFont::Bold);
        line_ = Fonts::system(compact ? 8.5 : 9.5, QFont::Bold);
        const QFontMetricsF a(name_);
        const QFontMetricsF b(line_);
        // The width is that of the wider line, rounded up with 2 points to spare; the height is
        // both lines with the 2-point gap that paintEvent leaves between them.
        setFixedSize(static_cast<int>(std::ceil(std::max(a.horizontalAdvance(name), b.horizontalAdvance(line)))) + 2,
                     static_cast<int>(std::ceil(a.height() + 2 + b.height())));
        update();
    }

    static constexpr const char* name = "Orlix";
    static constexpr const char* line = "MONO LASER PRINTER";

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The look names what the drawing depends on besides the widget itself. The size of the
        // name is enough for both fonts, since setCompact changes them as a pair.
        const QString look = QString::number(name_.pointSizeF()) + (Mirror::rightToLeft(*this) ? "r" : "l");
        picture_.paint(painter, *this, look, [this](QPainter& p) {
            const QFontMetricsF a(name_);
            const QFontMetricsF b(line_);
            const Qt::Alignment leading = Mirror::leading(*this) | Qt::AlignTop;
            Painting::oneLine(p, QRectF(0, 0, width(), a.height()), QString::fromLatin1(name), name_, Qt::white,
                              leading);
            Painting::oneLine(p, QRectF(0, a.height() + 2, width(), b.height()), QString::fromLatin1(line), line_,
                              hexColor(0xDCFFFFFF), leading);
        });
    }

private:
    QFont name_;
    QFont line_;
    DrawnOnce picture_;
};

HeaderBand::HeaderBand(HeaderActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // It paints every pixel of its band: nothing behind it is drawn again with its frames.
    setAttribute(Qt::WA_OpaquePaintEvent);
    logo_ = new Logo(this);
    title_ = new HeaderTitle(this);
    // The callbacks read actions_ at the moment of the click and test it first, because calling an
    // empty std::function throws.
    jobs_ = new HeaderButton(
        Panel::jobs, 30,
        [this] {
            if (actions_.onJobs) actions_.onJobs();
        },
        this);
    bell_ = new HeaderButton(
        Panel::bell, 30,
        [this] {
            if (actions_.onBell) actions_.onBell();
        },
        this);
    lang_ = new LanguageButton(
        [this] {
            if (actions_.onLang) actions_.onLang();
        },
        this);
    frames_ = new FrameTicker(*this, [this] { moveSheen(FrameClock::now()); });
    // This is the overload that takes figures, which hides QWidget::show() inside this class. It
    // gives the children their first counts and places; passing the member itself only assigns it
    // to itself.
    show(figures_);
}

QWidget* HeaderBand::title() const { return title_; }

// The buttons take their new figures first, then everything is placed again, because a change of
// language or layout can change the size of the language button and so move the whole row.
void HeaderBand::show(const HeaderFigures& figures) {
    figures_ = figures;
    jobs_->setCount(static_cast<std::int64_t>(figures.jobsCount), figures.jobsHand ? Zavren::busy : Zavren::factLabel);
    bell_->setCount(figures.bellCount, hexColor(0xFFE53935));
    place();
}

// Each child gets its size before its place, since the rectangles are built from size(). It runs
// on every resize, on new figures and on a change of layout direction.
void HeaderBand::place() {
    const bool small = compact();
    const int w = width();
    auto put = [this](QWidget* child, QRect leftToRight) { child->setGeometry(Mirror::rect(*this, leftToRight)); };
    logo_->setHeight(small ? 30 : 36);
    put(logo_, QRect(QPoint(small ? 14 : 16, small ? 14 : 24), logo_->size()));
    title_->setCompact(small);
    put(title_, QRect(QPoint(small ? 118 : 140, small ? 11 : 20), title_->size()));
    // This has to come before the row is measured: it switches the button between the 132 × 30
    // capsule and the 34 × 34 square.
    lang_->setLanguage(figures_.langName, figures_.langCode, small);
    // The button row, from its trailing end: language, then notices, then jobs, centred on one line.
    const int top = small ? 10 : 12;
    // The tallest button sets the row height and the others are centred in it: beside the 34-point
    // round buttons, the 30-point capsule sits 2 points lower, at 14.
    const int rowHeight = std::max({jobs_->height(), bell_->height(), lang_->height()});
    // The row's free edge, which moves left with each button. At width 1000 it starts at 981: the
    // language button lands at 849, the bell at 806 and the jobs button at 766.
    int right = w - (small ? 8 : 19);
    auto next = [&](QWidget* button, int gapBefore) {
        const QRect r(right - button->width(), top + (rowHeight - button->height()) / 2, button->width(),
                      button->height());
        put(button, r);
        right = r.left() - gapBefore;
    };
    next(lang_, small ? 2 : 9);
    next(bell_, small ? 2 : 6);
    next(jobs_, 0);
}

// The shape spans x0 - 30 to x0 + 46 and x0 runs from -120 to w + 120 in one period, so it starts
// and ends wholly off the band and the jump back is never seen. With w = 760 and t = 4.5, x0 is
// 1000 * 0.5 - 120 = 380.
QPolygonF HeaderBand::sheen(double w, double h, double t) {
    double phase = std::fmod(t, 9.0);
    // fmod keeps the sign of t, so a negative time is brought back into the period: -1 becomes 8.
    if (phase < 0) phase += 9.0;
    const double x0 = (w + 240) * (phase / 9.0) - 120;
    return QPolygonF({QPointF(x0, 0), QPointF(x0 + 46, 0), QPointF(x0 + 16, h), QPointF(x0 - 30, h)});
}

void HeaderBand::paintBackground(QPainter& painter, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient gradient(QPointF(0, 0), QPointF(w, 0.9 * h));
    gradient.setColorAt(0, Zavren::deep);
    gradient.setColorAt(1, Zavren::purple);
    painter.fillRect(QRectF(0, 0, w, h), gradient);
    painter.setPen(QPen(hexColor(0x1EFFFFFF), 2));
    painter.setBrush(Qt::NoBrush);
    // The rings share the centre (w - 190, 43), half way down the 86-point band. The largest, of
    // radius 59, reaches past the top and bottom edges and is cut there.
    for (const double r : {14.0, 29.0, 44.0, 59.0}) painter.drawEllipse(QRectF(w - 190 - r, 43 - r, 2 * r, 2 * r));
    painter.restore();
}

void HeaderBand::paintSheen(QPainter& painter, QSizeF size, double t) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath light;
    light.addPolygon(sheen(size.width(), size.height(), t));
    light.closeSubpath();
    painter.fillPath(light, Zavren::sheen);
    painter.restore();
}

// Paints both parts directly on any canvas; the widget's own paintEvent goes through its two
// pixmaps instead.
void HeaderBand::paintBand(QPainter& painter, QSizeF size, double t) {
    paintBackground(painter, size);
    paintSheen(painter, size, t);
}

QRect HeaderBand::sheenBounds(double t) const {
    // The sheen moves about 2 points a frame: 3 on either side cover antialiasing and a frame drawn late.
    return sheen(width(), QWidget::height(), t).boundingRect().toAlignedRect().adjusted(-3, 0, 3, 0) & rect();
}

void HeaderBand::moveSheen(double t) {
    // Only where the sheen was and where it is now is drawn again; nothing while it is off the band.
    const QRect dirty = sheenBounds(sheenTime_) | sheenBounds(t);
    sheenTime_ = t;
    if (!dirty.isEmpty()) update(dirty);
}

void HeaderBand::paintEvent(QPaintEvent* event) {
    // The still part is drawn once per size; the sheen where the clock puts it.
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels, so both a resize and a move to a screen of another
    // pixel ratio make it stale.
    if (background_.size() != size() * ratio || background_.devicePixelRatio() != ratio) {
        background_ = QPixmap(size() * ratio);
        // The ratio is set before the painter opens, so that paintBackground can work in points.
        background_.setDevicePixelRatio(ratio);
        QPainter still(&background_);
        paintBackground(still, QSizeF(size()));
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The source rectangle is in the pixmap's device pixels and the target in points, hence the
    // factor. Copying the whole dirty rectangle also keeps the promise of WA_OpaquePaintEvent.
    painter.drawPixmap(dirty, background_, QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
    const double t = FrameClock::now();
    if (!sheenBounds(t).intersects(dirty)) return;
    // The sheen's shape, drawn once, laid on at its place (to the nearest pixel).
    const QPolygonF at = sheen(width(), QWidget::height(), t);
    const double left = at[3].x() - 1; // its bottom-left corner, with a pixel to spare
    // The sprite depends on the band's height and the pixel ratio, not on its width or the time,
    // so it survives a resize in width.
    if (sheenSprite_.isNull() || sheenSprite_.devicePixelRatio() != ratio ||
        sheenSprite_.height() != static_cast<int>(std::ceil(QWidget::height() * ratio))) {
        // The shape moves so that its leftmost corner is at x = 1. It is 76 points wide, so it
        // ends at 77 and the sprite is about 78 wide, with a clear point on either side for
        // antialiasing.
        const QPolygonF shape = at.translated(-left, 0);
        const QSizeF size(std::ceil(shape.boundingRect().right()) + 1, QWidget::height());
        sheenSprite_ = QPixmap((size * ratio).toSize());
        sheenSprite_.setDevicePixelRatio(ratio);
        sheenSprite_.fill(Qt::transparent);
        QPainter sprite(&sheenSprite_);
        sprite.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath light;
        light.addPolygon(shape);
        light.closeSubpath();
        sprite.fillPath(light, Zavren::sheen);
    }
    // Rounding in device pixels keeps the sprite from being resampled between pixels: at ratio 2,
    // a left of 10.3 becomes 21 / 2 = 10.5.
    painter.drawPixmap(QPointF(std::round(left * ratio) / ratio, 0), sheenSprite_);
}

void HeaderBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void HeaderBand::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The time of the last frame is stale after the band was hidden; starting from now keeps the
    // first frame from repainting a place where the sheen no longer is.
    sheenTime_ = FrameClock::now();
}

void HeaderBand::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) place();
}

void HeaderBand::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && actions_.onBackground) actions_.onBackground();
    // Accepted whichever button was pressed, so a press on the band does not go on to its parent.
    event->accept();
}

} // namespace orlix
