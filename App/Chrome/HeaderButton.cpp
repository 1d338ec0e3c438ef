// The disc and glyph are painted by the button; the badge is a sibling raised over it and moved with
// it, so it may overhang the button's square.
#include "App/Chrome/HeaderButton.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "App/Theme/Symbols.hpp"
#include "App/L10n/Qt/L10n.hpp"
#include "App/Theme/DrawnOnce.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

// A separate widget because a child of the button would be clipped to the button's square. It
// lives in the button's parent, and HeaderButton keeps its place, content and visibility in step.
class HeaderBadge : public QWidget {
public:
    explicit HeaderBadge(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFont(Fonts::system(9.5, QFont::Bold));
    }
    // Written directly by HeaderButton::placeBadge, which then asks for the repaint; setting
    // either one alone redraws nothing.
    QString text;
    QColor fill;

    // Never smaller than 16 × 16. The text width loses its fraction before 6 is added: 12.7 gives
    // 18, while 6.2 gives 12 and is raised to 16.
    QSize needed() const {
        const QFontMetricsF metrics(font());
        return {std::max(16, static_cast<int>(Painting::textWidth(font(), text)) + 6),
                std::max(16, static_cast<int>(std::ceil(metrics.height())))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        picture_.paint(painter, *this, text + fill.name(QColor::HexArgb), [this](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath box;
            // The inset is half the 1.5-point pen, so the outline stays inside the widget. On a
            // 16-point badge the box is 14.5 high and Qt limits the radius of 8 to half of that,
            // which makes the ends fully round.
            box.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
            p.fillPath(box, fill);
            p.strokePath(box, QPen(Qt::white, 1.5));
            Painting::oneLine(p, QRectF(rect()), text, font(), Qt::white, Qt::AlignCenter);
        });
    }

private:
    DrawnOnce picture_;
};

HeaderButton::HeaderButton(Panel kind, double size, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), size_(size) {
    // The disc plus 2 points on each side: a size of 30 gives a 34-point square.
    const int side = static_cast<int>(std::lround(size + 4));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setObjectName(kind == Panel::jobs ? "jobs" : "bell");
    // An empty action is not connected at all, so a click never calls an empty function.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    setCount(0, Zavren::gray);
}

HeaderButton::~HeaderButton() {
    // The badge belongs to the button's parent, so it would outlive the button. The parent may
    // also have deleted it first, in which case the QPointer is null.
    if (badge_) badge_->deleteLater();
}

QString HeaderButton::badgeText(std::int64_t count) {
    if (count <= 0) return {};
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

void HeaderButton::setCount(std::int64_t count, const QColor& badge) {
    count_ = count;
    badgeColour_ = badge;
    const QString tip = L10n::t(kind_ == Panel::jobs ? "jobs.title" : "bell.title");
    setToolTip(tip);
    setAccessibleName(tip);
    placeBadge();
}

QSize HeaderButton::sizeHint() const { return size(); }

// For a 34-point button and a 16-point badge, right is 36, so the badge starts at x = 20 and y =
// -1: 2 points over the trailing edge and 1 over the top.
QRect HeaderButton::badgeRect() const {
    if (count_ <= 0 || !badge_) return {};
    const QSize b = badge_->needed();
    // At the top-trailing corner of the disc's stack (2 points in), then 4 towards the trailing side
    // and 3 up.
    const int right = width() - 2 + 4;
    return Mirror::rect(*this, QRect(right - b.width(), 2 - 3, b.width(), b.height()));
}

QWidget* HeaderButton::badge() const { return badge_; }

// For a 30-point disc centred at (17, 17), the grid unit is 0.625 and the grid starts at 9.5. At
// pixel ratio 1 the strokes lie at y = 12.5, 17.5 and 21.5, and run from x = 11.375 to 22.625, the
// last only to 18.875.
std::vector<QLineF> HeaderButton::listStrokes(const QRectF& disc) const {
    // Three strokes on a canvas half the disc across, in a 24-unit grid; each stroke's middle on the
    // middle of a pixel row, so it is one full row (and at most two faint edges), not two half ones.
    const double side = size_ * 0.5;
    const double u = side / 24.0;
    const QPointF o(disc.center().x() - side / 2, disc.center().y() - side / 2);
    const double ratio = devicePixelRatioF();
    const auto row = [&](double y) { return (std::floor(y * ratio) + 0.5) / ratio; };
    std::vector<QLineF> strokes;
    for (const auto& [y, end] : {std::pair{5.0, 21.0}, {12.0, 21.0}, {19.0, 15.0}}) {
        const double at = row(o.y() + y * u);
        strokes.emplace_back(o.x() + 3 * u, at, o.x() + end * u, at);
    }
    return strokes;
}

// The one place that brings the badge in line with the button; every change of count, position,
// size, visibility, parent or direction ends here. Without a parent there is nowhere to put a
// badge.
void HeaderButton::placeBadge() {
    QWidget* host = parentWidget();
    if (!host) return;
    if (!badge_) badge_ = new HeaderBadge(host);
    // After the button moves to another parent the badge has to follow, or it would be placed in
    // the wrong coordinates. setParent hides it; the code below shows it again when it is due.
    if (badge_->parentWidget() != host) badge_->setParent(host);
    badge_->text = badgeText(count_);
    badge_->fill = badgeColour_;
    // While the button is not visible the badge stays hidden, even with a count; showEvent comes
    // back here once the button appears.
    if (count_ <= 0 || !isVisible()) {
        badge_->hide();
        return;
    }
    // badgeRect is in the button's coordinates, and pos() moves it into those of the shared
    // parent.
    badge_->setGeometry(badgeRect().translated(pos()));
    badge_->show();
    badge_->raise();
    // The text or colour may have changed while the geometry stayed the same, which alone would
    // cause no repaint.
    badge_->update();
}

void HeaderButton::moveEvent(QMoveEvent* event) {
    QAbstractButton::moveEvent(event);
    placeBadge();
}

void HeaderButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

void HeaderButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    placeBadge();
}

void HeaderButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    // Hiding the button does not hide a sibling, so the badge is hidden by hand.
    if (badge_) badge_->hide();
}

void HeaderButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LayoutDirectionChange) placeBadge();
}

void HeaderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the pressed state changes this picture; the count is drawn by the badge and needs no
    // part in the look.
    picture_.paint(painter, *this, isDown() ? QStringLiteral("down") : QStringLiteral("up"),
                   [this](QPainter& p) { paintButton(p); });
}

void HeaderButton::paintButton(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF disc((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    QPainterPath circle;
    circle.addEllipse(disc);
    painter.fillPath(circle, isDown() ? Zavren::wash : QColor(Qt::white));
    painter.strokePath(circle, QPen(Zavren::headerLine, 1));
    if (kind_ == Panel::jobs) {
        // The stroke is 2.4 units of the same 24-unit grid that listStrokes uses, which is 1.5
        // points for a disc of 30.
        QPen pen(Zavren::deep, 2.4 * size_ * 0.5 / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        painter.setPen(pen);
        for (const QLineF& stroke : listStrokes(disc)) painter.drawLine(stroke);
    } else {
        const double f = size_ * 0.46;
        Symbols::fill(painter, QRectF(disc.center().x() - f / 2, disc.center().y() - f / 2, f, f), Symbols::bell,
                      Zavren::deep);
    }
}

} // namespace orlix
