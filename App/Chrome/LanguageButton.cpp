// The row inside the capsule runs from the leading edge: flag, name, a flexible space, triangle.
#include "App/Chrome/LanguageButton.hpp"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "App/Chrome/Flag.hpp"
#include "App/Theme/Symbols.hpp"
#include "App/Theme/Fonts.hpp"
#include "App/Theme/Mirror.hpp"
#include "App/Theme/Painting.hpp"
#include "App/Theme/PlainText.hpp"
#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace {

// The capsule's width is shared out from the leading edge as 10 + 22 + 6 + 70 + 6 + 8 + 10 = 132,
// where 70 is what nameRoom leaves for the name. A change to one of these widths changes that
// room.
constexpr int capsuleWidth = 132;
constexpr int capsuleHeight = 30;
constexpr double pad = 10;
constexpr double gap = 6;
constexpr double flagWidth = 22;
constexpr double flagHeight = 14;
constexpr double triangle = 8;

} // namespace

LanguageButton::LanguageButton(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
    setObjectName("lang");
    setCursor(Qt::PointingHandCursor);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    setLanguage(QStringLiteral("English"), QStringLiteral("en"), false);
}

void LanguageButton::setLanguage(const QString& name, const QString& code, bool compact) {
    setAccessibleName(name);
    // HeaderBand::place calls this on every resize, so unchanged values return before any resizing
    // or repainting.
    if (name == name_ && code == code_ && compact == compact_) return;
    name_ = name;
    code_ = code;
    compact_ = compact;
    // The compact square matches the 34-point round buttons beside it in the header.
    setFixedSize(compact ? QSize(34, 34) : QSize(capsuleWidth, capsuleHeight));
    // The compact button shows no name, so its tip gives it. The capsule gets an empty tip here,
    // and event() supplies one when the name is cut.
    PlainText::setTip(*this, compact ? name : QString());
    update();
}

QSize LanguageButton::sizeHint() const { return size(); }

double LanguageButton::nameRoom() const { return capsuleWidth - 2 * pad - flagWidth - 2 * gap - triangle; }

// Text width grows roughly in step with point size, so a name 100 wide in a room of 70 is set at
// 0.7 of the full size, but never below the smallest share. A name still too wide at that limit is
// cut.
double LanguageButton::namePoints() const {
    const double wide = Painting::textWidth(Fonts::system(points), name_);
    if (wide <= nameRoom()) return points;
    return std::max(points * smallest, points * nameRoom() / wide);
}

QRectF LanguageButton::flagRect() const {
    // Centred on (17, 17), the middle of the disc, so it needs no mirroring.
    if (compact_) return QRectF(8, 11, 18, 12);
    return Mirror::rect(*this, QRectF(pad, (height() - flagHeight) / 2, flagWidth, flagHeight));
}

// With the room of 70 the name runs from x = 38 to 108, which leaves the 6-point gap before the
// triangle at 114. There is no name rectangle in the compact form.
QRectF LanguageButton::nameRect() const {
    if (compact_) return {};
    return Mirror::rect(*this, QRectF(pad + flagWidth + gap, 0, nameRoom(), height()));
}

void LanguageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The look must hold everything paintButton depends on besides the size: name, code, form,
    // pressed state and direction. Anything new that changes the drawing has to be added here.
    const QString look = name_ + "|" + code_ + (compact_ ? "|c" : "|r") + (isDown() ? "|d" : "|u") +
        (Mirror::rightToLeft(*this) ? "|rtl" : "|ltr");
    picture_.paint(painter, *this, look, [this](QPainter& p) { paintButton(p); });
}

void LanguageButton::paintButton(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = isDown() ? Zavren::wash : QColor(Qt::white);
    const QColor outline = Zavren::headerLine;
    if (compact_) {
        QPainterPath disc;
        disc.addEllipse(QRectF(2, 2, 30, 30));
        painter.fillPath(disc, fill);
        painter.strokePath(disc, QPen(outline, 1));
        Flags::paint(painter, flagRect(), code_);
        return;
    }
    QPainterPath capsule;
    // Inset by half the 1-point pen, so the outline is not cut at the widget's edge.
    capsule.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), capsuleHeight / 2.0, capsuleHeight / 2.0);
    painter.fillPath(capsule, fill);
    painter.strokePath(capsule, QPen(outline, 1));
    Flags::paint(painter, flagRect(), code_);
    Painting::oneLine(painter, nameRect(), name_, Fonts::system(namePoints()), hexColor(0xFF333333),
                      Qt::AlignVCenter | Mirror::leading(*this));
    const QRectF mark =
        Mirror::rect(*this, QRectF(width() - pad - triangle, (height() - triangle) / 2, triangle, triangle));
    Symbols::fill(painter, mark, Symbols::triangleDown, Zavren::deep);
}

// The test for a cut name uses the same font size and room as the drawing, so the tip agrees with
// what is on screen. Events it does not take go on to the button as usual.
bool LanguageButton::event(QEvent* event) {
    // The whole name when it is cut.
    if (!compact_ && PlainText::tipWhenCut(event, *this, name_, [this] {
            return Painting::cut(Fonts::system(namePoints()), name_, nameRoom());
        }))
        return true;
    return QAbstractButton::event(event);
}

} // namespace orlix
